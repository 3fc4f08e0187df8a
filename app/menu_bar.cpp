/*
 * Draws the main menu bar and its popups with ImGui and returns the command picked in that frame,
 * or None. Fixed tables describe the menus. Draw first turns keys into a popup to open, then draws
 * the titles and hands an open popup to DrawPopupItems, which lays out the items and reads the
 * keys inside it. Left and right arrows in a popup leave a request in requested_ that the next
 * Draw carries out. The highlights, the open popup and the Alt state last from frame to frame, so
 * Draw has to run once per frame.
 */
#include "app/menu_bar.h"

#include <cmath>

#include <imgui.h>

#include "app/key_index.h"
#include "app/mnemonic_label.h"

namespace {

// Names the field of CMenuChecks that decides an item's check mark; IsChecked does the mapping,
// and None means no mark.
enum class Check { None, FastForward, Gravity, Recording, Paused, Fullscreen };

/// A check mark of size sz with its box's top-left at pos: a short stroke down, a long one up,
/// drawn as ImGui draws its own.
void DrawCheckMark(ImDrawList* draw, ImVec2 pos, ImU32 color, float sz) {
    // With sz 20 at (0, 0): thickness 4, sz 18, pos (1, 1) and third 6, so the stroke runs from
    // (1, 10) down to (7, 16) and up to (19, 4).
    const float thickness = std::fmax(sz / 5.0f, 1.0f);
    sz -= thickness * 0.5f;
    pos = ImVec2(pos.x + thickness * 0.25f, pos.y + thickness * 0.25f);
    const float third = sz / 3.0f;
    const float bx = pos.x + third;
    const float by = pos.y + sz - third * 0.5f;
    draw->PathLineTo(ImVec2(bx - third, by - third));
    draw->PathLineTo(ImVec2(bx, by));
    draw->PathLineTo(ImVec2(bx + third * 2.0f, by - third * 2.0f));
    draw->PathStroke(color, 0, thickness);
}

/// Whether an item acts while a recording plays.
enum class InReplay { Acts, Disabled };

// A table row that stops early gets the defaults: it acts during a replay and shows no
// accelerator. The keys text is only drawn here; changing it does not change which key works.
struct CMenuEntry {
    const char* text;  ///< nullptr: a separator
    ShellCommand command;
    Check check;
    InReplay inReplay = InReplay::Acts;
    const char* keys = nullptr;  ///< the accelerator, shown at the right
};

// The later items come below the first ones, which keep their places and access keys.
const CMenuEntry kFileEntries[] = {
    {"動作早送り(&F)", ShellCommand::FastForward, Check::FastForward, InReplay::Disabled},
    {"重力(&G)", ShellCommand::Gravity, Check::Gravity, InReplay::Disabled},
    {"動作記録(&R)", ShellCommand::Record, Check::Recording},
    {nullptr, ShellCommand::None, Check::None},
    {"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", ShellCommand::Exit, Check::None},
    {nullptr, ShellCommand::None, Check::None},
    {"一時停止(&P)", ShellCommand::Pause, Check::Paused, InReplay::Acts, "P"},
    {"最初からやり直す(&B)", ShellCommand::Restart, Check::None, InReplay::Disabled, "Ctrl+R"},
    {"全画面表示(&U)", ShellCommand::Fullscreen, Check::Fullscreen, InReplay::Acts, "F11"},
    {"画面を保存(&S)", ShellCommand::Screenshot, Check::None, InReplay::Acts, "F12"},
    {"動画に書き出し(&E)", ShellCommand::Export, Check::None},
    {nullptr, ShellCommand::None, Check::None},
    {"ﾈｯﾄﾜｰｸ対戦のﾎｽﾄ(&H)...", ShellCommand::HostSession, Check::None},
    {"ﾈｯﾄﾜｰｸ対戦に参加(&J)...", ShellCommand::JoinSession, Check::None},
};

// Access letters must differ within one popup: if two enabled items shared a letter, the later one
// would win in DrawPopupItems.
const CMenuEntry kHelpEntries[] = {
    {"操作説明(&K)...", ShellCommand::KeyHelp, Check::None},
    {nullptr, ShellCommand::None, Check::None},
    {"ﾊﾞｰｼﾞｮﾝ情報(&A)...", ShellCommand::About, Check::None},
    {nullptr, ShellCommand::None, Check::None},
    {"操作一覧(&L)", ShellCommand::ControlsHelp, Check::None, InReplay::Acts, "F1"},
};

struct CMenuPopup {
    const char* title;
    const char* id;  ///< keeps the popup's identity apart from its text
    const CMenuEntry* entries;
    int count;
};

// openPopup_, requested_ and barHighlight_ hold indexes into this table, and its order is the
// order on the bar.
const CMenuPopup kPopups[] = {
    {"ﾌｧｲﾙ(&F)", "###menu-file", kFileEntries, sizeof(kFileEntries) / sizeof(kFileEntries[0])},
    {"ﾍﾙﾌﾟ(&H)", "###menu-help", kHelpEntries, sizeof(kHelpEntries) / sizeof(kHelpEntries[0])},
};
constexpr int kPopupCount = sizeof(kPopups) / sizeof(kPopups[0]);

bool IsChecked(Check check, const CMenuChecks& checks) {
    switch (check) {
    case Check::FastForward: return checks.fastForward;
    case Check::Gravity: return checks.gravity;
    case Check::Recording: return checks.recording;
    case Check::Paused: return checks.paused;
    case Check::Fullscreen: return checks.fullscreen;
    case Check::None: break;
    }
    return false;
}

// Item geometry in font heights: a gutter for the check mark on the left,
// some air on the right and above and below, as desktop menus have.
constexpr float kGutter = 1.5f;
constexpr float kRightPad = 2.0f;
constexpr float kItemPad = 0.2f;
constexpr float kKeysGap = 2.0f;  ///< between an item's text and its accelerator

// Export depends on exportable alone, since its entry acts in a replay too. Other items are greyed
// only by a replay, and only when marked Disabled.
bool IsEnabled(const CMenuEntry& entry, const CMenuChecks& checks) {
    if (entry.command == ShellCommand::Export && !checks.exportable) return false;
    return !(checks.replaying && entry.inReplay == InReplay::Disabled);
}

}  // namespace

// Draw measures the bar while drawing it; until then the height of one framed line stands in.
float CMenuBar::Height() const {
    return height_ > 0 ? height_ : ImGui::GetFrameHeight();
}

int CMenuBar::PopupForAltKey() const {
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.KeyAlt || io.KeyCtrl) return -1;
    for (int i = 0; i < kPopupCount; ++i) {
        if (KeyPressedOnce(LetterKeyIndex(CMnemonicLabel::Parse(kPopups[i].title).key))) return i;
    }
    return -1;
}

namespace {

/// A key other than the two Alt keys, or a mouse button, went down in this frame.
bool OtherInputPressed() {
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui sets a key's down duration to exactly 0 in the frame it goes down and raises it
    // afterwards, so keys already held do not count.
    for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i) {
        if (i != kLeftAltKeyIndex && i != kRightAltKeyIndex && io.KeysDownDuration[i] == 0.0f) return true;
    }
    for (bool clicked : io.MouseClicked) {
        if (clicked) return true;
    }
    return false;
}

}  // namespace

// Alt by itself acts on its release: altAlone_ is set when Alt goes down and lost when another key
// or a mouse button joins in. So Alt pressed and released toggles the bar's key mode, while Alt+F
// opens a popup and its release toggles nothing.
void CMenuBar::TrackBarKeys() {
    const ImGuiIO& io = ImGui::GetIO();
    const bool altDown = io.KeysDown[kLeftAltKeyIndex] || io.KeysDown[kRightAltKeyIndex];
    if (altDown && !altWasDown_) altAlone_ = true;
    if (altDown && OtherInputPressed()) altAlone_ = false;
    // Needs the old altWasDown_ and altAlone_, so it must stand before the lines that update them.
    bool toggle = !altDown && altWasDown_ && altAlone_;
    if (!altDown) altAlone_ = false;
    altWasDown_ = altDown;
    // F10, by the contiguous scancodes: 58 + 9 = 67. It acts on the press, not on the release.
    if (KeyPressedOnce(kF1KeyIndex + 9) && !io.KeyCtrl && !io.KeyShift && !io.KeyAlt) toggle = true;
    if (IsPopupOpen()) toggle = false;
    if (toggle) {
        barKeys_ = !barKeys_;
        barHighlight_ = 0;
    } else if (barKeys_ && ImGui::IsAnyMouseDown()) {
        barKeys_ = false;  // the mouse takes over
    }
}

// In key mode a title's letter works without Alt, and it wins over the highlighted title if both
// are asked for in one frame. The result is -1 when no popup is to open.
int CMenuBar::PopupForBarKey() {
    if (!barKeys_) return -1;
    int request = -1;
    for (int i = 0; i < kPopupCount; ++i) {
        if (KeyPressedOnce(LetterKeyIndex(CMnemonicLabel::Parse(kPopups[i].title).key))) request = i;
    }
    // The arrows repeat while held, by ImGui's default; Enter and Escape act once per press.
    auto pressed = [](ImGuiKey_ key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key)); };
    if (pressed(ImGuiKey_RightArrow)) barHighlight_ = (barHighlight_ + 1) % kPopupCount;
    // Adding the count first keeps the value from going negative: from 0 with two popups, (0 + 2 -
    // 1) % 2 = 1.
    if (pressed(ImGuiKey_LeftArrow)) barHighlight_ = (barHighlight_ + kPopupCount - 1) % kPopupCount;
    if (request < 0 && (pressed(ImGuiKey_DownArrow) || pressed(ImGuiKey_UpArrow) ||
                        NamedKeyPressedOnce(ImGuiKey_Enter) ||
                        NamedKeyPressedOnce(ImGuiKey_KeyPadEnter))) {
        request = barHighlight_;
    }
    if (NamedKeyPressedOnce(ImGuiKey_Escape)) barKeys_ = false;
    // An open popup has the keyboard from here on.
    if (request >= 0) barKeys_ = false;
    return request;
}

ShellCommand CMenuBar::Draw(const CMenuChecks& checks, bool keysFree) {
    ShellCommand chosen = ShellCommand::None;
    if (keysFree) {
        TrackBarKeys();
    } else {
        // While the keys belong to something else, the bar leaves key mode and drops what it knew
        // of Alt.
        barKeys_ = altWasDown_ = altAlone_ = false;
    }
    int request = keysFree ? PopupForAltKey() : -1;
    if (request < 0 && keysFree) request = PopupForBarKey();
    // requested_ counts as a key too, because the arrow keys in a popup set it. It must be read
    // before it is cleared below, which makes each request good for one frame.
    const bool openedByKey = request >= 0 || requested_ >= 0;
    if (request < 0) request = requested_;
    requested_ = -1;
    int nowOpen = -1;
    disabledShown_ = 0;
    if (!ImGui::BeginMainMenuBar()) return chosen;
    height_ = ImGui::GetWindowHeight();
    // Opening one popup of the bar closes the other, so a key can switch between them.
    if (request >= 0) ImGui::OpenPopup(kPopups[request].id);
    // Taken before any BeginMenu: inside an open menu the current window is the popup, and the
    // underline belongs on the bar.
    ImDrawList* barDraw = ImGui::GetWindowDrawList();
    const ImU32 textColor = ImGui::GetColorU32(ImGuiCol_Text);
    for (int i = 0; i < kPopupCount; ++i) {
        const CMnemonicLabel title = CMnemonicLabel::Parse(kPopups[i].title);
        // ImGui hashes a label from "###" on, so this label has the same ID as the bare id given
        // to OpenPopup, whatever the title says.
        const std::string label = title.shown + kPopups[i].id;
        // Where the bar will put the title text: half the item spacing in from the cursor, and
        // down by the frame padding that the bar aligns its text to.
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        const ImVec2 textPos(cursor.x + std::floor(ImGui::GetStyle().ItemSpacing.x * 0.5f),
                             cursor.y + ImGui::GetStyle().FramePadding.y);
        const bool open = ImGui::BeginMenu(label.c_str());
        title.DrawUnderline(barDraw, textPos, textColor);
        if (!open) {
            if (barKeys_ && i == barHighlight_) {
                barDraw->AddRectFilled(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                       ImGui::GetColorU32(ImGuiCol_HeaderHovered, 0.5f));
            }
            // EndMenu may be called only after a BeginMenu that returned true.
            continue;
        }
        nowOpen = i;
        // openPopup_ still holds last frame's popup, so this is true when popup i has just opened
        // or was asked for again; otherwise the highlight stays where the user moved it.
        if (i != openPopup_ || request == i) {
            // A popup opened from the keyboard starts on its first item, one opened by the mouse on none.
            highlight_ = openedByKey ? NextItem(i, -1, 1) : -1;
        }
        // The key that opened the popup must not also act in it.
        const ShellCommand item = DrawPopupItems(i, checks, keysFree && request < 0);
        if (item != ShellCommand::None) {
            chosen = item;
            // The popup is closing, so opening it again later must count as new and reset the
            // highlight.
            nowOpen = -1;
        }
        ImGui::EndMenu();
    }
    ImGui::EndMainMenuBar();
    openPopup_ = nowOpen;
    return chosen;
}

// Steps from one item to the next with wrap-around, passing over separators but not over disabled
// items. In the file menu, down from 2 skips the separator at 3 and gives 4; up from 0 gives (0 -
// 1 + 14) % 14 = 13. A start of -1 with step 1 gives item 0. The number of tries is bounded, so a
// menu of separators alone ends in -1.
int CMenuBar::NextItem(int popup, int from, int step) {
    const CMenuPopup& menu = kPopups[popup];
    int k = from;
    for (int tries = 0; tries < menu.count; ++tries) {
        k = (k + step + menu.count) % menu.count;
        if (menu.entries[k].text) return k;
    }
    return -1;
}

// Works in two passes: the first finds the widest text and accelerator, the second draws rows of
// that common size. Keys are read after the rows are drawn, so a highlight moved by an arrow shows
// in the next frame.
ShellCommand CMenuBar::DrawPopupItems(int popup, const CMenuChecks& checks, bool itemKeysFree) {
    const CMenuPopup& menu = kPopups[popup];
    const float font = ImGui::GetFontSize();
    float textWidth = 0;
    float keysWidth = 0;
    for (int k = 0; k < menu.count; ++k) {
        if (menu.entries[k].text) {
            const std::string shown = CMnemonicLabel::Parse(menu.entries[k].text).shown;
            textWidth = std::fmax(textWidth, ImGui::CalcTextSize(shown.c_str()).x);
        }
        if (menu.entries[k].keys) keysWidth = std::fmax(keysWidth, ImGui::CalcTextSize(menu.entries[k].keys).x);
    }
    const float keysGap = keysWidth > 0 ? font * kKeysGap : 0;
    // With font size 10, text 100 wide and accelerators 30 wide, the width is 10 * 3.5 + 100 + 20
    // + 30 = 185.
    const ImVec2 itemSize(std::ceil(font * (kGutter + kRightPad) + textWidth + keysGap + keysWidth),
                          std::ceil(font * (1 + 2 * kItemPad)));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 enabledColor = ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 disabledColor = ImGui::GetColorU32(ImGuiCol_TextDisabled);
    const ImVec2 mouseDelta = ImGui::GetIO().MouseDelta;
    // Without this test a pointer resting on an item would take the highlight back in each frame,
    // and the arrow keys could not move it.
    const bool mouseMoved = mouseDelta.x != 0 || mouseDelta.y != 0;
    ShellCommand chosen = ShellCommand::None;
    bool closeUnchosen = false;
    for (int k = 0; k < menu.count; ++k) {
        const CMenuEntry& entry = menu.entries[k];
        if (!entry.text) {
            ImGui::Separator();
            continue;
        }
        const CMnemonicLabel label = CMnemonicLabel::Parse(entry.text);
        const bool enabled = IsEnabled(entry, checks);
        if (!enabled) ++disabledShown_;
        const ImU32 textColor = enabled ? enabledColor : disabledColor;
        const ImVec2 pos = ImGui::GetCursorScreenPos();
        // The rows share the label "##item"; the pushed index makes their IDs differ.
        ImGui::PushID(k);
        bool pressed = ImGui::Selectable("##item", k == highlight_, enabled ? 0 : ImGuiSelectableFlags_Disabled, itemSize);
        ImGui::PopID();
        // The pointer takes the highlight when it moves onto an item, the arrow keys otherwise.
        if (mouseMoved && ImGui::IsItemHovered()) highlight_ = k;
        const float textTop = pos.y + std::floor((itemSize.y - font) * 0.5f);
        if (IsChecked(entry.check, checks)) {
            DrawCheckMark(draw, ImVec2(pos.x + font * 0.3f, textTop + font * 0.15f), textColor, font * 0.7f);
        }
        label.Draw(draw, ImVec2(pos.x + std::floor(font * kGutter), textTop), textColor);
        if (entry.keys) {
            // Aligned right, half the right pad from the edge: in a row 185 wide with font size
            // 10, an accelerator 30 wide starts at 185 - 10 - 30 = 145.
            const float keysX = pos.x + itemSize.x - font * kRightPad * 0.5f - ImGui::CalcTextSize(entry.keys).x;
            draw->AddText(ImVec2(std::floor(keysX), textTop), disabledColor, entry.keys);
        }
        if (itemKeysFree && KeyPressedOnce(LetterKeyIndex(label.key))) pressed = true;
        if (pressed && enabled) chosen = entry.command;
        if (pressed && !enabled) closeUnchosen = true;  // its key closes the menu, as a choice would
    }
    if (itemKeysFree) {
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow))) highlight_ = NextItem(popup, highlight_, 1);
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow))) {
            // With nothing highlighted, up starts from 0 and wraps to the last item; starting from
            // -1 would land one short of it.
            highlight_ = NextItem(popup, highlight_ < 0 ? 0 : highlight_, -1);
        }
        // The bar is already being drawn, so the neighbouring popup is left for the next Draw to
        // open.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow))) requested_ = (popup + 1) % kPopupCount;
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow))) {
            requested_ = (popup + kPopupCount - 1) % kPopupCount;
        }
        const bool enter = NamedKeyPressedOnce(ImGuiKey_Enter) ||
                           NamedKeyPressedOnce(ImGuiKey_KeyPadEnter);
        // A click or letter in the same frame goes before Enter. Enter on a disabled item does
        // nothing and leaves the popup open, unlike that item's letter.
        if (enter && highlight_ >= 0 && chosen == ShellCommand::None && IsEnabled(menu.entries[highlight_], checks)) {
            chosen = menu.entries[highlight_].command;
        }
        if (NamedKeyPressedOnce(ImGuiKey_Escape)) ImGui::CloseCurrentPopup();
    }
    // ImGui's Selectable closes the popup itself on a click; choices made by key need this call.
    if (chosen != ShellCommand::None || closeUnchosen) ImGui::CloseCurrentPopup();
    return chosen;
}

// Collects the characters of the titles, items and accelerators for the font's glyph ranges, so it
// must run before those ranges are built. Reading the same tables as the drawing code means a new
// entry is covered without a change here.
void CMenuBar::AddTexts(ImFontGlyphRangesBuilder& builder) {
    for (const CMenuPopup& popup : kPopups) {
        builder.AddText(popup.title);
        for (int k = 0; k < popup.count; ++k) {
            if (popup.entries[k].text) builder.AddText(popup.entries[k].text);
            if (popup.entries[k].keys) builder.AddText(popup.entries[k].keys);
        }
    }
}
