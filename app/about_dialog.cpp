#include "app/about_dialog.h"

#include <imgui.h>

#include "app/version.h"

namespace {

const CDialogControl kAboutControls[] = {
    {CDialogControl::Icon, nullptr, 11, 17, 20, 20},
    {CDialogControl::Text, kVersionText, 40, 10, 119, 8},
    {CDialogControl::DefaultButton, "OK", 178, 7, 50, 14},
};

}  // namespace

CAboutDialog::CAboutDialog()
    : CResourceDialog("Vovazudorのﾊﾞｰｼﾞｮﾝ情報", 235, 61, kAboutControls,
                      sizeof(kAboutControls) / sizeof(kAboutControls[0])) {}

void CAboutDialog::DrawIcon(const float (&topLeft)[2], float size) const {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float u = size / 20;  // the icon is drawn on a 20 x 20 grid
    auto at = [&](float x, float y) { return ImVec2(topLeft[0] + x * u, topLeft[1] + y * u); };
    const ImU32 body = IM_COL32(214, 120, 40, 255);
    const ImU32 edge = IM_COL32(80, 40, 10, 255);
    // Hind limbs, fore limbs stretched to the sides, trunk, head: the figures of the room.
    draw->AddLine(at(8, 12), at(6, 19), edge, 2 * u);
    draw->AddLine(at(12, 12), at(14, 19), edge, 2 * u);
    draw->AddLine(at(4, 7), at(16, 7), edge, 2 * u);
    draw->AddRectFilled(at(7, 5), at(13, 13), body);
    draw->AddRect(at(7, 5), at(13, 13), edge);
    draw->AddRectFilled(at(8, 0.5f), at(12, 4.5f), body);
    draw->AddRect(at(8, 0.5f), at(12, 4.5f), edge);
}
