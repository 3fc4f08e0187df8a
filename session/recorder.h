#pragma once
// Writes a session as it goes, in the format CRecording reads: the version
// header and the options at start, then per tick the edits that came before
// it, the controls the world polled, and a tick line. The whole session is
// kept in memory as well, so a recording started later still replays from
// the world's start; a file gets everything so far, then each tick as it
// ends, flushed, so a killed session leaves a usable recording.

#include <cstdio>
#include <string>

#include "machine/system.h"
#include "world/world_edit.h"

class CBodyView;
class CRecordingSystem;

class CRecorder : public IWorldEditObserver {
public:
    /// Starts logging world, whose keys are read through keys; observes the world's edits.
    CRecorder(CBodyView& world, CRecordingSystem& keys, const char* programVersion);
    ~CRecorder() override;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    /// Starts writing to path (which must not exist yet); false with a one-line reason.
    bool StartFile(const std::string& path, std::string& error);
    /// Writes the end line and closes the file; false (with error) when any write failed.
    bool StopFile(std::string& error);
    bool Recording() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }
    /// A write failed and the file was closed; the reason, once.
    bool TakeFailure(std::string& error);

    /// From now on each tick line says how many milliseconds of clock passed since the tick before
    /// (the window's real clock; headless runs have none worth writing).
    void SetClock(platform::ISystem* clock) { clock_ = clock; }
    /// After each update of the world; at the end of a tick writes its controls and tick line.
    bool AfterUpdate();
    /// Ticks that have run so far.
    long TicksRun() const { return ticksRun_; }

    void OnEdit(const CWorldEdit& edit) override;

private:
    void Append(const std::string& line);
    void EndTick();
    void WriteControls(long tick);

    CBodyView& world_;
    CRecordingSystem& keys_;
    std::string header_;
    std::string log_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string failure_;
    long ticksRun_ = 0;
    int updatesInTick_ = 0;
    platform::ISystem* clock_ = nullptr;
    bool clockStarted_ = false;    ///< a tick has run since the clock was set
    std::uint32_t lastTickMs_ = 0;  ///< the clock when the last tick ended
};
