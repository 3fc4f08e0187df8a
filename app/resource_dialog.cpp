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

namespace {

/// Pixels kept free between a dialog and the window's edges.
constexpr float kEdgeMargin = 4;
/// A dialog shrinks to fit a small window down to this fraction of its size; below it, it scrolls.
constexpr float kSmallestScale = 0.6f;

}  // namespace

void CResourceDialog::Draw() {
    if (openRequested_) {
        ImGui::OpenPopup(popupName_.c_str());
        openRequested_ = false;
    }
    // The layout is the client area; the caption bar comes on top of it.
    const float captionHeight = ImGui::GetFrameHeight();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const ImVec2 room(viewport->Size.x - 2 * kEdgeMargin, viewport->Size.y - 2 * kEdgeMargin - captionHeight);
    CDialogUnits units = CDialogUnits::OfCurrentFont();
    const ImVec2 design = units.ToPixels(width_, height_);
    // A window smaller than the dialog shrinks it, texts and all, then scrolls what is left over.
    float scale = 1;
    if (room.x < design.x) scale = room.x / design.x;
    if (room.y < design.y && room.y / design.y < scale) scale = room.y / design.y;
    if (scale < kSmallestScale) scale = kSmallestScale;
    units.averageCharWidth *= scale;
    units.fontHeight *= scale;
    const ImVec2 client = units.ToPixels(width_, height_);
    const ImVec2 shown(client.x < room.x ? client.x : room.x > 0 ? room.x : 0,
                       client.y < room.y ? client.y : room.y > 0 ? room.y : 0);
    ImGui::SetNextWindowSize(ImVec2(shown.x, shown.y + captionHeight), ImGuiCond_Always);
    // Centred when it opens and again whenever the window changes size, so it never hangs outside.
    const bool resized = viewport->Size.x != lastViewport_[0] || viewport->Size.y != lastViewport_[1];
    lastViewport_[0] = viewport->Size.x;
    lastViewport_[1] = viewport->Size.y;
    ImGui::SetNextWindowPos(viewport->GetCenter(), resized ? ImGuiCond_Always : ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // A dialog wears the window face colour, not the lighter one of popup menus.
    ImGui::PushStyleColor(ImGuiCol_PopupBg, ImGui::GetStyleColorVec4(ImGuiCol_WindowBg));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
                                   ImGuiWindowFlags_NoScrollWithMouse;
    open_ = ImGui::BeginPopupModal(popupName_.c_str(), nullptr, flags);
    ImGui::PopStyleColor();
    if (!open_) {
        ImGui::PopStyleVar();
        return;
    }
    const bool scrolls = shown.x < client.x || shown.y < client.y;
    // When the layout scrolls, the default button leaves it for a strip below, so it never scrolls away.
    const ImVec2 button = DefaultButtonSize(units);
    const float strip = scrolls ? button.y + 2 * kEdgeMargin : 0;
    ImGui::BeginChild("##client", ImVec2(shown.x, shown.y > strip ? shown.y - strip : 0), false,
                      scrolls ? ImGuiWindowFlags_HorizontalScrollbar : 0);
    ImGui::PopStyleVar();
    ImGui::SetWindowFontScale(scale);
    bool close = DrawControls(units, client, !scrolls);
    ImGui::EndChild();
    if (scrolls) {
        ImGui::SetWindowFontScale(scale);
        const ImVec2 corner = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        ImGui::SetCursorScreenPos(ImVec2(corner.x + size.x - button.x - kEdgeMargin,
                                         corner.y + size.y - button.y - kEdgeMargin));
        close = DrawDefaultButton(button) || close;
        ImGui::SetWindowFontScale(1);
    }

    // Enter and Space press the default button, Escape cancels; all just close it.
    bool keyClose = false;
    if (!ImGui::IsWindowAppearing()) {
        for (ImGuiKey_ key : {ImGuiKey_Enter, ImGuiKey_KeyPadEnter, ImGuiKey_Space, ImGuiKey_Escape}) {
            if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false)) keyClose = true;
        }
    }
    if (close || keyClose) {
        ImGui::CloseCurrentPopup();
        open_ = false;
    }
    ImGui::EndPopup();
}

ImVec2 CResourceDialog::DefaultButtonSize(const CDialogUnits& units) const {
    for (int i = 0; i < count_; ++i) {
        if (controls_[i].kind == CDialogControl::DefaultButton) {
            return units.ToPixels(controls_[i].width, controls_[i].height);
        }
    }
    return ImVec2(0, 0);
}

bool CResourceDialog::DrawDefaultButton(const ImVec2& size) const {
    for (int i = 0; i < count_; ++i) {
        if (controls_[i].kind != CDialogControl::DefaultButton) continue;
        // The default button wears the darker frame, as on the desktop.
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
        const bool pressed = ImGui::Button(controls_[i].text, size);
        ImGui::PopStyleVar();
        return pressed;
    }
    return false;
}

bool CResourceDialog::DrawControls(const CDialogUnits& units, const ImVec2& client, bool withButton) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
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
            if (withButton && DrawDefaultButton(size)) close = true;
            break;
        }
    }
    // The whole client area scrolls when the window is too small for it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(client);
    return close;
}
