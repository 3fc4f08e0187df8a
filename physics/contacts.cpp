#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "figure/body.h"
#include "physics/step_contacts.h"

// Index
//   [SECTION] Unculled contacts: every point and limb sample against every box (the reference)
//   [SECTION] Culled contacts: the same tests where a box bound cannot prove a miss
//   [SECTION] Culled limb sampling: which samples of a link may meet which box
//
// Two equal forms of each pass. The culled form (what the program runs)
// skips every box test that its bound proves a miss; a miss changes nothing,
// so skipping it cannot change a result. The unculled form tests every box
// and is kept as the reference the culled form is checked against.

namespace {

/// Samples per limb link, at n/8 of the way for n = 1..7.
constexpr int kSegmentDivisions = 8;

bool IsLeftHand(int i) { return i == kLeftWrist || i == kLeftForePaw; }
bool IsRightHand(int i) { return i == kRightWrist || i == kRightForePaw; }

/// The other figure's holding wrist and paw do not push the figure they hold.
bool IsHoldingBox(const CBody& other, int j) {
    return (other.leftGrabLatched && IsLeftHand(j)) || (other.rightGrabLatched && IsRightHand(j));
}

bool IsHeldLink(const CBody& other, int a, int b) {
    return (other.leftGrabLatched && (IsLeftHand(a) || IsLeftHand(b))) ||
           (other.rightGrabLatched && (IsRightHand(a) || IsRightHand(b)));
}

}  // namespace

// [SECTION] Unculled contacts

void CBody::CollidePoints(const CBody* other, const CRoom& room) {
    // A figure that holds the other does not collide with it at all.
    if (other && !leftGrabLatched && !rightGrabLatched) {
        for (int j = 0; j < kPointCount; ++j) {
            if (IsHoldingBox(*other, j)) continue;
            const CBox& box = other->boxes[j];
            for (CBodyPoint& p : points) {
                if (!p.used || p.locked || !IsResting(p)) continue;
                CVector r;
                if (box.PushOut(p.position, r, false, p.grounded)) {
                    p.touching = 1;
                    p.position = r;
                }
            }
        }
    }
    for (const CBox& obstacle : room.obstacles) {
        for (CBodyPoint& p : points) {
            if (!p.used || p.locked) continue;
            CVector r;
            // Support mode: a point inside near the top or bottom stands on the obstacle.
            if (obstacle.PushOut(p.position, r, true, p.grounded)) {
                p.touching = 1;
                p.position = r;
            }
        }
    }
}

void CBody::CollideLimbs(const CBody* other, const CRoom& room) {
    if (!other) return;
    for (int k = 0; k < kLimbLinkCount; ++k) {
        const int a = kLinks[k].first;
        const int b = kLinks[k].second;
        if (IsHeldLink(*other, a, b)) continue;
        if (points[a].locked || points[b].locked) continue;
        CollideSegment(other, room, a, b);
    }
}

void CBody::CollideSegment(const CBody* other, const CRoom& room, int a, int b) {
    CBodyPoint& pa = points[a];
    CBodyPoint& pb = points[b];
    const bool testOther = other && !leftGrabLatched && !rightGrabLatched;
    std::uint8_t scratch = 0;  // limb samples set neither touching nor grounded
    for (int n = 1; n < kSegmentDivisions; ++n) {
        const float wa = static_cast<float>(n) / kSegmentDivisions;
        const float wb = static_cast<float>(kSegmentDivisions - n) / kSegmentDivisions;
        // Taken once per n: pushes move the end points, not the sample.
        const CVector s = wa * pa.position + wb * pb.position;
        CVector r;
        if (testOther) {
            for (int j = 0; j < kPointCount; ++j) {
                if (!other->boxes[j].PushOut(s, r, false, scratch)) continue;
                const CVector delta = r - s;
                pa.position += wa * delta;
                pb.position += wb * delta;
            }
        }
        for (const CBox& obstacle : room.obstacles) {
            if (!obstacle.PushOut(s, r, true, scratch)) continue;
            const CVector delta = r - s;
            pa.position += wa * delta;
            pb.position += wb * delta;
        }
    }
}

// [SECTION] Culled contacts

namespace {

/// Lowest set bit's index; bits is not zero.
int LowestBit(std::uint64_t bits) { return __builtin_ctzll(bits); }

/// Ends and points beyond this size have their reach taken afresh at every use.
constexpr float kKeptReachLimit = 1e20f;

float MaxMagnitude(const CVector& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

/// True when p lies in [lo, hi] (false for NaN). With SSE2 each of the three is
/// read as four floats, the fourth lane (the next field) left unused.
bool Inside(const CVector& p, const CVector& lo, const CVector& hi) {
#if defined(__SSE2__)
    const __m128 v = _mm_loadu_ps(&p.x);
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(v, _mm_loadu_ps(&lo.x)), _mm_cmple_ps(v, _mm_loadu_ps(&hi.x)));
    return (_mm_movemask_ps(in) & 0x7) == 0x7;
#else
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
#endif
}
static_assert(offsetof(CPointReach, hi) + sizeof(float[4]) <= sizeof(CPointReach) &&
                  offsetof(CSegmentReach, bHi) + sizeof(float[4]) <= sizeof(CSegmentReach),
              "four floats from a reach's corner stay inside the reach");

/// The boxes in reach of a point at p: those whose bounds overlap the region
/// within kReachDrift of p, so they hold for every point of that region (a
/// bound that does not exclude such a point overlaps the region). For a point
/// too large, those whose bounds do not exclude p itself (all for no ordinary point).
void TakePointReach(const CStepContacts& contacts, const CVector& p, CPointReach& reach) {
    reach.kept = IsOrdinaryPoint(p) && MaxMagnitude(p) <= kKeptReachLimit;
    if (!reach.kept) {
        reach.other = contacts.otherBoxes.Candidates(p);
        reach.obstacles = contacts.obstacles.Candidates(p);
        return;
    }
    const CVector drift{kReachDrift, kReachDrift, kReachDrift};
    reach.lo = p - drift;
    reach.hi = p + drift;
    reach.other = contacts.otherBoxes.Overlapping(reach.lo, reach.hi);
    reach.obstacles = contacts.obstacles.Overlapping(reach.lo, reach.hi);
}

/// The boxes in reach of a point at p: the kept ones while p stays in their region, else taken anew.
const CPointReach& PointReachOf(const CStepContacts& contacts, const CVector& p, CPointReach& reach) {
    if (!(reach.kept && Inside(p, reach.lo, reach.hi))) TakePointReach(contacts, p, reach);
    return reach;
}

/// Pushes p out of every box of `todo` (bits of set), in order; returns whether any hit.
/// After a hit the point has moved, so the boxes after the one it hit are
/// chosen afresh (`inReach` gives the bits of set for where it now is),
/// including those its old place kept it clear of.
template <int N, class Skip, class InReach>
bool PushPoint(CBodyPoint& p, std::uint64_t todo, const CBoundedBoxes<N>& set, bool supportMode, Skip skip,
               InReach inReach) {
    bool hit = false;
    while (todo) {
        const int e = LowestBit(todo);
        todo &= todo - 1;
        if (skip(set.slot[e])) continue;
        CVector r;
        if (!set.box[e]->PushOut(p.position, r, supportMode, p.grounded)) continue;
        p.touching = 1;
        p.position = r;
        hit = true;
        const std::uint64_t later = ~((2ull << e) - 1);
        todo = inReach() & later;
    }
    return hit;
}

/// Grows [lo, hi] to take in p.
void Extend(CVector& lo, CVector& hi, const CVector& p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

/// Samples of a segment lie between its ends but for rounding: wa·a + wb·b is
/// off by at most a few units in the last place of max(|a|, |b|), far below this.
CVector SampleSlack(const CVector& a, const CVector& b) {
    constexpr float kSlack = 0x1p-18f;
    return {(std::fabs(a.x) + std::fabs(b.x)) * kSlack + kUnderflowSlack,
            (std::fabs(a.y) + std::fabs(b.y)) * kSlack + kUnderflowSlack,
            (std::fabs(a.z) + std::fabs(b.z)) * kSlack + kUnderflowSlack};
}

/// Ends small enough that every sample between them is an ordinary point.
bool IsModestPoint(const CVector& p) {
    constexpr float kModest = 1e29f;
    return std::fabs(p.x) <= kModest && std::fabs(p.y) <= kModest && std::fabs(p.z) <= kModest;
}

/// The region around the used, unlocked points (contacts.free); false when one
/// of them is not an ordinary point (the region then says nothing).
bool OrdinaryRegion(const CBodyPoint (&points)[kPointCount], const CStepContacts& contacts, CVector& lo,
                    CVector& hi) {
#if defined(__SSE2__)
    const float inf = std::numeric_limits<float>::infinity();
    __m128 low = _mm_set1_ps(inf);
    __m128 high = _mm_set1_ps(-inf);
    const __m128 limit = _mm_set1_ps(kOrdinaryLimit);
    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
    static_assert(offsetof(CBodyPoint, velocity) == offsetof(CBodyPoint, position) + sizeof(CVector),
                  "four floats from a position stay inside its point");
    for (int f = 0; f < contacts.freeCount; ++f) {
        // x, y, z and a fourth lane (the next field) that nothing below reads.
        const __m128 v = _mm_loadu_ps(&points[contacts.free[f]].position.x);
        // |v| <= limit fails for NaN too.
        inside = _mm_and_ps(inside, _mm_cmple_ps(_mm_andnot_ps(sign, v), limit));
        low = _mm_min_ps(low, v);
        high = _mm_max_ps(high, v);
    }
    if ((_mm_movemask_ps(inside) & 0x7) != 0x7) return false;
    alignas(16) float l[4];
    alignas(16) float h[4];
    _mm_store_ps(l, low);
    _mm_store_ps(h, high);
    lo = {l[0], l[1], l[2]};
    hi = {h[0], h[1], h[2]};
    return true;
#else
    const float inf = std::numeric_limits<float>::infinity();
    lo = {inf, inf, inf};
    hi = {-inf, -inf, -inf};
    for (int f = 0; f < contacts.freeCount; ++f) {
        const CVector& p = points[contacts.free[f]].position;
        if (!IsOrdinaryPoint(p)) return false;
        Extend(lo, hi, p);
    }
    return true;
#endif
}

}  // namespace

namespace {

/// The boxes of each set that a CollidePoints pass may meet before any hit.
struct CPassReach {
    std::uint64_t other;
    std::uint64_t obstacles;
};

CPassReach PassReach(const CBodyPoint (&points)[kPointCount], const CStepContacts& contacts, bool testOther) {
    // Only a hit moves a point, so the region around all the points at the
    // start of the pass holds every place a test of the pass can see. A point
    // meets the other figure's boxes before the obstacles, so with no hit
    // among those it meets them all where it stood at the start.
    CVector lo;
    CVector hi;
    const bool ordinary = OrdinaryRegion(points, contacts, lo, hi);
    if (testOther && contacts.watch) {
        if (ordinary) {
            contacts.watch->Include(lo, hi);
        } else {
            contacts.watch->unbounded = true;
        }
    }
    if (!ordinary) return {contacts.otherBoxes.All(), contacts.obstacles.All()};
    return {testOther ? contacts.otherBoxes.Overlapping(lo, hi) : 0, contacts.obstacles.Overlapping(lo, hi)};
}

}  // namespace

void CBody::CollidePoints(const CStepContacts& contacts) {
    const bool testOther = contacts.other && !leftGrabLatched && !rightGrabLatched;
    const CBody* other = contacts.other;
    const auto holding = [other](int slot) { return IsHoldingBox(*other, slot); };
    const auto none = [](int) { return false; };
    const CPassReach pass = PassReach(points, contacts, testOther);
    if (pass.other == 0 && pass.obstacles == 0) return;
    // Point by point: a point's tests depend on nothing but its own position,
    // so each point meets the boxes in the same order as box by box.
    for (int f = 0; f < contacts.freeCount; ++f) {
        const int i = contacts.free[f];
        CBodyPoint& p = points[i];
        CPointReach& kept = contacts.pointReach[i];
        const auto otherInReach = [&] { return PointReachOf(contacts, p.position, kept).other; };
        const auto obstaclesInReach = [&] { return PointReachOf(contacts, p.position, kept).obstacles; };
        // Until a hit moves it, the point is inside the pass's region: only the pass's boxes can be met.
        bool moved = false;
        if (pass.other && contacts.resting[i]) {
            moved = PushPoint(p, otherInReach() & pass.other, contacts.otherBoxes, false, holding, otherInReach);
        }
        // Support mode: a point inside near the top or bottom stands on the obstacle.
        if (moved) {
            PushPoint(p, obstaclesInReach(), contacts.obstacles, true, none, obstaclesInReach);
        } else if (pass.obstacles) {
            PushPoint(p, obstaclesInReach() & pass.obstacles, contacts.obstacles, true, none, obstaclesInReach);
        }
    }
}

void CBody::CollideLimbs(const CStepContacts& contacts) {
    if (!contacts.other) return;
    for (int k = 0; k < kLimbLinkCount; ++k) {
        const int a = kLinks[k].first;
        const int b = kLinks[k].second;
        if (IsHeldLink(*contacts.other, a, b)) continue;
        if (points[a].locked || points[b].locked) continue;
        SampleSegment(contacts, a, b, contacts.limbReach[k]);
    }
}

// [SECTION] Culled limb sampling

namespace {

constexpr int kSamples = kLimbSamples;
static_assert(kSamples == kSegmentDivisions - 1, "one sample per inner division");
/// Bit n - 1 for each sample n = 1..7.
constexpr std::uint32_t kAllSamples = (1u << kSamples) - 1;

/// Relative slack of a predicted local coordinate; see SamplesNear.
constexpr float kSampleSlack = 0x1p-16f;

/// Bits of the samples n = 1..7 whose prediction wa·a + wb·b lies in [low, high].
std::uint32_t PredictedWithin(float a, float b, float low, float high) {
#if defined(__SSE2__)
    // Samples 1..4 and 5..7 (the last lane repeats 7), four at a time.
    const __m128 wa0 = _mm_setr_ps(0.125f, 0.25f, 0.375f, 0.5f);
    const __m128 wb0 = _mm_setr_ps(0.875f, 0.75f, 0.625f, 0.5f);
    const __m128 wa1 = _mm_setr_ps(0.625f, 0.75f, 0.875f, 0.875f);
    const __m128 wb1 = _mm_setr_ps(0.375f, 0.25f, 0.125f, 0.125f);
    const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b), vl = _mm_set1_ps(low), vh = _mm_set1_ps(high);
    const __m128 p0 = _mm_add_ps(_mm_mul_ps(wa0, va), _mm_mul_ps(wb0, vb));
    const __m128 p1 = _mm_add_ps(_mm_mul_ps(wa1, va), _mm_mul_ps(wb1, vb));
    const int in0 = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(p0, vl), _mm_cmple_ps(p0, vh)));
    const int in1 = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(p1, vl), _mm_cmple_ps(p1, vh)));
    return static_cast<std::uint32_t>(in0 | (in1 & 0x7) << 4);
#else
    std::uint32_t in = 0;
    for (int n = 1; n < kSegmentDivisions; ++n) {
        const float wa = static_cast<float>(n) / kSegmentDivisions;
        const float wb = static_cast<float>(kSegmentDivisions - n) / kSegmentDivisions;
        const float predicted = wa * a + wb * b;
        if (predicted >= low && predicted <= high) in |= 1u << (n - 1);
    }
    return in;
#endif
}

/// Per axis, the larger magnitude of the two corners of [lo, hi].
CVector CornerMagnitude(const CVector& lo, const CVector& hi) {
    return {std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.y), std::fabs(hi.y)),
            std::max(std::fabs(lo.z), std::fabs(hi.z))};
}

// Which samples of the segment a-b may meet one box, told in the box's own
// frame. Let L(p) = A·(p − o) be the exact local coordinates (A the stored
// rows a_k, o the origin). L is affine and wa + wb = 1 exactly, so the exact
// sample s* = wa·a + wb·b has L(s*) = wa·L(a) + wb·L(b). What PushOut
// compares differs from the prediction f = fl(fl(wa·la) + fl(wb·lb)), la and
// lb being a and b taken to local coordinates the way PushOut does it, by the
// rounding of the sample (2u·|s|), of PushOut's and these local coordinates
// (5u·Σ_i|a_ki|·(|p| + |o|) each) and of the prediction itself: all in all
// below 16u·(Σ_i|a_ki|·(max(|a|, |b|) + |o|)) with |·| the largest component,
// and u = 2^-24. A sample whose prediction lies beyond a face by more than
// slack_k = 2^-16·(Σ_i|a_ki|·(max(|a|, |b|) + |o|) + M_k) + 1e-30 (M_k the
// larger outer extent, covering the rounding of the face plus slack) is
// therefore outside that face in PushOut too, and PushOut rejects it.
// The prediction may also be taken at ends a, b that the real ends a', b'
// differ from by at most `drift` on every axis: L(a') − L(a) = A·(a' − a) is
// at most Σ_i|a_ki|·drift on axis k, and so is the sample's, as wa + wb = 1.
// Widening each face by that much more (and endSize covering a' and b' too)
// keeps every sample PushOut could accept.
// Only boxes CBoxBound could bound (finite, nearly orthonormal, ordinary
// sizes) and ends of modest size (no overflow) are told this way; for any
// other box every sample is tested.
template <int N>
std::uint32_t SamplesNear(const CBoundedBoxes<N>& set, int e, const CVector& a, const CVector& b, float endSize,
                          float drift) {
    if (!set.bounded[e]) return kAllSamples;
    const CBox& box = *set.box[e];
    const auto& sizes = set.sizes[e];
    const CVector la = box.axes.ToLocal(a, box.origin);
    const CVector lb = box.axes.ToLocal(b, box.origin);
    const float size = endSize + sizes.originSize;
    const float at[3] = {la.x, la.y, la.z};
    const float bt[3] = {lb.x, lb.y, lb.z};
    const float lo[3] = {box.outerMin.x, box.outerMin.y, box.outerMin.z};
    const float hi[3] = {box.outerMax.x, box.outerMax.y, box.outerMax.z};
    std::uint32_t near = kAllSamples;
    for (int k = 0; k < 3; ++k) {
        const float slack = kSampleSlack * (sizes.rowSum[k] * size + sizes.extent[k]) + kUnderflowSlack +
                            sizes.rowSum[k] * drift;
        const float low = lo[k] - slack;
        const float high = hi[k] + slack;
        // Both ends beyond one face: no sample comes near.
        if ((at[k] < low && bt[k] < low) || (at[k] > high && bt[k] > high)) return 0;
        if (at[k] >= low && bt[k] >= low && at[k] <= high && bt[k] <= high) continue;
        near &= PredictedWithin(at[k], bt[k], low, high);
        if (near == 0) return 0;
    }
    return near;
}

/// Spreads the boxes of `among` over the samples that may meet them.
template <int N>
void SpreadOverSamples(const CBoundedBoxes<N>& set, std::uint64_t among, const CVector& a, const CVector& b,
                       float endSize, float drift, std::uint64_t (&bySample)[kSamples], std::uint32_t& samples) {
    for (int n = 0; n < kSamples; ++n) bySample[n] = 0;
    while (among) {
        const int e = LowestBit(among);
        among &= among - 1;
        std::uint32_t near = SamplesNear(set, e, a, b, endSize, drift);
        samples |= near;
        while (near) {
            const int n = LowestBit(near);
            near &= near - 1;
            bySample[n] |= 1ull << e;
        }
    }
}

/// Every box of both sets for every sample: for ends whose samples may be no ordinary points.
void ReachEverything(const CStepContacts& contacts, bool testOther, CSegmentReach& reach) {
    const std::uint64_t other = testOther ? contacts.otherBoxes.All() : 0;
    const std::uint64_t obstacles = contacts.obstacles.All();
    for (int n = 0; n < kSamples; ++n) {
        reach.other[n] = other;
        reach.obstacles[n] = obstacles;
    }
    reach.samples = (other | obstacles) ? kAllSamples : 0;
}

/// Takes the reach of the segment a-b for any ends within kReachDrift of a and b.
void TakeReach(const CStepContacts& contacts, const CVector& a, const CVector& b, bool testOther,
               CSegmentReach& reach) {
    reach.testOther = testOther;
    reach.samples = 0;
    reach.kept = false;
    if (!(IsModestPoint(a) && IsModestPoint(b))) {
        // Samples of such ends may be no ordinary points: every box is tested.
        ReachEverything(contacts, testOther, reach);
        return;
    }
    const float endSize = std::max(MaxMagnitude(a), MaxMagnitude(b));
    reach.kept = endSize <= kKeptReachLimit;
    if (!reach.kept) {
        // Ends too large to keep a reach for: one taken for exactly these ends.
        reach.aLo = reach.aHi = a;
        reach.bLo = reach.bHi = b;
    } else {
        const CVector drift{kReachDrift, kReachDrift, kReachDrift};
        reach.aLo = a - drift;
        reach.aHi = a + drift;
        reach.bLo = b - drift;
        reach.bHi = b + drift;
    }
    // The region around every segment with ends in the two boxes: its corners and
    // slack are no smaller than those of any such segment (rounding is monotonic).
    CVector lo = reach.aLo;
    CVector hi = reach.aHi;
    Extend(lo, hi, reach.bLo);
    Extend(lo, hi, reach.bHi);
    const CVector slack = SampleSlack(CornerMagnitude(reach.aLo, reach.aHi), CornerMagnitude(reach.bLo, reach.bHi));
    lo -= slack;
    hi += slack;
    const std::uint64_t other = testOther ? contacts.otherBoxes.Overlapping(lo, hi) : 0;
    const std::uint64_t obstacles = contacts.obstacles.Overlapping(lo, hi);
    if (other == 0 && obstacles == 0) return;
    // The boxes' corners are off from a ± kReachDrift by their rounding, at most
    // 2^-24 of their size: the drift the samples are widened for covers it.
    const float drift = reach.kept ? kReachDrift * (1.0f + 0x1p-10f) + endSize * 0x1p-20f : 0.0f;
    const float reachSize = endSize + drift;
    SpreadOverSamples(contacts.otherBoxes, other, a, b, reachSize, drift, reach.other, reach.samples);
    SpreadOverSamples(contacts.obstacles, obstacles, a, b, reachSize, drift, reach.obstacles, reach.samples);
}

/// True when a and b lie inside the boxes the kept reach holds for.
bool Holds(const CSegmentReach& reach, const CVector& a, const CVector& b, bool testOther) {
    return reach.kept && reach.testOther == testOther && Inside(a, reach.aLo, reach.aHi) &&
           Inside(b, reach.bLo, reach.bHi);
}

/// Tells the watch where the segment a-b's samples meet the other figure's
/// boxes: the region around the segment, or everywhere for ends too large.
void WatchSegment(const CStepContacts& contacts, const CVector& a, const CVector& b, bool testOther) {
    if (!testOther || !contacts.watch) return;
    if (!(IsModestPoint(a) && IsModestPoint(b))) {
        contacts.watch->unbounded = true;
        return;
    }
    CVector lo = a;
    CVector hi = a;
    Extend(lo, hi, b);
    const CVector slack = SampleSlack(a, b);
    contacts.watch->Include(lo - slack, hi + slack);
}

/// The reach for ends a and b: the kept one while it holds, else taken anew.
const CSegmentReach& ReachOf(const CStepContacts& contacts, const CVector& a, const CVector& b, bool testOther,
                             CSegmentReach& reach) {
    WatchSegment(contacts, a, b, testOther);
    if (!Holds(reach, a, b, testOther)) TakeReach(contacts, a, b, testOther, reach);
    return reach;
}

/// Pushes sample s out of each box of `boxes` (bits of set), in order, moving
/// both ends by their weights. The sample itself stays where it was taken.
template <int N>
bool PushSample(CBodyPoint& pa, CBodyPoint& pb, const CVector& s, float wa, float wb, const CBoundedBoxes<N>& set,
                std::uint64_t boxes, bool supportMode) {
    std::uint8_t scratch = 0;  // limb samples set neither touching nor grounded
    bool hit = false;
    while (boxes) {
        const int e = LowestBit(boxes);
        boxes &= boxes - 1;
        CVector r;
        if (!set.box[e]->PushOut(s, r, supportMode, scratch)) continue;
        const CVector delta = r - s;
        pa.position += wa * delta;
        pb.position += wb * delta;
        hit = true;
    }
    return hit;
}

}  // namespace

void CBody::CollideSegment(const CStepContacts& contacts, int a, int b) {
    CSegmentReach once;  // nothing kept from an earlier pass
    SampleSegment(contacts, a, b, once);
}

void CBody::SampleSegment(const CStepContacts& contacts, int a, int b, CSegmentReach& kept) {
    CBodyPoint& pa = points[a];
    CBodyPoint& pb = points[b];
    const bool testOther = contacts.other && !leftGrabLatched && !rightGrabLatched;
    // Which samples may meet which box holds until a hit moves the ends far.
    std::uint32_t todo = ReachOf(contacts, pa.position, pb.position, testOther, kept).samples;
    while (todo) {
        const int n = LowestBit(todo) + 1;
        todo &= todo - 1;
        const std::uint64_t other = kept.other[n - 1];
        const std::uint64_t obstacles = kept.obstacles[n - 1];
        const float wa = static_cast<float>(n) / kSegmentDivisions;
        const float wb = static_cast<float>(kSegmentDivisions - n) / kSegmentDivisions;
        // Taken once per n: pushes move the end points, not the sample.
        const CVector s = wa * pa.position + wb * pb.position;
        bool moved = false;
        if (other) moved = PushSample(pa, pb, s, wa, wb, contacts.otherBoxes, other, false);
        if (obstacles) moved = PushSample(pa, pb, s, wa, wb, contacts.obstacles, obstacles, true) || moved;
        if (moved) {
            const std::uint32_t later = ~((1u << n) - 1);
            todo = ReachOf(contacts, pa.position, pb.position, testOther, kept).samples & later;
        }
    }
}
