#pragma once
// The application shell drawn with Dear ImGui over the view: the menu bar with
// its two popups, the accelerators, the key-help and about dialogs, the
// controls overlay, the signs and the document commands. The window side owns the ImGui context and calls these
// between ImGui::NewFrame and ImGui::Render.

#include <imgui.h>

#include <cstdint>
#include <string>

#include "app/about_dialog.h"
#include "app/body_doc.h"
#include "app/controls_dialog.h"
#include "app/controls_overlay.h"
#include "app/menu_bar.h"
#include "app/message_dialog.h"
#include "app/network_prompt.h"
#include "app/path_prompt.h"
#include "app/shell_command.h"
#include "app/status_signs.h"

class CBodyView;
class CSettingsFile;

/// What the window shows of the menu's export, in the view's lower left corner.
struct CExportShown {
    enum Kind { None, Running, Done, Failed };
    Kind kind = None;
    long done = 0, total = 0;  ///< ticks, while running
    std::string file;          ///< the video's name
    std::string error;         ///< why it failed
};

class CShellUi {
public:
    explicit CShellUi(CSettingsFile& settings);

    /// Adds the UI fonts (with Japanese glyphs) to the current ImGui context and sets the
    /// shell's look, both at scale (1 at 96 dpi, see ui_scale.h); before the first frame. Says once
    /// on standard error when no font fits.
    void LoadFonts(float scale = 1);
    /// Menu bar, accelerators and dialogs for this frame.
    void Draw(CBodyView& view);
    /// Whether the window has the keyboard focus; without it the bar's keys do nothing.
    void SetWindowFocus(bool focused) { windowFocus_ = focused; }
    /// A popup menu or a dialog is open: the view lacks the keyboard focus.
    bool IsModalOpen() const;
    /// The world stands still for the shell: a menu or dialog is open, or the player paused it.
    bool HoldsWorld() const { return IsModalOpen() || paused_; }
    /// The player paused the world (P, Pause, the menu).
    bool Paused() const { return paused_; }
    /// The controls overlay (F1) shows.
    bool OverlayShown() const { return overlay_.IsShown(); }
    /// The open dialog, prompt or question by a short name ("about", "controls", "open", "save",
    /// "replace", "message", "host", "join"); "" when none. For state dumps, so a test can wait for it.
    const char* ModalName() const;
    /// A popup of the menu bar is open or the keyboard is on the bar.
    bool MenuOpen() const { return menuBar_.IsPopupOpen() || menuBar_.HasKeyboard(); }
    /// Items of the open menu popup shown disabled in the last frame.
    int DisabledMenuItems() const { return menuBar_.DisabledItemsShown(); }
    /// A text field has the keyboard: typed characters go into it.
    bool TextFieldHasKeyboard() const { return prompt_.NameHasKeyboard() || networkPrompt_.TextHasKeyboard(); }
    /// Height of the menu bar in pixels; the view gets the client area below it.
    int MenuBarHeight() const;
    /// The exit command was chosen.
    bool QuitRequested() const;

    /// What the session does now: recording shows the check mark and the corner mark;
    /// while replaying the options stay as recorded.
    void SetSession(bool recording, bool replaying) {
        recording_ = recording;
        replaying_ = replaying;
    }
    /// A network session's corner line (peer, round trip, input delay) and its message
    /// for the middle of the view; "" for none.
    void SetNetworkTexts(std::string corner, std::string message) {
        networkCorner_ = std::move(corner);
        networkMessage_ = std::move(message);
    }
    /// A network session was asked for from the menu since the last call: the command-line
    /// words that start it ("--host" PORT or "--join" HOST:PORT).
    bool TakeNetworkRequest(std::string& option, std::string& value) {
        if (!Take(networkRequested_)) return false;
        option = networkPrompt_.CurrentMode() == CNetworkPrompt::Host ? "--host" : "--join";
        value = networkPrompt_.Value();
        return true;
    }
    /// The record command was chosen since the last call.
    bool TakeRecordRequest() { return Take(recordRequested_); }
    /// What the export shows; exportable: a finished recording of this session can be exported now.
    void SetExport(const CExportShown& shown, bool exportable) {
        export_ = shown;
        exportable_ = exportable;
    }
    /// The export command was chosen since the last call.
    bool TakeExportRequest() { return Take(exportRequested_); }
    /// Escape was pressed while replaying, since the last call.
    bool TakeEndReplayRequest() { return Take(endReplayRequested_); }
    /// The restart command was chosen (never while a recording plays), since the last call.
    bool TakeRestartRequest() { return Take(restartRequested_); }
    /// The fullscreen command was chosen since the last call.
    bool TakeFullscreenRequest() { return Take(fullscreenRequested_); }
    /// The screenshot command was chosen since the last call.
    bool TakeScreenshotRequest() { return Take(screenshotRequested_); }

    /// A message box with headline (a text of message_dialog.h) and detail, from the next frame on.
    void ShowMessage(const char* headline, const std::string& detail) { message_.Show(headline, detail); }
    /// How far a playing recording has come: the tick it shows, of ticks.
    void SetReplayProgress(long tick, long ticks) {
        replayTick_ = tick;
        replayTicks_ = ticks;
    }
    /// Whether player 2 has a joystick or pad; without one a hint says it needs one.
    void SetJoystickPresent(bool present) { joystick_ = present; }
    /// Whether the window fills the screen (the menu's check mark).
    void SetFullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
    /// The millisecond clock, for how long a note stays.
    void SetClock(std::uint32_t now) { now_ = now; }
    /// Shows text in the corner for a few seconds.
    void Note(const std::string& text) { signs_.Note(text, now_); }
    /// A note shows whose time is up at now (ms): the next frame takes it away.
    bool NoteOver(std::uint32_t now) const { return signs_.NoteOver(now); }
    /// The signs shown in the last frame, by short names ("paused,replay"), and the note's text.
    const std::string& SignsShown() const { return signs_.Shown(); }
    const std::string& NoteText() const { return signs_.NoteText(); }
    /// Carries out one menu or accelerator command on the view and the options.
    void Execute(ShellCommand command, CBodyView& view);
    /// Found a font with Japanese glyphs in LoadFonts.
    bool HasJapaneseFont() const { return japaneseFont_; }
    const CBodyDoc& Document() const { return doc_; }
    /// Adds every character the shell can show, so the font holds them.
    void AddTexts(ImFontGlyphRangesBuilder& builder) const;

private:
    /// The save command: to the document's file, or through the prompt when it has none.
    void Save();
    static bool Take(bool& flag) {
        const bool was = flag;
        flag = false;
        return was;
    }
    /// The mark in the view's top right corner while recording.
    void DrawRecordingMark() const;
    /// The export's progress or result in the view's lower left corner.
    void DrawExport() const;
    /// The network session's corner line and message.
    void DrawNetworkTexts() const;

    CSettingsFile& settings_;
    CMenuBar menuBar_;
    CAboutDialog about_;
    CControlsDialog controls_;
    CPathPrompt prompt_;
    CMessageDialog message_;
    CControlsOverlay overlay_;
    CStatusSigns signs_;
    CNetworkPrompt networkPrompt_;
    bool networkRequested_ = false;
    CBodyDoc doc_;
    ImVector<ImWchar> glyphRanges_;  ///< must outlive the font atlas build
    bool japaneseFont_ = false;
    bool modalOpen_ = false;
    bool windowFocus_ = true;
    int menuBarHeight_ = 0;
    bool quit_ = false;
    bool recording_ = false;
    bool replaying_ = false;
    bool recordRequested_ = false;
    bool exportRequested_ = false;
    bool exportable_ = false;
    CExportShown export_;
    bool endReplayRequested_ = false;
    bool paused_ = false;
    bool restartRequested_ = false;
    bool fullscreenRequested_ = false;
    bool screenshotRequested_ = false;
    bool fullscreen_ = false;
    bool joystick_ = true;
    long replayTick_ = 0;
    long replayTicks_ = 0;
    std::uint32_t now_ = 0;
    std::string networkCorner_;
    std::string networkMessage_;
};
