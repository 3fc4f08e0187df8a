// What an export tells on the terminal: the bar, the time left and the file's size.

#include <gtest/gtest.h>

#include <string>

#include "app/export_progress.h"
#include "app/frame_schedule.h"
#include "app/video_format.h"

namespace {

TEST(ProgressBar, FillsWithTheTicksDoneAndCountsTheTimeLeft) {
    // 120 of 480 ticks at 40 fps: a quarter filled, 360 ticks or 9 s to go.
    EXPECT_EQ(ProgressBarText(120, 480, 40.0, 80), "[##########..............................]  120/480 ticks  40.0 fps  0:09 left");
    // The 42 characters are the 40 cells plus the two brackets, so the last tick leaves no dot in
    // the bar.
    EXPECT_EQ(ProgressBarText(480, 480, 40.0, 80).substr(0, 42), "[" + std::string(40, '#') + "]");
    // With a rate of 0 there is nothing to divide the remaining ticks by, so the time shows as
    // dashes.
    EXPECT_EQ(ProgressBarText(0, 480, 0.0, 80).substr(42), "  0/480 ticks  0.0 fps  -:-- left");
}

TEST(ProgressBar, FitsANarrowTerminal) {
    // 99999 ticks at 12.5 fps is about 2:13:20, so both the count and the time are long here, and
    // the bar has to shrink to keep the line within 60 columns.
    EXPECT_LE(ProgressBarText(1, 100000, 12.5, 60).size(), 60u);
    EXPECT_EQ(ProgressBarText(5, 10, 1.0, 20).substr(0, 12), "[#####.....]") << "never narrower than 10";
}

struct Clock {
    double seconds;
    const char* text;
};

TEST(ClockText, MinutesAndSecondsThenHours) {
    // Rounding comes before the split into minutes and seconds: 59.6 becomes 60 and so "1:00", not
    // "0:60". 3723 is 3600 + 2 * 60 + 3, and a negative time counts as zero.
    const Clock cases[] = {{0, "0:00"}, {9.4, "0:09"}, {59.6, "1:00"}, {754, "12:34"}, {3723, "1:02:03"}, {-5, "0:00"}};
    for (const Clock& c : cases) EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

TEST(SizeText, BytesKilobytesMegabytes) {
    EXPECT_EQ(SizeText(999), "999 bytes");
    // The units are powers of 1000, not 1024: 812400 / 1000 gives 812.
    EXPECT_EQ(SizeText(812400), "812 KB");
    EXPECT_EQ(SizeText(2449000), "2.4 MB");
}

struct Schedule {
    const char* name;
    MilliHertz tickRate, frameRate;
    long ticks;
    long frames;       ///< of the whole video
    // 101010 means ticks 0, 2 and 4 get one frame and the others none. Each count must stay below
    // 10 to fit its digit.
    long firstCopies;  ///< frames showing each of the first six ticks, as digits
};

void PrintTo(const Schedule& s, std::ostream* os) { *os << s.name; }

// In the last row frame i shows tick floor(i * 4 / 3), that is 0, 1, 2, 4, 5 and so on, so tick 3
// is skipped and the digits are 111011.
const Schedule kSchedules[] = {
    {"AtTheTickRateEveryTickOnce", 41667, 41667, 520, 520, 111111},
    {"AtHalfTheRateEveryOtherTick", 40000, 20000, 520, 260, 101010},
    {"AtTwiceTheRateEveryTickTwice", 25000, 50000, 100, 200, 222222},
    {"AtAnUnevenRateTheLastTickBeforeEachFrame", 40000, 30000, 40, 30, 111011},
};

class FrameScheduleTable : public ::testing::TestWithParam<Schedule> {};

TEST_P(FrameScheduleTable, TheVideoLastsAsLongAsTheSession) {
    const Schedule& s = GetParam();
    const CFrameSchedule schedule(s.tickRate, s.frameRate);
    EXPECT_EQ(schedule.TotalFrames(s.ticks), s.frames);
    long sum = 0;
    // A skipped tick adds 0 and a doubled one 2, so the sum matches only if no frame is lost or
    // counted twice.
    for (long i = 0; i < s.ticks; ++i) sum += schedule.FramesForTick(i);
    EXPECT_EQ(sum, s.frames) << "every frame shows exactly one tick";
    long digits = 0;
    for (long i = 0; i < 6; ++i) digits = digits * 10 + schedule.FramesForTick(i);
    EXPECT_EQ(digits, s.firstCopies);
}

// The row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rates, FrameScheduleTable, ::testing::ValuesIn(kSchedules),
                         [](const ::testing::TestParamInfo<Schedule>& info) { return info.param.name; });

struct Named {
    const char* path;
    const char* extension;  ///< of the format chosen, or nullptr for none
};

TEST(VideoFormat, TheExtensionChoosesInAnyCase) {
    // Only a dot in the file name itself counts, and it needs a name before it: "dir.mp4/clip" and
    // ".webm" both choose nothing.
    const Named cases[] = {{"clip.webm", ".webm"}, {"a/b/CLIP.MP4", ".mp4"}, {"x.Gif", ".gif"},
                           {"/tmp/exact.mkv", ".mkv"}, {"clip.avi", nullptr}, {".webm", nullptr},
                           {"dir.mp4/clip", nullptr}, {"clip", nullptr}};
    for (const Named& c : cases) {
        const CVideoFormat* f = VideoFormatFor(c.path);
        // Both sides turn a null into "none", so a missing format compares as text and no string
        // is built from a null pointer.
        EXPECT_EQ(f ? std::string(f->extension) : std::string("none"), c.extension ? c.extension : "none") << c.path;
    }
    EXPECT_EQ(VideoExtensionList(), ".webm, .mp4, .gif or .mkv");
}

}  // namespace
