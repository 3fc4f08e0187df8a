#pragma once
// F1: every control of the program over the view, in the UI's language:
// keyboard, pad and joystick, mouse, and the program's own keys. The world
// goes on behind it; F1 or Escape takes it away.

struct ImFontGlyphRangesBuilder;

class CControlsOverlay {
public:
    void Toggle() { shown_ = !shown_; }
    void Close() { shown_ = false; }
    bool IsShown() const { return shown_; }
    /// Draws the overlay when shown, below the menu bar at viewTop.
    void Draw(float viewTop) const;
    /// Adds every character the overlay shows, so the font holds them.
    static void AddTexts(ImFontGlyphRangesBuilder& builder);

private:
    bool shown_ = false;
};
