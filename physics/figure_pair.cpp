#include "physics/figure_pair.h"

#include <algorithm>
#include <iterator>

#include "physics/step_contacts.h"
#include "physics/step_run.h"

namespace {

/// What figure 1's run ahead changes: its points, and nothing else. The room's
/// stepTimer is not among it: only the posture pass writes it, and figure 1's
/// runs after figure 0's in every case (restoring it would undo figure 0's count).
struct CSecondFigurePoints {
    CBodyPoint points[kPointCount];

    explicit CSecondFigurePoints(const CBody& body) { std::copy(std::begin(body.points), std::end(body.points), points); }
    void Restore(CBody& body) const { std::copy(std::begin(points), std::end(points), body.points); }
};

}  // namespace

void CFigurePair::Step(CBody (&bodies)[2], CRoom& room, CStepPath path) {
    if (path == CStepPath::kCulled && backOff_ == 0) {
        if (StepSideBySide(bodies[0], bodies[1], room)) {
            ++kept_;
            nextBackOff_ = kBackOffUpdates;
        } else {
            ++fellBack_;
            backOff_ = nextBackOff_;
            nextBackOff_ = std::min(2 * nextBackOff_, kLongestBackOff);
        }
        return;
    }
    if (backOff_ > 0) --backOff_;
    bodies[0].Step(bodies[1], room, path);
    bodies[1].Step(bodies[0], room, path);
}

bool CFigurePair::StepSideBySide(CBody& first, CBody& second, CRoom& room) {
    const CSecondFigurePoints before(second);
    CContactWatch watch;
    {
        CStepRun a(first, second, room, CStepPath::kCulled);
        CStepRun b(second, first, room, CStepPath::kCulled, &watch);
        for (int i = 0; i < kSolverIterations; ++i) {
            a.SolveLinks();
            b.SolveLinks();
            a.Collide(i);
            b.Collide(i);
            a.Shape();
            b.Shape();
        }
        a.FinishPoints();
        b.FinishPoints();
        a.Finish();
        // Figure 0's final boxes, as figure 1's own step would have met them.
        CBoundedBoxes<kPointCount> met;
        CollectPlacedBoxes(first, met);
        if (watch.Misses(met)) {
            b.Finish();
            return true;
        }
    }
    before.Restore(second);
    second.Step(first, room, CStepPath::kCulled);
    return false;
}
