// The player actions: once per update, each edits points along directions
// taken from the figure's current pose. Most are bracketed by SaveState and
// CancelDrift, so they reshape the figure without moving its mean position;
// the figure travels only through what the reshaped points do against the
// floor, the obstacles and the other figure.

#include "figure/body.h"

namespace {

/// The way the figure faces, hip axis × body-down axis; false when the hips
/// coincide with each other or with the pelvis and there is no such direction.
bool ForwardDirection(const CBody& body, CVector& w) {
    const CVector& leftHip = body.points[kLeftHip].position;
    const CVector& rightHip = body.points[kRightHip].position;
    const CVector hipLine = rightHip - leftHip;
    const CVector down = (leftHip + rightHip) * 0.5f - body.points[kPelvis].position;
    if (!hipLine.IsNormalizable() || !down.IsNormalizable()) return false;
    w = hipLine.Normalized().Cross(down.Normalized());
    return true;
}

/// Unit vector to the figure's left, averaged over hips and shoulders; false when degenerate.
bool LateralAxis(const CBody& body, CVector& a) {
    const CVector hips = body.points[kLeftHip].position - body.points[kRightHip].position;
    const CVector shoulders =
        body.points[kLeftShoulder].position - body.points[kRightShoulder].position;
    if (!hips.IsNormalizable() || !shoulders.IsNormalizable()) return false;
    const CVector sum = hips.Normalized() + shoulders.Normalized();
    if (!sum.IsNormalizable()) return false;
    a = sum.Normalized();
    return true;
}

/// True when some point of the figure stands on or touches something, so a move has purchase.
bool HasSupport(const CBody& body) {
    for (int i = kPelvis; i <= kRightToe; ++i) {
        const CBodyPoint& p = body.points[i];
        if (p.used && (p.grounded || p.touching)) return true;
    }
    return false;
}

}  // namespace

void CBody::ClearMove() {
    idle = 1;
    moveDir = {0, 0, 0};
}

void CBody::Move(const CVector& dir) {
    // A figure in the air has nothing to push against.
    if (!HasSupport(*this)) return;

    SaveState();
    moveDir = dir;

    // Without a lateral axis or a direction the request cannot be told apart
    // from straight ahead, so it pushes.
    float g = 0;
    CVector a;
    if (LateralAxis(*this, a) && dir.IsNormalizable()) g = a.Dot(dir.Normalized());

    if (g > 0.3f) {
        Turn(-0.2f);
    } else if (g < -0.3f) {
        Turn(0.2f);
    } else {
        // Only the upper body is pushed; the legs follow through the links.
        const CVector push = dir * 0.3f - meanVel;
        for (int i = kPelvis; i < kLeftHip; ++i) {  // every slot before the hind limbs
            CBodyPoint& p = points[i];
            if (!p.used || IsPinned(i)) continue;
            const float k = p.grounded ? 0.8f : 0.1f;
            p.position += push * k;
        }
    }

    idle = 0;
    CancelDrift(false);
}

void CBody::Turn(float amount) {
    SaveState();
    CVector w;
    if (ForwardDirection(*this, w)) {
        // Hips moved opposite ways along the facing twist the pelvis about the body-down axis.
        const CVector offset = w * (0.1f * amount);
        points[kLeftHip].position += offset;
        points[kRightHip].position -= offset;
    }
    CancelDrift(false);
}

void CBody::Kick(bool left) {
    std::int32_t& count = left ? leftKickCount : rightKickCount;
    const int knee = left ? kLeftKnee : kRightKnee;
    const int ankle = knee + 1;
    const int toe = knee + 2;

    // Spent: one press acts in at most 31 updates.
    if (count > 30) return;

    SaveState();
    CVector w;
    const bool haveForward = ForwardDirection(*this, w);
    const CVector up{0, 0, -0.6f};

    if (count < 5) {
        // Wind-up: draw the leg up; lying or crawling, draw it back as well.
        const bool lying = points[kHead].grounded || points[kLeftShoulder].grounded ||
                           points[kRightShoulder].grounded || points[kLeftWrist].grounded ||
                           points[kRightWrist].grounded;
        if (!lying || haveForward) {
            const CVector offset = lying ? up - w * 0.6f : up;
            Nudge(knee, offset);
            Nudge(ankle, offset);
            Nudge(toe, offset);
        }
    } else if (haveForward) {
        // Thrust: foot forward and up, the knee left to follow.
        const CVector offset = w * 0.6f + up;
        Nudge(ankle, offset);
        Nudge(toe, offset);
    }

    count = count + 1;
    CancelDrift(false);
}

void CBody::EndKick(bool left) {
    if (left) {
        leftKickCount = 0;
    } else {
        rightKickCount = 0;
    }
}

void CBody::Grab(CBody& other, bool left) {
    CVector& a = points[left ? kLeftWrist : kRightWrist].position;
    CVector& b = other.points[left ? kRightWrist : kLeftWrist].position;
    std::uint8_t& latched = left ? leftGrabLatched : rightGrabLatched;

    // Measured once: the reach decides all three phases of this update.
    const float d = (b - a).Length();
    if (!latched && d < 20.0f) a = a * 0.9f + b * 0.1f;
    if (d < 4.0f) latched = 1;
    if (latched && d < 5.0f) {
        // Weld: both wrists become one point, a tenth of the way toward the other.
        const CVector weld = a * 0.9f + b * 0.1f;
        a = weld;
        b = weld;
    }
}

void CBody::EndGrab(bool left) {
    if (left) {
        leftGrabLatched = 0;
    } else {
        rightGrabLatched = 0;
    }
}

void CBody::Jump() {
    const CVector spine = points[kPelvis].position - points[kChest].position;
    SaveState();
    if (spine.IsNormalizable()) {
        // Hips toward the chest, ankles away: both legs stretch along the spine.
        const CVector s = spine.Normalized() * 1.2f;
        points[kLeftHip].position -= s;
        points[kRightHip].position -= s;
        points[kLeftAnkle].position += s;
        points[kRightAnkle].position += s;
    }
    CancelDrift(false);
}

void CBody::Relax() { relaxed = 1; }

void CBody::EndRelax() { relaxed = 0; }
