#pragma once
// The small dialog behind open and save: a file name, OK and cancel, and the
// reason in red when the document cannot use the file. Saving over a file
// that exists first asks whether to replace it; the answer starts on no.

#include <string>

class CBodyDoc;
struct ImFontGlyphRangesBuilder;

class CPathPrompt {
public:
    enum Mode { OpenFile, SaveFile };

    /// Asks for a file name from the next Draw on, starting from the document's own file.
    void Open(Mode mode, const std::string& startPath);
    /// The dialog for this frame, at the top level of the window; OK hands the name to doc.
    void Draw(CBodyDoc& doc);
    bool IsOpen() const { return open_ || openRequested_; }
    /// What the prompt asks for: a file to open or a name to save under.
    Mode CurrentMode() const { return mode_; }
    /// The replace question is showing (yes: Y or its button; no: N, Enter, Escape or its button).
    bool IsAskingToReplace() const { return asking_; }
    /// The name field had the keyboard in the last frame: typed text goes into it.
    bool NameHasKeyboard() const { return open_ && !asking_ && nameActive_; }
    /// The reason the last try failed; empty after a success or a new prompt.
    const std::string& Error() const { return error_; }
    /// Adds every character the dialog and the document's messages show.
    static void AddTexts(ImFontGlyphRangesBuilder& builder);

private:
    /// The name, its input and the two buttons; true when the dialog may close.
    bool DrawNameEntry(CBodyDoc& doc);
    /// The replace question and its yes and no; true when the dialog may close.
    bool DrawReplaceQuestion(CBodyDoc& doc);
    /// Opens, or saves (asking first when the file exists); true when the dialog may close.
    bool Apply(CBodyDoc& doc);
    bool Save(CBodyDoc& doc);

    Mode mode_ = OpenFile;
    char path_[1024] = {};
    std::string error_;
    bool openRequested_ = false;
    bool open_ = false;
    bool focusPath_ = false;
    bool asking_ = false;
    bool nameActive_ = false;
};
