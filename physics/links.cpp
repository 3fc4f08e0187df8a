#include "figure/body.h"

namespace {

/// Share of a pair's distance error corrected per visit of the smoothed-distance damping.
constexpr float kPairGain = 0.1f;
/// Weights of the current distance and of the old running value in the new running pair distance.
constexpr float kPairCurrentWeight = 0.9f;
constexpr float kPairHistoryWeight = 0.1f;

}  // namespace

void CBody::SolveLinks() {
    // Gauss-Seidel: each link sees the positions left by the links before it.
    for (int k = 0; k < kLinkCount; ++k) {
        CBodyPoint& a = points[kLinks[k].first];
        CBodyPoint& b = points[kLinks[k].second];
        const CVector d = b.position - a.position;
        const float length = d.Length();
        const CVector n = d * (1.0f / length);
        // Two ends at one place have no direction to correct along.
        if (length == 0.0f || !n.IsFinite()) continue;
        const float e = (length - restLength[k]) * 0.5f;
        if (a.locked) {
            b.position -= e * n;
        } else if (b.locked) {
            a.position += e * n;
        } else {
            if (!a.IsPinned()) a.position += e * n;
            if (!b.IsPinned()) b.position -= e * n;
        }
    }
}

void CBody::DampPairDistances() {
    for (int i = 0; i < kPointCount; ++i) {
        CBodyPoint& pi = points[i];
        if (!pi.used) continue;
        for (int j = 0; j < kPointCount; ++j) {
            CBodyPoint& pj = points[j];
            if (!pj.used || j == i) continue;
            const CVector d = pi.position - pj.position;
            const float length = d.Length();
            const CVector n = d / length;
            // Coincident points: no direction, and the running distance is left alone too.
            if (length == 0.0f || !n.IsFinite()) continue;
            float& smoothed = pairDistance[j][i];
            smoothed = kPairCurrentWeight * length + kPairHistoryWeight * smoothed;
            const float c = (length - smoothed) * kPairGain;
            if (pj.locked) {
                pi.position -= c * n;
            } else if (pi.locked) {
                pj.position += c * n;
            } else {
                pj.position += c * n;
                pi.position -= c * n;
            }
        }
    }
}
