#include "figure/body.h"

namespace {

/// Points slower than this (world units per update) meet the other figure's boxes;
/// faster ones meet it only through the limb sampling.
constexpr float kRestingSpeed = 0.01f;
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
                if (!p.used || p.locked || !(p.velocity.Length() < kRestingSpeed)) continue;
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
