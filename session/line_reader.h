#pragma once
// Reads a text file line by line with a bound on a line and on the whole, so
// a huge or endless file (a sparse 8 GB file, a device, an endless pipe) costs
// a few kilobytes and a clear answer instead of all the memory there is.
// Input scripts, recordings and the settings file all read through it, with
// the same rules: a UTF-8 byte-order mark at the very start is skipped (and
// reported), a line comes back with its own "\n" (a "\r" before it is the
// line's), and a last line without "\n" comes back without one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CLineReader {
public:
    enum Result { Line, End, TooLong, TooLarge, Failed };
    /// Which files open: only regular ones (a folder, a FIFO or a device is refused before any
    /// read, and the open never blocks), or any file that reads (a pipe, /dev/stdin).
    enum class Open { RegularFile, AnyFile };
    /// The tag of the constructor that reads text in memory.
    struct InMemory {};

    /// Opens path for reading.
    CLineReader(const std::string& path, std::size_t maxLine, std::size_t maxTotal, Open open = Open::RegularFile);
    /// Reads text, which must outlive the reader.
    CLineReader(InMemory, std::string_view text, std::size_t maxLine, std::size_t maxTotal);
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    /// The file is open (always, for text).
    bool IsOpen() const { return fd_ >= 0 || inMemory_; }
    /// Why the open failed: the file is there but is no regular file.
    bool NotRegular() const { return notRegular_; }
    /// errno of the failed open or read.
    int Errno() const { return errno_; }

    /// The next line with its "\n" (the last one may have none); End after the last.
    /// TooLong and TooLarge stop before holding more than the bound.
    Result Next(std::string& line);
    /// The same, skipping (and counting) empty lines, fast: a file of newlines costs no call per line.
    Result NextNotEmpty(std::string& line);
    /// Number of the line Next returned (or stopped in) last, from 1; 64 bits, so it never wraps.
    std::uint64_t LineNumber() const { return lineNumber_; }
    /// Whether the text started with a byte-order mark (skipped).
    bool HadByteOrderMark() const { return hadBom_; }
    /// After TooLong: reads on to the end of that line without keeping it (within the whole's
    /// bound); true when a "\n" ends it, false when the file ends first (a cut last line).
    bool LongLineEnds();

    /// A line without its "\n".
    static std::string_view Text(const std::string& line);
    /// The whole file, read within the bounds, byte for byte: End on success, else why it stopped.
    static Result ReadAll(const std::string& path, std::size_t maxLine, std::size_t maxTotal, std::string& text);

private:
    bool Fill();
    void SkipByteOrderMark();

    static constexpr std::size_t kBlockSize = 64 * 1024;

    int fd_ = -1;
    bool inMemory_ = false;
    bool notRegular_ = false;
    int errno_ = 0;
    std::size_t maxLine_;
    std::size_t maxTotal_;
    std::size_t total_ = 0;
    std::vector<char> block_;
    const char* data_ = nullptr;  ///< the block, or the whole text
    std::size_t begin_ = 0, end_ = 0;
    bool started_ = false, eof_ = false, failed_ = false, hadBom_ = false;
    std::uint64_t lineNumber_ = 0;
};
