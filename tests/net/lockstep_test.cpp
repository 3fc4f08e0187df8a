// Lockstep without a network: two sides hand each other their messages
// directly, some lost, some late, and run a tick only when both inputs of it
// are in; the agreement check names the first tick after which they differ.

#include <gtest/gtest.h>

#include <vector>

#include "net/lockstep.h"

using net::CLockstep;
using net::CMessage;
using net::CPlayerInput;

namespace {

const CLockstep::CMouse kNoMouse;

CLockstep::CMouse Clicks(int n) {
    CLockstep::CMouse m;
    m.view.viewport[3] = 600;
    for (int i = 0; i < n; ++i) {
        net::CMouseEvent e;
        e.type = i % 2 ? net::CMouseEvent::Up : net::CMouseEvent::Down;
        e.x = i;
        m.events.push_back(e);
    }
    return m;
}

CPlayerInput Keys(unsigned keys) {
    CPlayerInput in;
    in.keys = static_cast<std::uint16_t>(keys);
    return in;
}

/// Both sides with delay D, their first D ticks set before the start.
struct Pair {
    CLockstep a, b;
    explicit Pair(int delay) : a(delay), b(delay) {
        for (long t = 1; t <= delay; ++t) {
            a.SetLocal(t, Keys(1), kNoMouse);
            b.SetLocal(t, Keys(2), kNoMouse);
        }
    }
};

TEST(Lockstep, ATickRunsOnlyWhenBothInputsAreIn) {
    Pair p(2);
    EXPECT_FALSE(p.a.Ready(1));  // nothing from b yet
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
    EXPECT_TRUE(p.a.Ready(1));
    EXPECT_TRUE(p.a.Ready(2));
    EXPECT_FALSE(p.a.Ready(3));  // our own input of tick 3 is not set yet
    EXPECT_EQ(p.a.Remote(2).keys, 2);
    EXPECT_EQ(p.a.RemoteComplete(), 2);
}

TEST(Lockstep, RedundantInputsCoverLostPackets) {
    // Every packet but one in four is lost; the eight ticks in each still carry every input.
    Pair p(3);
    long ranA = 0, ranB = 0;
    for (long t = 1; t <= 200; ++t) {
        p.a.SetLocal(t + 3, Keys(t % 7), kNoMouse);
        p.b.SetLocal(t + 3, Keys(t % 5), kNoMouse);
        if (t % 4 == 0) {
            ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
            ASSERT_TRUE(p.b.Receive(p.a.InputsMessage()));
        }
        while (p.a.Ready(ranA + 1)) p.a.RanTick(++ranA, 1);
        while (p.b.Ready(ranB + 1)) p.b.RanTick(++ranB, 1);
    }
    EXPECT_GE(ranA, 196);
    EXPECT_GE(ranB, 196);
    EXPECT_EQ(p.a.Remote(190).keys, 187 % 5);  // set at tick 187 for 187 + D
    EXPECT_EQ(p.b.Remote(190).keys, 187 % 7);
    EXPECT_GE(p.a.PeerAck(), 196);
}

TEST(Lockstep, ATickWaitsForEveryAnnouncedMouseEventInAnyOrder) {
    Pair p(1);
    p.b.SetLocal(2, Keys(0), Clicks(2));
    p.a.SetLocal(2, Keys(0), kNoMouse);
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
    EXPECT_TRUE(p.a.Ready(1));
    EXPECT_FALSE(p.a.Ready(2)) << "the input says two mouse events; none has arrived";
    const std::vector<CMessage> mouse = p.b.MouseMessages(2);
    ASSERT_EQ(mouse.size(), 1u);
    ASSERT_TRUE(p.a.Receive(mouse[0]));
    ASSERT_TRUE(p.a.Ready(2));
    ASSERT_EQ(p.a.RemoteMouse(2).events.size(), 2u);
    EXPECT_EQ(p.a.RemoteMouse(2).events[1].type, net::CMouseEvent::Up);
    EXPECT_EQ(p.a.RemoteMouse(2).view.viewport[3], 600);

    // Events before the input that announces them count too, over several messages.
    Pair q(1);
    q.b.SetLocal(2, Keys(0), Clicks(40));
    q.a.SetLocal(2, Keys(0), kNoMouse);
    const std::vector<CMessage> many = q.b.MouseMessages(2);
    EXPECT_EQ(many.size(), 3u);
    for (const CMessage& m : many) ASSERT_TRUE(q.a.Receive(m));
    EXPECT_FALSE(q.a.Ready(2));
    ASSERT_TRUE(q.a.Receive(q.b.InputsMessage()));
    EXPECT_TRUE(q.a.Ready(2));
    ASSERT_EQ(q.a.RemoteMouse(2).events.size(), 40u);
    EXPECT_EQ(q.a.RemoteMouse(2).events[39].x, 39) << "in the order they were made";
}

TEST(Lockstep, MoreMouseEventsThanAnnouncedAreRefused) {
    Pair p(1);
    p.b.SetLocal(2, Keys(0), Clicks(1));
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
    CMessage extra = p.b.MouseMessages(2)[0];
    ASSERT_TRUE(p.a.Receive(extra));
    EXPECT_FALSE(p.a.Receive(extra)) << "a second copy would make two events of one";
    EXPECT_EQ(p.a.RemoteMouse(2).events.size(), 1u);
}

TEST(Lockstep, APeerCannotRewriteItsPastOrReachFarAhead) {
    Pair p(2);
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
    CMessage changed = p.b.InputsMessage();
    changed.inputs[0].keys = 0x7ff;
    EXPECT_FALSE(p.a.Receive(changed));
    EXPECT_EQ(p.a.Remote(1).keys, 2) << "the first word stands";

    CMessage far = p.b.InputsMessage();
    far.firstTick = 1000;
    EXPECT_FALSE(p.a.Receive(far));
    CMessage farMouse;
    farMouse.kind = net::MessageKind::Mouse;
    farMouse.firstTick = 1000;
    farMouse.count = 1;
    EXPECT_FALSE(p.a.Receive(farMouse));
}

TEST(Lockstep, OldInputsSentAgainAreIgnored) {
    Pair p(1);
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
    p.a.RanTick(1, 9);
    // The same packet again, as a duplicating network would deliver it.
    EXPECT_TRUE(p.a.Receive(p.b.InputsMessage()));
    EXPECT_EQ(p.a.Disagreement(), 0);
}

TEST(Lockstep, DisagreementNamesTheFirstTickThatDiffers) {
    Pair p(1);
    long ran = 0;
    for (long t = 1; t <= 20; ++t) {
        p.a.SetLocal(t + 1, Keys(0), kNoMouse);
        p.b.SetLocal(t + 1, Keys(0), kNoMouse);
        ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
        ASSERT_TRUE(p.b.Receive(p.a.InputsMessage()));
        ++ran;
        ASSERT_TRUE(p.a.Ready(ran));
        ASSERT_TRUE(p.b.Ready(ran));
        p.a.RanTick(ran, 1000 + static_cast<std::uint64_t>(ran));
        p.b.RanTick(ran, ran < 13 ? 1000 + static_cast<std::uint64_t>(ran) : 0);
    }
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));
    ASSERT_TRUE(p.b.Receive(p.a.InputsMessage()));
    EXPECT_EQ(p.a.Disagreement(), 13);
    EXPECT_EQ(p.b.Disagreement(), 13);
}

TEST(Lockstep, AHashFromAheadIsCheckedOnceWeRunThatTick) {
    Pair p(1);
    p.b.SetLocal(2, Keys(0), kNoMouse);
    ASSERT_TRUE(p.b.Receive(p.a.InputsMessage()));
    p.b.RanTick(1, 55);
    ASSERT_TRUE(p.a.Receive(p.b.InputsMessage()));  // b's hash of tick 1 comes before a ran it
    EXPECT_EQ(p.a.Disagreement(), 0);
    p.a.RanTick(1, 56);
    EXPECT_EQ(p.a.Disagreement(), 1);
}

}  // namespace
