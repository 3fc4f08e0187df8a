#pragma once
// Plays a recording into a world through the tick's hooks: before a tick's
// updates it applies the edits recorded for that tick, and the world's
// controllers poll the recorded input from the replay's machine. The
// window's gated tick, the timed demo and --simulate all drive it the same way.

#include "session/recording.h"
#include "session/replay_system.h"

class CBodyView;

class CReplayer {
public:
    /// live: the real machine that takes over when the replay ends (null headless).
    CReplayer(const CRecording& recording, platform::ISystem* live) : recording_(recording), system_(recording, live) {}

    /// The machine to build the world on.
    platform::ISystem& System() { return system_; }
    bool Playing() const { return system_.playing; }
    /// The next tick to run, from 1.
    long NextTick() const { return system_.tick; }

    /// Before the first tick: a recording in which no tick ran only applies its edits.
    void Start(CBodyView& world);
    /// Before a tick's camera step and updates: the edits recorded for that tick.
    void BeforeUpdating(CBodyView& world);
    /// After each update: at the end of a tick moves on; after the last tick applies the
    /// edits made after it and stops. Always true.
    bool AfterUpdate(CBodyView& world);
    /// Ends the replay now; the machine answers live from here on.
    void Stop(CBodyView& world);

private:
    void ApplyEdits(CBodyView& world, long tick) const;
    /// The replay is over: what it held (a drag and the points it pins) is let go.
    void Finish(CBodyView& world);

    const CRecording& recording_;
    CReplaySystem system_;
    int updatesInTick_ = 0;
};
