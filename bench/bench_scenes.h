#pragma once
// The world states the step benchmark measures, each reached by a fixed
// script from the program's start position, and one world update run on
// either step path.

#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

enum class CBenchScene { kStandingApart, kWalking, kCloseContact, kGrabHeld };

/// A world driven by a fake machine, one update per tick, gravity on.
class CBenchWorld {
public:
    explicit CBenchWorld(CBenchScene scene);
    /// One world update as the tick runs it, on the given step path.
    void Update(CStepPath path);
    /// Back to the state the script reached.
    void Restore();
    /// Points of each figure inside a box of the other, right now.
    int FigureContacts() const;
    const CBodyView& World() const { return world_; }

private:
    void RunTicks(int ticks);
    void Save();

    platform::FakeSystem system_;
    CFixedProfile profile_{0, 1};
    CBodyView world_{system_, profile_};
    CBody saved_[2];
    float savedStepTimer_ = 0;
    int savedBackOff_ = 0;
};
