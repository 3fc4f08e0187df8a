/*
 * Builds a message box from a headline and a detail text whose height follows the number of
 * wrapped lines. The constructor fixes widths and the headline's place. Each Show wraps the
 * detail, then moves the button and resizes the dialog before opening it. Line lengths are counted
 * in bytes of UTF-8.
 */
#include "app/message_dialog.h"

#include <imgui.h>

#include <algorithm>

const char kRecordingStartFailed[] = "動作記録を開始できません。";
const char kRecordingWriteFailed[] = "動作記録を書き込めません。記録は止まりました。";

namespace {

// The layout in dialog units: a margin of 7 all round, a line of text 8 high.
constexpr float kWidth = 240;
constexpr float kMargin = 7;
constexpr float kLine = 8;
constexpr float kButtonWidth = 50;
constexpr float kButtonHeight = 14;

/// Where a cut at most `at` bytes into text keeps UTF-8 sequences whole.
std::size_t WholeCharacters(const std::string& text, std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    // At least 1, so the loop in Wrap that erases this many bytes comes to an end.
    return at > 0 ? at : 1;
}

void PushLine(std::string& out, std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!out.empty()) out += '\n';
    out += line;
}

}  // namespace

CMessageDialog::CMessageDialog() : CResourceDialog("Vovazudor", kWidth, 40, controls_, 3) {
    controls_[0] = {CDialogControl::Text, "", kMargin, kMargin, kWidth - 2 * kMargin, kLine};
    controls_[1] = {CDialogControl::Text, "", kMargin, 2 * kMargin + kLine, kWidth - 2 * kMargin, kLine};
    controls_[2] = {CDialogControl::DefaultButton, "OK", kWidth - kMargin - kButtonWidth, 0, kButtonWidth,
                    kButtonHeight};
}

// The controls keep pointers into headline_ and detail_, so both strings are assigned before their
// c_str() is taken. With two detail lines the text starts at 22 and is 16 high, the button sits at
// 45 and the client height is 66.
void CMessageDialog::Show(const char* headline, const std::string& detail) {
    headline_ = headline;
    detail_ = Wrap(detail);
    const float lines = static_cast<float>(std::count(detail_.begin(), detail_.end(), '\n') + 1);
    controls_[0].text = headline_.c_str();
    controls_[1].text = detail_.c_str();
    controls_[1].height = lines * kLine;
    controls_[2].y = controls_[1].y + controls_[1].height + kMargin;
    SetClientSize(kWidth, controls_[2].y + kButtonHeight + kMargin);
    Open();
}

void CMessageDialog::AddHeadlines(ImFontGlyphRangesBuilder& builder) {
    builder.AddText(kRecordingStartFailed);
    builder.AddText(kRecordingWriteFailed);
}

std::string CMessageDialog::Wrap(const std::string& detail) {
    std::string out, line, token;
    auto place = [&](std::string piece) {
        if (!line.empty() && line.size() + piece.size() > kLineChars) {
            PushLine(out, line);
            line.clear();
        }
        // A piece this long has already flushed any started line above, so line is empty here. 130
        // ASCII bytes become two full lines of 56, and 18 stay in line for what follows.
        while (piece.size() > kLineChars) {
            const std::size_t cut = WholeCharacters(piece, kLineChars);
            PushLine(out, piece.substr(0, cut));
            piece.erase(0, cut);
        }
        line += piece;
    };
    for (const char c : detail) {
        token += c == '\n' ? ' ' : c;
        // The separator stays at the end of its token, so a break falls after a slash and PushLine
        // can strip a trailing space.
        if (c == ' ' || c == '/' || c == '\n') {
            place(token);
            token.clear();
        }
    }
    place(token);
    PushLine(out, line);
    return out;
}
