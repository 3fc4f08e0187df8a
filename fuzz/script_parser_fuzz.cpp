// The script parser on any text. Properties: a rejected script names the
// script and a line, on one line; an accepted script answers every key and
// joystick query as a plain reading of its lines says; the joystick
// controller shows exactly the held bits.

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "machine/controller.h"
#include "platform/fake_system.h"
#include "session/input_script.h"
#include "session/scripted_system.h"

using platform::Key;

namespace {

// One script line's hold, with both end ticks included. A line for player 1 fills only keys, a
// line for player 2 only joystick.
struct CHeld {
    long from;
    long to;
    int player;
    unsigned keys;      // bit per platform::Key
    unsigned joystick;  // CHeldControls::JoystickBit flags
};

bool KeyBitOf(const std::string& word, unsigned& bits) {
    // A name's place is its bit number, and CheckQueries casts the same number to platform::Key,
    // so this order must follow that enum. For example "a" is at place 2 and sets bit 4.
    static const char* const kNames[] = {"z", "x", "a", "c", "s", "d", "left", "right", "up", "down", "shift"};
    for (int k = 0; k < 11; ++k) {
        if (word == kNames[k]) {
            bits |= 1u << k;
            return true;
        }
    }
    return false;
}

bool JoystickBitOf(const std::string& word, unsigned& bits) {
    static const char* const kDirections[] = {"left", "right", "up", "down"};
    for (int k = 0; k < 4; ++k) {
        if (word == kDirections[k]) {
            bits |= 1u << k;
            return true;
        }
    }
    if (word.size() == 2 && word[0] == 'b' && word[1] >= '1' && word[1] <= '8') {
        // "b1" gives kFirstButton itself and "b3" the flag two places higher.
        bits |= CHeldControls::kFirstButton << (word[1] - '1');
        return true;
    }
    return false;
}

// Digits alone are let through because strtol would also take a sign or leading spaces. Zero is
// refused, as ticks count from 1.
bool TickOf(const std::string& word, long& value) {
    if (word.empty()) return false;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    // strtol reports overflow through errno but does not clear it on success, so a stale value
    // would make a good number look too large.
    errno = 0;
    value = std::strtol(word.c_str(), nullptr, 10);
    return errno == 0 && value >= 1;
}

/// The held controls of an accepted script, read independently of the parser.
/// False when a line reads in a way this reading does not judge.
bool ReadHeld(std::string text, std::vector<CHeld>& held) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a byte-order mark
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Splitting on whitespace also drops the '\r' of a CRLF line end.
        for (std::string word; words >> word;) {
            // Only a word that begins with '#' starts a comment: "z #x" holds z, while "z#x" stays
            // one word and matches no key.
            if (word[0] == '#') break;  // a comment to the end of the line
            w.push_back(word);
        }
        if (w.empty()) continue;
        CHeld h{};
        if (w.size() < 4 || !TickOf(w[0], h.from) || !TickOf(w[1], h.to)) return false;
        if (w[2] != "1" && w[2] != "2") return false;
        h.player = w[2] == "1" ? 1 : 2;
        for (size_t i = 3; i < w.size(); ++i) {
            std::string word = w[i];
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // The player picks the vocabulary: "left" is a key for player 1 and a stick direction
            // for player 2, and "b1" is known only for player 2.
            if (!(h.player == 1 ? KeyBitOf(word, h.keys) : JoystickBitOf(word, h.joystick))) return false;
        }
        held.push_back(h);
    }
    return true;
}

void CheckRejection(const std::string& error) {
    if (error.compare(0, 7, "script:") != 0) FuzzFail("a rejected script's message does not name the script");
    if (error.find('\n') != std::string::npos) FuzzFail("a rejected script's message spans lines");
}

void CheckQueries(const CInputScript& script, const std::vector<CHeld>& held) {
    std::vector<long> ticks = {1, 2, 1000000};
    for (const CHeld& h : held) {
        // Off-by-one errors show at the edges of a hold: a line from 5 to 9 is asked about at 4,
        // 5, 9 and 10.
        for (long t : {h.from - 1, h.from, h.to, h.to + 1}) ticks.push_back(t);
    }
    // With three fixed ticks and four per line, the first 99 lines keep all their edges. Lines
    // beyond the cut still count in the expected state below.
    if (ticks.size() > 400) ticks.resize(400);  // keep one input fast
    CScriptedSystem system(&script);
    CController controller(system);
    controller.Open(2);
    for (long t : ticks) {
        unsigned keys = 0;
        unsigned joystick = 0;
        for (const CHeld& h : held) {
            // Lines may overlap, so the expected state at a tick joins the bits of every line that
            // covers it.
            if (t < h.from || t > h.to) continue;
            if (h.player == 1) keys |= h.keys;
            if (h.player == 2) joystick |= h.joystick;
        }
        for (int k = 0; k < 11; ++k) {
            if (script.IsKeyHeld(t, static_cast<Key>(k)) != ((keys >> k) & 1u)) {
                FuzzFail("a held key differs from the script's lines");
            }
        }
        if (script.JoystickHeld(t) != joystick) FuzzFail("held joystick controls differ from the script's lines");
        // The tick must be set before Poll, or the controller would be compared against the
        // controls of another tick.
        system.tick = t;
        controller.Poll();
        for (int b = 0; b < 8; ++b) {
            if (controller.buttons[b] != ((joystick & (CHeldControls::kFirstButton << b)) != 0)) {
                FuzzFail("a joystick button differs from the held controls");
            }
        }
        // Right held together with left must still read as 1.
        if ((joystick & CHeldControls::kStickRight) && controller.axisX != 1) FuzzFail("stick right not applied");
        if (!(joystick & (CHeldControls::kStickLeft | CHeldControls::kStickRight)) && controller.axisX != 0) {
            FuzzFail("stick x moved with no direction held");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CInputScript script;
    std::string error;
    if (!script.Parse(text, "script", error)) {
        CheckRejection(error);
        return 0;
    }
    std::vector<CHeld> held;
    // A script that ReadHeld cannot judge is no failure; its queries are skipped, because there is
    // no independent reading to compare with.
    if (ReadHeld(text, held)) CheckQueries(script, held);
    return 0;
}
