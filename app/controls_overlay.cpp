/*
 * Draws the key list as a panel sized from its own text, straight into ImGui's background draw
 * list in each frame it is shown. One static table feeds measuring, drawing and AddTexts, so a new
 * line needs nothing but a table row. AddTexts must run before the font's glyph ranges are built,
 * or characters of the list may be missing.
 */
#include "app/controls_overlay.h"

#include <cmath>

#include <imgui.h>

namespace {

/// One line of the list: the input and what it does; a line without an effect heads a group.
struct CControlLine {
    const char* input;
    // Null marks a heading, so code that walks the table must test this before using it.
    const char* effect;
};

const CControlLine kControlLines[] = {
    {"プレイヤー1（キーボード）", nullptr},
    {"カーソル", "移動（カメラから見た向き）"},
    {"Shift+カーソル", "カメラ回転（押している間は停止）"},
    {"X, C", "蹴り左右"},
    {"A, Z", "近づいて掴み左右"},
    {"S", "ジャンプ"},
    {"D", "脱力（押している間）"},
    {"プレイヤー2（ゲームパッド）", nullptr},
    {"左スティック, 十字キー", "移動"},
    {"X, B / LT, RT", "蹴り左右"},
    {"LB, RB", "近づいて掴み左右"},
    {"A", "ジャンプ"},
    {"Y", "脱力"},
    {"ジョイスティック", "2, 7 蹴り左 / 4, 8 蹴り右 / 3, 1 掴み左右 / 5 ジャンプ / 6 脱力"},
    {"マウス", nullptr},
    {"ドラッグ", "制御点移動"},
    {"Ctrl+クリック", "制御点ロック"},
    {"何もない所からドラッグ", "範囲の制御点を選択（Ctrl: ロック）"},
    {"Shift+ドラッグ", "体ごと移動"},
    {"ホイール", "ズーム"},
    {"プログラム", nullptr},
    {"P, Pause", "一時停止 / 再開"},
    {"Ctrl+R", "最初からやり直す"},
    {"F11, Alt+Enter", "全画面表示"},
    {"F12", "画面を保存"},
    {"ファイル → 動作記録", "記録の開始 / 停止"},
    {"Esc", "再生を終える"},
    {"F1", "この一覧を閉じる"},
};

const ImU32 kPanelColor = IM_COL32(10, 15, 40, 225);
const ImU32 kHeadingColor = IM_COL32(255, 220, 120, 255);
const ImU32 kTextColor = IM_COL32(255, 255, 255, 255);

}  // namespace

void CControlsOverlay::Draw(float viewTop) const {
    if (!shown_) return;
    // Over the scene and behind the menus and dialogs.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const float font = ImGui::GetFontSize();
    const float line = font * 1.35f;
    float inputWidth = 0, effectWidth = 0;
    int rows = 0;
    for (const CControlLine& l : kControlLines) {
        ++rows;
        // A heading takes up a row but leaves the column widths alone, since it is drawn across
        // both.
        if (!l.effect) continue;
        inputWidth = std::fmax(inputWidth, ImGui::CalcTextSize(l.input).x);
        effectWidth = std::fmax(effectWidth, ImGui::CalcTextSize(l.effect).x);
    }
    const float pad = font;
    const float gap = font * 1.5f;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The extra font width is the indent of the rows under their heading, matching x in the
    // drawing loop below.
    const float width = pad * 2 + font + inputWidth + gap + effectWidth;
    const float height = pad * 2 + line * static_cast<float>(rows);
    // Centred in the view, but never above its top.
    const float left = std::floor(std::fmax(0.0f, (display.x - width) * 0.5f));
    // With viewTop 20, a display 720 high and a panel of 600, top is 20 + 50 = 70. A panel of 800
    // would give -30, so it starts at 20 and its lower end is cut off.
    const float top = std::floor(std::fmax(viewTop, viewTop + (display.y - viewTop - height) * 0.5f));
    list->AddRectFilled(ImVec2(left, top), ImVec2(left + width, top + height), kPanelColor, font * 0.3f);
    float y = top + pad;
    for (const CControlLine& l : kControlLines) {
        if (!l.effect) {
            list->AddText(ImVec2(left + pad, y), kHeadingColor, l.input);
        } else {
            const float x = left + pad + font;
            list->AddText(ImVec2(x, y), kTextColor, l.input);
            list->AddText(ImVec2(x + inputWidth + gap, y), kTextColor, l.effect);
        }
        y += line;
    }
}

void CControlsOverlay::AddTexts(ImFontGlyphRangesBuilder& builder) {
    for (const CControlLine& l : kControlLines) {
        builder.AddText(l.input);
        if (l.effect) builder.AddText(l.effect);
    }
}
