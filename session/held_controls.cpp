/*
 * Turns ranges of held controls into a sorted list of changes and looks ticks up in it. Ranges
 * gather in ranges_; Index sweeps over their starts and ends, counts the holders of each bit and
 * writes changes_, which At searches. At sees a range only once Index has run.
 */
#include "session/held_controls.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

/// A range starting (+1) or ending (-1) at `tick`.
struct CEdge {
    long tick;
    unsigned keys;
    unsigned joystick;
    int delta;
};

/// How many ranges hold each bit of a mask, and the mask of the bits held by any.
class CBitCounts {
public:
    // Counts are needed because ranges may overlap: with one bit held over 1..5 and 3..8 its count
    // goes 1, 2, 1, 0, so the bit stays held at 6 and drops at 9.
    void Apply(unsigned bits, int delta) {
        for (int b = 0; bits != 0; ++b, bits >>= 1) {
            if (!(bits & 1u)) continue;
            count_[b] += delta;
            if (count_[b] > 0) {
                held_ |= 1u << b;
            } else {
                held_ &= ~(1u << b);
            }
        }
    }
    unsigned Held() const { return held_; }

private:
    long count_[32] = {};
    unsigned held_ = 0;
};

}  // namespace

void CHeldControls::Add(long from, long to, CHeld held) { ranges_.push_back({from, to, held}); }

void CHeldControls::Index() {
    std::vector<CEdge> edges;
    edges.reserve(2 * ranges_.size());
    for (const CRange& r : ranges_) {
        edges.push_back({r.from, r.held.keys, r.held.joystick, +1});
        // A range to the last tick there is never ends.
        if (r.to < LONG_MAX) edges.push_back({r.to + 1, r.held.keys, r.held.joystick, -1});
    }
    std::vector<CRange>().swap(ranges_);
    std::sort(edges.begin(), edges.end(),
              [](const CEdge& a, const CEdge& b) { return a.tick < b.tick; });

    changes_.clear();
    CBitCounts keys, joystick;
    CHeld last;
    for (size_t i = 0; i < edges.size();) {
        const long tick = edges[i].tick;
        // All edges of one tick go in before the comparison, so a bit held over 1..5 and 6..8
        // makes no change at 6.
        for (; i < edges.size() && edges[i].tick == tick; ++i) {
            keys.Apply(edges[i].keys, edges[i].delta);
            joystick.Apply(edges[i].joystick, edges[i].delta);
        }
        const CHeld now{keys.Held(), joystick.Held()};
        if (now.keys != last.keys || now.joystick != last.joystick) changes_.push_back({tick, now});
        last = now;
    }
    changes_.shrink_to_fit();
}

CHeldControls::CHeld CHeldControls::At(long tick) const {
    // The change in force is the last one at or before the tick, which is the one just before the
    // first later change.
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                        [](long t, const CChange& c) { return t < c.from; });
    if (after == changes_.begin()) return {};
    return std::prev(after)->held;
}

void CHeldControls::Clear() {
    ranges_.clear();
    changes_.clear();
}
