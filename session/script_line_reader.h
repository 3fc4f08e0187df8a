#pragma once
// Reads a script one line at a time, holding no more than one block of the
// file and one line of a bounded length, so neither /dev/zero nor a huge
// one-line file can take the memory. A UTF-8 byte-order mark at the very start
// is skipped.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CScriptLineReader {
public:
    /// Longest line accepted, in bytes without its line end; plenty for any script line.
    static constexpr std::size_t kMaxLineLength = 4096;

    enum class Result { Line, End, TooLong, ReadError };

    /// Reads from `file`, which stays open and owned by the caller.
    explicit CScriptLineReader(std::FILE* file);
    /// Reads from `text`, which must outlive the reader.
    explicit CScriptLineReader(const std::string& text);

    /// The next line that is not empty, without its "\n" (a "\r" before it is kept);
    /// empty lines are counted and skipped. On TooLong nothing much past the bound
    /// is read; on ReadError `ReadErrno` says why.
    Result Next(std::string& line);
    /// Number of the line `Next` returned last, from 1; 64 bits, so it never wraps.
    std::uint64_t LineNumber() const { return lineNumber_; }
    /// errno of the failed read after ReadError.
    int ReadErrno() const { return readErrno_; }

private:
    /// Reads the next block; false at the end of the file or on a read error.
    bool Fill();
    void SkipByteOrderMark();
    /// Counts and passes the empty lines at the read position within the block.
    void SkipEmptyLines();

    static constexpr std::size_t kBlockSize = 64 * 1024;

    std::FILE* file_ = nullptr;  ///< null when reading text
    std::vector<char> block_;
    const char* data_ = nullptr;  ///< the block, or the whole text
    std::size_t next_ = 0;        ///< first unread byte of data_
    std::size_t end_ = 0;         ///< bytes in data_
    bool started_ = false;
    std::uint64_t lineNumber_ = 0;
    int readErrno_ = 0;
};
