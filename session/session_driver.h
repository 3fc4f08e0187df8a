#pragma once
// Runs a session: the one place where a world meets what drives it. The
// world asks a noting machine (so a recorder sees exactly what reached it),
// which asks a replay while one plays and else the session's input source
// (the SDL machine, a script's machine, or any other). Around each tick the
// driver calls, in this order:
//
//   ready?          every hook's ReadyFor(tick): a hook may hold the tick back
//   before-updating the replay's edits for the tick, then every hook's BeforeUpdating
//   each update     every hook's AfterUpdate, then the recorder, then the replay
//
// The window runs WindowPass (the gated, focused tick); headless runs, the
// timed demo and the skip to a replay's first shown tick run RunTick.

#include <memory>
#include <string>
#include <vector>

#include "machine/system.h"
#include "session/recorder.h"
#include "session/recording_system.h"
#include "session/replayer.h"

class CBodyView;
class CRecording;

/// What a participant of a session adds to every tick (a trace, a network peer, a hash).
class ISessionHooks {
public:
    virtual ~ISessionHooks() = default;
    /// Whether `tick` (from 1) can run now; false holds it back: the window asks again on its
    /// next pass, RunTick returns Waiting. A network peer says false until the tick's remote input is in.
    virtual bool ReadyFor(long tick) {
        (void)tick;
        return true;
    }
    /// Before `tick`'s camera step and updates, after the replay's edits: edits from elsewhere go in here.
    virtual void BeforeUpdating(CBodyView& world, long tick) {
        (void)world;
        (void)tick;
    }
    /// After update `update` (from 1, counting every update of every tick); false stops the run.
    virtual bool AfterUpdate(CBodyView& world, long update) {
        (void)world;
        (void)update;
        return true;
    }
};

class CSessionDriver {
public:
    enum class TickResult { Ran, Waiting, Stopped };

    /// source answers when no replay plays; replay, when given, plays first and must outlive the driver.
    CSessionDriver(platform::ISystem& source, const CRecording* replay);
    ~CSessionDriver();
    CSessionDriver(const CSessionDriver&) = delete;
    CSessionDriver& operator=(const CSessionDriver&) = delete;

    /// The machine to build the world on.
    platform::ISystem& System() { return system_; }
    /// Once the world is built on System(): with `record`, a recorder logs it from here (a file comes
    /// with StartRecording); a replay with no tick applies its edits now.
    void Attach(CBodyView& world, const char* programVersion, bool record);
    /// Adds hooks, called after those added before; they must outlive the driver's ticks.
    void AddHooks(ISessionHooks& hooks) { hooks_.push_back(&hooks); }

    /// The window's pass: focus, poll, and when a tick is due and ready, its updates; then frame and sleep.
    void WindowPass();
    /// One whole tick now, without clock or focus: poll, then the updates.
    TickResult RunTick();

    /// The next tick to run, from 1.
    long NextTick() const { return nextTick_; }
    /// A replay is playing into the world.
    bool Replaying() const { return replayer_ && replayer_->Playing(); }
    /// The next tick of the replay (from 1); 0 without one.
    long ReplayTick() const { return replayer_ ? replayer_->NextTick() : 0; }
    /// Ends the replay now, letting go of a drag it held; the source answers from here on.
    void EndReplay();

    /// A recording made from here on notes when each tick ran, by clock (the window's).
    void TimeTicks(platform::ISystem& clock) {
        if (recorder_) recorder_->SetClock(&clock);
    }
    /// The recorder, after Attach with `record`; else null.
    CRecorder* Recorder() { return recorder_.get(); }
    /// Writes the session to path from here (path must not exist); false with a one-line reason.
    bool StartRecording(const std::string& path, std::string& error);
    /// Ends the session: the recording file gets its end line; false with error when a write failed.
    bool Finish(std::string& error);
    /// Before the world goes: finishes, and lets go of the world (the recorder watched it).
    void Detach();

private:
    bool Ready() const;
    void BeforeUpdating();
    bool AfterUpdate();

    std::unique_ptr<CReplayer> replayer_;
    CRecordingSystem system_;
    CBodyView* world_ = nullptr;
    std::unique_ptr<CRecorder> recorder_;
    std::vector<ISessionHooks*> hooks_;
    long nextTick_ = 1;
    long update_ = 0;
};
