#pragma once
// A fixed modal dialog described by a table of controls in dialog units, as
// dialog resources are: static texts, an icon and one default OK button.
// Enter, Space, Escape and the OK button close it. In a window smaller than
// the dialog it shrinks, then scrolls, and stays inside the window.

#include <string>

struct CDialogUnits;
struct ImFontGlyphRangesBuilder;
struct ImVec2;

struct CDialogControl {
    enum Kind { Icon, Text, DefaultButton };
    Kind kind;
    const char* text;  ///< the static text or the button label; unused for the icon
    float x, y;        ///< top-left in dialog units from the client area's corner
    float width, height;
};

class CResourceDialog {
public:
    /// caption, client size in dialog units, the controls (kept, not copied).
    CResourceDialog(const char* caption, float width, float height, const CDialogControl* controls, int count);
    virtual ~CResourceDialog() = default;

    /// Shows the dialog from the next Draw on; call outside any menu.
    void Open() { openRequested_ = true; }
    /// The dialog for this frame, at the top level of the window (no ImGui window begun).
    void Draw();
    /// The dialog is showing or about to show.
    bool IsOpen() const { return open_ || openRequested_; }
    /// Adds every character the dialog shows, so the font holds them.
    void AddTexts(ImFontGlyphRangesBuilder& builder) const;

    /// The layout as given: client size in dialog units and the controls.
    float Width() const { return width_; }
    float Height() const { return height_; }
    int ControlCount() const { return count_; }
    const CDialogControl& Control(int i) const { return controls_[i]; }

protected:
    /// The icon control; nothing unless a dialog has one.
    virtual void DrawIcon(const float (&topLeft)[2], float size) const;
    /// A new client size in dialog units, for a dialog whose texts change; before Open.
    void SetClientSize(float width, float height) {
        width_ = width;
        height_ = height;
    }

private:
    /// The controls at their places in the client area (the default button only withButton);
    /// true when the OK button was pressed.
    bool DrawControls(const CDialogUnits& units, const ImVec2& client, bool withButton);
    ImVec2 DefaultButtonSize(const CDialogUnits& units) const;
    /// The default button at the cursor; true when it was pressed.
    bool DrawDefaultButton(const ImVec2& size) const;

    std::string caption_;
    std::string popupName_;
    float width_, height_;
    const CDialogControl* controls_;
    int count_;
    bool openRequested_ = false;
    bool open_ = false;
    float lastViewport_[2] = {0, 0};  ///< window size when last drawn
};
