#pragma once
// Why a file could not be used, in the UI's language, for the document's
// messages: the system's own texts are English, and the UI is Japanese.

#include <string>

/// The reason for an errno value, in Japanese; a number for a rare one.
std::string ErrorText(int errorNumber);
/// A file the mode bits keep us from replacing.
extern const char kReadOnlyText[];
/// Every text ErrorText can give, for the font's glyphs.
std::string AllErrorTexts();
