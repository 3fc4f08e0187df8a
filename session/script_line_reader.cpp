/*
 * Hands out non-empty lines from one buffer, which is either a file's current block or a whole
 * text. Next copies pieces into the caller's string until a newline, so a line may span blocks;
 * Fill overwrites the block only once it is used up.
 */
#include "session/script_line_reader.h"

#include <cerrno>
#include <cstring>

CScriptLineReader::CScriptLineReader(std::FILE* file)
    : file_(file), block_(kBlockSize), data_(block_.data()) {}

CScriptLineReader::CScriptLineReader(const std::string& text) : data_(text.data()), end_(text.size()) {
    // Fill, which skips the mark for files, returns early when there is no file.
    started_ = true;
    SkipByteOrderMark();
}

void CScriptLineReader::SkipByteOrderMark() {
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    if (end_ - next_ >= 3 && std::memcmp(data_ + next_, kByteOrderMark, 3) == 0) next_ += 3;
}

bool CScriptLineReader::Fill() {
    if (!file_) return false;
    errno = 0;
    end_ = std::fread(block_.data(), 1, block_.size(), file_);
    next_ = 0;
    // EIO stands in for an unset errno, because Next takes 0 for a plain end of file.
    if (end_ == 0 && std::ferror(file_)) readErrno_ = errno ? errno : EIO;
    if (!started_) {
        started_ = true;
        SkipByteOrderMark();
    }
    return next_ < end_;
}

void CScriptLineReader::SkipEmptyLines() {
    const char* start = data_ + next_;
    const char* p = start;
    const char* end = data_ + end_;
    while (p < end && *p == '\n') ++p;
    lineNumber_ += static_cast<std::uint64_t>(p - start);
    next_ += static_cast<std::size_t>(p - start);
}

CScriptLineReader::Result CScriptLineReader::Next(std::string& line) {
    line.clear();
    bool any = false;
    while (next_ < end_ || Fill()) {
        if (!any) {
            SkipEmptyLines();
            // Only newlines were left; any stays false, so a file of blank lines gives End.
            if (next_ == end_) continue;
        }
        any = true;
        const char* start = data_ + next_;
        const std::size_t left = end_ - next_;
        const char* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        const std::size_t length = newline ? static_cast<std::size_t>(newline - start) : left;
        // Tested before appending: 4000 bytes held plus a 97-byte piece exceeds 4096, so the line
        // is refused.
        if (line.size() + length > kMaxLineLength) {
            ++lineNumber_;
            return Result::TooLong;
        }
        line.append(start, length);
        next_ += length;
        if (newline) {
            ++next_;
            ++lineNumber_;
            return Result::Line;
        }
    }
    // An error outranks a partial line, which would otherwise pass for a complete last one.
    if (readErrno_ != 0) {
        ++lineNumber_;
        return Result::ReadError;
    }
    if (!any) return Result::End;
    ++lineNumber_;  // a last line without "\n"
    return Result::Line;
}
