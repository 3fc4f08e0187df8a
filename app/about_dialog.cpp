/*
 * Passes a fixed table of controls to the base dialog class and overrides its icon drawing,
 * painting shared vector shapes scaled to the requested size.
 */
#include "app/about_dialog.h"

#include <imgui.h>

#include "app/app_icon.h"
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
    // Pixels per grid unit: a size of 40 on the 20-unit grid gives 2, so x = 8 lands 16 pixels
    // right of topLeft.
    const float u = size / kAppIconGrid;
    auto at = [&](float x, float y) { return ImVec2(topLeft[0] + x * u, topLeft[1] + y * u); };
    // The same shapes as the window icon, so the dialog shows the program's own icon.
    for (int i = 0; i < kAppIconShapeCount; ++i) {
        // Array order is back to front, so the trunk hides the inner ends of the limbs.
        const CIconShape& s = kAppIconShapes[i];
        const ImU32 colour = IM_COL32(s.colour.r, s.colour.g, s.colour.b, s.colour.a);
        // Thin strokes are held at one pixel: at size 16, a 0.6 outline would be 0.48 wide.
        const float width = s.width * u < 1 ? 1 : s.width * u;
        switch (s.kind) {
        case CIconShape::Line:
            draw->AddLine(at(s.x0, s.y0), at(s.x1, s.y1), colour, width);
            break;
        case CIconShape::FilledRect:
            draw->AddRectFilled(at(s.x0, s.y0), at(s.x1, s.y1), colour);
            break;
        case CIconShape::Outline:
            draw->AddRect(at(s.x0, s.y0), at(s.x1, s.y1), colour, 0, 0, width);
            break;
        }
    }
}
