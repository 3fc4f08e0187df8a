#pragma once
// Controls held over ranges of ticks, indexed by tick: the ranges become the
// sorted list of ticks at which what is held changes, so a query is a binary
// search, O(log n) in the number of ranges, however long the script.

#include <vector>

class CHeldControls {
public:
    /// Player 2's controls as bits of CHeld::joystick: four directions, then buttons 1..8.
    enum JoystickBit : unsigned {
        kStickLeft = 1u << 0,
        kStickRight = 1u << 1,
        kStickUp = 1u << 2,
        kStickDown = 1u << 3,
        kFirstButton = 1u << 4,
    };

    /// Player 1's keys (bit per platform::Key) and player 2's joystick bits.
    struct CHeld {
        unsigned keys = 0;
        unsigned joystick = 0;
    };

    /// Adds controls held during ticks `from` to `to`, inclusive, from <= to.
    void Add(long from, long to, CHeld held);
    /// Turns the ranges into the index, once, after the last Add; the ranges are freed.
    void Index();
    /// What is held during `tick`, once indexed: the union of every range covering it.
    CHeld At(long tick) const;
    /// Forgets every range and change.
    void Clear();

private:
    struct CRange {
        long from;
        long to;
        CHeld held;
    };
    /// What is held from tick `from` until the next change.
    struct CChange {
        long from;
        CHeld held;
    };

    std::vector<CRange> ranges_;    ///< added, not yet indexed
    std::vector<CChange> changes_;  ///< sorted by `from`, each differing from the one before
};
