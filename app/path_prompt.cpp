/*
 * Runs the dialog as a small state machine, redrawn frame by frame. Open only records a request;
 * the next Draw turns it into a modal popup and shows the name field or the replace question, as
 * asking_ says. Either body returns true when the popup should close, and the name in path_
 * reaches the document through Save, or from Apply when opening. A failed try leaves the popup
 * open, with its reason in error_ for the next frame.
 */
#include "app/path_prompt.h"

#include <cstring>
#include <sys/stat.h>

#include <imgui.h>

#include "app/body_doc.h"
#include "app/error_text.h"
#include "app/key_index.h"
#include "app/mnemonic_label.h"

namespace {

// ImGui takes the popup's ID from ### onward, so the three captions name one popup and the title
// can change between frames without closing it. OpenPopup in Draw has to use the same ending.
const char kOpenCaption[] = "ファイルを開く###path-prompt";
const char kSaveCaption[] = "名前を付けて保存###path-prompt";
const char kReplaceCaption[] = "名前を付けて保存の確認###path-prompt";
const char kNameLabel[] = "ファイル名:";
const char kOpenButton[] = "開く";
const char kSaveButton[] = "保存";
const char kCancelButton[] = "キャンセル";
const char kNoName[] = "ファイル名を入力してください。";
// The desktop's own question before a file is replaced: "NAME は既に存在します。" then "上書きしますか?".
const char kExists[] = " は既に存在します。";
const char kReplaceQuestion[] = "上書きしますか?";
const char kYes[] = "はい(&Y)";
const char kNo[] = "いいえ(&N)";

// Apply sets asking_ only when saving, so the question needs no look at the mode.
const char* Caption(CPathPrompt::Mode mode, bool asking) {
    if (asking) return kReplaceCaption;
    return mode == CPathPrompt::OpenFile ? kOpenCaption : kSaveCaption;
}

/// Something is there to be replaced (a folder is refused by the document instead).
bool IsExistingFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

/// A push button with an access key, its letter underlined; the default one wears the darker frame.
bool MnemonicButton(const char* text, const char* id, float width, bool isDefault) {
    const CMnemonicLabel label = CMnemonicLabel::Parse(text);
    if (isDefault) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    const bool pressed = ImGui::Button((label.shown + id).c_str(), ImVec2(width, 0));
    if (isDefault) ImGui::PopStyleVar();
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    const ImVec2 size = ImGui::CalcTextSize(label.shown.c_str());
    // Repeats ImGui's default centring of a label, so the underline falls under its letter: text
    // 20 wide in a button 60 wide starts 20 in.
    const ImVec2 at(min.x + (max.x - min.x - size.x) * 0.5f, min.y + (max.y - min.y - size.y) * 0.5f);
    label.DrawUnderline(ImGui::GetWindowDrawList(), at, ImGui::GetColorU32(ImGuiCol_Text));
    return pressed;
}

}  // namespace

void CPathPrompt::Open(Mode mode, const std::string& startPath) {
    mode_ = mode;
    std::strncpy(path_, startPath.c_str(), sizeof(path_) - 1);
    // strncpy adds no terminator when the name fills its count, so at most 1023 bytes are kept and
    // the last one is set here.
    path_[sizeof(path_) - 1] = '\0';
    error_.clear();
    asking_ = false;
    openRequested_ = true;
}

void CPathPrompt::Draw(CBodyDoc& doc) {
    if (openRequested_) {
        ImGui::OpenPopup("###path-prompt");
        openRequested_ = false;
        focusPath_ = true;
    }
    const float width = ImGui::GetFontSize() * 30;
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    open_ = ImGui::BeginPopupModal(Caption(mode_, asking_), nullptr, flags);
    // EndPopup may only follow a BeginPopupModal that returned true.
    if (!open_) return;
    const bool close = asking_ ? DrawReplaceQuestion(doc) : DrawNameEntry(doc);
    if (close) {
        ImGui::CloseCurrentPopup();
        open_ = false;
        asking_ = false;
    }
    ImGui::EndPopup();
}

bool CPathPrompt::DrawNameEntry(CBodyDoc& doc) {
    ImGui::TextUnformatted(kNameLabel);
    // SetKeyboardFocusHere acts on the next widget, so it stands before the input. The flag makes
    // it happen once per request; otherwise the field would take the keyboard back every frame.
    if (focusPath_) {
        ImGui::SetKeyboardFocusHere();
        focusPath_ = false;
    }
    ImGui::SetNextItemWidth(-1);
    const bool entered = ImGui::InputText("##path", path_, sizeof(path_), ImGuiInputTextFlags_EnterReturnsTrue);
    // Asks about the last item, so it must directly follow the input.
    nameActive_ = ImGui::IsItemActive();
    if (!error_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(200, 0, 0, 255));
        ImGui::TextWrapped("%s", error_.c_str());
        ImGui::PopStyleColor();
    }
    const float buttonWidth = ImGui::GetFontSize() * 5;
    // With a font size of 13 each button is 65 wide; a right edge at 400 and a spacing of 8 start
    // the pair at 262.
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * buttonWidth - ImGui::GetStyle().ItemSpacing.x);
    const bool ok = ImGui::Button(mode_ == OpenFile ? kOpenButton : kSaveButton, ImVec2(buttonWidth, 0));
    ImGui::SameLine();
    const bool cancel = ImGui::Button(kCancelButton, ImVec2(buttonWidth, 0)) || NamedKeyPressedOnce(ImGuiKey_Escape);
    if (cancel) return true;
    return (ok || entered) && Apply(doc);
}

bool CPathPrompt::DrawReplaceQuestion(CBodyDoc& doc) {
    ImGui::TextWrapped("%s%s", path_, kExists);
    ImGui::TextUnformatted(kReplaceQuestion);
    ImGui::Spacing();
    const float buttonWidth = ImGui::GetFontSize() * 6;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * buttonWidth - ImGui::GetStyle().ItemSpacing.x);
    // No is the default: Enter keeps the old file, as the desktop's question does.
    const bool yes = MnemonicButton(kYes, "##replace-yes", buttonWidth, false) || KeyPressedOnce(LetterKeyIndex('Y'));
    ImGui::SameLine();
    // The button comes first in the chain because || stops at the first true: a key test ahead of
    // it would leave the button undrawn for that frame.
    const bool no = MnemonicButton(kNo, "##replace-no", buttonWidth, true) || KeyPressedOnce(LetterKeyIndex('N')) ||
                    NamedKeyPressedOnce(ImGuiKey_Enter) || NamedKeyPressedOnce(ImGuiKey_KeyPadEnter) ||
                    NamedKeyPressedOnce(ImGuiKey_Escape);
    if (yes) {
        // Cleared before the save, so a failed one returns to the name field with its reason
        // shown.
        asking_ = false;
        return Save(doc);
    }
    if (no) {
        // Back to the name, to pick another one or cancel.
        asking_ = false;
        focusPath_ = true;
    }
    return false;
}

bool CPathPrompt::Apply(CBodyDoc& doc) {
    error_.clear();
    const std::string path = path_;
    if (path.empty()) {
        error_ = kNoName;
        return false;
    }
    if (mode_ == SaveFile && IsExistingFile(path)) {
        asking_ = true;
        return false;
    }
    if (mode_ == SaveFile) return Save(doc);
    const bool done = doc.OnOpenDocument(path, error_);
    // The input keeps the keyboard after a failed try, so the name can be corrected at once.
    if (!done) focusPath_ = true;
    return done;
}

bool CPathPrompt::Save(CBodyDoc& doc) {
    error_.clear();
    const bool done = doc.OnSaveDocument(path_, error_);
    if (!done) focusPath_ = true;
    return done;
}

// Has to run before the font atlas is built; a character left out of it shows as the fallback
// glyph.
void CPathPrompt::AddTexts(ImFontGlyphRangesBuilder& builder) {
    for (const char* text : {kOpenCaption, kSaveCaption, kReplaceCaption, kNameLabel, kOpenButton, kSaveButton,
                             kCancelButton, kNoName, kExists, kReplaceQuestion, kYes, kNo,
                             CBodyDoc::kMessageTexts}) {
        builder.AddText(text);
    }
    builder.AddText(AllErrorTexts().c_str());
}
