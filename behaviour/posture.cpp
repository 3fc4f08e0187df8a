// The posture controller: keeps a figure on its feet by itself, once per
// update after the velocities were measured, so its edits become part of the
// next update's motion. Every phase that moves points is bracketed by
// SaveState and CancelDrift; the gait closes the pass.

#include <cmath>
#include <initializer_list>

#include "figure/body.h"
#include "world/body_view.h"

namespace {

constexpr int kPelvis = 0;
constexpr int kChest = 1;
constexpr int kHead = 2;
constexpr int kLeftShoulder = 10;
constexpr int kLeftForePaw = 13;
constexpr int kRightShoulder = 15;
constexpr int kRightForePaw = 18;
constexpr int kLeftHip = 20;
constexpr int kLeftKnee = 21;
constexpr int kLeftAnkle = 22;
constexpr int kLeftToe = 23;
constexpr int kRightHip = 25;
constexpr int kRightKnee = 26;
constexpr int kRightAnkle = 27;
constexpr int kRightToe = 28;

constexpr float kFloorZ = 15.3f;  ///< z of a point resting on the floor

/// Pulls the fore paw toward the straight continuation of the forearm; the wrist takes the other share.
void StraightenForePaw(CBody& body, int elbow) {
    const int wrist = elbow + 1;
    const int paw = elbow + 2;
    CVector& w = body.points[wrist].position;
    CVector& p = body.points[paw].position;
    const CVector forearm = w - body.points[elbow].position;
    if (!forearm.IsNormalizable()) return;  // elbow on the wrist: no forearm direction
    const float r = (body.points[wrist].homePosition - body.points[paw].homePosition).Length();
    const CVector target = w + forearm.Normalized() * r;
    const CVector d = (p - target) * 0.2f;
    p -= d;
    w += d;
}

/// Pulls the toe toward where a foot set square to the shin would put it; the ankle takes the other share.
void StraightenToe(CBody& body, int ankle, const CVector& back) {
    const int toe = ankle + 1;
    if (!back.IsFinite()) return;  // a shin frame without a direction moves nothing
    CVector& a = body.points[ankle].position;
    CVector& t = body.points[toe].position;
    const float r = (body.points[ankle].homePosition - body.points[toe].homePosition).Length();
    const CVector target = a - back * r;
    const CVector d = (t - target) * 0.2f;
    t -= d;
    a += d;
}

bool AnyFootGrounded(const CBody& body) {
    return body.points[kLeftAnkle].grounded || body.points[kLeftToe].grounded ||
           body.points[kRightAnkle].grounded || body.points[kRightToe].grounded;
}

}  // namespace

void CBody::ControlPosture(CBody& other) {
    // 1. Census of what stands on the ground.
    const int feetDown = ((points[kLeftAnkle].grounded || points[kLeftToe].grounded) ? 1 : 0) +
                         ((points[kRightAnkle].grounded || points[kRightToe].grounded) ? 1 : 0);
    int forePointsDown = 0;
    for (int i = 10; i < 20; ++i) {
        if (points[i].used && points[i].grounded) ++forePointsDown;
    }

    // 2. Centroid and mean velocity, horizontal part only for the velocity.
    {
        CVector positionSum{0, 0, 0};
        CVector velocitySum{0, 0, 0};
        int n = 0;
        for (const CBodyPoint& p : points) {
            if (!p.used) continue;
            positionSum += p.position;
            velocitySum += p.velocity;
            ++n;
        }
        if (n > 0) {
            centroid = positionSum / static_cast<float>(n);
            meanVel = velocitySum / static_cast<float>(n);
            meanVel.z = 0;
        }
    }

    // 3. The surface under the centroid: floor, or the top of an obstacle it lies in.
    supportPoint = {centroid.x, centroid.y, kFloorZ};
    if (currentView != nullptr) {
        for (int k = 0; k < kObstacleCount; ++k) {
            CVector pushed;
            std::uint8_t supported = 0;
            if (currentView->obstacles[k].PushOut(supportPoint, pushed, true, supported)) {
                supportPoint = pushed;
            }
        }
    }

    // 4. Damp fast changes of shape.
    DampPairDistances();

    // 5. Limb ends, pinned or not.
    SaveState();
    StraightenForePaw(*this, 11);
    StraightenForePaw(*this, 16);
    CAxes leftShin;
    CAxes rightShin;
    LowerLimbFrame(leftShin, kLeftHip, true);
    LowerLimbFrame(rightShin, kRightHip, true);
    StraightenToe(*this, kLeftAnkle, leftShin.axis[1]);
    StraightenToe(*this, kRightAnkle, rightShin.axis[1]);
    CancelDrift(false);

    // 6. Crawling with the head low: push the front up on the fore paws.
    const float hipToHead = (points[kLeftHip].homePosition.z + points[kRightHip].homePosition.z) / 2.0f -
                            points[kHead].homePosition.z;
    const bool headLow = hipToHead - (14.0f - points[kHead].position.z) > 1.0f;
    const bool onForePaw = points[kLeftForePaw].grounded || points[kRightForePaw].grounded;
    const bool frontDown = points[kChest].grounded || points[kHead].grounded;
    if (headLow && onForePaw && !frontDown) {
        SaveState();
        for (int i : {kChest, kHead, kLeftShoulder, kRightShoulder}) {
            if (!points[i].IsPinned()) points[i].position.z -= 0.2f;
        }
        CancelDrift(false);
    }

    // 7. Stand up: lift the upper body over the feet, or balance the pelvis over them.
    const bool legDown = points[kLeftKnee].position.z - points[kLeftHip].position.z > 1.0f ||
                         points[kRightKnee].position.z - points[kRightHip].position.z > 1.0f;
    if (!relaxed && legDown) {
        SaveState();
        if (AnyFootGrounded(*this)) {
            CBodyPoint& pelvis = points[kPelvis];
            // Where the pelvis is heading, against the point above the support.
            const CVector heading = pelvis.position + pelvis.velocity;
            const CVector d{supportPoint.x - heading.x, supportPoint.y - heading.y, 0};
            const bool upright = pelvis.position.z > points[kChest].position.z;
            if (!upright || d.Length() <= 0.8f) {
                // Rise fast while far above the support, gently near it.
                const float lift = std::fabs(supportPoint.z - pelvis.position.z) <= 6.0f ? 0.4f : 0.9f;
                for (int i : {kPelvis, kChest, kHead, kLeftShoulder, kRightShoulder}) {
                    CBodyPoint& p = points[i];
                    if (p.locked) continue;
                    p.position.x += 0.5f * d.x;
                    p.position.y += 0.5f * d.y;
                    p.position.z -= lift;
                }
            } else {
                const CVector midHip =
                    (points[kLeftHip].position + points[kRightHip].position) * 0.5f;
                const CVector toHips = midHip - pelvis.position;
                if (toHips.IsNormalizable()) {  // pelvis between the hips: no lean to correct
                    const CVector a = toHips.Normalized();
                    if (!pelvis.locked) {
                        pelvis.position.x += a.x;
                        pelvis.position.y += a.y;
                        pelvis.position.z -= 0.3f;
                        pelvis.position -= pelvis.velocity * 0.5f;
                    }
                    for (int i : {kLeftHip, kRightHip}) {
                        CBodyPoint& p = points[i];
                        if (p.locked) continue;
                        p.position.x -= a.x;
                        p.position.y -= a.y;
                    }
                }
            }
        }
        CancelDrift(false);
    }

    // 8. Keep the chest between the shoulders.
    SaveState();
    {
        const CVector midShoulder =
            (points[kLeftShoulder].position + points[kRightShoulder].position) * 0.5f;
        const CVector e = (points[kChest].position - midShoulder) * 0.5f;
        if (!points[kChest].IsPinned()) points[kChest].position -= e;
        if (!points[kLeftShoulder].IsPinned()) points[kLeftShoulder].position += e * 0.01f;
        if (!points[kRightShoulder].IsPinned()) points[kRightShoulder].position += e * 0.01f;
    }
    CancelDrift(false);

    // 9. Footsteps.
    Gait(other, feetDown, forePointsDown);
}
