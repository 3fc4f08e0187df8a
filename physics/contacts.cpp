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
void PushSample(CBodyPoint& pa, CBodyPoint& pb, const CVector& s, bool ordinary, float wa, float wb,
                const CBoundedBoxes<N>& set, bool supportMode) {
    std::uint64_t todo = set.Candidates(s, ordinary);
    std::uint8_t scratch = 0;  // limb samples set neither touching nor grounded
    while (todo) {
        const int e = LowestBit(todo);
        todo &= todo - 1;
        CVector r;
        if (!set.box[e]->PushOut(s, r, supportMode, scratch)) continue;
        const CVector delta = r - s;
        pa.position += wa * delta;
        pb.position += wb * delta;
    }
}

}  // namespace

void CBody::CollidePoints(const CStepContacts& contacts) {
    const bool testOther = contacts.other && !leftGrabLatched && !rightGrabLatched;
    const CBody* other = contacts.other;
    const auto holding = [other](int slot) { return IsHoldingBox(*other, slot); };
    const auto none = [](int) { return false; };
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

void CBody::CollideSegment(const CStepContacts& contacts, int a, int b) {
    CBodyPoint& pa = points[a];
    CBodyPoint& pb = points[b];
    const bool testOther = contacts.other && !leftGrabLatched && !rightGrabLatched;
    for (int n = 1; n < kSegmentDivisions; ++n) {
        const float wa = static_cast<float>(n) / kSegmentDivisions;
        const float wb = static_cast<float>(kSegmentDivisions - n) / kSegmentDivisions;
        // Taken once per n: pushes move the end points, not the sample.
        const CVector s = wa * pa.position + wb * pb.position;
        const bool ordinary = IsOrdinaryPoint(s);
        if (testOther && contacts.otherBoxes.MayReach(s, ordinary)) {
            PushSample(pa, pb, s, ordinary, wa, wb, contacts.otherBoxes, false);
        }
        PushSample(pa, pb, s, ordinary, wa, wb, contacts.obstacles, true);
    }
}
