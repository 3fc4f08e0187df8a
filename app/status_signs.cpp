#include "app/status_signs.h"

#include <cstdio>

#include <imgui.h>

namespace {

constexpr char kPausedText[] = "一時停止中  (P で再開)";
constexpr char kUnfocusedText[] = "ウィンドウが選ばれていないため停止中";
constexpr char kReplayText[] = "再生中";
constexpr char kTicksText[] = "ティック";
constexpr char kNoJoystickText[] = "プレイヤー2にはジョイスティックかゲームパッドが必要です";

// Amber: no wall, floor, box or figure has that colour, so a sign never melts into the scene.
const ImU32 kSignBackground = IM_COL32(215, 140, 20, 240);
const ImU32 kSignText = IM_COL32(20, 20, 20, 255);
const ImU32 kHintBackground = IM_COL32(0, 0, 0, 150);
const ImU32 kHintText = IM_COL32(255, 255, 255, 255);

/// A line of text on a box, its top-left corner at pos.
void DrawBoxedText(ImDrawList* list, ImVec2 pos, const char* text, ImU32 background, ImU32 color) {
    const float pad = ImGui::GetFontSize() * 0.4f;
    const ImVec2 size = ImGui::CalcTextSize(text);
    list->AddRectFilled(pos, ImVec2(pos.x + size.x + 2 * pad, pos.y + size.y + 2 * pad), background, pad * 0.5f);
    list->AddText(ImVec2(pos.x + pad, pos.y + pad), color, text);
}

/// The width of the box DrawBoxedText draws for text.
float BoxWidth(const char* text) { return ImGui::CalcTextSize(text).x + ImGui::GetFontSize() * 0.8f; }

}  // namespace

void CStatusSigns::Note(const std::string& text, std::uint32_t now) {
    note_ = text;
    noteSince_ = now;
}

void CStatusSigns::Mark(const char* name) {
    if (!shown_.empty()) shown_ += ',';
    shown_ += name;
}

void CStatusSigns::Draw(const CSignState& state, std::uint32_t now) {
    shown_.clear();
    // Over the scene and behind the menus and dialogs, which must stay readable.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float font = ImGui::GetFontSize();
    const float line = font * 2.0f;
    // The middle of the view's top: what keeps the world still, then the replay.
    float y = state.viewTop + font * 2.5f;
    auto centred = [&](const char* text, const char* name) {
        DrawBoxedText(list, ImVec2(static_cast<float>(static_cast<int>((display.x - BoxWidth(text)) * 0.5f)), y), text,
                      kSignBackground, kSignText);
        y += line;
        Mark(name);
    };
    if (state.paused) centred(kPausedText, "paused");
    if (state.unfocused && !state.paused) centred(kUnfocusedText, "unfocused");
    if (state.replaying) {
        char text[96];
        std::snprintf(text, sizeof text, "%s  %ld / %ld %s", kReplayText, state.replayTick, state.replayTicks,
                      kTicksText);
        centred(text, "replay");
    }
    // Bottom left, out of the way: the note, and above it the joystick hint.
    float bottom = display.y - font * 0.5f - line;
    if (!note_.empty() && now - noteSince_ >= kNoteMs) note_.clear();
    if (!note_.empty()) {
        DrawBoxedText(list, ImVec2(font * 0.5f, bottom), note_.c_str(), kSignBackground, kSignText);
        bottom -= line;
        Mark("note");
    }
    if (!state.joystick && !state.replaying) {
        DrawBoxedText(list, ImVec2(font * 0.5f, bottom), kNoJoystickText, kHintBackground, kHintText);
        Mark("no-joystick");
    }
}

void CStatusSigns::AddTexts(ImFontGlyphRangesBuilder& builder) {
    for (const char* text : {kPausedText, kUnfocusedText, kReplayText, kTicksText, kNoJoystickText}) {
        builder.AddText(text);
    }
}
