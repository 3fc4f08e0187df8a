/*
 * Runs one side of a network game without a window, with keys taken from a script. RunHeadlessPeer
 * refuses options that make no sense here and loads the script; RunNetworkHeadless then builds the
 * world, opens the session, waits for the handshake and loops over ticks. Each pass services the
 * network, samples an input when the gate is due, and runs a tick once it can. The end is shared
 * by all outcomes after opening: the recording is closed, the state dumped and the first failure
 * kept as exit status.
 */
#include "net/network_headless.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "net/network_play.h"
#include "net/world_hash.h"
#include "session/input_script.h"
#include "session/recording.h"
#include "session/scripted_system.h"
#include "session/session_driver.h"
#include "session/state_writer.h"
#include "session/stop_signal.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace net {

namespace {

constexpr std::uint32_t kTickMs = 20;   ///< the tick's gate, as in the window
// Longest sleep of the loop when no tick can run; short, so that an arriving input is used almost
// at once.
constexpr std::uint32_t kWaitStepMs = 1;
// Exit status when the session cannot open, never begins or ends by a fault. Local file failures
// give 1 and unusable options 2.
constexpr int kFaultStatus = 3;

std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

/// Our input of one tick from the script: player 1's keys, on the figure this side plays.
CPlayerInput ScriptInput(CScriptedSystem& script, long tick, bool hosting) {
    script.tick = tick;
    const unsigned keys = HeldKeys(script);
    return hosting ? HostInput(keys) : JoinerInput(keys);
}

void Say(const std::string& line) {
    std::fprintf(stderr, "vovazudor: %s\n", line.c_str());
    std::fflush(stderr);
}

bool WriteState(const std::string& path, const CBodyView& world, long ticks) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f) WriteWorldState(f, world, ticks);
    // fclose is tested as well, since buffered text may fail to reach the disk only on closing.
    if (!f || std::ferror(f) || std::fclose(f) != 0) {
        Say(path + ": cannot write the state: " + std::strerror(errno));
        return false;
    }
    return true;
}

/// Waits for the handshake; false when the session never began (reported) or a signal came.
bool Connect(CNetSession& session, const CNetOptions& net) {
    if (net.hosting) {
        Say("hosting on port " + std::to_string(session.Port()) + "; waiting for a player to join");
    }
    // Each pass waits at most 10 ms for the network, so a stop signal is noticed soon even if
    // nobody joins.
    while (session.GetState() != CNetSession::State::Running && session.GetState() != CNetSession::State::Ended &&
           StopSignal() == 0) {
        session.Service(10, NowMs());
    }
    if (session.GetState() != CNetSession::State::Running) {
        if (!session.Report().empty()) Say(session.Report());
        return false;
    }
    Say("playing with " + session.PeerAddress() + ": round trip " + std::to_string(session.RoundTripMs()) +
        " ms, input delay " + std::to_string(session.InputDelay()) + " ticks");
    return true;
}

void SayPeerGone(const CNetSession& session) {
    // Silence leaves a report; a peer that ended or dropped the connection leaves none, so the
    // line is built here.
    if (!session.Report().empty()) {
        Say(session.Report());
    } else {
        Say("the peer at " + session.PeerAddress() + " ended the session after tick " +
            std::to_string(session.PeerEndTick()) + "; the world goes on here with its controls released");
    }
}

void SayTotals(const CNetSession& session, const CNetworkPlay& play, std::uint32_t elapsedMs) {
    const CEnetTransport::CCounts c = session.Counts();
    // A run too short to measure counts as one second, which avoids dividing by zero.
    const double seconds = elapsedMs > 0 ? elapsedMs / 1000.0 : 1.0;
    char line[320];
    std::snprintf(line, sizeof line,
                  "network: %ld ticks, %ld stalled, %ld alone; round trip %u ms; %.0f bytes/s sent, "
                  "%.0f received; %ld foreign and %ld malformed packets dropped",
                  play.Stats().ticks, play.Stats().stalled, play.Stats().alone, session.RoundTripMs(),
                  static_cast<double>(c.bytesSent) / seconds, static_cast<double>(c.bytesReceived) / seconds,
                  c.foreign, c.malformed + session.Rejected());
    Say(line);
}

}  // namespace

int RunNetworkHeadless(const CHeadlessOptions& options, const CNetOptions& net, const CInputScript* script,
                       const char* programVersion, CNetworkPlay::MouseApplier applyMouse) {
    CatchStopSignals();

    CScriptedSystem local(script);
    CNetworkSystem machine(nullptr);
    CSessionDriver driver(machine, nullptr);
    CFixedProfile profile(options.fastForward ? 1 : 0, options.gravity ? 1 : 0);
    CBodyView world(driver.System(), profile);

    CNetSettings settings;
    settings.hosting = net.hosting;
    settings.port = net.port;
    settings.peerHost = net.peerHost;
    settings.inputDelay = net.inputDelay;
    settings.version = programVersion;
    // Taken before any tick has run, because the handshake compares the two starting worlds.
    settings.worldHash = WorldHash(world);
    settings.gravity = options.gravity;
    settings.fastForward = options.fastForward;
    CNetSession session(settings);
    CNetworkPlay play(session, machine, world);
    play.SetMouseApplier(std::move(applyMouse));
    driver.AddHooks(play);
    driver.Attach(world, programVersion, !options.recordPath.empty());
    std::string error;
    // Recording starts before the session opens, so an unwritable path ends the run before any
    // peer is contacted.
    if (!options.recordPath.empty() && !driver.StartRecording(options.recordPath, error)) {
        Say(error);
        return 1;
    }
    if (!session.Open(error)) {
        Say(error);
        return kFaultStatus;
    }
    int status = 0;
    const std::uint32_t start = NowMs();
    if (!Connect(session, net)) {
        status = StopSignal() != 0 ? StopSignalStatus() : kFaultStatus;
    } else {
        std::vector<CPlayerInput> first;
        // The first ticks have no earlier moment to be sampled in. With a delay of 3, the script's
        // inputs for ticks 1, 2 and 3 are handed over before the loop.
        for (long t = 1; t <= session.InputDelay(); ++t) first.push_back(ScriptInput(local, t, net.hosting));
        play.Begin(first);

        // Set 21 ms back so that the first pass already finds more than 20 ms gone and opens the
        // gate.
        std::uint32_t lastGate = NowMs() - kTickMs - 1;
        std::uint32_t lastSend = lastGate;
        while (play.NextTick() <= options.ticks && StopSignal() == 0) {
            std::uint32_t now = NowMs();
            // What has arrived is handled before the peer is checked, so a message waiting in the
            // queue still counts against silence.
            session.Service(0, now);
            if (play.CheckPeer(now)) SayPeerGone(session);
            // At most one input is sampled for each gate, however often the loop turns while the
            // tick waits for the peer.
            if (!play.GateOpen() && now - lastGate > kTickMs) {
                lastGate = lastSend = now;
                play.OpenGate(ScriptInput(local, play.SampledTick(), net.hosting), CLockstep::CMouse{});
            }
            if (play.CanRun()) {
                // After a wait the 20 ms are counted from now, so the delay is not made up with a
                // burst of quick ticks.
                if (play.Waited()) lastGate = now;
                driver.RunTick();
                play.AfterTick();
                // A silent peer also faults the session, but then the world goes on alone. Only a
                // disagreement stops the loop, as further ticks would be run on differing worlds.
                if (session.Faulted() && !play.Alone() && session.GetState() == CNetSession::State::Ended &&
                    session.Lockstep().Disagreement() != 0) {
                    Say(session.Report());
                    break;
                }
                continue;
            }
            // Our input is out but the tick cannot run: the last packet may be lost, so it is
            // repeated every 20 ms. The peer may be stuck for want of it.
            if (play.GateOpen() && now - lastSend >= kTickMs) {
                lastSend = now;
                session.ResendInputs();
            }
            session.Service(kWaitStepMs, NowMs());
        }
        if (StopSignal() != 0) status = StopSignalStatus();
        // NextTick is the tick not yet run, so the last one done is one less.
        session.Finish(play.NextTick() - 1, StopSignal() != 0 ? EndReason::Quit : EndReason::Finished);
        // A stop signal's status takes precedence over a fault.
        if (session.Faulted() && status == 0) status = kFaultStatus;
        SayTotals(session, play, NowMs() - start);
    }
    CRecorder* recorder = driver.Recorder();
    // Finish is called first, so the recorder is asked for a failure only after closing has
    // succeeded.
    if (recorder && (!driver.Finish(error) || recorder->TakeFailure(error))) {
        Say(error);
        if (status == 0) status = 1;
    }
    driver.Detach();
    // WriteState stands before the status test, so the dump is attempted even after an earlier
    // failure, whose status then remains.
    if (!options.dumpPath.empty() && !WriteState(options.dumpPath, world, play.NextTick() - 1) && status == 0) {
        status = 1;
    }
    return status;
}

}  // namespace net

namespace net {

// Every refusal here returns before a port is opened or a recording started.
int RunHeadlessPeer(const CHeadlessOptions& options, const CNetOptions& net, const char* programVersion,
                    CNetworkPlay::MouseApplier applyMouse) {
    std::string error;
    if (options.allTicks) {
        Say("--simulate all replays a recording; a network session runs a number of ticks");
        return 2;
    }
    if (!options.tracePath.empty()) {
        Say("--trace is not written in a network session; trace a replay of its --record instead");
        return 2;
    }
    CInputScript script;
    if (!options.inputPath.empty()) {
        if (CRecording::IsRecordingFile(options.inputPath)) {
            Say(options.inputPath + ": a network session takes an input script, not a recording");
            return 2;
        }
        if (!script.Load(options.inputPath, error)) {
            Say(error);
            return 2;
        }
    }
    // The script lives on this stack frame, which is enough because the whole session runs inside
    // the call. Without an input path a null script is passed.
    return RunNetworkHeadless(options, net, options.inputPath.empty() ? nullptr : &script, programVersion,
                              std::move(applyMouse));
}

}  // namespace net
