#pragma once
// The application object: start-up (settings, window, world, UI), idle
// processing that drives the frame tick, and the window program's entry point.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/run_options.h"
#include "net/net_options.h"
#include "render/frame_capture.h"
#include "session/recording.h"

class CBodyView;
class CExportJob;
class CNetworkWindow;
class CGlRenderer;
class CSessionDriver;
class CMainFrame;
class CSettingsFile;
class CShellUi;
namespace platform {
class IApplication;
struct WindowEvent;
}

class CBodyApp {
public:
    CBodyView* activeView = nullptr;  ///< the view that drew the last frame; null until the first

    /// replay: the recording of --replay, already read (null without one).
    explicit CBodyApp(CRunOptions options, std::unique_ptr<CRecording> replay = nullptr,
                      net::CNetOptions network = {});
    ~CBodyApp();
    CBodyApp(const CBodyApp&) = delete;
    CBodyApp& operator=(const CBodyApp&) = delete;

    /// Settings, window, world and UI; false after one line on stderr when the program cannot start.
    bool InitInstance(const std::string& executablePath);
    /// The message loop until the window closes; the process exit status.
    int Run();
    /// After Run: the command-line words to start the program again with (a network session
    /// chosen from the menu); empty for none.
    const std::vector<std::string>& RelaunchArguments() const { return relaunch_; }
    /// The framework's idle pass; once a frame has been drawn, one tick per call and always more.
    bool OnIdle(long count);

private:
    /// Idle housekeeping of the framework itself: one pass after each burst of messages.
    static bool BaseIdle(long count) { return count < 1; }
    void OnEvent(const platform::WindowEvent& event);
    /// Bookkeeping after anything that may have drawn a frame.
    void AfterFrame();
    /// A paint now, and settleFrames more after it.
    void QueueRepaint(int settleFrames);
    void PostRepaintOnce();
    /// Ends a screenshot run, with one line and status 1, once frames stop coming.
    void CheckScreenshotProgress();
    void ServiceDebugRequests();
    /// The --dump-state file, with the shell's state beside the world's.
    void WriteDump();
    void ExitInstance();
    /// A recording is being played into the world.
    bool Replaying() const;
    /// Runs the ticks before the recording's first shown tick at once, a slice per call.
    bool SkipToShownTick();
    /// One timed-demo frame: the next tick ungated, then its frame; the line at the end.
    void TimedemoFrame();
    void EndReplay();
    /// With --dump-state, the world as the replay left it, once, before it goes on live.
    void DumpAtReplayEnd();
    /// The menu's record command: start a file named by the time in the output folder, or stop.
    void ToggleRecording();
    void ReportRecorderFailure();
    /// One line on stderr and a message box in the window.
    void ReportRecordingProblem(const char* headline, const std::string& error);
    /// Carries out what the shell asked of the window this frame: a restart, fullscreen, a screenshot.
    void ServiceShellRequests();
    /// Writes the screenshot F12 took into the pictures folder and says where.
    void SaveScreenshot();
    /// The session as the shell's signs show it.
    void TellShellSession();
    /// The menu's export command: a video of the last recording this session finished.
    void StartExport();
    /// Follows a running export and tells the shell what to show of it.
    void FollowExport();

    CRunOptions options_;
    net::CNetOptions networkOptions_;
    std::unique_ptr<CNetworkWindow> network_;  ///< one side of a network session; null without
    std::vector<std::string> relaunch_;
    std::unique_ptr<platform::IApplication> platform_;
    std::unique_ptr<CSettingsFile> settings_;
    std::string outputFolder_;  ///< where menu recordings go
    std::unique_ptr<CRecording> replay_;
    std::unique_ptr<CSessionDriver> session_;  ///< what the world asks, the recorder and the replay
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CBodyView> view_;
    std::unique_ptr<CShellUi> shell_;
    std::unique_ptr<CGlRenderer> renderer_;
    std::unique_ptr<CExportJob> export_;
    std::string executablePath_;   ///< this program, run again for the menu's export
    std::string lastRecording_;    ///< the last recording this session finished; "" for none
    std::uint32_t exportShownAt_ = 0;  ///< when the export's result came; it shows for a while
    bool imguiStarted_ = false;
    bool viewHasPress_ = false;     ///< the left button went down in the view
    bool lastModal_ = false;
    int settleFrames_ = 0;          ///< UI frames still owed after a change while the view lacks focus
    bool repaintQueued_ = false;
    CFrameCapture capture_;
    bool captureArmed_ = false;
    CFrameCapture shot_;  ///< the frame F12 asked for
    long lastFramesDrawn_ = -1;
    std::uint32_t lastProgressMs_ = 0;  ///< when the last frame was drawn, or start-up
    int exitStatus_ = 0;
    long dumpSequence_ = 0;
    bool commandLineRecording_ = false;  ///< the recording running is the one of --record
    bool dumpFailed_ = false;  ///< a --dump-state write failed, and it was said
    bool replayEndDumped_ = false;
    // The timed demo's clock, in microseconds.
    long long demoStart_ = 0;
    long long demoWorst_ = 0;
    long demoFrames_ = 0;
};

/// The window program with its options read; argv0 finds the settings. With network options,
/// one side of a network session. The exit status.
int RunWindowProgram(CRunOptions options, const char* argv0, const net::CNetOptions& network = {});
