#include <cstdint>
#include <utility>

#include "figure/body.h"
#include "physics/step_points.h"
#include "physics/step_run.h"

namespace {

/// Box placement and limb sampling run on every fifth iteration (20 per update).
constexpr int kLimbSamplingPeriod = 5;
/// Added to z after the velocity is measured, so it shows up in the next update.
constexpr float kGravity = 0.04f;
/// A velocity that changes by more than this in one update is damped by kAbruptDamping.
constexpr float kAbruptChange = 0.5f;
constexpr float kAbruptDamping = 0.8f;
/// Share of a contact point's horizontal displacement removed by friction.
constexpr float kHorizontalFriction = 0.5f;
/// Feet grip vertically; other points slide almost freely along a surface.
constexpr float kFootVerticalFriction = 0.8f;
constexpr float kVerticalFriction = 0.01f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// --- Drift removal over the known slots of a figure without pins ------------
//
// Unrolled over compile-time lists of slots, each visited in order; x, y and z
// side by side where the machine can, each lane the scalar chain.

template <const auto& kSlots, class F, int... u>
void VisitSlots(F& f, std::integer_sequence<int, u...>) {
    (f(kSlots[u]), ...);
}

template <const auto& kSlots, class F>
void ForEachSlot(F&& f) {
    VisitSlots<kSlots>(f, std::make_integer_sequence<int, static_cast<int>(sizeof kSlots / sizeof kSlots[0])>());
}

template <const auto& kSlots>
void SaveStates(CBody& body) {
    ForEachSlot<kSlots>([&](int i) { body.points[i].savedPosition = body.points[i].position; });
}

#if defined(__SSE2__)
__m128 FiniteLanes(__m128 v) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    return _mm_cmple_ps(_mm_and_ps(v, magnitude), _mm_set1_ps(kLargestFloat));
}

template <const auto& kSlots>
bool AllFinite(const CBody& body) {
    __m128 finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
    ForEachSlot<kSlots>([&](int i) { finite = _mm_and_ps(finite, FiniteLanes(LoadLanes(body.points[i].position))); });
    return _mm_movemask_ps(finite) == 0xF;
}

/// CancelDrift's sum over kSummed, over the used points' count, taken from every used point; false
/// (and nothing moved) when the sum is not finite.
template <const auto& kSummed>
bool RemoveFiniteMeanDrift(CBody& body, int usedCount) {
    __m128 sum = _mm_setzero_ps();
    ForEachSlot<kSummed>([&](int i) {
        const CBodyPoint& p = body.points[i];
        sum = _mm_add_ps(sum, _mm_sub_ps(LoadLanes(p.position), LoadLanes(p.savedPosition)));
    });
    if (_mm_movemask_ps(FiniteLanes(sum)) != 0xF) return false;
    const __m128 mean = _mm_div_ps(sum, _mm_set1_ps(static_cast<float>(usedCount)));
    ForEachSlot<kFigureSlots>([&](int i) {
        CVector& position = body.points[i].position;
        StoreLanes(position, _mm_sub_ps(LoadLanes(position), mean));
    });
    return true;
}
#else
template <const auto& kSlots>
bool AllFinite(const CBody& body) {
    bool finite = true;
    ForEachSlot<kSlots>([&](int i) { finite = finite && body.points[i].position.IsFinite(); });
    return finite;
}

template <const auto& kSummed>
bool RemoveFiniteMeanDrift(CBody& body, int usedCount) {
    CVector sum{0, 0, 0};
    ForEachSlot<kSummed>([&](int i) { sum += body.points[i].position - body.points[i].savedPosition; });
    if (!sum.IsFinite()) return false;
    const CVector mean = sum / static_cast<float>(usedCount);
    ForEachSlot<kFigureSlots>([&](int i) { body.points[i].position -= mean; });
    return true;
}
#endif

constexpr bool SlotsAgreeWithShapedPoint() {
    for (int i : kShapedSlots) {
        if (!ShapedPoint(i)) return false;
    }
    for (int i : kUnshapedSlots) {
        if (ShapedPoint(i)) return false;
    }
    return sizeof kShapedSlots + sizeof kUnshapedSlots == sizeof kFigureSlots;
}
static_assert(SlotsAgreeWithShapedPoint(), "the shaped and unshaped slots split the figure's slots");

}  // namespace

void CBody::Step(const CBody& other, CRoom& room, CStepPath path) {
    // Integration, and the sets and bounds the loop works with.
    CStepRun run(*this, other, room, path);
    // Each iteration: links, then contacts, so a foot pulled into the floor or a box ends
    // outside it; every fifth time the limbs; then the skeleton's shape.
    for (int i = 0; i < kSolverIterations; ++i) run.Iterate(i);
    run.FinishPoints();
    run.Finish();
}

CStepRun::CStepRun(CBody& body, const CBody& other, CRoom& room, CStepPath path, CContactWatch* watch)
    : body_(body),
      other_(other),
      room_(room),
      culled_(path == CStepPath::kCulled),
      held_(other.leftGrabLatched || other.rightGrabLatched),
      sets_(body) {
    // The sets and bounds read flags and velocities, which integration leaves alone.
    // Whether a selected point is held comes from selectionHeld alone, through IsPinned.
    body.Integrate();
    if (culled_) contacts_.Build(body, &other, room, watch);
}

void CStepRun::SolveLinks() {
    if (culled_) {
        body_.SolveLinksInWaves(sets_);
    } else {
        body_.SolveLinks(sets_);
    }
}

void CStepRun::Collide(int i) {
    if (culled_) {
        body_.CollidePoints(contacts_);
    } else {
        body_.CollidePoints(&other_, room_);
    }
    // While the other figure holds this one, its boxes and limbs are checked every time.
    if (i % kLimbSamplingPeriod == kLimbSamplingPeriod - 1 || held_) {
        if (culled_) {
            // The boxes would follow the points here, but nothing reads them before the last placement.
            history_.Record(body_.points);
            body_.CollideLimbs(contacts_);
        } else {
            body_.PlaceBoxes();
            body_.CollideLimbs(&other_, room_);
        }
    }
}

void CStepRun::Shape() {
    if (culled_) {
        body_.ShapeWithoutDrift(sets_);
    } else {
        body_.SaveState(sets_);
        body_.ShapeSkeleton();
        body_.CancelDrift(sets_);
    }
}

void CStepRun::FinishPoints() { body_.FinishStep(room_); }

void CStepRun::Finish() {
    body_.ControlPosture(other_, room_, culled_ ? CStepPath::kCulled : CStepPath::kUnculled);
    // The boxes follow the final points, for drawing and for the other figure's step.
    if (culled_) {
        body_.PlaceBoxesAfter(history_);
    } else {
        body_.PlaceBoxes();
    }
    body_.idle = 1;
}

void CBody::Integrate() {
    for (CBodyPoint& p : points) {
        if (!p.used) continue;
        if (p.locked) {
            p.position = p.prevPosition;
        } else {
            p.position += p.velocity;
        }
        p.grounded = 0;
        p.touching = 0;
        if (p.position.z > kRestHeightZ) {
            p.grounded = 1;
            p.position.z = kRestHeightZ;
        }
    }
}

void CBody::FinishStep(const CRoom& room) {
    const bool held = selectionHeld != 0;
    for (int i = 0; i < kPointCount; ++i) {
        CBodyPoint& p = points[i];
        if (!p.used) continue;
        if (p.IsPinned(held)) p.position = p.prevPosition;
        if (p.grounded || p.touching) {
            const CVector d = p.position - p.prevPosition;
            const float f = IsFootPoint(i) ? kFootVerticalFriction : kVerticalFriction;
            p.position.x -= kHorizontalFriction * d.x;
            p.position.y -= kHorizontalFriction * d.y;
            p.position.z -= f * d.z;
        }
        p.velocity = p.position - p.prevPosition;
        if ((p.velocity - p.prevVelocity).Length() > kAbruptChange) {
            p.velocity = kAbruptDamping * p.velocity;
        }
        p.prevPosition = p.position;
        p.prevVelocity = p.velocity;
        if (room.useGravity && !p.IsPinned(held)) p.position.z += kGravity;
        // Clamped after prevPosition is recorded: the clamp distance becomes velocity away from the wall.
        if (p.position.z < kCeilingZ) p.position.z = kCeilingZ;
        p.position.x = Clamp(p.position.x, -kWallLimit, kWallLimit);
        p.position.y = Clamp(p.position.y, -kWallLimit, kWallLimit);
    }
}

void CBody::SaveState() {
    for (CBodyPoint& p : points) {
        if (p.used) p.savedPosition = p.position;
    }
}

void CBody::SaveState(const CStepPoints& sets) {
    for (int u = 0; u < sets.usedCount; ++u) {
        CBodyPoint& p = points[sets.used[u]];
        p.savedPosition = p.position;
    }
}

void CBody::CancelDrift(const CStepPoints& sets) {
    // CancelDrift(false): the mean over the used points, taken from the movable ones.
    if (sets.usedCount == 0) return;
    CVector sum{0, 0, 0};
    for (int u = 0; u < sets.usedCount; ++u) {
        const CBodyPoint& p = points[sets.used[u]];
        sum += p.position - p.savedPosition;
    }
    const CVector mean = sum / static_cast<float>(sets.usedCount);
    for (int m = 0; m < sets.movableCount; ++m) points[sets.movable[m]].position -= mean;
}

void CBody::ShapeWithoutDrift(const CStepPoints& sets) {
    // A finite point the shaping leaves alone adds an exact +0 to the drift sum,
    // and a sum that starts at +0 is never -0, so leaving those terms out changes
    // no bit and shortens the chain of additions. They are tested before the
    // shaping, beside it rather than after it. With a non-finite value anywhere
    // the reference's own code runs, so NaNs come out as they do there.
    if (sets.plain && AllFinite<kUnshapedSlots>(*this)) {
        SaveStates<kFigureSlots>(*this);
        ShapeSkeletonInterleaved(true);
        if (!RemoveFiniteMeanDrift<kShapedSlots>(*this, sets.usedCount)) CancelDrift(sets);
        return;
    }
    SaveState(sets);
    ShapeSkeletonInterleaved();
    CancelDrift(sets);
}

void CBody::CancelDrift(bool excludeFeet) {
    CVector sum{0, 0, 0};
    int count = 0;
    for (int i = 0; i < kPointCount; ++i) {
        const CBodyPoint& p = points[i];
        if (!p.used || (excludeFeet && IsFootPoint(i))) continue;
        sum += p.position - p.savedPosition;
        ++count;
    }
    if (count == 0) return;
    const CVector mean = sum / static_cast<float>(count);
    const bool held = selectionHeld != 0;  // read once: IsPinned, without a reload per point
    for (CBodyPoint& p : points) {
        if (p.used && !p.IsPinned(held)) p.position -= mean;
    }
}
