#include "app/resource_dialog.h"

#include <imgui.h>

#include "app/dialog_units.h"

CResourceDialog::CResourceDialog(const char* caption, float width, float height, const CDialogControl* controls,
                                 int count)
    : caption_(caption), popupName_(caption_ + "###" + caption_),
      width_(width), height_(height), controls_(controls), count_(count) {}

void CResourceDialog::AddTexts(ImFontGlyphRangesBuilder& builder) const {
    builder.AddText(caption_.c_str());
    for (int i = 0; i < count_; ++i) {
        if (controls_[i].text) builder.AddText(controls_[i].text);
    }
}

void CResourceDialog::DrawIcon(const float (&)[2], float) const {}

void CResourceDialog::Draw() {
    if (openRequested_) {
        ImGui::OpenPopup(popupName_.c_str());
        openRequested_ = false;
    }
    const CDialogUnits units = CDialogUnits::OfCurrentFont();
    // The layout is the client area; the caption bar comes on top of it.
    const float captionHeight = ImGui::GetFrameHeight();
    const ImVec2 client = units.ToPixels(width_, height_);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowSize(ImVec2(client.x, client.y + captionHeight), ImGuiCond_Always);
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // A dialog wears the window face colour, not the lighter one of popup menus.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    open_ = ImGui::BeginPopupModal(popupName_.c_str(), nullptr, flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (!open_) return;

    const ImVec2 windowPos = ImGui::GetWindowPos();
    const ImVec2 origin(windowPos.x, windowPos.y + captionHeight);
    bool close = false;
    for (int i = 0; i < count_; ++i) {
        const CDialogControl& c = controls_[i];
        const ImVec2 at(origin.x + units.X(c.x), origin.y + units.Y(c.y));
        const ImVec2 size = units.ToPixels(c.width, c.height);
        ImGui::SetCursorScreenPos(at);
        switch (c.kind) {
        case CDialogControl::Icon: {
            const float topLeft[2] = {at.x, at.y};
            DrawIcon(topLeft, size.x < size.y ? size.x : size.y);
            break;
        }
        case CDialogControl::Text:
            ImGui::TextUnformatted(c.text);
            break;
        case CDialogControl::DefaultButton:
            // The default button wears the darker frame, as on the desktop.
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
            if (ImGui::Button(c.text, size)) close = true;
            ImGui::PopStyleVar();
            break;
        }
    }
    // Enter presses the default button, Escape cancels; both just close it.
    if (!ImGui::IsWindowAppearing()) {
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            close = true;
        }
    }
    if (close) {
        ImGui::CloseCurrentPopup();
        open_ = false;
    }
    ImGui::EndPopup();
}
