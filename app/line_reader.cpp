/*
 * Reads a regular file through a fixed buffer and hands it out in lines, checking both bounds
 * before bytes are added to a line. Next takes what the buffer holds and calls Fill when it found
 * no line break; ReadAll repeats Next until something other than a line comes back. After a read
 * error the reader stays failed.
 */
#include "app/line_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CLineReader::CLineReader(const std::string& path, std::size_t maxLine, std::size_t maxTotal)
    : maxLine_(maxLine), maxTotal_(maxTotal) {
    // Non-blocking, so that a FIFO in the file's place cannot hang the open; it is refused below.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info {};
    // fstat asks about the open descriptor, so the file checked is the one read, even if the path
    // is replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
}

CLineReader::~CLineReader() {
    if (fd_ >= 0) close(fd_);
}

// Next has used up the buffer before it calls this, so there is room; a read of 0 bytes would look
// like the end of the file.
bool CLineReader::Fill() {
    if (begin_ > 0) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    while (true) {
        const ssize_t n = read(fd_, buffer_ + end_, sizeof buffer_ - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            eof_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        failed_ = true;
        return false;
    }
}

CLineReader::Result CLineReader::Next(std::string& line) {
    line.clear();
    if (fd_ < 0 || failed_) return Failed;
    while (true) {
        const char* start = buffer_ + begin_;
        const void* newline = std::memchr(start, '\n', end_ - begin_);
        // With maxLine_ 10, ten characters and a newline give take 11, and 11 - 1 = 10 still
        // passes.
        const std::size_t take = newline ? static_cast<const char*>(newline) - start + 1 : end_ - begin_;
        // The "\n" is no part of the length; any "\r" before it is.
        if (line.size() + take - (newline ? 1 : 0) > maxLine_) return TooLong;
        if (total_ + take > maxTotal_) return TooLarge;
        line.append(start, take);
        begin_ += take;
        total_ += take;
        if (newline) return Line;
        if (!Fill()) {
            if (failed_) return Failed;
            // Text after the last newline still counts as a line; the call after that returns End.
            return line.empty() ? End : Line;
        }
    }
}

CLineReader::Result CLineReader::ReadAll(const std::string& path, std::size_t maxLine, std::size_t maxTotal,
                                         std::string& text) {
    text.clear();
    CLineReader reader(path, maxLine, maxTotal);
    std::string line;
    while (true) {
        const Result r = reader.Next(line);
        if (r != Line) return r;
        text += line;
    }
}
