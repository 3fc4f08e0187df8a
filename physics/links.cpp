#include <utility>

#include "figure/body.h"
#include "physics/step_points.h"

namespace {

/// Share of a pair's distance error corrected per visit of the smoothed-distance damping.
constexpr float kPairGain = 0.1f;
/// Weights of the current distance and of the old running value in the new running pair distance.
constexpr float kPairCurrentWeight = 0.9f;
constexpr float kPairHistoryWeight = 0.1f;

/// One link, its ends and rest length known at compile time: no index
/// arithmetic and no flag reads in the loop.
template <int k>
void SolveLink(CBody& body, std::uint64_t moves) {
    CBodyPoint& a = body.points[kLinks[k].first];
    CBodyPoint& b = body.points[kLinks[k].second];
    const CVector d = b.position - a.position;
    const float length = d.Length();
    const CVector n = d * (1.0f / length);
    // Two ends at one place have no direction to correct along.
    if (!d.HasDirection(length)) return;
    const float e = (length - body.restLength[k]) * 0.5f;
    if (moves & (1ull << (2 * k))) a.position += e * n;
    if (moves & (2ull << (2 * k))) b.position -= e * n;
}

template <int... k>
void SolveLinksInOrder(CBody& body, std::uint64_t moves, std::integer_sequence<int, k...>) {
    (SolveLink<k>(body, moves), ...);
}

}  // namespace

void CBody::SolveLinks() { SolveLinks(CStepPoints(*this)); }

void CBody::SolveLinks(const CStepPoints& moves) {
    // Gauss-Seidel: each link sees the positions left by the links before it.
    SolveLinksInOrder(*this, moves.linkMoves, std::make_integer_sequence<int, kLinkCount>());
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
            if (!d.HasDirection(length)) continue;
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
