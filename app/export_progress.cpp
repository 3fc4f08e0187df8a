/*
 * Shows how far an export has come and formats the numbers for it. Update takes each new count: it
 * limits the rate, writes a plain line to the progress descriptor if there is one, then redraws
 * the terminal bar. Clear wipes the bar before other text goes to standard error. The text
 * functions keep no state and can be used alone.
 */
#include "app/export_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kDefaultColumns = 80;

int TerminalColumns() {
    winsize size{};
    // A terminal may report 0 columns, which counts as unknown.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultColumns;
}

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;  // the reader went away: progress is not worth failing for
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string ClockText(double seconds) {
    // Rounds before splitting into minutes and seconds, so 59.6 gives 1:00 and not 0:60.
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    }
    return text;
}

std::string SizeText(long long bytes) {
    char text[32];
    if (bytes < 1000) {
        std::snprintf(text, sizeof text, "%lld bytes", bytes);
    } else if (bytes < 1000 * 1000) {
        std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    }
    return text;
}

std::string ProgressBarText(long done, long total, double framesPerSecond, int width) {
    char counts[96];
    const bool rateKnown = framesPerSecond > 0;
    const std::string left = rateKnown ? ClockText(static_cast<double>(total - done) / framesPerSecond) : "-:--";
    std::snprintf(counts, sizeof counts, "  %ld/%ld ticks  %.1f fps  %s left", done, total,
                  rateKnown ? framesPerSecond : 0.0, left.c_str());
    const std::string tail = counts;
    // The bar takes what the numbers leave, between 10 and 40 columns; "[]" and one spare column.
    const int barWidth = std::clamp(width - static_cast<int>(tail.size()) - 3, 10, 40);
    // For 120 of 520 ticks at 45.3 fps in 80 columns the tail is 36 long, 80 - 36 - 3 = 41 is cut
    // to 40, and 120 * 40 / 520 fills 9. A zero total leaves the bar empty.
    const long filled = total > 0 ? std::clamp(done * barWidth / total, 0L, static_cast<long>(barWidth)) : 0;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '.') + "]" + tail;
}

CExportProgress::CExportProgress(long total, int progressFd)
    : total_(total), progressFd_(progressFd), terminal_(isatty(STDERR_FILENO) != 0), start_(Clock::now()) {
    // Set one interval back, so the first Update draws at once.
    lastDrawn_ = start_ - kRedrawInterval;
}

double CExportProgress::Rate(long done) const {
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    return seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
}

void CExportProgress::Update(long done) {
    const Clock::time_point now = Clock::now();
    // The final count passes at any time, so the bar and the pipe's reader both get the end.
    if (done < total_ && now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    if (progressFd_ >= 0) WriteAll(progressFd_, std::to_string(done) + " " + std::to_string(total_) + "\n");
    if (!terminal_) return;
    WriteAll(STDERR_FILENO, "\r" + ProgressBarText(done, total_, Rate(done), TerminalColumns()));
    drawn_ = true;
}

void CExportProgress::Clear() {
    // Carriage return, then erase to the line's end. Skipped when no bar was drawn, so a
    // redirected standard error gets no control codes.
    if (drawn_) WriteAll(STDERR_FILENO, "\r\033[K");
    drawn_ = false;
}
