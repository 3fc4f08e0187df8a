#pragma once
// One figure's step cut into its phases, so that CBody::Step runs them in a
// row and CFigurePair can run two figures' steps side by side. A run lives
// on the stack for one step; nothing in it allocates.

#include "figure/body.h"
#include "physics/step_contacts.h"
#include "physics/step_points.h"

class CStepRun {
public:
    /// Integrates the figure and takes the step's point sets and contact bounds. With a
    /// watch, the other figure's boxes are left out and the watch gathers where they were looked for.
    CStepRun(CBody& body, const CBody& other, CRoom& room, CStepPath path, CContactWatch* watch = nullptr);
    CStepRun(const CStepRun&) = delete;
    CStepRun& operator=(const CStepRun&) = delete;

    /// Solver iteration i, links first.
    void SolveLinks();
    /// Solver iteration i: point contacts, and on every fifth (or while held) limb sampling.
    void Collide(int i);
    /// Solver iteration i: skeleton shaping bracketed by SaveState and CancelDrift.
    void Shape();
    /// The three parts of solver iteration i in order.
    void Iterate(int i) {
        SolveLinks();
        Collide(i);
        Shape();
    }
    /// After the loop, up to the posture: pins held, friction, velocities, gravity, room clamp.
    void FinishPoints();
    /// The rest of the step: posture (the room's stepTimer counts it), box placement.
    void Finish();

private:
    CBody& body_;
    const CBody& other_;
    CRoom& room_;
    const bool culled_;
    const bool held_;  ///< the other figure holds this one: limbs are sampled every iteration
    const CStepPoints sets_;
    CStepContacts contacts_;
    CPlacementHistory history_;
};
