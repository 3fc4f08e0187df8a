#pragma once
// A message box: a headline, the detail below it wrapped to the dialog's
// width, and OK. For what goes wrong while the program plays (a recording
// that cannot start or be written), so the player sees it in the window.

#include <string>

#include "app/resource_dialog.h"

class CMessageDialog : public CResourceDialog {
public:
    /// Characters of the detail on one line, before it wraps.
    static constexpr std::size_t kLineChars = 56;

    CMessageDialog();

    /// Shows headline (one of the texts AddTexts knows) and detail from the next Draw on.
    void Show(const char* headline, const std::string& detail);
    /// The headline shown last; empty before the first.
    const std::string& Headline() const { return headline_; }
    /// Adds every headline the program shows, so the font holds them.
    static void AddHeadlines(ImFontGlyphRangesBuilder& builder);

    /// Detail broken into lines of at most kLineChars characters, at spaces or after slashes where
    /// it can; for tests.
    static std::string Wrap(const std::string& detail);

private:
    std::string headline_;
    std::string detail_;
    CDialogControl controls_[3];
};

/// The headlines the program shows.
extern const char kRecordingStartFailed[];
extern const char kRecordingWriteFailed[];
