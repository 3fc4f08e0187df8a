#pragma once
// Menu and button texts with a "&" before the access key, shown the way the
// desktop shows them: without the "&", the key's letter underlined.

#include <string>

struct ImDrawList;
struct ImVec2;

struct CMnemonicLabel {
    std::string shown;     ///< the text without the "&" (a doubled "&&" shows one "&")
    size_t keyOffset = 0;  ///< byte offset of the underlined character in shown
    size_t keyLength = 0;  ///< its length in bytes; 0 when the text has no access key
    char key = 0;          ///< the access key as an upper-case ASCII letter or digit, 0 if none

    /// Parses "ﾌｧｲﾙ(&F)" into "ﾌｧｲﾙ(F)" with F as the access key.
    static CMnemonicLabel Parse(const char* text);
    /// Draws the shown text with its top-left at pos in the current font, then the underline.
    void Draw(ImDrawList* drawList, const ImVec2& pos, unsigned color) const;
    /// Draws only the underline under the access key of text drawn at pos.
    void DrawUnderline(ImDrawList* drawList, const ImVec2& pos, unsigned color) const;
};
