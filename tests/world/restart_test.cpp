// Restarting the scene: the world is built again as at start, the two options
// as they are, and from there it runs exactly as a new world with those options.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

using platform::Key;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const CVector& a, const CVector& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

/// The first field in which two worlds differ, to the bit; "" when none does.
std::string FirstDifference(const CBodyView& a, const CBodyView& b) {
    if (a.fastForward != b.fastForward || a.room.useGravity != b.room.useGravity) return "options";
    if (a.selectedFigure != b.selectedFigure || a.DragActive() != b.DragActive()) return "selection";
    if (!SameBits(a.room.stepTimer, b.room.stepTimer)) return "step timer";
    const float ca[] = {a.cameraPitch, a.cameraYaw, a.cameraPitchRate, a.cameraYawRate, a.cameraDistance, a.viewZoom};
    const float cb[] = {b.cameraPitch, b.cameraYaw, b.cameraPitchRate, b.cameraYawRate, b.cameraDistance, b.viewZoom};
    for (int i = 0; i < 6; ++i) {
        if (!SameBits(ca[i], cb[i])) return "camera field " + std::to_string(i);
    }
    if (!SameBits(a.cameraTarget, b.cameraTarget)) return "camera target";
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < kPointCount; ++k) {
            const CBodyPoint& p = a.bodies[f].points[k];
            const CBodyPoint& q = b.bodies[f].points[k];
            const std::string where = "figure " + std::to_string(f) + " point " + std::to_string(k);
            if (p.used != q.used || p.selected != q.selected || p.locked != q.locked) return where + " flags";
            if (!SameBits(p.position, q.position) || !SameBits(p.velocity, q.velocity) ||
                !SameBits(p.prevPosition, q.prevPosition)) {
                return where + " motion";
            }
        }
        for (int b2 = 0; b2 < kPointCount; ++b2) {
            if (!SameBits(a.bodies[f].boxes[b2].origin, b.bodies[f].boxes[b2].origin)) return "a box";
        }
    }
    return "";
}

class EditLog : public IWorldEditObserver {
public:
    void OnEdit(const CWorldEdit& e) override { kinds.push_back(e.kind); }
    std::vector<CWorldEdit::Kind> kinds;
};

struct RestartCase {
    const char* name;
    bool fastForward, gravity;  ///< the options as they are at the restart
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

const RestartCase kRestartCases[] = {
    {"BothOptionsOn", true, true},
    {"FastForwardOff", false, true},
    {"GravityOff", true, false},
    {"BothOff", false, false},
};

class Restart : public ::testing::TestWithParam<RestartCase> {};

/// Ticks with a walk and a kick, so the figures, the camera and the gait's timer all move.
void Play(CBodyView& world, platform::FakeSystem& system, int ticks) {
    for (int t = 0; t < ticks; ++t) {
        system.Press(Key::Left, t % 40 < 25);
        system.Press(Key::X, t % 30 > 20);
        world.RunUpdatingTick([] { return true; });
    }
    system.ReleaseAll();
}

TEST_P(Restart, BuildsTheWorldAsAtStartWithTheOptionsAsTheyAre) {
    const RestartCase& c = GetParam();
    platform::FakeSystem system;
    CFixedProfile started(1, 1);
    CBodyView world(system, started);
    EditLog log;
    world.SetEditObserver(&log);
    Play(world, system, 120);
    world.ApplyEdit(CWorldEdit::SetFastForward(c.fastForward));
    world.ApplyEdit(CWorldEdit::SetGravity(c.gravity));
    world.ApplyEdit(CWorldEdit::SelectFigure(1));
    world.ApplyEdit(CWorldEdit::SetLocked(1, 2, true));
    world.viewZoom = 0.5f;  // as the wheel leaves it

    log.kinds.clear();
    world.ApplyEdit(CWorldEdit::RestartScene());
    ASSERT_EQ(log.kinds.size(), 1u) << "a restart is an edit the recorder hears of";
    EXPECT_EQ(log.kinds[0], CWorldEdit::Restart);

    platform::FakeSystem freshSystem;
    CFixedProfile options(c.fastForward ? 1 : 0, c.gravity ? 1 : 0);
    CBodyView fresh(freshSystem, options);
    EXPECT_EQ(FirstDifference(world, fresh), "");

    // And from there on, tick for tick, as the new world.
    Play(world, system, 150);
    Play(fresh, freshSystem, 150);
    EXPECT_EQ(FirstDifference(world, fresh), "");
}

INSTANTIATE_TEST_SUITE_P(Options, Restart, ::testing::ValuesIn(kRestartCases),
                         [](const ::testing::TestParamInfo<RestartCase>& i) { return std::string(i.param.name); });

}  // namespace
