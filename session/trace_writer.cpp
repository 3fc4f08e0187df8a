/*
 * Formats each update as one JSON line in a fixed buffer and hands it to the stream in a single
 * call. Open must succeed before Write, which uses the stream without checking it. Close forgets
 * the stream, so a second Close, such as the destructor's, does nothing.
 */
#include "session/trace_writer.h"

#include <cerrno>
#include <cstring>

#include "world/body_view.h"

namespace {

/// The slots of the 20 used points, in index order.
constexpr int kTracedPoints[20] = {
    kPelvis,       kChest,       kHead,       kSnout,
    kLeftShoulder, kLeftElbow,   kLeftWrist,  kLeftForePaw,
    kRightShoulder, kRightElbow, kRightWrist, kRightForePaw,
    kLeftHip,      kLeftKnee,    kLeftAnkle,  kLeftToe,
    kRightHip,     kRightKnee,   kRightAnkle, kRightToe,
};

/// Longest line: 120 numbers of at most 15 characters ("-1.23456789e+38") and the frame around them.
constexpr std::size_t kLineCapacity = 4096;

/// Appends printf-style text to a fixed line buffer; false once it would overflow.
class CLineBuffer {
public:
    /// Plain text, never read as a format.
    void Append(const char* text) { Append("%s", text); }
    template <typename... Args>
    void Append(const char* format, Args... args) {
        // After the first failure later text is dropped, so the caller can append everything and
        // check Ok once at the end.
        if (!ok_) return;
        const int n = std::snprintf(text_ + length_, kLineCapacity - length_, format, args...);
        // snprintf returns the length the whole text needs, without the terminating zero, so a
        // result equal to the space left already means a cut: with 10 bytes left, 9 fits and 10
        // does not.
        if (n < 0 || static_cast<std::size_t>(n) >= kLineCapacity - length_) {
            ok_ = false;
            return;
        }
        length_ += static_cast<std::size_t>(n);
    }
    bool Ok() const { return ok_; }
    const char* Text() const { return text_; }
    std::size_t Length() const { return length_; }

private:
    char text_[kLineCapacity];
    std::size_t length_ = 0;
    bool ok_ = true;
};

}  // namespace

CTraceWriter::~CTraceWriter() {
    std::string ignored;
    Close(ignored);
}

bool CTraceWriter::Open(const std::string& path, std::string& error) {
    if (path == "-") {
        file_ = stdout;
        name_ = "standard output";
    } else {
        file_ = std::fopen(path.c_str(), "w");
        name_ = path;
        if (!file_) {
            error = path + ": cannot write the trace file: " + std::strerror(errno);
            return false;
        }
        ownsFile_ = true;
    }
    // No buffer: each line is one write, checked at its own update.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
}

bool CTraceWriter::Write(long update, const CBodyView& world, std::string& error) {
    CLineBuffer line;
    line.Append("{\"update\":%ld,\"figures\":[", update);
    for (int f = 0; f < 2; ++f) {
        line.Append(f == 0 ? "{\"points\":[" : ",{\"points\":[");
        for (int i = 0; i < 20; ++i) {
            const CVector& p = world.bodies[f].points[kTracedPoints[i]].position;
            line.Append("%s[%.9g,%.9g,%.9g]", i == 0 ? "" : ",", p.x, p.y, p.z);
        }
        line.Append("]}");
    }
    line.Append("]}\n");
    errno = 0;
    // A line that did not fit is not written at all, so no cut JSON comes from it.
    if (!line.Ok()) {
        errno = EOVERFLOW;
    } else if (std::fwrite(line.Text(), 1, line.Length(), file_) == line.Length()) {
        return true;
    }
    // Saved before the message is built, which could change errno. A short write need not set
    // errno, so EIO fills in for 0.
    const int cause = errno ? errno : EIO;
    error = name_ + ": cannot write the trace at update " + std::to_string(update) + ": " +
            std::strerror(cause);
    return false;
}

bool CTraceWriter::Close(std::string& error) {
    if (!file_) return true;
    std::FILE* file = file_;
    // Cleared before closing, because after fclose the stream may not be used again even if it
    // reported a failure.
    file_ = nullptr;
    errno = 0;
    const bool ok = ownsFile_ ? std::fclose(file) == 0 : std::fflush(file) == 0;
    ownsFile_ = false;
    if (!ok) error = name_ + ": closing the trace failed: " + std::strerror(errno ? errno : EIO);
    return ok;
}
