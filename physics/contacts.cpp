#include <algorithm>
#include <cmath>
#include <limits>

#include "figure/body.h"
#include "physics/step_contacts.h"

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

namespace {

/// Lowest set bit's index; bits is not zero.
int LowestBit(std::uint64_t bits) { return __builtin_ctzll(bits); }

/// Pushes p out of every candidate box of set, in order; returns whether any hit.
/// After a hit the point has moved, so the boxes after the one it hit are
/// chosen afresh, including those its old place kept it clear of.
template <int N, class Skip>
bool PushPoint(CBodyPoint& p, bool ordinary, const CBoundedBoxes<N>& set, bool supportMode, Skip skip) {
    std::uint64_t todo = set.Candidates(p.position, ordinary);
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
        todo = set.Candidates(p.position) & later;
    }
    return hit;
}

/// Pushes sample s of segment a-b out of every candidate box of set, in order,
/// moving both ends by their weights. The sample itself stays where it was taken.
template <int N>
bool PushSample(CBodyPoint& pa, CBodyPoint& pb, const CVector& s, bool ordinary, float wa, float wb,
                const CBoundedBoxes<N>& set, std::uint64_t among, bool supportMode) {
    std::uint64_t todo = set.Candidates(s, ordinary, among);
    std::uint8_t scratch = 0;  // limb samples set neither touching nor grounded
    bool hit = false;
    while (todo) {
        const int e = LowestBit(todo);
        todo &= todo - 1;
        CVector r;
        if (!set.box[e]->PushOut(s, r, supportMode, scratch)) continue;
        const CVector delta = r - s;
        pa.position += wa * delta;
        pb.position += wb * delta;
        hit = true;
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
    constexpr float kTiny = 1e-30f;
    return {(std::fabs(a.x) + std::fabs(b.x)) * kSlack + kTiny, (std::fabs(a.y) + std::fabs(b.y)) * kSlack + kTiny,
            (std::fabs(a.z) + std::fabs(b.z)) * kSlack + kTiny};
}

/// Ends small enough that every sample between them is an ordinary point.
bool IsModestPoint(const CVector& p) {
    constexpr float kModest = 1e29f;
    return std::fabs(p.x) <= kModest && std::fabs(p.y) <= kModest && std::fabs(p.z) <= kModest;
}

/// The region around the used, unlocked points; false when one of them is not
/// an ordinary point (the region then says nothing).
bool OrdinaryRegion(const CBodyPoint (&points)[kPointCount], CVector& lo, CVector& hi) {
#if defined(__SSE2__)
    const float inf = std::numeric_limits<float>::infinity();
    __m128 low = _mm_set1_ps(inf);
    __m128 high = _mm_set1_ps(-inf);
    const __m128 limit = _mm_set1_ps(1e30f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    int extraordinary = 0;
    for (const CBodyPoint& p : points) {
        if (!p.used || p.locked) continue;
        const __m128 v = _mm_setr_ps(p.position.x, p.position.y, p.position.z, 0.0f);
        // |v| <= limit fails for NaN too.
        extraordinary |= _mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(sign, v), limit)) ^ 0xF;
        low = _mm_min_ps(low, v);
        high = _mm_max_ps(high, v);
    }
    if (extraordinary) return false;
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
    for (const CBodyPoint& p : points) {
        if (!p.used || p.locked) continue;
        if (!IsOrdinaryPoint(p.position)) return false;
        Extend(lo, hi, p.position);
    }
    return true;
#endif
}

}  // namespace

bool CBody::CollidePointsMayHit(const CStepContacts& contacts, bool testOther) const {
    // Only a hit moves a point, so the region around all the points at the
    // start of the pass holds every place a test of the pass can see.
    CVector lo;
    CVector hi;
    if (!OrdinaryRegion(points, lo, hi)) return true;
    return contacts.obstacles.Overlapping(lo, hi) != 0 ||
           (testOther && contacts.otherBoxes.Overlapping(lo, hi) != 0);
}

void CBody::CollidePoints(const CStepContacts& contacts) {
    const bool testOther = contacts.other && !leftGrabLatched && !rightGrabLatched;
    const CBody* other = contacts.other;
    const auto holding = [other](int slot) { return IsHoldingBox(*other, slot); };
    const auto none = [](int) { return false; };
    if (!CollidePointsMayHit(contacts, testOther)) return;
    // Point by point: a point's tests depend on nothing but its own position,
    // so each point meets the boxes in the same order as box by box.
    for (int i = 0; i < kPointCount; ++i) {
        CBodyPoint& p = points[i];
        if (!p.used || p.locked) continue;
        bool ordinary = IsOrdinaryPoint(p.position);
        if (testOther && contacts.resting[i] && contacts.otherBoxes.MayReach(p.position, ordinary) &&
            PushPoint(p, ordinary, contacts.otherBoxes, false, holding)) {
            ordinary = IsOrdinaryPoint(p.position);  // it has moved
        }
        // Support mode: a point inside near the top or bottom stands on the obstacle.
        PushPoint(p, ordinary, contacts.obstacles, true, none);
    }
}

void CBody::CollideLimbs(const CStepContacts& contacts) {
    if (!contacts.other) return;
    for (int k = 0; k < kLimbLinkCount; ++k) {
        const int a = kLinks[k].first;
        const int b = kLinks[k].second;
        if (IsHeldLink(*contacts.other, a, b)) continue;
        if (points[a].locked || points[b].locked) continue;
        CollideSegment(contacts, a, b);
    }
}

namespace {

/// The boxes of each set that samples of the segment a-b can meet while its ends stay.
struct CSegmentReach {
    std::uint64_t other = 0;
    std::uint64_t obstacles = 0;
};

CSegmentReach ReachOf(const CStepContacts& contacts, const CVector& a, const CVector& b, bool testOther) {
    CSegmentReach reach;
    if (!IsModestPoint(a) || !IsModestPoint(b)) {
        // Samples of such ends may be no ordinary points: every box is tested.
        reach.other = testOther ? contacts.otherBoxes.All() : 0;
        reach.obstacles = contacts.obstacles.All();
        return reach;
    }
    CVector lo = a;
    CVector hi = a;
    Extend(lo, hi, b);
    const CVector slack = SampleSlack(a, b);
    lo -= slack;
    hi += slack;
    reach.other = testOther ? contacts.otherBoxes.Overlapping(lo, hi) : 0;
    reach.obstacles = contacts.obstacles.Overlapping(lo, hi);
    return reach;
}

}  // namespace

void CBody::CollideSegment(const CStepContacts& contacts, int a, int b) {
    CBodyPoint& pa = points[a];
    CBodyPoint& pb = points[b];
    const bool testOther = contacts.other && !leftGrabLatched && !rightGrabLatched;
    // Every sample lies in the region around the ends, until a hit moves them.
    CSegmentReach reach = ReachOf(contacts, pa.position, pb.position, testOther);
    for (int n = 1; n < kSegmentDivisions; ++n) {
        if (reach.other == 0 && reach.obstacles == 0) return;
        const float wa = static_cast<float>(n) / kSegmentDivisions;
        const float wb = static_cast<float>(kSegmentDivisions - n) / kSegmentDivisions;
        // Taken once per n: pushes move the end points, not the sample.
        const CVector s = wa * pa.position + wb * pb.position;
        const bool ordinary = IsOrdinaryPoint(s);
        bool moved = false;
        if (reach.other) moved = PushSample(pa, pb, s, ordinary, wa, wb, contacts.otherBoxes, reach.other, false);
        if (reach.obstacles) {
            moved = PushSample(pa, pb, s, ordinary, wa, wb, contacts.obstacles, reach.obstacles, true) || moved;
        }
        if (moved) reach = ReachOf(contacts, pa.position, pb.position, testOther);
    }
}
