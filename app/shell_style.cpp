/*
 * Writes square corners, thin borders and a light palette straight into the global style of the
 * current ImGui context, which must therefore exist already. CShellUi::LoadFonts runs this before
 * it scales the style's sizes, so the sizes here are those of scale 1.
 */
#include "app/shell_style.h"

#include <imgui.h>

void ApplyShellStyle() {
    // Fills the whole colour table, so entries not set below keep ImGui's light values; it has to
    // come first or it would overwrite them.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.PopupRounding = 0;
    style.FrameRounding = 0;
    style.GrabRounding = 0;
    style.WindowBorderSize = 1;
    style.PopupBorderSize = 1;
    style.FrameBorderSize = 0;
    style.WindowTitleAlign = ImVec2(0, 0.5f);
    ImVec4* c = style.Colors;
    const ImVec4 face(0.94f, 0.94f, 0.94f, 1);  // dialog and bar face
    const ImVec4 highlight(0.80f, 0.91f, 1.00f, 1);  // hovered menu entry
    c[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
    c[ImGuiCol_WindowBg] = face;
    c[ImGuiCol_PopupBg] = ImVec4(0.98f, 0.98f, 0.98f, 1);
    c[ImGuiCol_MenuBarBg] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_Border] = ImVec4(0.55f, 0.55f, 0.55f, 1);
    c[ImGuiCol_TitleBg] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_TitleBgActive] = ImVec4(1, 1, 1, 1);
    // Same colour as the hovered state, so a selected entry does not change under the pointer.
    c[ImGuiCol_Header] = highlight;
    c[ImGuiCol_HeaderHovered] = highlight;
    c[ImGuiCol_HeaderActive] = ImVec4(0.60f, 0.82f, 1.00f, 1);
    c[ImGuiCol_Button] = ImVec4(0.88f, 0.88f, 0.88f, 1);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.90f, 0.95f, 1.00f, 1);
    c[ImGuiCol_ButtonActive] = ImVec4(0.80f, 0.89f, 0.97f, 1);
    c[ImGuiCol_Separator] = ImVec4(0.80f, 0.80f, 0.80f, 1);
    c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
    // Desktop dialogs leave the window behind them as it is.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0);
}
