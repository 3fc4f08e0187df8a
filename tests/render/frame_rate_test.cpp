// The frame-rate ring: nothing for 20 frames, then 20000 / (span of the 20 stored times).

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_system.h"
#include "render/frame_rate.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

TEST(FrameRate, ShowsNothingUntilTheTwentyFirstFrame) {
    platform::FakeSystem system;
    CFixedProfile profile(1, 1);
    CBodyView view(system, profile);
    char text[32];
    for (int frame = 1; frame <= 20; ++frame) {
        // The stamps run from 1010 to 1200 in steps of 10 ms, and each of these calls must return
        // false, so the buffer is never read.
        EXPECT_FALSE(CountFrame(view, 1000u + 10u * frame, text)) << "frame " << frame;
    }
    // This call keeps the 10 ms step and is the first to report a reading.
    EXPECT_TRUE(CountFrame(view, 1210u, text));
    EXPECT_EQ(view.frameCount, 21);
}

TEST(FrameRate, ReadsOutTwentyThousandOverTheSpanOfTheRing) {
    struct Case {
        unsigned step;  // ms between frames
        // The number is padded to five characters, hence the space before 65.8, while 1052.6 takes
        // six.
        const char* expected;
    };
    // 20 stamps 19 steps apart: 1000 / (19 * step * 0.05).
    const Case cases[] = {{10, "105.3 FPS"}, {16, " 65.8 FPS"}, {1, "1052.6 FPS"}};
    for (const Case& c : cases) {
        // A new view for each step starts the frame count and ring afresh, so no stamps carry over
        // between cases.
        platform::FakeSystem system;
        CFixedProfile profile(1, 1);
        CBodyView view(system, profile);
        char text[32] = {};
        unsigned now = 5000;
        for (int frame = 0; frame < 25; ++frame, now += c.step) CountFrame(view, now, text);
        EXPECT_EQ(std::string(text), c.expected) << "step " << c.step;
    }
}

TEST(FrameRate, RingSurvivesTheCounterWrapping) {
    platform::FakeSystem system;
    CFixedProfile profile(1, 1);
    CBodyView view(system, profile);
    char text[32] = {};
    // Stepping by 10, the stamp reaches 0xFFFFFFFA at frame index 9 and wraps to 4 at index 10.
    unsigned now = 0xFFFFFFFFu - 95u;
    for (int frame = 0; frame < 30; ++frame, now += 10u) CountFrame(view, now, text);
    EXPECT_EQ(std::string(text), "105.3 FPS");
}

}  // namespace
