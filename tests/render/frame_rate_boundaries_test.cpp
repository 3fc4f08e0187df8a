// The frame-rate read-out across the counters' limits: the millisecond
// counter passing 2^31 and wrapping at 2^32, and the frame count passing
// 2^31 and 2^32 frames. Each must read the same steady 105.3 FPS throughout.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/fake_system.h"
#include "render/frame_rate.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

struct Boundary {
    const char* name;
    std::uint32_t firstMilliseconds;
    std::int64_t framesBefore;  ///< frames already counted (the ring filled with them)
};

void PrintTo(const Boundary& b, std::ostream* os) { *os << b.name; }

class FrameRateBoundary : public ::testing::TestWithParam<Boundary> {};

// 30 frames 10 ms apart reach each limit; 30 more go past it.
TEST_P(FrameRateBoundary, ReadsTheSameAcrossIt) {
    const Boundary& b = GetParam();
    platform::FakeSystem system;
    CFixedProfile profile(1, 1);
    CBodyView view(system, profile);
    std::uint32_t now = b.firstMilliseconds;
    // Fill the ring as the frames before would have.
    view.frameCount = b.framesBefore - 20;
    for (int frame = 0; frame < 20; ++frame, now += 10u) {
        char ignored[32];
        CountFrame(view, now, ignored);
    }
    ASSERT_EQ(view.frameCount, b.framesBefore);
    for (int frame = 0; frame < 60; ++frame, now += 10u) {
        char text[32] = {};
        ASSERT_TRUE(CountFrame(view, now, text)) << "frame " << frame;
        ASSERT_EQ(std::string(text), "105.3 FPS") << "frame " << frame;
    }
    EXPECT_EQ(view.frameCount, b.framesBefore + 60);
}

constexpr std::uint32_t k31 = 0x80000000u;
constexpr std::int64_t kFrames31 = std::int64_t(1) << 31;
constexpr std::int64_t kFrames32 = std::int64_t(1) << 32;

INSTANTIATE_TEST_SUITE_P(
    Limits, FrameRateBoundary,
    ::testing::Values(Boundary{"MillisecondsPass2To31", k31 - 500u, 100},
                      Boundary{"MillisecondsWrapAt2To32", 0u - 500u, 100},
                      Boundary{"FramesPass2To31", 5000u, kFrames31 - 30},
                      Boundary{"FramesPass2To32", 5000u, kFrames32 - 30}),
    [](const ::testing::TestParamInfo<Boundary>& info) { return info.param.name; });

}  // namespace
