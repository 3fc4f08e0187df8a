/*
 * Hands out lines from a file or from text in memory. Fill loads the next block of a file once the
 * bytes between begin_ and end_ are used up; Next, NextNotEmpty and LongLineEnds take theirs from
 * there and add them to total_, which is checked against the bound on the whole. Text in memory
 * acts as one block that is never refilled. A failed open leaves fd_ at -1, and Next then returns
 * Failed.
 */
#include "session/line_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CLineReader::CLineReader(const std::string& path, std::size_t maxLine, std::size_t maxTotal, Open open)
    : maxLine_(maxLine), maxTotal_(maxTotal), block_(kBlockSize), data_(block_.data()) {
    if (open == Open::AnyFile) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) errno_ = errno;
        return;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hang the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        errno_ = errno;
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        notRegular_ = true;
        errno_ = EINVAL;
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
}

CLineReader::CLineReader(InMemory, std::string_view text, std::size_t maxLine, std::size_t maxTotal)
    : inMemory_(true), maxLine_(maxLine), maxTotal_(maxTotal), data_(text.data()), end_(text.size()) {
    eof_ = true;
    started_ = true;
    SkipByteOrderMark();
}

CLineReader::~CLineReader() {
    if (fd_ >= 0) close(fd_);
}

void CLineReader::SkipByteOrderMark() {
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    if (end_ - begin_ >= 3 && std::memcmp(data_ + begin_, kByteOrderMark, 3) == 0) {
        begin_ += 3;
        total_ += 3;
        hadBom_ = true;
    }
}

bool CLineReader::Fill() {
    if (eof_ || failed_ || fd_ < 0) return false;
    // Callers come here only when begin_ has met end_, so no unread byte is lost.
    begin_ = end_ = 0;
    // The mark is looked for in the first three bytes, however the first reads split them.
    const std::size_t want = started_ ? block_.size() : 3;
    while (end_ < want) {
        const ssize_t n = read(fd_, block_.data() + end_, want - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            // After the start, one read that brings anything is enough, so a slow pipe hands over
            // its lines without waiting for a full block.
            if (started_) break;
            continue;
        }
        if (n == 0) {
            eof_ = true;
            break;
        }
        if (errno == EINTR) continue;
        errno_ = errno;
        failed_ = true;
        break;
    }
    if (!started_) {
        started_ = true;
        SkipByteOrderMark();
        // Runs at most once more, since started_ is now set; returning false here would look like
        // the end of the file.
        if (begin_ == end_) return Fill();  // the mark alone: read on
    }
    return begin_ < end_;
}

CLineReader::Result CLineReader::Next(std::string& line) {
    line.clear();
    if (!IsOpen()) return Failed;
    bool any = false;
    while (begin_ < end_ || Fill()) {
        const char* start = data_ + begin_;
        const void* newline = std::memchr(start, '\n', end_ - begin_);
        const std::size_t take =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1 : end_ - begin_;
        // Counted at a line's first piece and before the bounds, so a line across two blocks
        // counts once and TooLong still has its number.
        if (!any) ++lineNumber_;
        any = true;
        // The "\n" is no part of the length; any "\r" before it is.
        if (line.size() + take - (newline ? 1 : 0) > maxLine_) return TooLong;
        // A refused piece is not taken: begin_ stays inside the line, where LongLineEnds goes on.
        if (total_ + take > maxTotal_) return TooLarge;
        line.append(start, take);
        begin_ += take;
        total_ += take;
        if (newline) return Line;
    }
    if (failed_) return Failed;
    return any ? Line : End;
}

CLineReader::Result CLineReader::NextNotEmpty(std::string& line) {
    while (begin_ < end_ || Fill()) {
        const char* start = data_ + begin_;
        const char* p = start;
        const char* end = data_ + end_;
        while (p < end && *p == '\n') ++p;
        // Each newline passed is one empty line; a "\r" stops the run, so blank lines ending in
        // "\r\n" still come back from Next.
        const std::size_t empty = static_cast<std::size_t>(p - start);
        if (total_ + empty > maxTotal_) break;  // Next reports the bound
        lineNumber_ += empty;
        total_ += empty;
        begin_ += empty;
        if (p < end) break;
    }
    return Next(line);
}

bool CLineReader::LongLineEnds() {
    while (begin_ < end_ || Fill()) {
        const char* start = data_ + begin_;
        const void* newline = std::memchr(start, '\n', end_ - begin_);
        const std::size_t take =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - start) + 1 : end_ - begin_;
        if (total_ + take > maxTotal_) return true;  // as good as a whole line: no cut tail
        begin_ += take;
        total_ += take;
        if (newline) return true;
    }
    // After a failed read it is unknown how the line ends, so only input that ran out gives false.
    return failed_;
}

std::string_view CLineReader::Text(const std::string& line) {
    std::string_view text(line);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    return text;
}

CLineReader::Result CLineReader::ReadAll(const std::string& path, std::size_t maxLine, std::size_t maxTotal,
                                         std::string& text) {
    text.clear();
    CLineReader reader(path, maxLine, maxTotal);
    std::string line;
    Result r;
    while ((r = reader.Next(line)) == Line) text += line;
    // The reader skipped the mark, so it goes back in front.
    if (reader.HadByteOrderMark()) text.insert(0, "\xEF\xBB\xBF");
    return r;
}
