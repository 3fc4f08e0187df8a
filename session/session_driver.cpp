/*
 * Runs a world tick by tick and calls the hooks, recorder and replay around each one. WindowPass
 * hands all three private steps to the world as callbacks, while RunTick calls the first two
 * itself and passes on only the update step. Attach must come before the first tick, since the
 * steps dereference world_.
 */
#include "session/session_driver.h"

#include "session/recording.h"
#include "world/body_view.h"

namespace {

std::unique_ptr<CReplayer> ReplayerFor(const CRecording* replay, platform::ISystem& source) {
    if (!replay) return nullptr;
    return std::make_unique<CReplayer>(*replay, &source);
}

}  // namespace

// Members initialize in declaration order, so replayer_ must stay declared before system_, which
// is built on the replayer's machine when there is one.
CSessionDriver::CSessionDriver(platform::ISystem& source, const CRecording* replay)
    : replayer_(ReplayerFor(replay, source)), system_(replayer_ ? replayer_->System() : source) {}

CSessionDriver::~CSessionDriver() { Detach(); }

void CSessionDriver::Attach(CBodyView& world, const char* programVersion, bool record) {
    world_ = &world;
    // Created before the replay starts, so the recorder is already there for edits the replay
    // applies at once.
    if (record) recorder_ = std::make_unique<CRecorder>(world, system_, programVersion);
    if (replayer_) replayer_->Start(world);
}

bool CSessionDriver::Ready() const {
    for (ISessionHooks* h : hooks_) {
        if (!h->ReadyFor(nextTick_)) return false;
    }
    return true;
}

void CSessionDriver::BeforeUpdating() {
    if (replayer_) replayer_->BeforeUpdating(*world_);
    for (ISessionHooks* h : hooks_) h->BeforeUpdating(*world_, nextTick_);
    ++nextTick_;
}

bool CSessionDriver::AfterUpdate() {
    ++update_;
    bool goOn = true;
    // The call stands to the left of &&, so every hook runs even after an earlier one has asked to
    // stop.
    for (ISessionHooks* h : hooks_) goOn = h->AfterUpdate(*world_, update_) && goOn;
    // The recorder counts the tick before a replay applies its closing edits, so those
    // are recorded after that tick too.
    if (recorder_) recorder_->AfterUpdate();
    if (replayer_) replayer_->AfterUpdate(*world_);
    return goOn;
}

void CSessionDriver::WindowPass() {
    world_->Tick([this] { return Ready(); }, [this] { BeforeUpdating(); }, [this] { return AfterUpdate(); });
}

CSessionDriver::TickResult CSessionDriver::RunTick() {
    if (!Ready()) return TickResult::Waiting;
    BeforeUpdating();
    return world_->RunUpdatingTick([this] { return AfterUpdate(); }) ? TickResult::Ran : TickResult::Stopped;
}

void CSessionDriver::EndReplay() {
    if (replayer_ && world_) replayer_->Stop(*world_);
}

bool CSessionDriver::StartRecording(const std::string& path, std::string& error) {
    if (!recorder_) {
        error = path + ": this session keeps no recording";
        return false;
    }
    return recorder_->StartFile(path, error);
}

bool CSessionDriver::Finish(std::string& error) { return !recorder_ || recorder_->StopFile(error); }

// A second call finds no recorder and changes nothing, so the destructor may follow an explicit
// Detach.
void CSessionDriver::Detach() {
    std::string ignored;
    Finish(ignored);
    recorder_.reset();
    world_ = nullptr;
}
