#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "figure/body.h"

// Soft angular limits of eight joints. Each joint looks at its child from its
// parent in a frame, clamps the direction into the allowed region and pulls
// the pair half a percent of the way toward it; over the 100 iterations of an
// update that is a soft limit that the links and contacts can still fight.

namespace {

/// Fraction of the way to the clamped direction per call.
constexpr float kLimitGain = 0.005f;

void ClampLeftShoulder(CVector& v) {
    if (v.x > 0) v.x = 0;  // elbow stays on the outer side
    if (v.y > 0) v.y = 0;  // and not behind the shoulder
}

void ClampRightShoulder(CVector& v) {
    if (v.x < 0) v.x = 0;
    if (v.y > 0) v.y = 0;
}

/// Hinge within 0.1 of its plane, folded forward just past a right angle,
/// over-straightened backward by at most 45 degrees.
void ClampElbow(CVector& v) {
    if (v.x < -0.1f) {
        v.x = -0.1f;
    } else if (v.x > 0.1f) {
        v.x = 0.1f;
    }
    if (-v.y > v.z) v.y = -v.z;
    if (v.z < -0.1f) v.z = -0.1f;
}

/// Knee not behind the hip; a raised thigh at most 45 degrees above level.
void ClampHip(CVector& v) {
    if (v.y > 0) v.y = 0;
    if (-v.y < v.z) v.y = -v.z;
}

/// Hinge within 0.1 of the thigh's plane, never bent forward, folded by at most 135 degrees.
void ClampKnee(CVector& v) {
    if (v.x < -0.1f) {
        v.x = -0.1f;
    } else if (v.x > 0.1f) {
        v.x = 0.1f;
    }
    if (v.y < 0) v.y = 0;
    if (-v.y > v.z) v.y = -v.z;
}

/// Pulls child toward the clamped direction seen from parent in frame f, keeping the segment length.
/// The frame's finiteness is checked by the caller (coincident body points: no direction to keep).
template <void (*clamp)(CVector&)>
void LimitJoint(CBody& body, int parentIndex, int childIndex, const CAxes& f) {
    const CBodyPoint& parent = body.points[parentIndex];
    const CBodyPoint& child = body.points[childIndex];
    CVector v = f.ToLocal(child.position, parent.position);
    float length = v.Length();
    clamp(v);
    float clampedLength = v.Length();
    if (!(clampedLength > 0)) return;  // child on parent, or every coordinate clamped away
    // The clamp limits the direction only; the length is the links' business.
    v = v * length / clampedLength;
    CVector target = f.ToWorld(v, parent.position);
    CVector d = kLimitGain * (target - child.position);
    if (!d.IsFinite()) return;
    body.Nudge(parentIndex, -d);
    body.Nudge(childIndex, d);
}

}  // namespace

void CBody::LimitJoints() {
    // Each joint sees the positions left by the joints before it.
    const CAxes torso = ShoulderFrame();
    if (torso.IsFinite()) {
        LimitJoint<ClampLeftShoulder>(*this, kLeftShoulder, kLeftElbow, torso);
        LimitJoint<ClampRightShoulder>(*this, kRightShoulder, kRightElbow, torso);
    }

    CAxes upper;
    UpperLimbFrame(upper, kLeftShoulder, false);
    if (upper.IsFinite()) LimitJoint<ClampElbow>(*this, kLeftElbow, kLeftWrist, upper);
    UpperLimbFrame(upper, kRightShoulder, false);
    if (upper.IsFinite()) LimitJoint<ClampElbow>(*this, kRightElbow, kRightWrist, upper);

    const CAxes pelvis = HipFrame();
    if (pelvis.IsFinite()) {
        LimitJoint<ClampHip>(*this, kLeftHip, kLeftKnee, pelvis);
        LimitJoint<ClampHip>(*this, kRightHip, kRightKnee, pelvis);
    }

    UpperLimbFrame(upper, kLeftHip, true);
    if (upper.IsFinite()) LimitJoint<ClampKnee>(*this, kLeftKnee, kLeftAnkle, upper);
    UpperLimbFrame(upper, kRightHip, true);
    if (upper.IsFinite()) LimitJoint<ClampKnee>(*this, kRightKnee, kRightAnkle, upper);
}

// --- Four joints at a time ---------------------------------------------------
//
// The same joints in two rounds of four: shoulders and hips, then elbows and
// knees. The joints of one round share no point, and the fore joints move no
// point the hind ones read (nor the other way round), so each joint still
// sees the positions it sees one joint after the other. Each lane runs the
// operations of LimitJoint in the same order on the same operands; the clamps
// become per-lane compares and selects.

#if defined(__SSE2__)
namespace {

/// x, y and z of four vectors, one lane each.
struct CLanes {
    __m128 x, y, z;
};

/// Which clamp each lane applies; a lane's bit is set when its joint has that rule.
struct CLaneClamps {
    __m128 xNotAbove0;    ///< if (x > 0) x = 0
    __m128 xNotBelow0;    ///< if (x < 0) x = 0
    __m128 xWithinTenth;  ///< x into [-0.1, 0.1]
    __m128 yNotBelow0;    ///< if (y < 0) y = 0
    __m128 yNotAbove0;    ///< if (y > 0) y = 0
    __m128 yAtLeastMinusZ;  ///< if (-y < z) y = -z
    __m128 yAtMostMinusZ;   ///< if (-y > z) y = -z
    __m128 zNotBelowMinusTenth;  ///< if (z < -0.1) z = -0.1
};

__m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

__m128 Negated(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

/// The lanes' bits, lane 0 first.
__m128 LaneMask(bool l0, bool l1, bool l2, bool l3) {
    return _mm_castsi128_ps(_mm_setr_epi32(-static_cast<int>(l0), -static_cast<int>(l1), -static_cast<int>(l2),
                                           -static_cast<int>(l3)));
}

CLanes Positions(const CBodyPoint* p, const int (&slot)[4]) {
    const CVector& a = p[slot[0]].position;
    const CVector& b = p[slot[1]].position;
    const CVector& c = p[slot[2]].position;
    const CVector& d = p[slot[3]].position;
    return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

CLanes Lanes(const CVector& a, const CVector& b, const CVector& c, const CVector& d) {
    return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

/// The same vector in every lane.
CLanes Broadcast(const CVector& v) { return {_mm_set1_ps(v.x), _mm_set1_ps(v.y), _mm_set1_ps(v.z)}; }

/// Four frames, one lane each.
struct CLaneFrame {
    CLanes axis[3];
};

CLanes Difference(const CLanes& a, const CLanes& b) {
    return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}

CLanes Scaled(const CLanes& v, __m128 s) { return {_mm_mul_ps(v.x, s), _mm_mul_ps(v.y, s), _mm_mul_ps(v.z, s)}; }

/// u × v, as CVector::Cross.
CLanes Cross(const CLanes& u, const CLanes& v) {
    return {_mm_sub_ps(_mm_mul_ps(u.y, v.z), _mm_mul_ps(u.z, v.y)),
            _mm_sub_ps(_mm_mul_ps(u.z, v.x), _mm_mul_ps(u.x, v.z)),
            _mm_sub_ps(_mm_mul_ps(u.x, v.y), _mm_mul_ps(u.y, v.x))};
}

CLanes SelectLanes(__m128 mask, const CLanes& yes, const CLanes& no) {
    return {Select(mask, yes.x, no.x), Select(mask, yes.y, no.y), Select(mask, yes.z, no.z)};
}

/// d · axis, summed x, y, z in that order, as CVector::Dot.
__m128 Dot(const CLanes& d, const CLanes& axis) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(d.x, axis.x), _mm_mul_ps(d.y, axis.y)), _mm_mul_ps(d.z, axis.z));
}

__m128 Length(__m128 x, __m128 y, __m128 z) {
    return _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
}

/// One component of Rotate(v) + origin: axis[0]·v.x + axis[1]·v.y + axis[2]·v.z + origin.
__m128 ToWorld(__m128 a0, __m128 a1, __m128 a2, const CLanes& v, __m128 origin) {
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, v.x), _mm_mul_ps(a1, v.y)), _mm_mul_ps(a2, v.z)), origin);
}

__m128 Finite(__m128 v) {
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    return _mm_cmple_ps(_mm_and_ps(v, magnitude), _mm_set1_ps(3.40282347e38f));
}

/// Lanes of three finite components.
__m128 Finite(const CLanes& v) { return _mm_and_ps(_mm_and_ps(Finite(v.x), Finite(v.y)), Finite(v.z)); }

/// v.NormalizedOr(fallback) lane by lane: v · (1 / |v|) where v has a direction (CVector::HasDirection).
CLanes NormalizedOr(const CLanes& v, const CVector& fallback) {
    const __m128 length = Length(v.x, v.y, v.z);
    const __m128 s = _mm_div_ps(_mm_set1_ps(1.0f), length);
    const __m128 direction = _mm_and_ps(_mm_cmpgt_ps(length, _mm_setzero_ps()),
                                        _mm_or_ps(_mm_cmple_ps(length, _mm_set1_ps(kLargestFloat)), Finite(v)));
    return SelectLanes(direction, Scaled(v, s), Broadcast(fallback));
}

/// UpperLimbFrame of the left and right fore limbs (lanes 0, 1) and hind limbs (lanes 2, 3).
CLaneFrame UpperLimbFrames(const CBody& body) {
    const CBodyPoint* const p = body.points;
    static const int root[4] = {kLeftShoulder, kRightShoulder, kLeftHip, kRightHip};
    static const int tip[4] = {kLeftElbow, kRightElbow, kLeftKnee, kRightKnee};
    const CLanes a2 = NormalizedOr(Difference(Positions(p, tip), Positions(p, root)), {0, 0, 1});
    // Fore limbs take their side from the normal of the torso plane, hind limbs from the hip line.
    const CVector shoulders = p[kRightShoulder].position - p[kLeftShoulder].position;
    const CVector spine = p[kChest].position - p[kPelvis].position;
    const CVector fore = shoulders.Cross(spine).Normalized();
    const CVector hind = (p[kRightHip].position - p[kLeftHip].position).Normalized();
    const CLanes side = NormalizedOr(Cross(a2, Lanes(fore, fore, hind, hind)), {1, 0, 0});
    // Fore: a0 = side, a1 = a2 × a0. Hind: a1 = side, a0 = a1 × a2.
    const __m128 hindLanes = LaneMask(false, false, true, true);
    const CLanes other = Cross(SelectLanes(hindLanes, side, a2), SelectLanes(hindLanes, a2, side));
    return {{SelectLanes(hindLanes, other, side), SelectLanes(hindLanes, side, other), a2}};
}

CLanes Normalized(const CLanes& v) { return Scaled(v, _mm_div_ps(_mm_set1_ps(1.0f), Length(v.x, v.y, v.z))); }

/// ShoulderFrame in lanes 0 and 1, HipFrame in lanes 2 and 3.
CLaneFrame BodyFrames(const CBody& body) {
    const CBodyPoint* const p = body.points;
    static const int left[4] = {kLeftShoulder, kLeftShoulder, kLeftHip, kLeftHip};
    static const int right[4] = {kRightShoulder, kRightShoulder, kRightHip, kRightHip};
    const CLanes l = Positions(p, left);
    const CLanes r = Positions(p, right);
    const CLanes a0 = Normalized(Difference(r, l));
    const __m128 two = _mm_set1_ps(2.0f);
    const CLanes m{_mm_div_ps(_mm_add_ps(l.x, r.x), two), _mm_div_ps(_mm_add_ps(l.y, r.y), two),
                   _mm_div_ps(_mm_add_ps(l.z, r.z), two)};
    // The torso's up axis points from the pelvis to the shoulders, the pelvis frame's from the hips to the pelvis.
    const __m128 hipLanes = LaneMask(false, false, true, true);
    const CLanes pelvis = Broadcast(p[kPelvis].position);
    const CLanes v = Normalized(Difference(SelectLanes(hipLanes, pelvis, m), SelectLanes(hipLanes, m, pelvis)));
    const __m128 along = Dot(v, a0);
    const CLanes a2 = Normalized(Difference(v, Scaled(a0, along)));
    return {{a0, Cross(a0, a2), a2}};
}

/// CAxes::IsFinite lane by lane.
__m128 Finite(const CLaneFrame& f) {
    return _mm_and_ps(_mm_and_ps(Finite(f.axis[0]), Finite(f.axis[1])), Finite(f.axis[2]));
}

void Clamp(CLanes& v, const CLaneClamps& c) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 tenth = _mm_set1_ps(0.1f);
    const __m128 minusTenth = _mm_set1_ps(-0.1f);
    // x: to 0 from one side, or into [-0.1, 0.1] (the lower end first, as the else-if).
    const __m128 xToZero = _mm_or_ps(_mm_and_ps(c.xNotAbove0, _mm_cmpgt_ps(v.x, zero)),
                                     _mm_and_ps(c.xNotBelow0, _mm_cmplt_ps(v.x, zero)));
    v.x = _mm_andnot_ps(xToZero, v.x);
    const __m128 low = _mm_and_ps(c.xWithinTenth, _mm_cmplt_ps(v.x, minusTenth));
    const __m128 high = _mm_andnot_ps(low, _mm_and_ps(c.xWithinTenth, _mm_cmpgt_ps(v.x, tenth)));
    v.x = Select(low, minusTenth, Select(high, tenth, v.x));
    // y: to 0 from one side, then against -z.
    const __m128 yToZero = _mm_or_ps(_mm_and_ps(c.yNotBelow0, _mm_cmplt_ps(v.y, zero)),
                                     _mm_and_ps(c.yNotAbove0, _mm_cmpgt_ps(v.y, zero)));
    v.y = _mm_andnot_ps(yToZero, v.y);
    const __m128 minusY = Negated(v.y);
    const __m128 toMinusZ = _mm_or_ps(_mm_and_ps(c.yAtLeastMinusZ, _mm_cmplt_ps(minusY, v.z)),
                                      _mm_and_ps(c.yAtMostMinusZ, _mm_cmpgt_ps(minusY, v.z)));
    v.y = Select(toMinusZ, Negated(v.z), v.y);
    // z: not below -0.1, after y has been measured against it.
    v.z = Select(_mm_and_ps(c.zNotBelowMinusTenth, _mm_cmplt_ps(v.z, minusTenth)), minusTenth, v.z);
}

/// Writes lane j of v to the position of point slot[j].
void StorePoints(CBodyPoint* p, const int (&slot)[4], CLanes v) {
    __m128 w = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(v.x, v.y, v.z, w);
    StoreLanes(p[slot[0]].position, v.x);
    StoreLanes(p[slot[1]].position, v.y);
    StoreLanes(p[slot[2]].position, v.z);
    StoreLanes(p[slot[3]].position, w);
}

/// One round: lane j pulls child[j] toward its clamped direction seen from parent[j] in frame lane j,
/// for the lanes of `live`; a pinned point stays. pinFree: none of the points is pinned.
void LimitFour(CBody& body, const int (&parent)[4], const int (&child)[4], const CLaneFrame& frame,
               const CLaneClamps& clamps, __m128 live, bool pinFree) {
    CBodyPoint* const p = body.points;
    const CLanes o = Positions(p, parent);
    const CLanes c = Positions(p, child);
    const CLanes& a0 = frame.axis[0];
    const CLanes& a1 = frame.axis[1];
    const CLanes& a2 = frame.axis[2];
    const CLanes d{_mm_sub_ps(c.x, o.x), _mm_sub_ps(c.y, o.y), _mm_sub_ps(c.z, o.z)};
    CLanes v{Dot(d, a0), Dot(d, a1), Dot(d, a2)};
    const __m128 length = Length(v.x, v.y, v.z);
    Clamp(v, clamps);
    const __m128 clampedLength = Length(v.x, v.y, v.z);
    live = _mm_and_ps(live, _mm_cmpgt_ps(clampedLength, _mm_setzero_ps()));
    // The clamp limits the direction only; the length is the links' business.
    v = {_mm_div_ps(_mm_mul_ps(v.x, length), clampedLength), _mm_div_ps(_mm_mul_ps(v.y, length), clampedLength),
         _mm_div_ps(_mm_mul_ps(v.z, length), clampedLength)};
    const __m128 gain = _mm_set1_ps(kLimitGain);
    const CLanes step{_mm_mul_ps(_mm_sub_ps(ToWorld(a0.x, a1.x, a2.x, v, o.x), c.x), gain),
                      _mm_mul_ps(_mm_sub_ps(ToWorld(a0.y, a1.y, a2.y, v, o.y), c.y), gain),
                      _mm_mul_ps(_mm_sub_ps(ToWorld(a0.z, a1.z, a2.z, v, o.z), c.z), gain)};
    live = _mm_and_ps(live, _mm_and_ps(_mm_and_ps(Finite(step.x), Finite(step.y)), Finite(step.z)));
    const int lanes = _mm_movemask_ps(live);
    if (lanes == 0) return;
    if (lanes == 0xF && pinFree) {
        // Every lane moves both its points: the lanes turned back into points, stored directly.
        StorePoints(p, parent, {_mm_add_ps(o.x, Negated(step.x)), _mm_add_ps(o.y, Negated(step.y)),
                                _mm_add_ps(o.z, Negated(step.z))});
        StorePoints(p, child, {_mm_add_ps(c.x, step.x), _mm_add_ps(c.y, step.y), _mm_add_ps(c.z, step.z)});
        return;
    }
    alignas(16) float out[4][4];  // parent x, y, z after the pull, then child x
    _mm_store_ps(out[0], _mm_add_ps(o.x, Negated(step.x)));
    _mm_store_ps(out[1], _mm_add_ps(o.y, Negated(step.y)));
    _mm_store_ps(out[2], _mm_add_ps(o.z, Negated(step.z)));
    alignas(16) float in[3][4];
    _mm_store_ps(in[0], _mm_add_ps(c.x, step.x));
    _mm_store_ps(in[1], _mm_add_ps(c.y, step.y));
    _mm_store_ps(in[2], _mm_add_ps(c.z, step.z));
    for (int j = 0; j < 4; ++j) {
        if (!(lanes & (1 << j))) continue;
        if (!body.IsPinned(parent[j])) p[parent[j]].position = {out[0][j], out[1][j], out[2][j]};
        if (!body.IsPinned(child[j])) p[child[j]].position = {in[0][j], in[1][j], in[2][j]};
    }
}

}  // namespace

void CBody::LimitJointsFourAtATime(bool pinFree) {
    const __m128 none = _mm_setzero_ps();
    const __m128 all = LaneMask(true, true, true, true);
    {
        static const int parent[4] = {kLeftShoulder, kRightShoulder, kLeftHip, kRightHip};
        static const int child[4] = {kLeftElbow, kRightElbow, kLeftKnee, kRightKnee};
        const __m128 hips = LaneMask(false, false, true, true);
        const CLaneClamps clamps{LaneMask(true, false, false, false), LaneMask(false, true, false, false), none, none,
                                 all, hips, none, none};
        const CLaneFrame body = BodyFrames(*this);
        LimitFour(*this, parent, child, body, clamps, Finite(body), pinFree);
    }
    {
        static const int parent[4] = {kLeftElbow, kRightElbow, kLeftKnee, kRightKnee};
        static const int child[4] = {kLeftWrist, kRightWrist, kLeftAnkle, kRightAnkle};
        const CLaneFrame upper = UpperLimbFrames(*this);
        const __m128 elbows = LaneMask(true, true, false, false);
        const __m128 knees = LaneMask(false, false, true, true);
        const CLaneClamps clamps{none, none, all, knees, none, none, all, elbows};
        LimitFour(*this, parent, child, upper, clamps, Finite(upper), pinFree);
    }
}
#else
void CBody::LimitJointsFourAtATime(bool) { LimitJoints(); }
#endif
