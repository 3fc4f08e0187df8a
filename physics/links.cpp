#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#if defined(__SSE2__)
    // The scalar operations below, x, y and z side by side: every lane rounds
    // as its scalar would, and the squares are summed x, y, z in that order.
    const __m128 pa = LoadLanes(a.position);
    const __m128 pb = LoadLanes(b.position);
    const __m128 d = _mm_sub_ps(pb, pa);
    const __m128 squares = _mm_mul_ps(d, d);
    const __m128 sum = _mm_add_ss(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1))),
                                  _mm_movehl_ps(squares, squares));
    const float length = _mm_cvtss_f32(_mm_sqrt_ss(sum));
    const float s = 1.0f / length;
    // Two ends at one place have no direction to correct along.
    if (!(length > 0.0f && (length <= kLargestFloat || (b.position - a.position).IsFinite()))) return;
    const __m128 n = _mm_mul_ps(d, _mm_set1_ps(s));
    const __m128 en = _mm_mul_ps(_mm_set1_ps((length - body.restLength[k]) * 0.5f), n);
    if (moves & (1ull << (2 * k))) StoreLanes(a.position, _mm_add_ps(LoadLanes(a.position), en));
    if (moves & (2ull << (2 * k))) StoreLanes(b.position, _mm_sub_ps(LoadLanes(b.position), en));
#else
    const CVector d = b.position - a.position;
    const float length = d.Length();
    const CVector n = d * (1.0f / length);
    // Two ends at one place have no direction to correct along.
    if (!d.HasDirection(length)) return;
    const float e = (length - body.restLength[k]) * 0.5f;
    if (moves & (1ull << (2 * k))) a.position += e * n;
    if (moves & (2ull << (2 * k))) b.position -= e * n;
#endif
}

template <int... k>
void SolveLinksInOrder(CBody& body, std::uint64_t moves, std::integer_sequence<int, k...>) {
    (SolveLink<k>(body, moves), ...);
}

constexpr bool SharePoint(const CLink& a, const CLink& b) {
    return a.first == b.first || a.first == b.second || a.second == b.first || a.second == b.second;
}

/// kLinks in waves of links that share no point: a link goes one wave after
/// the latest earlier link it shares a point with. Links that share no point
/// commute, so every point still meets the same corrections in the same order,
/// and the links of one wave give the processor independent work.
constexpr std::array<int, kLinkCount> WaveOrder() {
    int wave[kLinkCount] = {};
    int waves = 0;
    for (int k = 0; k < kLinkCount; ++k) {
        for (int j = 0; j < k; ++j) {
            if (SharePoint(kLinks[j], kLinks[k]) && wave[j] + 1 > wave[k]) wave[k] = wave[j] + 1;
        }
        if (wave[k] + 1 > waves) waves = wave[k] + 1;
    }
    std::array<int, kLinkCount> order{};
    int n = 0;
    for (int w = 0; w < waves; ++w) {
        for (int k = 0; k < kLinkCount; ++k) {
            if (wave[k] == w) order[n++] = k;
        }
    }
    return order;
}

constexpr std::array<int, kLinkCount> kWaveOrder = WaveOrder();

/// Pulls ordered pair (i, j) of used points toward its smoothed distance.
void DampPair(CBody& body, int i, int j) {
    CBodyPoint& pi = body.points[i];
    CBodyPoint& pj = body.points[j];
    const CVector d = pi.position - pj.position;
    const float length = d.Length();
    const CVector n = d / length;
    // Coincident points: no direction, and the running distance is left alone too.
    if (!d.HasDirection(length)) return;
    float& smoothed = body.pairDistance[j][i];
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

constexpr bool IsFigureSlot(int i) {
    for (int slot : kFigureSlots) {
        if (slot == i) return true;
    }
    return false;
}

struct CPairVisit {
    std::uint8_t i;
    std::uint8_t j;
};

constexpr int kFigurePointCount = static_cast<int>(sizeof kFigureSlots / sizeof kFigureSlots[0]);
constexpr int kPairCount = kFigurePointCount * (kFigurePointCount - 1);

/// The ordered pairs of DampPairDistances over the figure's slots, in waves
/// of pairs that share no point: a pair goes one wave after the latest earlier
/// pair it shares a point with. As with the links, every point meets the same
/// corrections in the same order, and a wave gives the processor up to ten
/// independent chains instead of one.
constexpr std::array<CPairVisit, kPairCount> PairWaveOrder() {
    CPairVisit pairs[kPairCount] = {};
    int wave[kPairCount] = {};
    int lastWave[kPointCount] = {};
    int n = 0;
    int waves = 0;
    for (int i : kFigureSlots) {
        for (int j : kFigureSlots) {
            if (j == i) continue;
            const int w = (lastWave[i] > lastWave[j] ? lastWave[i] : lastWave[j]) + 1;
            lastWave[i] = w;
            lastWave[j] = w;
            pairs[n] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j)};
            wave[n++] = w;
            if (w > waves) waves = w;
        }
    }
    std::array<CPairVisit, kPairCount> order{};
    int m = 0;
    for (int w = 1; w <= waves; ++w) {
        for (int k = 0; k < kPairCount; ++k) {
            if (wave[k] == w) order[static_cast<std::size_t>(m++)] = pairs[k];
        }
    }
    return order;
}

constexpr std::array<CPairVisit, kPairCount> kPairWaveOrder = PairWaveOrder();

template <std::size_t... i>
void SolveWaves(CBody& body, std::uint64_t moves, std::index_sequence<i...>) {
    (SolveLink<kWaveOrder[i]>(body, moves), ...);
}

}  // namespace

void CBody::SolveLinks() { SolveLinks(CStepPoints(*this)); }

void CBody::SolveLinks(const CStepPoints& moves) {
    // Gauss-Seidel: each link sees the positions left by the links before it.
    SolveLinksInOrder(*this, moves.linkMoves, std::make_integer_sequence<int, kLinkCount>());
}

void CBody::SolveLinksInWaves(const CStepPoints& moves) {
    SolveWaves(*this, moves.linkMoves, std::make_index_sequence<kLinkCount>());
}

void CBody::DampPairDistances() {
    for (int i = 0; i < kPointCount; ++i) {
        if (!points[i].used) continue;
        for (int j = 0; j < kPointCount; ++j) {
            if (!points[j].used || j == i) continue;
            DampPair(*this, i, j);
        }
    }
}

void CBody::DampPairDistancesInWaves() {
    for (int i = 0; i < kPointCount; ++i) {
        if ((points[i].used != 0) != IsFigureSlot(i)) {
            DampPairDistances();  // not the figure's usual slots: the order as written
            return;
        }
    }
    for (const CPairVisit& v : kPairWaveOrder) DampPair(*this, v.i, v.j);
}
