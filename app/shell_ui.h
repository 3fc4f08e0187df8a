#pragma once
// The application shell drawn with Dear ImGui over the view: the menu bar with
// its two popups, the accelerators, the key-help and about dialogs and the
// document commands. The window side owns the ImGui context and calls these
// between ImGui::NewFrame and ImGui::Render.

#include <imgui.h>

#include "app/about_dialog.h"
#include "app/body_doc.h"
#include "app/controls_dialog.h"
#include "app/menu_bar.h"
#include "app/message_dialog.h"
#include "app/path_prompt.h"
#include "app/shell_command.h"

class CBodyView;
class CSettingsFile;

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
    /// The open dialog, prompt or question by a short name ("about", "controls", "open", "save",
    /// "replace", "message"); "" when none. For state dumps, so a test can wait for it.
    const char* ModalName() const;
    /// A popup of the menu bar is open or the keyboard is on the bar.
    bool MenuOpen() const { return menuBar_.IsPopupOpen() || menuBar_.HasKeyboard(); }
    /// A text field has the keyboard: typed characters go into it.
    bool TextFieldHasKeyboard() const { return prompt_.NameHasKeyboard(); }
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
    /// The record command was chosen since the last call.
    bool TakeRecordRequest() { return Take(recordRequested_); }
    /// Escape was pressed while replaying, since the last call.
    bool TakeEndReplayRequest() { return Take(endReplayRequested_); }

    /// A message box with headline (a text of message_dialog.h) and detail, from the next frame on.
    void ShowMessage(const char* headline, const std::string& detail) { message_.Show(headline, detail); }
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

    CSettingsFile& settings_;
    CMenuBar menuBar_;
    CAboutDialog about_;
    CControlsDialog controls_;
    CPathPrompt prompt_;
    CMessageDialog message_;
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
    bool endReplayRequested_ = false;
};
