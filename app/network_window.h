#pragma once
// One side of a network session in the window: the session, the machine the
// world asks, and the idle pass that replaces the one-machine tick. The pass
// runs without the keyboard focus (our keys then count as released), opens
// the 20 ms gate, sends our input for D ticks later, runs a tick once the
// peer's input is in, and draws a frame either way. Until the peer joins the
// world waits; after the peer is gone it goes on with the peer's controls released.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/net_options.h"
#include "net/net_session.h"
#include "net/network_play.h"
#include "net/network_system.h"
#include "app/peer_mouse.h"

class CBodyView;
class CSessionDriver;

/// Every text the session shows in the window, for the UI font's glyphs.
extern const char kNetworkWindowTexts[];

class CNetworkWindow {
public:
    /// local: the SDL machine (keys, clock, sleep); the session is opened by Attach.
    CNetworkWindow(platform::ISystem& local, net::CNetOptions options);
    ~CNetworkWindow();

    /// The machine to build the session driver on.
    platform::ISystem& System() { return machine_; }
    /// Once the world is built: hosts or connects; false with one line of reason.
    bool Attach(CBodyView& world, CSessionDriver& driver, const char* programVersion, std::string& error);
    /// One idle pass: the network, the gate, a tick when it may run, a frame, the sleep.
    void Pass();
    /// Ends the session politely (at exit).
    void Finish();
    /// A mouse event of ours in the view: it goes out with our next input and runs, on both
    /// machines, before the tick that input is for.
    void QueueMouse(net::CMouseEvent::Type type, CPoint at, bool ctrl, bool shift);

    /// The line for the view's corner while the session runs ("" before).
    std::string CornerText() const;
    /// A message for the middle of the view (waiting, refused, peer gone); "" for none.
    std::string MessageText() const;
    /// The session changed something the state dump shows (for tests): the state's name.
    const char* StateName() const;
    /// The port hosted on (0 before).
    std::uint16_t Port() const { return session_ ? session_->Port() : 0; }

private:
    /// Our input now, as this side's record: our keys (none without the focus).
    net::CPlayerInput LocalInput();
    /// Our mouse events since the last gate, with the frame they were made in.
    net::CLockstep::CMouse TakeMouse();
    void StartPlaying();
    void Say(const std::string& line);

    platform::ISystem& local_;
    net::CNetOptions options_;
    net::CNetworkSystem machine_;
    std::unique_ptr<net::CNetSession> session_;
    std::unique_ptr<net::CNetworkPlay> play_;
    CBodyView* world_ = nullptr;
    CSessionDriver* driver_ = nullptr;
    bool playing_ = false;
    std::string ended_;  ///< why the session is over, for the message
    std::uint32_t lastSend_ = 0;
    CPeerMouse mouse_;
    std::vector<net::CMouseEvent> pendingMouse_;
};
