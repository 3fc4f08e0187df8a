// The application object: builds the platform, the world and its session, the
// shell and the renderer, and runs the message loop.
//
// Index
//   [SECTION] Helpers: clocks, recording names, write checks
//   [SECTION] Start-up and the message loop
//   [SECTION] Sessions: idle ticks, replay, timed demo, recording
//   [SECTION] Window events and frames
//   [SECTION] Debug requests, the state dump and shutdown

#include "app/body_app.h"

#include <imgui.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/export_job.h"
#include "app/settings/file_path.h"
#include "app/settings/file_replace.h"
#include "app/main_frame.h"
#include "app/message_dialog.h"
#include "app/pictures_folder.h"
#include "app/network_window.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_location.h"
#include "app/shell_ui.h"
#include "app/ui_scale.h"
#include "app/state_dump.h"
#include "app/version.h"
#include "app/settings/write_permission.h"
#include "input/mouse_editing.h"
#include "platform/application.h"
#include "render/gl_renderer.h"
#include "world/body_view.h"
#include "session/recording.h"
#include "session/session_driver.h"

// [SECTION] Helpers: clocks, recording names, write checks

namespace {

volatile std::sig_atomic_t dumpRequested = 0;
volatile std::sig_atomic_t quitRequested = 0;

void OnDumpSignal(int) { dumpRequested = 1; }
void OnQuitSignal(int) { quitRequested = 1; }

/// UI frames drawn after a UI change while the view lacks focus: a popup sizes itself in the first.
constexpr int kUiSettleFrames = 3;
/// Longest stretch of one idle call spent running the unshown start of a recording.
constexpr long long kSkipSliceMicros = 30000;

long long NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// "vovazudor-YYYYMMDD-HHMMSS.rec" in folder, with "-2" and on when that is taken.
std::string RecordingPath(const std::string& folder, int attempt) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string suffix = attempt > 1 ? "-" + std::to_string(attempt) : "";
    return folder + "/vovazudor-" + stamp + suffix + ".rec";
}

/// Names tried for one menu recording before giving up; only a folder full of them runs out.
constexpr int kRecordingNameAttempts = 10000;

/// How long the window shows how the menu's export ended.
constexpr std::uint32_t kExportResultShownMs = 10000;

/// A screenshot run that draws no frame for this long gives up: without the keyboard focus the
/// world does not run, and a run for a bug report must end.
constexpr std::uint32_t kScreenshotStallMs = 30000;

/// The stall bound: kScreenshotStallMs, or a shorter one of 1 ms or more in
/// VOVAZUDOR_SCREENSHOT_STALL_MS, so a test of the bound need not wait it out.
std::uint32_t ScreenshotStallMs() {
    const char* text = std::getenv("VOVAZUDOR_SCREENSHOT_STALL_MS");
    if (!text || !*text) return kScreenshotStallMs;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0 || value > kScreenshotStallMs) return kScreenshotStallMs;
    return static_cast<std::uint32_t>(value);
}

/// Whether a file can be written at path without creating anything now; the reason if not.
/// The write rule is the settings file's: mode bits, not access(), which root always passes.
bool CanWriteFileAt(const std::string& path, std::string& reason) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            reason = "it is a folder";
            return false;
        }
        if (!MayWriteFile(path)) {
            reason = S_ISREG(info.st_mode) ? "the file is read-only" : "it is no regular file";
            return false;
        }
        return true;
    }
    const std::string folder = FolderOf(path);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = "the folder " + folder + " does not exist";
        return false;
    }
    if (!MayWriteFolder(folder)) {
        reason = "the folder " + folder + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace

// [SECTION] Start-up and the message loop

CBodyApp::CBodyApp(CRunOptions options, std::unique_ptr<CRecording> replay, net::CNetOptions network)
    : options_(std::move(options)), networkOptions_(std::move(network)), replay_(std::move(replay)) {}

CBodyApp::~CBodyApp() { ExitInstance(); }

bool CBodyApp::InitInstance(const std::string& executablePath) {
    executablePath_ = executablePath;
    const CSettingsLocation settings = SettingsLocationFor(executablePath);
    settings_ = std::make_unique<CSettingsFile>(settings.path, settings.inConfigFolder);
    outputFolder_ = settings.outputFolder;

    platform_ = platform::MakeSdlApplication();
    std::string error;
    if (!platform_->Init(error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return false;
    }
    frame_ = std::make_unique<CMainFrame>(platform_->Window());
    if (!frame_->OnCreate(error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return false;
    }

    // The world asks the session's machine: the recording while one plays, else SDL.
    // In a network session it asks the session's machine, which answers with both sides' inputs.
    platform::ISystem& system = platform_->System();
    // Anyone used to a pad's raw numbers can keep them: the command line or RawJoystick=1.
    platform_->SetRawJoystickNumbering(options_.rawJoystick || settings_->GetInt("Option", "RawJoystick", 0) != 0);
        if (networkOptions_.Any()) network_ = std::make_unique<CNetworkWindow>(system, networkOptions_);
    session_ = std::make_unique<CSessionDriver>(network_ ? network_->System() : system, replay_.get());
    view_ = std::make_unique<CBodyView>(session_->System(), *settings_);
    session_->Attach(*view_, kVersionText, true);
    session_->TimeTicks(system);  // an export of the recording then plays at the rate it ran
    if (network_ && !network_->Attach(*view_, *session_, kVersionText, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return false;
    }
    if (!options_.recordPath.empty() && !session_->StartRecording(options_.recordPath, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return false;
    }
    commandLineRecording_ = !options_.recordPath.empty();
    shell_ = std::make_unique<CShellUi>(*settings_);
    // A pause freezes the world as an open menu does.
    platform_->SetModalCheck([this] { return shell_->HoldsWorld(); });

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the settings file is ours; no imgui.ini beside it
    imguiStarted_ = true;
    shell_->LoadFonts(UiScale(std::getenv("GDK_SCALE"), std::getenv("QT_SCALE_FACTOR"),
                              platform_->Window().XResources()));
    platform_->InitImGuiInput();
    InitUiRenderer();

    renderer_ = std::make_unique<CGlRenderer>(*view_, platform_->Window(), &activeView);
    renderer_->SetUiBegin([this] { platform_->ImGuiNewFrame(); });
    renderer_->SetUiDraw([this](CBodyView& view) {
        shell_->SetWindowFocus(platform_->Window().HasInputFocus());
        shell_->Draw(view);
    });
    if (!options_.screenshotPath.empty() && options_.screenshotFrame == 1) {
        renderer_->CaptureNextFrame(&capture_);
        captureArmed_ = true;
    }

    frame_->SetView(view_.get());
    frame_->ShowWindow();
    if (options_.fullscreen) platform_->Window().SetFullscreen(true);
    shell_->SetClock(platform_->System().Milliseconds());
    // Show and update: the first frame comes from this paint, and it starts the ticks.
    QueueRepaint(0);
    lastProgressMs_ = platform_->System().Milliseconds();
    return true;
}

int CBodyApp::Run() {
    platform_->Run([this](const platform::WindowEvent& e) { OnEvent(e); },
                   [this](long count) {
                       ServiceDebugRequests();
                       const bool more = OnIdle(count);
                       AfterFrame();
                       // Without the focus the tick does nothing: wait for input rather than spin a core.
                       // A network session ticks on regardless.
                       if (activeView && !network_ && !platform_->System().ViewHasFocus()) {
                           platform_->WaitForEvent(10);
                       }
                       return more;
                   });
    if (network_) network_->Finish();
    std::string error;
    if (!session_->Finish(error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        exitStatus_ = 1;
    }
    if (options_.timedemo && demoFrames_ > 0) {
        const double seconds = static_cast<double>(NowMicros() - demoStart_) / 1e6;
        std::printf("timedemo: %ld frames, %.2f seconds, mean %.2f ms, worst %.2f ms\n", demoFrames_, seconds,
                    seconds * 1000.0 / static_cast<double>(demoFrames_), static_cast<double>(demoWorst_) / 1000.0);
        std::fflush(stdout);
    }
    if (!options_.dumpStatePath.empty()) {
        WriteDump();
    }
    return exitStatus_;
}

// [SECTION] Sessions: idle ticks, replay, timed demo, recording

bool CBodyApp::OnIdle(long count) {
    const bool more = BaseIdle(count);
    if (!activeView) return more;
    if (Replaying() && SkipToShownTick()) return true;
    if (Replaying() && options_.timedemo) {
        TimedemoFrame();
        return true;
    }
    if (network_) {
        network_->Pass();
    } else if (session_) {
        session_->WindowPass();
    } else {
        activeView->Tick();  // a view shown without a session of ours (a test's) ticks on its own
    }
    ReportRecorderFailure();
    DumpAtReplayEnd();
    return true;
}


void CBodyApp::DumpAtReplayEnd() {
    if (!replay_ || session_->Replaying() || replayEndDumped_) return;
    replayEndDumped_ = true;
    if (!options_.dumpStatePath.empty()) {
        WriteDump();
    }
}

bool CBodyApp::Replaying() const { return session_ && session_->Replaying(); }

bool CBodyApp::SkipToShownTick() {
    if (session_->ReplayTick() >= replay_->FromTick()) return false;
    const long long start = NowMicros();
    while (Replaying() && session_->ReplayTick() < replay_->FromTick() && NowMicros() - start < kSkipSliceMicros) {
        session_->RunTick();
    }
    return true;
}

void CBodyApp::TimedemoFrame() {
    const long long start = NowMicros();
    if (demoFrames_ == 0) demoStart_ = start;
    session_->RunTick();
    view_->RenderFrame();
    demoWorst_ = std::max(demoWorst_, NowMicros() - start);
    ++demoFrames_;
    if (!Replaying()) platform_->RequestQuit();
}

void CBodyApp::EndReplay() {
    if (!Replaying()) return;
    session_->EndReplay();
    if (options_.timedemo) platform_->RequestQuit();
}

void CBodyApp::ToggleRecording() {
    std::string error;
    CRecorder& recorder = *session_->Recorder();
    if (recorder.Recording()) {
        commandLineRecording_ = false;  // stopped by the user: what follows is a menu recording
        const std::string path = recorder.Path();
        if (recorder.StopFile(error)) {
            lastRecording_ = path;
        } else {
            ReportRecordingProblem(kRecordingWriteFailed, error);
        }
        return;
    }
    error = MakePrivateFolders(outputFolder_);
    if (!error.empty()) {
        ReportRecordingProblem(kRecordingStartFailed, "cannot make the folder for recordings: " + error);
        return;
    }
    // Recordings started within one second get numbered names; nothing is overwritten.
    for (int attempt = 1; attempt <= kRecordingNameAttempts; ++attempt) {
        const std::string path = RecordingPath(outputFolder_, attempt);
        if (recorder.StartFile(path, error)) {
            shell_->Note("記録中: " + path);
            return;
        }
        if (errno != EEXIST) break;
    }
    ReportRecordingProblem(kRecordingStartFailed, error);
}

void CBodyApp::StartExport() {
    if (lastRecording_.empty() || (export_ && export_->Running())) return;
    export_ = std::make_unique<CExportJob>();
    std::string error;
    if (!export_->Start(executablePath_, lastRecording_, error)) {
        std::fprintf(stderr, "vovazudor: cannot export %s: %s\n", lastRecording_.c_str(), error.c_str());
    }
    exportShownAt_ = platform_->System().Milliseconds();
}

void CBodyApp::FollowExport() {
    CExportShown shown;
    const bool running = export_ && export_->Running();
    if (export_ && export_->Poll()) {
        exportShownAt_ = platform_->System().Milliseconds();
        // The window may lack the focus and draw no frames of its own: the progress still shows.
        PostRepaintOnce();
        if (export_->Status() == CExportJob::State::Failed) {
            std::fprintf(stderr, "vovazudor: %s\n", export_->Error().c_str());
        }
    }
    const bool recent = platform_->System().Milliseconds() - exportShownAt_ < kExportResultShownMs;
    if (export_ && (running || recent)) {
        const std::string& path = export_->OutputPath();
        shown.file = path.substr(path.rfind('/') + 1);
        shown.done = export_->Done();
        shown.total = export_->Total();
        shown.error = export_->Error();
        switch (export_->Status()) {
        case CExportJob::State::Running: shown.kind = CExportShown::Running; break;
        case CExportJob::State::Done: shown.kind = CExportShown::Done; break;
        case CExportJob::State::Failed: shown.kind = CExportShown::Failed; break;
        case CExportJob::State::Idle: break;
        }
    }
    shell_->SetExport(shown, !lastRecording_.empty() && !(export_ && export_->Running()));
}

void CBodyApp::ReportRecorderFailure() {
    std::string error;
    if (!session_ || !session_->Recorder()->TakeFailure(error)) return;
    ReportRecordingProblem(kRecordingWriteFailed, error);
    // The recording the command line asked for is lost from here on, as a headless run's would be.
    if (commandLineRecording_) exitStatus_ = 1;
    commandLineRecording_ = false;
}

void CBodyApp::ReportRecordingProblem(const char* headline, const std::string& error) {
    std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
    shell_->ShowMessage(headline, error);
    QueueRepaint(kUiSettleFrames);
}

// [SECTION] Window events and frames

void CBodyApp::OnEvent(const platform::WindowEvent& e) {
    using platform::EventType;
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case EventType::Quit:
            return;
        case EventType::Shown:
            // Ticks need the keyboard focus; a window that comes up behind another would wait forever.
            platform_->Window().Focus();
            return;
        case EventType::Exposed:
            repaintQueued_ = false;
            view_->RenderFrame();  // OnDraw: the paint draws a frame, focus or not
            AfterFrame();
            if (settleFrames_ > 0) {
                --settleFrames_;
                PostRepaintOnce();
            }
            return;
        case EventType::Resized:
            frame_->OnSize(e.width, e.height);
            return;
        case EventType::MouseDown:
            // A playing recording steers the figures: the mouse only reaches the menu.
            if (e.button == 1 && !io.WantCaptureMouse && !Replaying()) {
                viewHasPress_ = true;
                if (network_) {
                    platform_->System().CaptureMouse(true);
                    network_->QueueMouse(net::CMouseEvent::Down, frame_->ToView(e.x, e.y), e.ctrl, e.shift);
                } else {
                    OnLButtonDown(*view_, e.ctrl, frame_->ToView(e.x, e.y));
                }
            }
            break;
        case EventType::MouseUp:
            // Only a press the view got ends in the view; a click on the menu never selects.
            if (e.button == 1 && viewHasPress_) {
                viewHasPress_ = false;
                if (network_) {
                    platform_->System().CaptureMouse(false);
                    network_->QueueMouse(net::CMouseEvent::Up, frame_->ToView(e.x, e.y), e.ctrl, e.shift);
                } else {
                    OnLButtonUp(*view_, e.ctrl, frame_->ToView(e.x, e.y));
                }
            }
            break;
        case EventType::MouseMove:
            // In a network session only our own drags travel: the world's drag may be the peer's.
            if (network_) {
                if (viewHasPress_) {
                    network_->QueueMouse(net::CMouseEvent::Move, frame_->ToView(e.x, e.y), e.ctrl, e.shift);
                }
            } else if (viewHasPress_ || (!io.WantCaptureMouse && !Replaying())) {
                OnMouseMove(*view_, e.shift, frame_->ToView(e.x, e.y));
            }
            break;
        case EventType::Wheel:
            // Only the drawing zooms, so a playing recording may be zoomed too.
            if (!io.WantCaptureMouse) {
                OnMouseWheel(*view_, e.wheel);
                QueueRepaint(0);
            }
            break;
        case EventType::Focus:
            // The sign that says the world stands still needs a frame of its own.
            QueueRepaint(kUiSettleFrames);
            break;
        case EventType::Input:
            break;
    }
    // Menus, dialogs and the pause are drawn in our frames: while they hold the world, input repaints.
    if (shell_->HoldsWorld()) QueueRepaint(kUiSettleFrames);
}

void CBodyApp::AfterFrame() {
    frame_->SetMenuBarHeight(shell_->MenuBarHeight());
    renderer_->SetViewTop(frame_->MenuBarHeight());
    const bool modal = shell_->HoldsWorld();
    if (modal != lastModal_) {
        lastModal_ = modal;
        QueueRepaint(kUiSettleFrames);
    }
    if (shell_->QuitRequested() || quitRequested) platform_->RequestQuit();
    // Key events that the last UI frame could not take yet need frames even while nothing ticks.
    if (platform_->HasQueuedUiKeys() && !platform_->System().ViewHasFocus()) PostRepaintOnce();
    if (shell_->TakeRecordRequest()) ToggleRecording();
    if (shell_->TakeExportRequest()) StartExport();
    FollowExport();
    std::string option, value;
    if (shell_->TakeNetworkRequest(option, value)) {
        relaunch_ = {option, value};
        if (!options_.dumpStatePath.empty()) relaunch_.insert(relaunch_.end(), {"--dump-state", options_.dumpStatePath});
        platform_->RequestQuit();
    }
    if (shell_->TakeEndReplayRequest()) EndReplay();
    ServiceShellRequests();
    TellShellSession();
    if (network_) shell_->SetNetworkTexts(network_->CornerText(), network_->MessageText());

    if (options_.screenshotPath.empty()) return;
    CheckScreenshotProgress();
    if (capture_.taken) {
        const std::string png = EncodePng(capture_);
        std::string error = options_.screenshotPath + ": the image could not be encoded";
        if (png.empty() || !WriteWholeFile(options_.screenshotPath, png, true, error)) {
            std::fprintf(stderr, "vovazudor: cannot write the screenshot %s\n", error.c_str());
            exitStatus_ = 1;
        }
        capture_.taken = false;
        platform_->RequestQuit();
    } else if (!captureArmed_ && renderer_->FramesDrawn() == options_.screenshotFrame - 1) {
        renderer_->CaptureNextFrame(&capture_);
        captureArmed_ = true;
    }
}

void CBodyApp::ServiceShellRequests() {
    if (shell_->TakeRestartRequest()) {
        // Between ticks, as every edit: a recording holds it before the next tick's updates.
        view_->ApplyEdit(CWorldEdit::RestartScene());
        QueueRepaint(kUiSettleFrames);
    }
    platform::IWindow& window = platform_->Window();
    if (shell_->TakeFullscreenRequest()) {
        window.SetFullscreen(!window.IsFullscreen());
        QueueRepaint(kUiSettleFrames);
    }
    if (shell_->TakeScreenshotRequest()) {
        // The next frame, drawn now even while the world stands still.
        renderer_->CaptureNextFrame(&shot_);
        QueueRepaint(0);
    }
    if (shot_.taken) SaveScreenshot();
    // A note that has had its time goes away with one more frame, even while nothing ticks.
    if (shell_->NoteOver(platform_->System().Milliseconds()) && !platform_->System().ViewHasFocus()) {
        PostRepaintOnce();
    }
}

void CBodyApp::SaveScreenshot() {
    std::string folder = PicturesFolder();
    std::string error;
    if (folder.empty()) {
        // No pictures folder: beside the recordings, in the folder made for them.
        folder = outputFolder_;
        error = MakePrivateFolders(folder);
    }
    const std::string path = error.empty() ? CreateFreeScreenshotFile(folder, error) : "";
    const std::string png = path.empty() ? "" : EncodePng(shot_);
    if (!path.empty() && png.empty()) error = path + ": the image could not be encoded";
    if (png.empty() || !WriteWholeFile(path, png, true, error)) {
        if (!path.empty()) std::remove(path.c_str());  // the name it reserved, left empty
        std::fprintf(stderr, "vovazudor: cannot write the screenshot: %s\n", error.c_str());
        shell_->Note("画面を保存できませんでした: " + folder);
    } else {
        shell_->Note("画面を保存しました: " + path);
    }
    shot_.taken = false;
    QueueRepaint(0);
}

void CBodyApp::TellShellSession() {
    // In a network session the options are the host's for the whole session.
    shell_->SetSession(session_->Recorder()->Recording(), Replaying() || network_ != nullptr);
    if (Replaying()) shell_->SetReplayProgress(session_->ReplayTick(), replay_->LastTick());
    platform::JoystickCaps caps;
    shell_->SetJoystickPresent(platform_->System().GetJoystickCaps(1, caps));
    shell_->SetFullscreen(platform_->Window().IsFullscreen());
    shell_->SetClock(platform_->System().Milliseconds());
}

void CBodyApp::CheckScreenshotProgress() {
    const std::uint32_t now = platform_->System().Milliseconds();
    const long drawn = renderer_->FramesDrawn();
    if (drawn != lastFramesDrawn_) {
        lastFramesDrawn_ = drawn;
        lastProgressMs_ = now;
        return;
    }
    static const std::uint32_t stallMs = ScreenshotStallMs();
    if (capture_.taken || now - lastProgressMs_ < stallMs) return;
    std::fprintf(stderr,
                 "vovazudor: no screenshot: frame %ld was never drawn (%ld drawn, then none for %g s); "
                 "the window needs the keyboard focus to play\n",
                 options_.screenshotFrame, drawn, static_cast<double>(stallMs) / 1000.0);
    exitStatus_ = 1;
    platform_->RequestQuit();
}

void CBodyApp::QueueRepaint(int settleFrames) {
    if (settleFrames > settleFrames_) settleFrames_ = settleFrames;
    PostRepaintOnce();
}

void CBodyApp::PostRepaintOnce() {
    if (repaintQueued_) return;
    repaintQueued_ = true;
    platform_->PostRepaint();
}

// [SECTION] Debug requests, the state dump and shutdown

void CBodyApp::ServiceDebugRequests() {
    if (dumpRequested && !options_.dumpStatePath.empty()) {
        dumpRequested = 0;
        WriteDump();
    }
    if (quitRequested) platform_->RequestQuit();
}

void CBodyApp::WriteDump() {
    CDumpContext context;
    context.viewTop = frame_->MenuBarHeight();
    context.sequence = ++dumpSequence_;
    context.ticks = session_->Recorder()->TicksRun();
    context.modalOpen = shell_->IsModalOpen();
    context.replaying = Replaying();
    if (export_) {
        static const char* const kStates[] = {"idle", "running", "done", "failed"};
        context.exportState = kStates[static_cast<int>(export_->Status())];
        context.exportPath = export_->OutputPath();
    }
    if (network_) {
        context.network = network_->StateName();
        context.networkPort = network_->Port();
    }
    CUiDumpState& ui = context.ui;
    ui.modal = shell_->ModalName();
    ui.menuOpen = shell_->MenuOpen();
    ui.textField = shell_->TextFieldHasKeyboard();
    ui.keyEvents = platform_->UiKeyEventsTaken();
    ui.textChars = platform_->UiTextCharsTaken();
    ui.framesOwed = repaintQueued_ || settleFrames_ > 0 || platform_->HasQueuedUiKeys();
    ui.paused = shell_->Paused();
    ui.overlay = shell_->OverlayShown();
    ui.fullscreen = platform_->Window().IsFullscreen();
    ui.signs = shell_->SignsShown().c_str();
    ui.note = shell_->NoteText().c_str();
    ui.disabledItems = shell_->DisabledMenuItems();
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (ImGui::IsMousePosValid(&pointer)) {
        ui.pointer[0] = static_cast<int>(pointer.x);
        ui.pointer[1] = static_cast<int>(pointer.y);
    }
    std::string error;
    if (WriteStateDump(options_.dumpStatePath, *view_, context, error) || dumpFailed_) return;
    // Said once; the run goes on, and its exit status tells the caller.
    dumpFailed_ = true;
    std::fprintf(stderr, "vovazudor: cannot write the state: %s\n", error.c_str());
    exitStatus_ = 1;
}

void CBodyApp::ExitInstance() {
    // The UI's GL objects go while the context is current; the context before the world.
    if (imguiStarted_) {
        ShutdownUiRenderer();
        if (platform_) platform_->ShutdownImGuiInput();
    }
    renderer_.reset();
    if (imguiStarted_) ImGui::DestroyContext();
    imguiStarted_ = false;
    export_.reset();  // a running export is stopped and removes its partial file
    // The session writes its recording's end line; it watches the world, so it goes first.
    if (session_) session_->Detach();
    view_.reset();
    session_.reset();
    network_.reset();  // the session's machine, which the driver asked until now
    shell_.reset();
    frame_.reset();
    platform_.reset();
}

int RunWindowProgram(CRunOptions options, const char* argv0, const net::CNetOptions& network) {
    std::string reason;
    if (!options.screenshotPath.empty() && !CanWriteFileAt(options.screenshotPath, reason)) {
        // Said before the window opens, not after a whole run.
        std::fprintf(stderr, "vovazudor: cannot write the screenshot %s: %s; choose another file\n",
                     options.screenshotPath.c_str(), reason.c_str());
        return 1;
    }
    if (!options.dumpStatePath.empty() && !CanWriteFileAt(options.dumpStatePath, reason)) {
        std::fprintf(stderr, "vovazudor: cannot write the state %s: %s; choose another file\n",
                     options.dumpStatePath.c_str(), reason.c_str());
        return 1;
    }
    std::signal(SIGTERM, OnQuitSignal);
    std::signal(SIGINT, OnQuitSignal);
    // A recording never overwrites a file; say so before any window opens.
    if (!options.recordPath.empty() && access(options.recordPath.c_str(), F_OK) == 0) {
        std::fprintf(stderr, "vovazudor: %s: the file exists; --record writes a new file, give another name\n",
                     options.recordPath.c_str());
        return 2;
    }
    std::unique_ptr<CRecording> replay;
    if (!options.replayPath.empty()) {
        // A recording that cannot be read is reported before any window opens.
        replay = std::make_unique<CRecording>();
        std::string error, warning;
        if (!replay->Load(options.replayPath, kVersionText, error, warning)) {
            std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
            return 2;
        }
        if (!warning.empty()) std::fprintf(stderr, "vovazudor: warning: %s\n", warning.c_str());
        // A timed demo of a recording with no tick to show (one killed before its first tick,
        // say) would wait for ever for its first frame: it ends at once, with its line.
        if (options.timedemo && replay->FromTick() > replay->LastTick()) {
            std::printf("timedemo: 0 frames: %s has no tick to show\n", options.replayPath.c_str());
            return 0;
        }
    }
    if (!options.dumpStatePath.empty()) std::signal(SIGUSR1, OnDumpSignal);
    if (network.Any() && replay) {
        std::fprintf(stderr, "vovazudor: --replay plays on one machine; it does not mix with --host or --join\n");
        return 2;
    }
    const std::string executable = RunningExecutablePath(argv0);
    std::vector<std::string> relaunch;
    int status = 0;
    {
        CBodyApp app(std::move(options), std::move(replay), network);
        if (!app.InitInstance(executable)) return 1;
        status = app.Run();
        relaunch = app.RelaunchArguments();
    }
    if (relaunch.empty()) return status;
    // A session chosen from the menu starts in a fresh world: the program again, with its options.
    std::vector<char*> words;
    std::string self = executable;
    words.push_back(self.data());
    for (std::string& w : relaunch) words.push_back(w.data());
    words.push_back(nullptr);
    execv(self.c_str(), words.data());
    std::fprintf(stderr, "vovazudor: cannot start the network session (%s): %s\n", self.c_str(), std::strerror(errno));
    return 1;
}
