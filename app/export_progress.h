#pragma once
// How far an export has come: a bar on the terminal (ticks done of all,
// frames per second, time left), redrawn in place a few times a second and
// only when standard error is a terminal; and, for the window's menu, plain
// "DONE TOTAL" lines on a file descriptor the window reads.

#include <chrono>
#include <string>

/// The bar's text for width columns: "[#####.....]  120/520 ticks  45.3 fps  0:09 left".
std::string ProgressBarText(long done, long total, double framesPerSecond, int width);
/// Seconds as "0:09", "12:34" or "1:02:03".
std::string ClockText(double seconds);
/// A byte count as "812 KB", "2.4 MB".
std::string SizeText(long long bytes);

class CExportProgress {
public:
    /// total: the ticks of the whole export (both passes of a GIF); progressFd: -1 for none.
    CExportProgress(long total, int progressFd);

    /// done ticks so far; drawn when a tenth of a second has passed since the last drawing.
    void Update(long done);
    /// Takes the bar off the terminal line, so the closing line or an error stands alone.
    void Clear();
    /// Frames per second over the whole run so far.
    double Rate(long done) const;

private:
    using Clock = std::chrono::steady_clock;

    long total_;
    int progressFd_;
    bool terminal_;
    bool drawn_ = false;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
};
