#pragma once
// The application shell drawn with Dear ImGui over the view: the menu bar with
// its two popups, the accelerators, the key-help and about dialogs and the
// document commands. The window side owns the ImGui context and calls these
// between ImGui::NewFrame and ImGui::Render.

class CBodyView;
class CSettingsFile;

class CShellUi {
public:
    explicit CShellUi(CSettingsFile& settings);

    /// Adds the UI fonts (with Japanese glyphs) to the current ImGui context; before the first frame.
    void LoadFonts();
    /// Menu bar, accelerators and dialogs for this frame.
    void Draw(CBodyView& view);
    /// A popup menu or a dialog is open: the view lacks the keyboard focus.
    bool IsModalOpen() const;
    /// Height of the menu bar in pixels; the view gets the client area below it.
    int MenuBarHeight() const;
    /// The exit command was chosen.
    bool QuitRequested() const;

private:
    CSettingsFile& settings_;
    bool modalOpen_ = false;
    int menuBarHeight_ = 0;
    bool quit_ = false;
};
