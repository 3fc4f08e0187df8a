#pragma once
// What the contact passes of one step know before they start: the boxes the
// figure can meet (the other figure's placed boxes and the room's obstacles)
// with a conservative bound around each, and which points rest. Built once
// per CBody::Step; neither the other figure's boxes, the obstacles nor any
// velocity change during the solver loop.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "figure/body.h"
#include "figure/box_bound.h"

/// Points slower than this (world units per update) meet the other figure's boxes;
/// faster ones meet it only through the limb sampling.
constexpr float kRestingSpeed = 0.01f;

/// The point practically rests: it moved less than kRestingSpeed during the previous update.
inline bool IsResting(const CBodyPoint& p) { return p.velocity.Length() < kRestingSpeed; }

/// Boxes in test order with their bounds, laid out four to a group so that
/// one point is compared with four bounds at a time.
template <int N>
struct CBoundedBoxes {
    static constexpr int kGroups = (N + 3) / 4;
    int count = 0;
    const CBox* box[N] = {};
    int slot[N] = {};  ///< box slot in its figure, or the obstacle index
    bool bounded[N] = {};  ///< CBoxBound::Of could bound the box (finite, nearly orthonormal, ordinary size)
    /// Per box: Σ_i |a_ki| of each row, max(|outerMin_k|, |outerMax_k|) and the
    /// largest component of the origin, the sizes the limb sampling's slack is made of.
    struct CSizes {
        float rowSum[3];
        float extent[3];
        float originSize;
    };
    CSizes sizes[N] = {};
    /// lo.x, lo.y, lo.z, hi.x, hi.y, hi.z of each group of four; unused entries
    /// hold an empty bound, which excludes every ordinary point.
    alignas(16) float bound[kGroups][6][4];
    CBoxBound reach = CBoxBound::Nothing();  ///< union of all the bounds

    CBoundedBoxes() {
        const CBoxBound empty = CBoxBound::Nothing();
        for (int e = 0; e < kGroups * 4; ++e) Store(e, empty);
    }
    void Add(const CBox& b, int s) {
        const CBoxBound one = CBoxBound::Of(b);
        box[count] = &b;
        slot[count] = s;
        bounded[count] = std::isfinite(one.lo.x);  // the whole space is no bound
        CSizes& z = sizes[count];
        const CVector* row = b.axes.axis;
        for (int k = 0; k < 3; ++k) z.rowSum[k] = std::fabs(row[k].x) + std::fabs(row[k].y) + std::fabs(row[k].z);
        z.extent[0] = std::max(std::fabs(b.outerMin.x), std::fabs(b.outerMax.x));
        z.extent[1] = std::max(std::fabs(b.outerMin.y), std::fabs(b.outerMax.y));
        z.extent[2] = std::max(std::fabs(b.outerMin.z), std::fabs(b.outerMax.z));
        z.originSize = std::max(std::fabs(b.origin.x), std::max(std::fabs(b.origin.y), std::fabs(b.origin.z)));
        Store(count, one);
        reach.Include(one);
        ++count;
    }
    /// Bit e set for every box e whose exact test p needs: all of them for a point
    /// IsOrdinaryPoint rejects, else those whose bound does not exclude p.
    std::uint64_t Candidates(const CVector& p) const { return Candidates(p, IsOrdinaryPoint(p)); }
    /// The same, with IsOrdinaryPoint(p) already known, among the boxes of `among` only.
    std::uint64_t Candidates(const CVector& p, bool ordinary, std::uint64_t among = ~0ull) const {
        if (!ordinary) return All();
        std::uint64_t bits = 0;
        const int groups = (count + 3) / 4;
        for (int g = 0; g < groups; ++g) {
            if ((among >> (4 * g)) & 0xFu) bits |= static_cast<std::uint64_t>(GroupCandidates(g, p)) << (4 * g);
        }
        return bits & among;
    }
    /// Every box of the set, as bits.
    std::uint64_t All() const { return (1ull << count) - 1; }
    /// Bit e set for every box e whose bound overlaps the region [lo, hi]: an
    /// ordinary point inside the region can meet no other box of the set.
    std::uint64_t Overlapping(const CVector& lo, const CVector& hi) const {
        if (IsApart(reach, lo, hi)) return 0;
        std::uint64_t bits = 0;
        const int groups = (count + 3) / 4;
        for (int g = 0; g < groups; ++g) bits |= static_cast<std::uint64_t>(GroupOverlaps(g, lo, hi)) << (4 * g);
        return bits;
    }
    /// False when p certainly meets none of the boxes; ordinary is IsOrdinaryPoint(p).
    bool MayReach(const CVector& p, bool ordinary) const { return !(ordinary && reach.Excludes(p)); }

private:
    void Store(int e, const CBoxBound& b) {
        float* const v[6] = {&bound[e / 4][0][e % 4], &bound[e / 4][1][e % 4], &bound[e / 4][2][e % 4],
                             &bound[e / 4][3][e % 4], &bound[e / 4][4][e % 4], &bound[e / 4][5][e % 4]};
        *v[0] = b.lo.x, *v[1] = b.lo.y, *v[2] = b.lo.z, *v[3] = b.hi.x, *v[4] = b.hi.y, *v[5] = b.hi.z;
    }
    static bool IsApart(const CBoxBound& b, const CVector& lo, const CVector& hi) {
        return (hi.x < b.lo.x) | (lo.x > b.hi.x) | (hi.y < b.lo.y) | (lo.y > b.hi.y) | (hi.z < b.lo.z) |
               (lo.z > b.hi.z);
    }
    /// Four bits: the entries of group g whose bound overlaps [lo, hi]. Comparisons only.
    unsigned GroupOverlaps(int g, const CVector& lo, const CVector& hi) const {
        const float(&b)[6][4] = bound[g];
#if defined(__SSE2__)
        const __m128 apart = _mm_or_ps(
            _mm_or_ps(_mm_or_ps(_mm_cmplt_ps(_mm_set1_ps(hi.x), _mm_load_ps(b[0])),
                                _mm_cmpgt_ps(_mm_set1_ps(lo.x), _mm_load_ps(b[3]))),
                      _mm_or_ps(_mm_cmplt_ps(_mm_set1_ps(hi.y), _mm_load_ps(b[1])),
                                _mm_cmpgt_ps(_mm_set1_ps(lo.y), _mm_load_ps(b[4])))),
            _mm_or_ps(_mm_cmplt_ps(_mm_set1_ps(hi.z), _mm_load_ps(b[2])),
                      _mm_cmpgt_ps(_mm_set1_ps(lo.z), _mm_load_ps(b[5]))));
        return ~static_cast<unsigned>(_mm_movemask_ps(apart)) & 0xFu;
#else
        unsigned bits = 0;
        for (int e = 0; e < 4; ++e) {
            const bool apart = (hi.x < b[0][e]) | (lo.x > b[3][e]) | (hi.y < b[1][e]) | (lo.y > b[4][e]) |
                               (hi.z < b[2][e]) | (lo.z > b[5][e]);
            bits |= static_cast<unsigned>(!apart) << e;
        }
        return bits;
#endif
    }
    /// Four bits: the entries of group g whose bound does not exclude p. Comparisons only.
    unsigned GroupCandidates(int g, const CVector& p) const {
        const float(&b)[6][4] = bound[g];
#if defined(__SSE2__)
        const __m128 x = _mm_set1_ps(p.x), y = _mm_set1_ps(p.y), z = _mm_set1_ps(p.z);
        __m128 out = _mm_or_ps(_mm_cmplt_ps(x, _mm_load_ps(b[0])), _mm_cmpgt_ps(x, _mm_load_ps(b[3])));
        out = _mm_or_ps(out, _mm_or_ps(_mm_cmplt_ps(y, _mm_load_ps(b[1])), _mm_cmpgt_ps(y, _mm_load_ps(b[4]))));
        out = _mm_or_ps(out, _mm_or_ps(_mm_cmplt_ps(z, _mm_load_ps(b[2])), _mm_cmpgt_ps(z, _mm_load_ps(b[5]))));
        return ~static_cast<unsigned>(_mm_movemask_ps(out)) & 0xFu;
#else
        unsigned bits = 0;
        for (int e = 0; e < 4; ++e) {
            const bool out = p.x < b[0][e] || p.x > b[3][e] || p.y < b[1][e] || p.y > b[4][e] ||
                             p.z < b[2][e] || p.z > b[5][e];
            if (!out) bits |= 1u << e;
        }
        return bits;
#endif
    }
};

/// Where a step that runs without the other figure's boxes would have tested
/// them: the union of every region a contact pass bounds its tests with. When
/// the bounds of the other figure's boxes miss it, no such test could have hit,
/// and the step is the one it would have been with the boxes.
struct CContactWatch {
    CVector lo{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
               std::numeric_limits<float>::infinity()};
    CVector hi{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
               -std::numeric_limits<float>::infinity()};
    bool unbounded = false;  ///< a pass met a point that no region bounds: every box counts

    /// Takes in the region [l, h].
    void Include(const CVector& l, const CVector& h) {
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
        hi = {std::max(hi.x, h.x), std::max(hi.y, h.y), std::max(hi.z, h.z)};
    }
    /// True when no box of the set can be met anywhere in the watched region.
    template <int N>
    bool Misses(const CBoundedBoxes<N>& boxes) const {
        return !unbounded && boxes.Overlapping(lo, hi) == 0;
    }
};

/// Limb samples per link (n = 1..7 of eight parts).
constexpr int kLimbSamples = 7;
/// How far a point or each end of a limb link may move, on each axis, before its reach is taken again.
/// The solver's corrections move a point by a few thousandths per iteration.
constexpr float kReachDrift = 0x1p-4f;

/// For each sample n = 1..7 of a limb link, the boxes of each set its exact
/// test may hit while the link's ends stay inside [aLo, aHi] and [bLo, bHi].
/// A row is meaningful only where its bit in `samples` is set.
/// The corners are read four floats at a time, so a field follows each of them.
struct CSegmentReach {
    CVector aLo, aHi, bLo, bHi;
    std::uint64_t other[kLimbSamples];
    std::uint64_t obstacles[kLimbSamples];
    std::uint32_t samples = 0;  ///< bit n - 1: sample n may meet some box
    bool kept = false;          ///< holds for any ends in the boxes above; else only for the ends it was taken at
    bool testOther = false;     ///< taken with the other figure's boxes
};

/// The boxes of each set a point's exact tests may hit while it stays inside [lo, hi].
/// The corners are read four floats at a time, so a field follows each of them.
struct CPointReach {
    CVector lo, hi;
    std::uint64_t other = 0;
    std::uint64_t obstacles = 0;
    bool kept = false;  ///< holds for any point in [lo, hi]; else only for the point it was taken at
};

struct CStepContacts {
    const CBody* other = nullptr;                ///< may be null: obstacles only
    /// Set while the step runs ahead of the other figure: its boxes are left out and this gathers where they were due.
    CContactWatch* watch = nullptr;
    CBoundedBoxes<kPointCount> otherBoxes;       ///< the other figure's placed boxes, in slot order
    CBoundedBoxes<kObstacleCount> obstacles;     ///< the room's placed obstacles, in index order
    std::uint8_t resting[kPointCount] = {};      ///< velocity below the resting speed
    std::uint8_t free[kPointCount] = {};         ///< used, unlocked points in index order: all that contacts move
    int freeCount = 0;
    /// Per limb link, the reach last taken this step: the other figure's boxes and
    /// the obstacles stay put through the loop, so it holds while the ends stay near.
    mutable CSegmentReach limbReach[kLimbLinkCount];
    /// Per point slot, the boxes last found in reach of the point this step.
    mutable CPointReach pointReach[kPointCount];

    /// Bounds of other's placed boxes (none with a watch) and the room's obstacles; resting flags of body's points.
    void Build(const CBody& body, const CBody* otherBody, const CRoom& room, CContactWatch* watchOther = nullptr);
};

/// The placed boxes of body, with their bounds, in slot order: what the other figure's step meets.
void CollectPlacedBoxes(const CBody& body, CBoundedBoxes<kPointCount>& set);
