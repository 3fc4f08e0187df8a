#pragma once
// The trace of a headless run: one JSON line per update with the 20 used
// points of each figure. Each line goes to the file whole and unbuffered
// before the next update runs, so a failed write is caught at the update it
// belongs to, and a run stopped between updates leaves only whole lines.

#include <cstdio>
#include <string>

class CBodyView;

class CTraceWriter {
public:
    CTraceWriter() = default;
    ~CTraceWriter();
    CTraceWriter(const CTraceWriter&) = delete;
    CTraceWriter& operator=(const CTraceWriter&) = delete;

    /// Opens `path` for writing, "-" for standard output; false with a one-line message.
    bool Open(const std::string& path, std::string& error);
    /// Writes the line of update `update`; false on the first failure, with
    /// `error` naming the file and the update.
    bool Write(long update, const CBodyView& world, std::string& error);
    /// Closes the file (standard output stays open); false with a message if that fails.
    bool Close(std::string& error);

private:
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::string name_;  ///< the file as messages name it
};
