/*
 * Splits a marked text into the text to show and the position of its access key, then draws the
 * two with matching offsets. Parse works on bytes and copies the key as one whole UTF-8 sequence.
 * DrawUnderline measures the same string with the current ImGui font, so it needs the font the
 * text was drawn with.
 */
#include "app/mnemonic_label.h"

#include <cctype>
#include <cmath>

#include <imgui.h>

namespace {

/// Bytes in the UTF-8 sequence that starts with lead.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

}  // namespace

CMnemonicLabel CMnemonicLabel::Parse(const char* text) {
    CMnemonicLabel label;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '&') {
            label.shown += *p;
            continue;
        }
        ++p;
        // A lone "&" at the end is dropped; going on would step p past the terminator.
        if (*p == '\0') break;
        // For a second mark, stepping back lets the loop read its character as plain text: "&A&B"
        // shows "AB" with A as the key.
        if (*p == '&' || label.keyLength != 0) {
            // "&&" is a plain "&"; only the first marked character is the key.
            if (*p == '&') label.shown += '&';
            else --p;
            continue;
        }
        label.keyOffset = label.shown.size();
        label.keyLength = Utf8Length(static_cast<unsigned char>(*p));
        // Other characters are still underlined, but key stays 0.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            label.key = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        }
        label.shown.append(p, label.keyLength);
        // One less than the length, because the loop's own ++p takes the last byte.
        p += label.keyLength - 1;
    }
    return label;
}

void CMnemonicLabel::Draw(ImDrawList* drawList, const ImVec2& pos, unsigned color) const {
    drawList->AddText(pos, color, shown.c_str());
    DrawUnderline(drawList, pos, color);
}

void CMnemonicLabel::DrawUnderline(ImDrawList* drawList, const ImVec2& pos, unsigned color) const {
    if (keyLength == 0) return;
    const char* begin = shown.c_str();
    const float x0 = pos.x + ImGui::CalcTextSize(begin, begin + keyOffset).x;
    const float x1 = x0 + ImGui::CalcTextSize(begin + keyOffset, begin + keyOffset + keyLength).x;
    ImFont* font = ImGui::GetFont();
    // One pixel below the baseline, on whole pixels so the line stays sharp.
    const float baseline = pos.y + font->Ascent * (ImGui::GetFontSize() / font->FontSize);
    const float y = std::floor(baseline) + 1.0f;
    drawList->AddRectFilled(ImVec2(std::floor(x0), y), ImVec2(std::floor(x1), y + 1.0f), color);
}
