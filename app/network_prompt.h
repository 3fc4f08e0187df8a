#pragma once
// The small dialog behind the menu's two network items: the port to host on,
// or the host's address and port to join, OK and cancel, and in red what is
// wrong with the text. OK hands the choice to the shell, which starts the
// session in a fresh world.

#include <string>

struct ImFontGlyphRangesBuilder;

class CNetworkPrompt {
public:
    enum Mode { Host, Join };

    /// Asks from the next Draw on.
    void Open(Mode mode);
    /// The dialog for this frame; true in the frame OK was accepted.
    bool Draw();
    bool IsOpen() const { return open_ || openRequested_; }
    Mode CurrentMode() const { return mode_; }
    /// The accepted text: a port for Host, HOST:PORT for Join.
    const std::string& Value() const { return value_; }
    /// The text field had the keyboard in the last frame.
    bool TextHasKeyboard() const { return open_ && textActive_; }
    static void AddTexts(ImFontGlyphRangesBuilder& builder);

private:
    Mode mode_ = Host;
    char text_[256] = {};
    std::string value_;
    std::string error_;
    bool openRequested_ = false;
    bool open_ = false;
    bool focusText_ = false;
    bool textActive_ = false;
};
