// Two headless peers of the real program on loopback, the joiner through a
// relay that delays, jitters, drops, duplicates and reorders with a seed:
// both end with the same world, and the recording either one wrote replays
// to that world bit for bit. A peer that goes silent, or one of another
// version or build, ends the session with its message and status 3.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "net/enet_transport.h"
#include "support/udp_relay.h"

using testing_support::RelayFaults;
using testing_support::UdpRelay;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(30);
constexpr int kTicks = 250;

// The host walks left and kicks; the joiner walks away from its camera, grabs,
// and orbits its own camera with Shift (which pauses both worlds meanwhile).
const char kHostScript[] = "1 120 1 left\n60 200 1 x\n";
const char kJoinerScript[] = "1 150 1 up\n100 200 1 a\n150 170 1 shift left\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// One program run in the background, its standard error in a file.
class Process {
public:
    Process(const std::vector<std::string>& args, const std::string& errPath) : errPath_(errPath) {
        pid_ = fork();
        if (pid_ == 0) {
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            std::vector<char*> argv;
            std::string exe = VOVAZUDOR_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (std::string& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    /// The exit status, waiting at most kPatience; -1 if it had to be killed.
    int Wait() {
        const Clock::time_point give_up = Clock::now() + kPatience;
        int raw = 0;
        while (Clock::now() < give_up) {
            if (waitpid(pid_, &raw, WNOHANG) == pid_) {
                done_ = true;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            usleep(5000);
        }
        return -1;
    }
    std::string Stderr() const { return ReadFile(errPath_); }
    /// The port the host says it listens on, once it says so; 0 if it never does.
    int WaitForPort() const {
        const std::regex said("hosting on port ([0-9]+)");
        const Clock::time_point give_up = Clock::now() + kPatience;
        while (Clock::now() < give_up) {
            std::smatch m;
            const std::string err = Stderr();
            if (std::regex_search(err, m, said)) return std::stoi(m[1]);
            usleep(2000);
        }
        return 0;
    }

private:
    std::string errPath_;
    pid_t pid_ = -1;
    bool done_ = false;
};

class NetworkScratch : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-net-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir + "/host.txt") << kHostScript;
        std::ofstream(dir + "/joiner.txt") << kJoinerScript;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::vector<std::string> PeerArgs(const std::string& side, const std::string& where) {
        return {"--simulate", std::to_string(kTicks), side, where, "--input", dir + "/" + Name(side) + ".txt",
                "--dump-state", dir + "/" + Name(side) + ".json", "--record", dir + "/" + Name(side) + ".rec"};
    }
    static std::string Name(const std::string& side) { return side == "--host" ? "host" : "joiner"; }

    /// The state a one-machine replay of the recording ends in.
    std::string Replayed(const std::string& recording) {
        const std::string out = recording + ".replayed.json";
        const std::string command = std::string("'") + VOVAZUDOR_EXE + "' --simulate all --input '" + recording +
                                    "' --dump-state '" + out + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(out);
    }
};

struct SessionCase {
    const char* name;
    RelayFaults faults;
    bool silent;  ///< the relay stops forwarding mid-session
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

RelayFaults Faults(int delay, int jitter, double drop, double duplicate, double reorder, int silentAfter,
                   std::uint32_t seed) {
    RelayFaults f;
    f.delayMs = delay;
    f.jitterMs = jitter;
    f.drop = drop;
    f.duplicate = duplicate;
    f.reorder = reorder;
    f.silentAfterMs = silentAfter;
    f.seed = seed;
    return f;
}

class TwoPeers : public NetworkScratch, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(TwoPeers, EndInTheSameWorldThatTheirRecordingsReplay) {
    const SessionCase& c = GetParam();
    Process host(PeerArgs("--host", "0"), dir + "/host.err");
    const int port = host.WaitForPort();
    ASSERT_NE(port, 0) << host.Stderr();
    UdpRelay relay(static_cast<std::uint16_t>(port), c.faults);
    Process joiner(PeerArgs("--join", "127.0.0.1:" + std::to_string(relay.Port())), dir + "/joiner.err");
    const int joinerStatus = joiner.Wait();
    const int hostStatus = host.Wait();

    const std::string hostState = ReadFile(dir + "/host.json");
    const std::string joinerState = ReadFile(dir + "/joiner.json");
    ASSERT_FALSE(hostState.empty()) << host.Stderr();
    ASSERT_FALSE(joinerState.empty()) << joiner.Stderr();
    // Whatever happened on the way, each side's recording holds exactly what reached its world.
    EXPECT_EQ(Replayed(dir + "/host.rec"), hostState);
    EXPECT_EQ(Replayed(dir + "/joiner.rec"), joinerState);
    if (c.silent) {
        EXPECT_EQ(hostStatus, 3) << host.Stderr();
        EXPECT_EQ(joinerStatus, 3) << joiner.Stderr();
        EXPECT_NE(host.Stderr().find("went silent at tick"), std::string::npos) << host.Stderr();
        EXPECT_NE(joiner.Stderr().find("went silent at tick"), std::string::npos) << joiner.Stderr();
        EXPECT_NE(host.Stderr().find("the world goes on here with its controls released"), std::string::npos);
        return;
    }
    EXPECT_EQ(hostStatus, 0) << host.Stderr();
    EXPECT_EQ(joinerStatus, 0) << joiner.Stderr();
    EXPECT_EQ(hostState, joinerState) << host.Stderr() << joiner.Stderr();
    EXPECT_NE(hostState.find("\"ticks\": 250"), std::string::npos);
    // The joiner's stick reached the host's world: pushed forward during ticks 1..150, grabbing from 100.
    const std::string hostRecording = ReadFile(dir + "/host.rec");
    EXPECT_NE(hostRecording.find("1 network 1\n"), std::string::npos);
    EXPECT_NE(hostRecording.find("\n149 149 2 y=0 b3\n"), std::string::npos);
    EXPECT_NE(hostRecording.find("\n160 160 1 x shift\n"), std::string::npos) << "the joiner's Shift pauses both";
    EXPECT_EQ(hostRecording, ReadFile(dir + "/joiner.rec"));
}

INSTANTIATE_TEST_SUITE_P(
    OnLoopback, TwoPeers,
    ::testing::Values(SessionCase{"Clean", Faults(0, 0, 0, 0, 0, -1, 1), false},
                      SessionCase{"Delay50Jitter10", Faults(50, 10, 0, 0, 0, -1, 2), false},
                      SessionCase{"FivePercentLossEachWay", Faults(0, 0, 0.05, 0, 0, -1, 3), false},
                      SessionCase{"Delay50Jitter10AndFivePercentLoss", Faults(50, 10, 0.05, 0, 0, -1, 4), false},
                      SessionCase{"ReorderedAndDuplicated", Faults(5, 5, 0, 0.1, 0.1, -1, 5), false},
                      SessionCase{"SilentMidSession", Faults(0, 0, 0, 0, 0, 2000, 6), true}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return std::string(info.param.name); });

/// A joiner written for the test: it says hello with the given version and a world no build
/// of ours starts from, then answers pings until it hears the host's refusal.
net::CMessage Refusal(std::uint16_t port, const std::string& version) {
    net::CEnetTransport peer;
    std::string error;
    EXPECT_TRUE(peer.Connect("127.0.0.1", port, error)) << error;
    const Clock::time_point give_up = Clock::now() + kPatience;
    while (Clock::now() < give_up) {
        const net::CEnetTransport::CEvent e = peer.Poll(5);
        if (e.type == net::CEnetTransport::CEvent::Connected) {
            net::CMessage hello;
            hello.kind = net::MessageKind::Hello;
            hello.version = version;
            hello.worldHash = 1;
            peer.SendReliable(hello);
        }
        if (e.type == net::CEnetTransport::CEvent::Message) {
            if (e.message.kind == net::MessageKind::Refuse) return e.message;
            if (e.message.kind == net::MessageKind::Ping) {
                net::CMessage pong = e.message;
                pong.kind = net::MessageKind::Pong;
                peer.SendReliable(pong);
            }
        }
        if (e.type == net::CEnetTransport::CEvent::Disconnected) break;
    }
    return {};
}

struct RefusalCase {
    const char* name;
    const char* version;
    net::RefuseReason reason;
    const char* said;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class HostRefuses : public NetworkScratch, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HostRefuses, APeerOfAnotherVersionOrBuild) {
    const RefusalCase& c = GetParam();
    Process host(PeerArgs("--host", "0"), dir + "/host.err");
    const int port = host.WaitForPort();
    ASSERT_NE(port, 0) << host.Stderr();
    const net::CMessage refusal = Refusal(static_cast<std::uint16_t>(port), c.version);
    EXPECT_EQ(refusal.kind, net::MessageKind::Refuse);
    EXPECT_EQ(refusal.refuse, c.reason);
    EXPECT_EQ(refusal.version, "Vovazudor Version 1.4");
    EXPECT_EQ(host.Wait(), 3) << host.Stderr();
    EXPECT_NE(host.Stderr().find(c.said), std::string::npos) << host.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    InTheHandshake, HostRefuses,
    ::testing::Values(RefusalCase{"OtherVersion", "Vovazudor Version 0.9", net::RefuseReason::Version,
                                  "runs Vovazudor Version 0.9, this is Vovazudor Version 1.4; both players need "
                                  "the same version"},
                      RefusalCase{"OtherBuild", "Vovazudor Version 1.4", net::RefuseReason::Simulation,
                                  "builds a different world from the same version"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(NetworkScratch, AJoinerThatGetsARefusalSaysWhyAndEndsWithStatus3) {
    // A host written for the test that refuses every joiner as of another version.
    net::CEnetTransport fakeHost;
    std::string error;
    ASSERT_TRUE(fakeHost.Listen(0, error)) << error;
    Process joiner(PeerArgs("--join", "127.0.0.1:" + std::to_string(fakeHost.Port())), dir + "/joiner.err");
    const Clock::time_point give_up = Clock::now() + kPatience;
    bool refused = false;
    while (!refused && Clock::now() < give_up) {
        const net::CEnetTransport::CEvent e = fakeHost.Poll(5);
        if (e.type == net::CEnetTransport::CEvent::Message && e.message.kind == net::MessageKind::Hello) {
            EXPECT_EQ(e.message.version, "Vovazudor Version 1.4");
            net::CMessage refuse;
            refuse.kind = net::MessageKind::Refuse;
            refuse.refuse = net::RefuseReason::Version;
            refuse.version = "Vovazudor Version 2.0";
            fakeHost.SendReliable(refuse);
            fakeHost.Flush();
            refused = true;
        }
    }
    ASSERT_TRUE(refused);
    for (int i = 0; i < 100; ++i) fakeHost.Poll(5);  // lets the refusal go out
    EXPECT_EQ(joiner.Wait(), 3);
    EXPECT_NE(joiner.Stderr().find("refused the session: it runs Vovazudor Version 2.0, this is Vovazudor Version "
                                   "1.4; both players need the same version"),
              std::string::npos)
        << joiner.Stderr();
}

}  // namespace
