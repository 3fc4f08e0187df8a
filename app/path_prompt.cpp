#include "app/path_prompt.h"

#include <cstring>

#include <imgui.h>

#include "app/body_doc.h"

namespace {

const char kOpenCaption[] = "ファイルを開く###path-prompt";
const char kSaveCaption[] = "名前を付けて保存###path-prompt";
const char kNameLabel[] = "ファイル名:";
const char kOpenButton[] = "開く";
const char kSaveButton[] = "保存";
const char kCancelButton[] = "キャンセル";
const char kNoName[] = "ファイル名を入力してください。";
// What the document says when it cannot use a file.
const char kDocumentMessages[] = "フォルダです: 開けません: 保存できません: ";

const char* Caption(CPathPrompt::Mode mode) {
    return mode == CPathPrompt::OpenFile ? kOpenCaption : kSaveCaption;
}

}  // namespace

void CPathPrompt::Open(Mode mode, const std::string& startPath) {
    mode_ = mode;
    std::strncpy(path_, startPath.c_str(), sizeof(path_) - 1);
    path_[sizeof(path_) - 1] = '\0';
    error_.clear();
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
    open_ = ImGui::BeginPopupModal(Caption(mode_), nullptr, flags);
    if (!open_) return;

    ImGui::TextUnformatted(kNameLabel);
    if (focusPath_) {
        ImGui::SetKeyboardFocusHere();
        focusPath_ = false;
    }
    ImGui::SetNextItemWidth(-1);
    const bool entered = ImGui::InputText("##path", path_, sizeof(path_), ImGuiInputTextFlags_EnterReturnsTrue);
    if (!error_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(200, 0, 0, 255));
        ImGui::TextWrapped("%s", error_.c_str());
        ImGui::PopStyleColor();
    }
    const float buttonWidth = ImGui::GetFontSize() * 5;
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * buttonWidth - ImGui::GetStyle().ItemSpacing.x);
    const bool ok = ImGui::Button(mode_ == OpenFile ? kOpenButton : kSaveButton, ImVec2(buttonWidth, 0));
    ImGui::SameLine();
    bool close = ImGui::Button(kCancelButton, ImVec2(buttonWidth, 0)) ||
                 ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if ((ok || entered) && Apply(doc)) close = true;
    if (close) {
        ImGui::CloseCurrentPopup();
        open_ = false;
    }
    ImGui::EndPopup();
}

bool CPathPrompt::Apply(CBodyDoc& doc) {
    error_.clear();
    const std::string path = path_;
    if (path.empty()) {
        error_ = kNoName;
        return false;
    }
    const bool done = mode_ == OpenFile ? doc.OnOpenDocument(path, error_) : doc.OnSaveDocument(path, error_);
    // The input keeps the keyboard after a failed try, so the name can be corrected at once.
    if (!done) focusPath_ = true;
    return done;
}

void CPathPrompt::AddTexts(ImFontGlyphRangesBuilder& builder) {
    for (const char* text : {kOpenCaption, kSaveCaption, kNameLabel, kOpenButton, kSaveButton, kCancelButton, kNoName,
                             kDocumentMessages}) {
        builder.AddText(text);
    }
}
