#include "app/dialog_units.h"

#include <cmath>

CDialogUnits CDialogUnits::OfCurrentFont() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    CDialogUnits units;
    // The desktop's own rule: the 52 letters' width over 52, rounded half up.
    units.averageCharWidth = std::floor(ImGui::CalcTextSize(kAlphabet).x / 52 + 0.5f);
    units.fontHeight = ImGui::GetFontSize();
    return units;
}
