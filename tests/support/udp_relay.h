#pragma once
// A UDP relay for network tests: the joiner talks to the relay, the relay to
// the host, and on the way each datagram may be delayed, jittered, dropped,
// duplicated or held back past later ones, all drawn from a seed. From a set
// moment on it can forward nothing at all, as if the other side went silent.
// It runs on its own thread on 127.0.0.1 at a port the system picks.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace testing_support {

struct RelayFaults {
    int delayMs = 0;         ///< one way, each direction
    int jitterMs = 0;        ///< +- this, uniform
    double drop = 0;         ///< chance a datagram is lost
    double duplicate = 0;    ///< chance it arrives twice
    double reorder = 0;      ///< chance it is held back so that later ones pass it
    int silentAfterMs = -1;  ///< from this long after the first datagram, nothing passes (-1: never)
    std::uint32_t seed = 1;
};

class UdpRelay {
public:
    struct Counts {
        long forwarded = 0, dropped = 0, duplicated = 0, reordered = 0;
    };

    UdpRelay(std::uint16_t hostPort, RelayFaults faults) : faults_(faults), random_(faults.seed) {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        host_ = {};
        host_.sin_family = AF_INET;
        host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host_.sin_port = htons(hostPort);
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpRelay() {
        stop_ = true;
        thread_.join();
        ::close(socket_);
    }
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    /// Where the joiner connects.
    std::uint16_t Port() const { return port_; }
    Counts Totals() {
        std::lock_guard<std::mutex> lock(mutex_);
        return counts_;
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Datagram {
        Clock::time_point due;
        std::vector<std::uint8_t> bytes;
        sockaddr_in to;
        bool operator>(const Datagram& o) const { return due > o.due; }
    };

    double Chance() { return std::uniform_real_distribution<double>(0, 1)(random_); }
    int Jitter() {
        return faults_.jitterMs > 0 ? std::uniform_int_distribution<int>(-faults_.jitterMs, faults_.jitterMs)(random_)
                                    : 0;
    }

    void Schedule(const std::vector<std::uint8_t>& bytes, const sockaddr_in& to, Clock::time_point now) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (faults_.silentAfterMs >= 0 && now - first_ >= std::chrono::milliseconds(faults_.silentAfterMs)) {
            ++counts_.dropped;
            return;
        }
        if (Chance() < faults_.drop) {
            ++counts_.dropped;
            return;
        }
        int ms = faults_.delayMs + Jitter();
        if (Chance() < faults_.reorder) {
            ms += 2 * faults_.jitterMs + 15;  // later datagrams overtake this one
            ++counts_.reordered;
        }
        queue_.push({now + std::chrono::milliseconds(ms < 0 ? 0 : ms), bytes, to});
        if (Chance() < faults_.duplicate) {
            queue_.push({now + std::chrono::milliseconds((ms < 0 ? 0 : ms) + 3), bytes, to});
            ++counts_.duplicated;
        }
    }

    void SendDue(Clock::time_point now) {
        std::lock_guard<std::mutex> lock(mutex_);
        while (!queue_.empty() && queue_.top().due <= now) {
            const Datagram& d = queue_.top();
            ::sendto(socket_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to),
                     sizeof d.to);
            ++counts_.forwarded;
            queue_.pop();
        }
    }

    void Run() {
        std::vector<std::uint8_t> buffer(65536);
        while (!stop_) {
            pollfd p{socket_, POLLIN, 0};
            ::poll(&p, 1, 1);
            const Clock::time_point now = Clock::now();
            if (p.revents & POLLIN) {
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(socket_, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &len);
                if (n >= 0) {
                    if (!started_) {
                        started_ = true;
                        first_ = now;
                    }
                    const bool fromHost = from.sin_port == host_.sin_port && from.sin_addr.s_addr == host_.sin_addr.s_addr;
                    if (!fromHost) joiner_ = from, haveJoiner_ = true;
                    const std::vector<std::uint8_t> bytes(buffer.begin(), buffer.begin() + n);
                    if (fromHost && haveJoiner_) Schedule(bytes, joiner_, now);
                    if (!fromHost) Schedule(bytes, host_, now);
                }
            }
            SendDue(Clock::now());
        }
    }

    RelayFaults faults_;
    std::mt19937 random_;
    int socket_ = -1;
    std::uint16_t port_ = 0;
    sockaddr_in host_{};
    sockaddr_in joiner_{};
    bool haveJoiner_ = false;
    bool started_ = false;
    Clock::time_point first_{};
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<Datagram>> queue_;
    std::mutex mutex_;
    Counts counts_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testing_support
