#include "net/net_options.h"

#include "net/net_session.h"

namespace net {

bool TakeNetOptions(std::vector<std::string>& args, CNetOptions& options, std::string& error) {
    std::vector<std::string> rest;
    bool delayGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a != "--host" && a != "--join" && a != "--input-delay") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + (a == "--host" ? " needs a port (0: any free one)"
                         : a == "--join" ? " needs HOST:PORT" : " needs a number of ticks, 1 to 8");
            return false;
        }
        const std::string value = args[++i];
        if (a == "--host") {
            if (!ParsePort(value, "--host", options.port, error)) return false;
            options.hosting = true;
        } else if (a == "--join") {
            if (!ParsePeerAddress(value, options.peerHost, options.port, error)) return false;
            options.joining = true;
        } else {
            if (value.size() != 1 || value[0] < '1' || value[0] > '8') {
                error = "--input-delay needs a number of ticks, 1 to 8, not '" + value + "'";
                return false;
            }
            options.inputDelay = value[0] - '0';
            delayGiven = true;
        }
    }
    if (options.hosting && options.joining) {
        error = "--host and --join exclude each other: one machine hosts, the other joins";
        return false;
    }
    if (delayGiven && !options.Any()) {
        error = "--input-delay belongs to a network session: give --host PORT or --join HOST:PORT";
        return false;
    }
    args = rest;
    return true;
}

}  // namespace net
