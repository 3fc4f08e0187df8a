#pragma once
// What the view tells the player about the session, drawn over the scene:
// the world paused (by the player, or because the window lost the focus), a
// replay and how far it has come, a short note in the corner (where a
// recording or a screenshot went) for a few seconds, and a hint while player 2
// has no joystick or pad.

#include <cstdint>
#include <string>

struct ImFontGlyphRangesBuilder;

/// The session as the signs show it; the shell fills it every frame.
struct CSignState {
    bool paused = false;        ///< the player paused the world
    bool unfocused = false;     ///< the window lost the keyboard focus, so the world stands still
    bool replaying = false;
    long replayTick = 0;        ///< the tick the replay shows now, from 1
    long replayTicks = 0;       ///< ticks the recording holds
    bool joystick = true;       ///< player 2 has a joystick or pad
    float viewTop = 0;          ///< window y of the view's top edge
};

class CStatusSigns {
public:
    /// How long a note stays in the corner.
    static constexpr std::uint32_t kNoteMs = 4000;

    /// Shows text in the corner from now (ms) for kNoteMs.
    void Note(const std::string& text, std::uint32_t now);
    /// Draws the signs that apply in this frame, on the foreground of the current ImGui frame.
    void Draw(const CSignState& state, std::uint32_t now);
    /// The signs drawn in the last frame by short names, comma-separated ("paused,replay").
    const std::string& Shown() const { return shown_; }
    /// The note's text, while it shows.
    const std::string& NoteText() const { return note_; }
    /// A note shows whose time is up at now: the next frame takes it away.
    bool NoteOver(std::uint32_t now) const { return !note_.empty() && now - noteSince_ >= kNoteMs; }
    /// Adds every character the signs show, so the font holds them.
    static void AddTexts(ImFontGlyphRangesBuilder& builder);

private:
    void Mark(const char* name);

    std::string note_;
    std::uint32_t noteSince_ = 0;
    std::string shown_;
};
