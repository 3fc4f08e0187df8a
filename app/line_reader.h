#pragma once
// Reads a small text file line by line with a bound on a line and on the
// whole, so a huge or endless file (a sparse 8 GB file, a device) costs a
// few kilobytes and a clear answer instead of all the memory there is.

#include <cstddef>
#include <string>

class CLineReader {
public:
    enum Result { Line, End, TooLong, TooLarge, Failed };

    /// Opens path for reading; only a regular file opens (a folder, a FIFO or a device does not).
    CLineReader(const std::string& path, std::size_t maxLine, std::size_t maxTotal);
    ~CLineReader();
    CLineReader(const CLineReader&) = delete;
    CLineReader& operator=(const CLineReader&) = delete;

    /// The file is open.
    bool IsOpen() const { return fd_ >= 0; }
    /// The next line with its "\n" (the last one may have none); End after the last.
    /// TooLong and TooLarge stop before holding more than the bound.
    Result Next(std::string& line);

    /// The whole file, read within the bounds: End on success, else why it stopped.
    static Result ReadAll(const std::string& path, std::size_t maxLine, std::size_t maxTotal, std::string& text);

private:
    bool Fill();

    int fd_ = -1;
    std::size_t maxLine_;
    std::size_t maxTotal_;
    std::size_t total_ = 0;
    char buffer_[4096];
    std::size_t begin_ = 0, end_ = 0;
    bool eof_ = false, failed_ = false;
};
