#pragma once
// Both figures' steps of one world update. Figure 1 steps against the boxes
// figure 0's step leaves, so the plain order is figure 0, then figure 1.
//
// The culled path runs figure 1's solver loop side by side with figure 0's,
// which gives the processor two independent chains of work. Figure 1 runs
// without figure 0's boxes meanwhile and watches where its contact passes
// would have tested them. When the bounds of figure 0's final boxes miss that
// region, no such test could have hit: the bounds are conservative, so the
// plain order would have skipped every one of them too, and figure 1's
// result is the plain order's to the bit. Otherwise figure 1 is put back as
// it was and stepped after figure 0 as usual, and the next few updates run
// in the plain order before side by side is tried again. Only the solver
// loop and the point finish run ahead: figure 1's posture pass, which reads
// and counts the room's stepTimer, always runs after figure 0's.

#include "figure/body.h"

class CFigurePair {
public:
    /// One update of both figures: to the bit the state of bodies[0].Step(bodies[1]) then
    /// bodies[1].Step(bodies[0]), on either path.
    void Step(CBody (&bodies)[2], CRoom& room, CStepPath path = CStepPath::kCulled);
    /// Updates left to run in the plain order before side by side is tried again.
    int BackOff() const { return backOff_; }
    /// Sets the updates left before the next try (0: the next update tries).
    void SetBackOff(int updates) { backOff_ = updates; }
    /// Updates whose side-by-side result was kept, and those that fell back to the plain order.
    long Kept() const { return kept_; }
    long FellBack() const { return fellBack_; }

private:
    /// Side by side; false when figure 1 was put back and stepped after figure 0.
    bool StepSideBySide(CBody& first, CBody& second, CRoom& room);

    /// Plain-order updates after a redone side-by-side update; doubled after each
    /// further one while the figures stay close, up to the longest.
    static constexpr int kBackOffUpdates = 4;
    static constexpr int kLongestBackOff = 128;

    int backOff_ = 0;
    int nextBackOff_ = kBackOffUpdates;  ///< the back-off after the next redone update
    long kept_ = 0;
    long fellBack_ = 0;
};
