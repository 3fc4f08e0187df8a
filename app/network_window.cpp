/*
 * Drives a two-player session from the window's idle loop. Attach opens the session and connects
 * it to the world and the tick driver; after that each Pass serves the network, starts play once
 * the session runs, and runs at most one tick. Mouse events queue up until a gate opens, when they
 * leave together with the keys held at that moment. The text methods derive what they show from
 * playing_, ended_ and whether the play goes on alone.
 */
#include "app/network_window.h"

#include <algorithm>
#include <cstdio>

#include "net/world_hash.h"
#include "session/session_driver.h"
#include "world/body_view.h"

namespace {

// The window's texts; the reasons under them are the one-line reports, as on standard error.
constexpr char kPeer[] = "相手 ";
constexpr char kRoundTrip[] = "  往復 ";
constexpr char kInputDelay[] = " ms  入力遅延 ";
constexpr char kWaiting[] = "参加を待っています (ﾎﾟｰﾄ ";
constexpr char kConnecting[] = " に接続しています";
constexpr char kCannotStart[] = "ﾈｯﾄﾜｰｸ対戦を始められません";
constexpr char kGoesOnAlone[] = "ﾈｯﾄﾜｰｸ対戦は終わりました。ここで続けます";

constexpr std::uint32_t kResendMs = 20;  ///< while waiting, our newest inputs go again this often

}  // namespace

// Members initialise in declaration order, so options_ is filled before mouse_ reads it. The host
// is side 0, the joiner side 1.
CNetworkWindow::CNetworkWindow(platform::ISystem& local, net::CNetOptions options)
    : local_(local), options_(std::move(options)), machine_(&local), mouse_(options_.hosting ? 0 : 1) {}

CNetworkWindow::~CNetworkWindow() { Finish(); }

// The settings, with the world's hash, gravity and fast-forward, are read here, so the world must
// be in its starting state. play_ exists only after a successful Open; Pass relies on it once
// playing. The world and driver are kept as plain pointers and must outlive their use here.
bool CNetworkWindow::Attach(CBodyView& world, CSessionDriver& driver, const char* programVersion,
                            std::string& error) {
    world_ = &world;
    driver_ = &driver;
    net::CNetSettings s;
    s.hosting = options_.hosting;
    s.port = options_.port;
    s.peerHost = options_.peerHost;
    s.inputDelay = options_.inputDelay;
    s.version = programVersion;
    s.worldHash = net::WorldHash(world);
    s.gravity = world.room.useGravity;
    s.fastForward = world.fastForward;
    session_ = std::make_unique<net::CNetSession>(s);
    if (!session_->Open(error)) return false;
    play_ = std::make_unique<net::CNetworkPlay>(*session_, machine_, world);
    // The callback captures this, so the object must stay at its address while play_ can call it.
    play_->SetMouseApplier([this](CBodyView& view, int side, const net::CLockstep::CMouse& mouse) {
        mouse_.Apply(view, side, mouse);
    });
    driver.AddHooks(*play_);
    if (options_.hosting) Say("hosting on port " + std::to_string(session_->Port()) + "; waiting for a player to join");
    return true;
}

void CNetworkWindow::Say(const std::string& line) {
    std::fprintf(stderr, "vovazudor: %s\n", line.c_str());
    std::fflush(stderr);
}

// The keys come from local_, the real machine, and not from machine_, which is what the world
// asks.
net::CPlayerInput CNetworkWindow::LocalInput() {
    const unsigned keys = net::HeldKeys(local_);
    return options_.hosting ? net::HostInput(keys) : net::JoinerInput(keys, local_);
}

void CNetworkWindow::StartPlaying() {
    playing_ = true;
    // Our first D ticks take the keys held now; the peer knows them before the start.
    play_->Begin(std::vector<net::CPlayerInput>(static_cast<std::size_t>(session_->InputDelay()), LocalInput()));
    Say("playing with " + session_->PeerAddress() + ": round trip " + std::to_string(session_->RoundTripMs()) +
        " ms, input delay " + std::to_string(session_->InputDelay()) + " ticks");
}

// Service comes first so that the checks below see the session's newest state. Until play starts,
// a pass only serves the network, draws and sleeps.
void CNetworkWindow::Pass() {
    const std::uint32_t now = local_.Milliseconds();
    session_->Service(0, now);
    if (!playing_ && session_->GetState() == net::CNetSession::State::Running) StartPlaying();
    // The empty ended_ makes this report appear once, though the state stays Ended on later
    // passes.
    if (!playing_ && session_->GetState() == net::CNetSession::State::Ended && ended_.empty()) {
        ended_ = session_->Report();
        Say(ended_);
    }
    if (playing_) {
        if (play_->CheckPeer(now)) {
            // An empty report means the session gave no reason, so a general text stands in.
            // Either way ended_ is no longer empty, which switches MessageText and StateName.
            ended_ = session_->Report().empty() ? "the peer ended the session; the world goes on here with its "
                                                  "controls released"
                                                : session_->Report();
            Say(ended_);
        }
        // Input is sampled once per gate, when the world's update falls due. A gate still open
        // from an earlier pass keeps the input it was given.
        if (!play_->GateOpen() && world_->UpdateDue()) {
            play_->OpenGate(LocalInput(), TakeMouse());
            lastSend_ = now;
        }
        // Checked in the same pass as the gate, so a tick whose inputs are complete runs without
        // another sleep.
        if (play_->CanRun()) {
            // After a wait for the peer the update clock restarts from now, so the waiting time is
            // not counted as time since the last update.
            if (play_->Waited()) world_->lastUpdateTick = now;
            driver_->RunTick();
            play_->AfterTick();
        } else if (play_->GateOpen() && now - lastSend_ >= kResendMs) {
            lastSend_ = now;
            session_->ResendInputs();
        }
    }
    world_->RenderFrame();
    local_.Sleep(CBodyView::kSleepAfterFrameMs);
}

// Events are stored in order with their view coordinates; the matrices that give these a meaning
// are added by TakeMouse.
void CNetworkWindow::QueueMouse(net::CMouseEvent::Type type, CPoint at, bool ctrl, bool shift) {
    if (!playing_ || play_->Alone()) return;  // no session to send it in: nothing happens
    net::CMouseEvent e;
    e.type = type;
    e.x = at.x;
    e.y = at.y;
    e.ctrl = ctrl;
    e.shift = shift;
    pendingMouse_.push_back(e);
}

net::CLockstep::CMouse CNetworkWindow::TakeMouse() {
    net::CLockstep::CMouse mouse;
    // The frame on screen now is the one these events were made in.
    std::copy(world_->modelViewMatrix, world_->modelViewMatrix + 16, mouse.view.modelView);
    std::copy(world_->projectionMatrix, world_->projectionMatrix + 16, mouse.view.projection);
    std::copy(world_->viewport, world_->viewport + 4, mouse.view.viewport);
    // Takes the oldest events up to the limit for one tick. With three more than that queued,
    // those three wait in order for the next gate; an empty queue gives an empty list.
    const std::size_t n = std::min<std::size_t>(pendingMouse_.size(), net::CLockstep::kMostMouseEventsPerTick);
    mouse.events.assign(pendingMouse_.begin(), pendingMouse_.begin() + static_cast<std::ptrdiff_t>(n));
    pendingMouse_.erase(pendingMouse_.begin(), pendingMouse_.begin() + static_cast<std::ptrdiff_t>(n));
    return mouse;
}

// Does nothing if Attach never made a session or it has already ended, so a call at exit followed
// by the destructor's is harmless. The tick passed is the one before the next to run, or 0 if play
// never began.
void CNetworkWindow::Finish() {
    if (!session_ || session_->GetState() == net::CNetSession::State::Ended) return;
    session_->Finish(playing_ ? play_->NextTick() - 1 : 0, net::EndReason::Quit);
}

const char kNetworkWindowTexts[] = "相手往復入力遅延参加を待っていますﾎﾟｰﾄに接続していますﾈｯﾄﾜｰｸ対戦を始められません終わりましたここで続けます";

std::string CNetworkWindow::CornerText() const {
    if (!playing_ || play_->Alone()) return "";
    return kPeer + session_->PeerAddress() + kRoundTrip + std::to_string(session_->RoundTripMs()) + kInputDelay +
           std::to_string(session_->InputDelay());
}

// ended_ is tested first because playing_ stays true after the peer is gone. It then picks the
// headline: play that had begun goes on alone, otherwise it could not start.
std::string CNetworkWindow::MessageText() const {
    if (!ended_.empty()) return std::string(playing_ ? kGoesOnAlone : kCannotStart) + "\n" + ended_;
    if (playing_) return "";
    if (options_.hosting) return kWaiting + std::to_string(session_->Port()) + ")";
    return options_.peerHost + ":" + std::to_string(options_.port) + kConnecting;
}

// Alone counts as ended even while ended_ is still empty, so it is tested before playing_.
const char* CNetworkWindow::StateName() const {
    if (!ended_.empty() || (playing_ && play_->Alone())) return "ended";
    if (playing_) return "playing";
    return options_.hosting ? "waiting" : "joining";
}
