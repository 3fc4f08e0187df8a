/*
 * Logs a running session as text lines, in memory and, between StartFile and StopFile, in a file
 * too. Edits arrive through OnEdit; controls are read at the end of a tick, which AfterUpdate
 * finds by counting updates. These lines go through Append to log_ first and then to file_, so a
 * file started late can be given the whole log_. ticksRun_ numbers them: edits and the end line
 * carry the tick to come, controls and tick lines the one just ended. When a write fails during a
 * session, the file is closed and failure_ keeps the reason, while log_ goes on growing.
 */
#include "session/recorder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "world/body_view.h"
#include "session/recording.h"
#include "session/recording_system.h"

using platform::Key;

namespace {

/// %.9g: nine digits read back to the same float bits.
std::string Number(float value) {
    // Nine digits with sign, point and exponent take 15 characters, as in -3.40282347e+38, so the
    // buffer has room to spare.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// CRecording refuses an edit line with a word too many or too few, so each kind writes just the
// words ParseEdit expects. Placing point 7 of figure 0 before tick 12 gives "12 place 0 7 1.5 0
// -2", while Move leaves out the point.
std::string EditLine(long tick, const CWorldEdit& e) {
    std::string line = std::to_string(tick) + " " + CRecording::EditName(e.kind);
    switch (e.kind) {
    case CWorldEdit::Figure: line += " " + std::to_string(e.figure); break;
    case CWorldEdit::Drag:
    case CWorldEdit::Gravity:
    case CWorldEdit::FastForward:
    case CWorldEdit::Network: line += e.on ? " 1" : " 0"; break;
    case CWorldEdit::Select:
    case CWorldEdit::Lock:
        line += " " + std::to_string(e.figure) + " " + std::to_string(e.point) + (e.on ? " 1" : " 0");
        break;
    case CWorldEdit::Place:
    case CWorldEdit::Move:
        line += " " + std::to_string(e.figure);
        if (e.kind == CWorldEdit::Place) line += " " + std::to_string(e.point);
        line += " " + Number(e.position.x) + " " + Number(e.position.y) + " " + Number(e.position.z);
        break;
    case CWorldEdit::Restart: break;  // the word alone
    }
    return line + "\n";
}

/// Opens path for writing only if it does not exist yet, so no file is ever overwritten.
std::FILE* CreateNew(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "w");
    // On success the FILE owns fd and closes it; on failure it is still ours to close.
    if (!f) close(fd);
    return f;
}

}  // namespace

CRecorder::CRecorder(CBodyView& world, CRecordingSystem& keys, const char* programVersion)
    : world_(world), keys_(keys) {
    header_ = std::string("version ") + programVersion +
              "\n# Vovazudor recording: per tick the edits before it, the held controls, then the tick line\n";
    // The options the world starts with count as edits before tick 1.
    Append(EditLine(1, CWorldEdit::SetGravity(world.room.useGravity)));
    Append(EditLine(1, CWorldEdit::SetFastForward(world.fastForward)));
    world_.SetEditObserver(this);
}

CRecorder::~CRecorder() {
    // Comes first, so that no edit reaches a recorder being destroyed; the world must still exist
    // here.
    world_.SetEditObserver(nullptr);
    std::string ignored;
    StopFile(ignored);
}

bool CRecorder::StartFile(const std::string& path, std::string& error) {
    if (file_) {
        error = path_ + ": already recording";
        return false;
    }
    std::FILE* f = CreateNew(path);
    if (!f) {
        error = path + ": cannot create the recording: " + std::strerror(errno);
        return false;
    }
    file_ = f;
    path_ = path;
    std::string start = header_;
    // Started in the middle of a session: it still holds the whole session, shown from here.
    if (ticksRun_ > 0) start += std::to_string(ticksRun_ + 1) + " from\n";
    if (std::fputs(start.c_str(), file_) == EOF || std::fputs(log_.c_str(), file_) == EOF ||
        std::fflush(file_) != 0) {
        failure_ = path_ + ": writing the recording failed: " + std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
        // The file is ours and holds no whole recording: left behind, it would block a retry of its name.
        unlink(path.c_str());
        // The caller gets the reason here, so TakeFailure must not report it again.
        error = failure_;
        failure_.clear();
        return false;
    }
    return true;
}

bool CRecorder::StopFile(std::string& error) {
    if (!file_) return true;
    // After 3 ticks this is "4 end": the reader accepts only the number following the last tick.
    const std::string end = std::to_string(ticksRun_ + 1) + " end\n";
    const bool wrote = std::fputs(end.c_str(), file_) != EOF && std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (wrote && closed) return true;
    error = path_ + ": writing the recording failed: " + std::strerror(errno);
    return false;
}

bool CRecorder::TakeFailure(std::string& error) {
    if (failure_.empty()) return false;
    error = failure_;
    failure_.clear();
    return true;
}

void CRecorder::Append(const std::string& line) {
    log_ += line;
    if (!file_ || line.empty()) return;
    if (std::fputs(line.c_str(), file_) == EOF) {
        failure_ = path_ + ": writing the recording failed: " + std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void CRecorder::OnEdit(const CWorldEdit& edit) { Append(EditLine(ticksRun_ + 1, edit)); }

bool CRecorder::AfterUpdate() {
    // The number of updates is asked for on each call, and >= still ends the tick if it has shrunk
    // below the count meanwhile.
    if (++updatesInTick_ >= world_.UpdatesPerTick()) EndTick();
    return true;
}

void CRecorder::EndTick() {
    updatesInTick_ = 0;
    ++ticksRun_;
    WriteControls(ticksRun_);
    std::string line = std::to_string(ticksRun_) + " tick";
    if (clock_) {
        const std::uint32_t now = clock_->Milliseconds();
        // Unsigned difference: the counter may wrap.
        if (clockStarted_) line += " " + std::to_string(static_cast<std::uint32_t>(now - lastTickMs_));
        // The first tick with a clock has no earlier reading, so its line gets no interval; it
        // only notes the time for the next one.
        clockStarted_ = true;
        lastTickMs_ = now;
    }
    Append(line + "\n");
    // Flushed per tick, so a killed session leaves every tick that ran.
    if (file_ && std::fflush(file_) != 0) {
        failure_ = path_ + ": writing the recording failed: " + std::strerror(errno);
        std::fclose(file_);
        file_ = nullptr;
    }
}

void CRecorder::WriteControls(long tick) {
    // A single tick is a range with both ends the same: left held in tick 7 gives "7 7 1 left".
    const std::string range = std::to_string(tick) + " " + std::to_string(tick);
    std::string keys;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const char* name = CRecording::KeyName(static_cast<Key>(k));
        if (name && keys_.WasDown(static_cast<Key>(k))) keys += std::string(" ") + name;
    }
    keys_.ClearNotes();
    if (!keys.empty()) Append(range + " 1" + keys + "\n");

    // Player 2: the raw reading of every axis that reached the controller, and the buttons.
    const CController& c = world_.controllers[1];
    const float axes[6] = {c.axisX, c.axisY, c.axisZ, c.axisR, c.axisU, c.axisV};
    const std::uint32_t raw[6] = {c.joyInfo.x, c.joyInfo.y, c.joyInfo.z, c.joyInfo.r, c.joyInfo.u, c.joyInfo.v};
    std::string stick;
    for (int a = 0; a < 6; ++a) {
        // axes only decides whether an axis is written; the number comes from raw, and both arrays
        // follow the order of the names x y z r u v.
        if (axes[a] != 0) stick += std::string(" ") + CRecording::AxisName(a) + "=" + std::to_string(raw[a]);
    }
    for (int b = 0; b < 8; ++b) {
        // Index 0 is the button the format calls b1.
        if (c.buttons[b]) stick += " b" + std::to_string(b + 1);
    }
    if (!stick.empty()) Append(range + " 2" + stick + "\n");
}
