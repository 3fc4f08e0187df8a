/*
 * Turns the text of the network options into a host name and a port, answering false with a
 * one-line reason when the text does not fit. ParsePeerAddress leaves the port to ParsePort, so
 * both share one range check.
 */
#include "net/net_options.h"

#include <algorithm>
#include <cctype>

#include "session/printable_word.h"

namespace net {

namespace {

// The limit of five digits keeps std::stol from overflowing; signs, spaces and empty text fail
// too.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() <= 5 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

bool ParsePort(const std::string& text, const char* option, std::uint16_t& port, std::string& error) {
    if (!AllDigits(text) || std::stol(text) > 65535) {
        error = std::string(option) + " needs a port number 0 to 65535, not '" + PrintableWord(text) + "'";
        return false;
    }
    port = static_cast<std::uint16_t>(std::stol(text));
    return true;
}

bool ParsePeerAddress(const std::string& text, std::string& host, std::uint16_t& port, std::string& error) {
    // The last colon splits, so earlier ones stay in the host. A colon in first place means an
    // empty host.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "--join needs HOST:PORT, such as 192.168.1.20:7000, not '" + PrintableWord(text) + "'";
        return false;
    }
    host = text.substr(0, colon);
    if (!ParsePort(text.substr(colon + 1), "--join", port, error)) return false;
    if (port == 0) {
        error = "--join needs the port the host listens on, 1 to 65535";
        return false;
    }
    return true;
}

}  // namespace net
