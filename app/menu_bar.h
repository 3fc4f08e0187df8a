#pragma once
// The menu bar at the top of the window and its two popups, drawn with
// Dear ImGui. The texts keep their access keys: Alt+F and Alt+H open the
// popups, an item's letter chooses it while its popup is open; the arrow
// keys move through the items and across the bar, Enter chooses, Escape
// closes. Alt pressed and released alone, or F10, puts the keyboard on the
// bar itself: a title's letter or an arrow opens a popup, Escape leaves.

#include "app/shell_command.h"

struct ImFontGlyphRangesBuilder;

/// The states that the menu shows as check marks, and whether a recording plays (the items
/// that would change what it replays look disabled then, and do nothing).
struct CMenuChecks {
    bool fastForward = false;
    bool gravity = false;
    bool recording = false;
    bool paused = false;
    bool fullscreen = false;
    bool replaying = false;
    bool exportable = false;  ///< a recording of this session is finished and no export runs
};

class CMenuBar {
public:
    /// Draws the bar (and an open popup); returns the command chosen in this frame.
    /// keysFree: no dialog holds the keyboard, so access keys may act.
    ShellCommand Draw(const CMenuChecks& checks, bool keysFree);
    /// A popup of the bar is open.
    bool IsPopupOpen() const { return openPopup_ >= 0; }
    /// The keyboard is on the bar (after Alt alone or F10), no popup open yet.
    bool HasKeyboard() const { return barKeys_; }
    /// Items the open popup showed disabled in the last frame (0 with none open).
    int DisabledItemsShown() const { return disabledShown_; }
    /// Height of the bar in pixels, as last drawn (or as it will be drawn).
    float Height() const;
    /// Adds every character the bar shows, so the font holds them.
    static void AddTexts(ImFontGlyphRangesBuilder& builder);

private:
    /// The popup whose Alt+key was pressed this frame, or -1.
    int PopupForAltKey() const;
    /// Follows Alt and F10 to put the keyboard on the bar or take it off.
    void TrackBarKeys();
    /// With the keyboard on the bar: the popup its keys open this frame, or -1.
    int PopupForBarKey();
    ShellCommand DrawPopupItems(int popup, const CMenuChecks& checks, bool itemKeysFree);
    /// The next item (not a separator) of popup after from, going by step; -1 if it has none.
    static int NextItem(int popup, int from, int step);

    int openPopup_ = -1;  ///< popup open at the end of the last frame
    int requested_ = -1;  ///< popup to open in the next frame (the arrow keys across the bar)
    int highlight_ = -1;  ///< highlighted entry of the open popup, -1 for none
    float height_ = 0;
    int disabledShown_ = 0;
    bool barKeys_ = false;     ///< the keyboard is on the bar
    int barHighlight_ = 0;     ///< the title the bar's keyboard is on
    bool altWasDown_ = false;  ///< an Alt key was down in the last frame
    bool altAlone_ = false;    ///< nothing else was pressed since Alt went down
};
