// The recording reader on any text, and a replay of what it accepts.
// Properties: a rejected recording names the file on one line; an accepted
// one answers stick positions within 0..65535 and buttons 1..8 only, holds
// edits of figures 0..1 and points 0..34 with finite coordinates, and
// replays with every point finite.
//
// Size scaling: an input whose first byte is one of 'A' to 'P' stands for a
// larger recording. Its held-control lines are repeated 2^k times (k = the
// letter's place) and tick lines are added up to 2^k ticks, within 1 MB; so a
// load whose cost grows faster than the file shows up as a slow input (see
// the fuzz run's -timeout).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "platform/fake_system.h"
#include "session/recording.h"
#include "session/session_driver.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

constexpr std::size_t kLargestScaled = std::size_t{1} << 20;
/// Ticks replayed at most: a replay is slow beside the load, and the edits of the first ticks reach every kind.
constexpr long kReplayedTicks = 8;

/// Whether a line of the text holds controls: its first two words are numbers.
bool IsHeldLine(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    for (int word = 0; word < 2; ++word) {
        if (i == std::string::npos || line[i] < '0' || line[i] > '9') return false;
        i = line.find_first_not_of("0123456789", i);
        if (i == std::string::npos || (line[i] != ' ' && line[i] != '\t')) return false;
        i = line.find_first_not_of(" \t", i);
    }
    return true;
}

/// N for a line "N tick", else 0.
long TickLine(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    const std::size_t digits = i == std::string::npos ? i : line.find_first_not_of("0123456789", i);
    if (digits == std::string::npos || digits == i || digits - i > 9) return 0;
    const std::size_t kind = line.find_first_not_of(" \t", digits);
    if (kind == digits || kind == std::string::npos || line.compare(kind, 4, "tick") != 0) return 0;
    return std::stol(line.substr(i, digits - i));
}

/// The recording an input stands for: itself, or scaled as the header says.
std::string RecordingText(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (size == 0 || data[0] < 'A' || data[0] > 'P') return text;
    const std::size_t times = std::size_t{1} << (data[0] - 'A');
    std::string scaled;
    long lastTick = 0;
    std::size_t start = 1;
    while (start < text.size() && scaled.size() < kLargestScaled) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const bool held = IsHeldLine(line) && line.back() == '\n';
        lastTick = std::max(lastTick, TickLine(line));
        for (std::size_t k = 0; k < (held ? times : 1) && scaled.size() < kLargestScaled; ++k) scaled += line;
        start = end;
    }
    // Tick lines after whatever the text ran, up to the scale; the reader refuses them if out of order.
    for (long t = lastTick + 1; t <= static_cast<long>(times) && scaled.size() < kLargestScaled; ++t) {
        scaled += std::to_string(t) + " tick\n";
    }
    return scaled;
}

void CheckRejection(const std::string& error) {
    if (error.compare(0, 4, "rec:") != 0) FuzzFail("a rejected recording's message does not name the file");
    if (error.find('\n') != std::string::npos) FuzzFail("a rejected recording's message spans lines");
}

void CheckContents(const CRecording& recording) {
    const long last = recording.LastTick();
    const long stride = last > 4096 ? last / 4096 : 1;
    for (long t = 1; t <= last; t += stride) {
        const CStickPosition s = recording.Stick(t);
        for (std::uint32_t a : s.axes) {
            if (a > CStickPosition::kRange) FuzzFail("a stick position beyond 0..65535");
        }
        if (s.buttons > 0xFFu) FuzzFail("a button beyond 8");
    }
    for (long t = 1; t <= last + 1; ++t) {
        const CWorldEdit* end = recording.EditsEnd(t);
        for (const CWorldEdit* e = recording.EditsBegin(t); e && e != end; ++e) {
            if (e->figure < 0 || e->figure > 1) FuzzFail("an edit of a figure other than 0 and 1");
            if (e->point < 0 || e->point > 34) FuzzFail("an edit of a point beyond 34");
            if (!std::isfinite(e->position.x) || !std::isfinite(e->position.y) || !std::isfinite(e->position.z)) {
                FuzzFail("an edit with a coordinate that is not finite");
            }
        }
    }
}

/// Every used point's position, velocity and previous position are finite.
bool AllFinite(const CBodyView& world) {
    for (const CBody& body : world.bodies) {
        for (const CBodyPoint& p : body.points) {
            if (!p.used) continue;
            for (const CVector* v : {&p.position, &p.velocity, &p.prevPosition}) {
                if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
            }
        }
    }
    return true;
}

class CFiniteCheck : public ISessionHooks {
public:
    bool AfterUpdate(CBodyView& world, long) override {
        if (!AllFinite(world)) FuzzFail("a replayed point is not finite");
        return true;
    }
};

void Replay(const CRecording& recording) {
    platform::FakeSystem idle;
    CSessionDriver session(idle, &recording);
    CFixedProfile profile(1, 1);
    CBodyView world(session.System(), profile);
    CFiniteCheck check;
    session.AddHooks(check);
    session.Attach(world, nullptr, false);
    for (long t = 0; t < kReplayedTicks && session.Replaying(); ++t) session.RunTick();
    if (!AllFinite(world)) FuzzFail("a point is not finite after the replay's last edits");
    session.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = RecordingText(data, size);
    CRecording recording;
    std::string error, warning;
    if (!recording.Parse(text, "rec", nullptr, error, warning)) {
        CheckRejection(error);
        return 0;
    }
    CheckContents(recording);
    Replay(recording);
    return 0;
}
