// Recorded hashes of the world's points through the paths the headless
// command line cannot reach: locked points, a mouse drag of selected points,
// a Shift+drag of a whole figure, and both players' controls together. Any
// change meant to keep the simulation bit-identical must keep these.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "figure/room.h"
#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

using platform::Key;

namespace {

/// FNV-1a over the bytes of every point position and velocity of both figures.
class CWorldHash {
public:
    // The hash runs on from one call to the next, so the final value depends on the number and
    // order of calls as well as on the last state. Unused points are hashed too.
    void Add(const CBodyView& world) {
        for (const CBody& body : world.bodies) {
            for (const CBodyPoint& p : body.points) {
                AddFloats(p.position);
                AddFloats(p.velocity);
            }
        }
    }
    std::uint64_t value = 14695981039346656037ull;

private:
    void AddFloats(const CVector& v) {
        // Copying the three floats into a plain array hashes exactly 12 bytes per vector, whatever
        // else CVector may hold. The bytes are taken in the machine's own order, so the recorded
        // values depend on it.
        const float f[3] = {v.x, v.y, v.z};
        unsigned char bytes[sizeof f];
        std::memcpy(bytes, f, sizeof f);
        for (unsigned char c : bytes) {
            // The exclusive or must come before the multiplication, or this would be another hash.
            // The product wraps modulo 2^64, which is well defined for an unsigned type.
            value ^= c;
            value *= 1099511628211ull;
        }
    }
};

class PinnedHash : public ::testing::Test {
protected:
    // Declared before world, whose initializer uses both system and profile; members are built in
    // the order of declaration.
    platform::FakeSystem system;
    CFixedProfile profile{1, 1};
    CBodyView world{system, profile};
    CWorldHash hash;

    void SetUp() override { system.PlugJoystick(); }
    /// One updating tick as the window runs it, hashing after every update.
    void RunTick() {
        // Returning true lets the tick go on to its next update. The profile turns fast-forward
        // on, which gives two updates per tick, so 150 ticks add 300 states to the hash.
        world.RunUpdatingTick([&] {
            hash.Add(world);
            return true;
        });
    }
    void ExpectFiniteWithHash(std::uint64_t expected) {
        for (const CBody& body : world.bodies) {
            for (const CBodyPoint& p : body.points) {
                if (!p.used) continue;
                // One test of the sum covers three coordinates, since a NaN or an infinity in any
                // of them makes the sum non-finite. A failure here leaves the function before the
                // hash is compared.
                ASSERT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z));
            }
        }
        EXPECT_EQ(hash.value, expected);
    }
    void Stick(std::uint32_t x, std::uint32_t y, std::uint32_t buttons) {
        system.position.x = x;
        system.position.y = y;
        system.position.buttons = buttons;
    }
};

TEST_F(PinnedHash, LockedPointsWhileBothPlayersMoveAndGrab) {
    CBody& one = world.bodies[0];
    one.SetLocked(kHead, true);
    one.SetLocked(kLeftWrist, true);
    world.bodies[1].SetLocked(kRightToe, true);
    // The inputs overlap in stages: Up in ticks 0 to 119, the stick's buttons from 50, A from 60
    // and X in 90 to 109. In ticks 90 to 99 all of them act while the stick's y is still 0.
    for (int t = 0; t < 150; ++t) {
        system.Press(Key::Up, t < 120);
        system.Press(Key::A, t >= 60);
        system.Press(Key::X, t >= 90 && t < 110);
        Stick(32767, t < 100 ? 0 : 32767, t >= 50 ? 0x5u : 0u);
        RunTick();
    }
    // Just the head is freed; the left wrist and the other figure's right toe stay locked, so the
    // last 60 ticks cover both cases.
    one.SetLocked(kHead, false);
    system.ReleaseAll();
    Stick(32767, 32767, 0);
    for (int t = 0; t < 60; ++t) RunTick();
    ExpectFiniteWithHash(7317339996252854917ull);
}

TEST_F(PinnedHash, SelectedPointsDraggedThenReleased) {
    world.selectedFigure = 1;
    CBody& body = world.bodies[1];
    body.SetSelected(kChest, true);
    body.SetSelected(kLeftShoulder, true);
    body.SetSelected(kRightShoulder, true);
    world.ApplyEdit(CWorldEdit::SetDrag(true));
    for (int t = 0; t < 80; ++t) {
        // Moves the points before the tick, as a drag would between updates. Over 80 ticks the
        // steps add up to (12, -8, -16) for each selected point, on top of what the simulation
        // does to it.
        for (int k = 0; k < kPointCount; ++k) {
            if (body.IsSelected(k)) body.SetPointPosition(k, body.GetPointPosition(k) + CVector{0.15f, -0.1f, -0.2f});
        }
        system.Press(Key::Left, t >= 20 && t < 60);
        RunTick();
    }
    world.ApplyEdit(CWorldEdit::SetDrag(false));
    body.ClearSelection();
    system.ReleaseAll();
    for (int t = 0; t < 80; ++t) RunTick();
    ExpectFiniteWithHash(11590407306883891992ull);
}

TEST_F(PinnedHash, WholeFigureMovedAndShiftHeld) {
    for (int t = 0; t < 60; ++t) {
        // Fires at t = 0, 10, 20, 30, 40 and 50, six moves that add up to (3, -1.8, -6). The one
        // at 30 falls while Shift is held.
        if (t % 10 == 0) world.bodies[0].Translate(0.5f, -0.3f, -1.0f);
        system.Press(Key::Shift, t >= 30 && t < 40);
        // Right starts before Shift and outlasts it, so ticks 25 to 29 and 40 to 44 run with Right
        // alone and those between with both.
        system.Press(Key::Right, t >= 25 && t < 45);
        system.Press(Key::S, t >= 45 && t < 50);
        system.Press(Key::D, t >= 50 && t < 55);
        RunTick();
    }
    system.ReleaseAll();
    for (int t = 0; t < 60; ++t) RunTick();
    ExpectFiniteWithHash(17130167480400461572ull);
}

}  // namespace
