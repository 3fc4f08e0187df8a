#pragma once
// Which ticks become which video frames. A video plays at its own frame rate
// while the recording ran at its tick rate; frame j shows the last tick shown
// by time j / fps, so the video lasts as long as the session did. At the tick
// rate itself that is one frame per tick.

/// A rate in thousandths of a hertz: 41667 is 41.667 per second.
using MilliHertz = long;

class CFrameSchedule {
public:
    /// ticksPerSecond: the recording's rate; framesPerSecond: the video's.
    CFrameSchedule(MilliHertz ticksPerSecond, MilliHertz framesPerSecond)
        : tickRate_(ticksPerSecond), frameRate_(framesPerSecond) {}

    /// Frames that show tick index i (from 0, the first tick shown): 0, 1 or more.
    long FramesForTick(long i) const { return FirstFrameAfter(i + 1) - FirstFrameAfter(i); }
    /// Frames of a video of ticks shown ticks.
    long TotalFrames(long ticks) const { return FirstFrameAfter(ticks); }
    MilliHertz FrameRate() const { return frameRate_; }

private:
    /// The first frame whose time is at or after tick index i's: ceil(i * frameRate / tickRate).
    long FirstFrameAfter(long i) const { return (i * frameRate_ + tickRate_ - 1) / tickRate_; }

    MilliHertz tickRate_;
    MilliHertz frameRate_;
};
