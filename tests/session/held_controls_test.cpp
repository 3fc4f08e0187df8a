// The script's index by tick must answer exactly as a scan of every line
// would: the union of all ranges covering a tick, edges included.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "session/held_controls.h"

namespace {

// Checks the tick index of CHeldControls against a plain scan that ORs together the controls of
// each range covering a tick. The random test feeds the same ranges to both, calls Index() once
// all are added, then compares the two answers tick by tick. The other test puts ranges at the
// largest long.
struct Range {
    long from, to;
    CHeldControls::CHeld held;
};

CHeldControls::CHeld Scan(const std::vector<Range>& ranges, long tick) {
    CHeldControls::CHeld h;
    for (const Range& r : ranges) {
        if (tick >= r.from && tick <= r.to) {
            h.keys |= r.held.keys;
            h.joystick |= r.held.joystick;
        }
    }
    return h;
}

TEST(HeldControls, AnswersAsAScanOfEveryRangeWould) {
    std::mt19937 random(20261218);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<Range> ranges;
        CHeldControls index;
        const int count = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            // FROM is 1 to 100 and TO at most 129, so tick 0 and ticks 130 to 140 must come back
            // empty.
            const long from = 1 + static_cast<long>(random() % 100);
            const long to = from + static_cast<long>(random() % 30);
            // With only 12 bits to draw from, overlapping ranges often hold the same bit, which
            // must last until the last of them ends.
            const CHeldControls::CHeld held{1u << (random() % 12), 1u << (random() % 12)};
            ranges.push_back({from, to, held});
            index.Add(from, to, held);
        }
        index.Index();
        for (long tick = 0; tick <= 140; ++tick) {
            const CHeldControls::CHeld want = Scan(ranges, tick);
            const CHeldControls::CHeld got = index.At(tick);
            ASSERT_EQ(got.keys, want.keys) << "trial " << trial << " tick " << tick;
            ASSERT_EQ(got.joystick, want.joystick) << "trial " << trial << " tick " << tick;
        }
    }
}

TEST(HeldControls, ARangeToTheLastTickNeverEnds) {
    CHeldControls index;
    index.Add(5, LONG_MAX, {1u, 0});
    // No tick follows LONG_MAX, and both ranges cover it: 1 | 2 = 3.
    index.Add(LONG_MAX, LONG_MAX, {2u, 0});
    index.Index();
    EXPECT_EQ(index.At(4).keys, 0u);
    EXPECT_EQ(index.At(5).keys, 1u);
    EXPECT_EQ(index.At(LONG_MAX - 1).keys, 1u);
    EXPECT_EQ(index.At(LONG_MAX).keys, 3u);
}

}  // namespace
