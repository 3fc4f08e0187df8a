/*
 * A constant table of labels and one OK button becomes the key-help dialog: the constructor passes
 * it to the base class, and no behaviour is added here.
 */
#include "app/controls_dialog.h"

namespace {

// Input at x = 13, its effect at x = 71; the last two effects sit one unit lower.
const CDialogControl kControlsControls[] = {
    {CDialogControl::Text, "カーソル", 13, 15, 44, 14},
    {CDialogControl::Text, "移動", 71, 15, 44, 14},
    {CDialogControl::Text, "Shift+カーソル", 13, 32, 49, 14},
    {CDialogControl::Text, "カメラ回転", 71, 32, 44, 14},
    {CDialogControl::Text, "X, C", 13, 49, 44, 14},
    {CDialogControl::Text, "蹴り左右", 71, 49, 44, 14},
    {CDialogControl::Text, "A, Z", 13, 67, 44, 14},
    {CDialogControl::Text, "近づいて掴み", 71, 67, 49, 14},
    {CDialogControl::Text, "マウスドラッグ", 13, 85, 49, 14},
    {CDialogControl::Text, "制御点移動", 71, 86, 44, 14},
    {CDialogControl::Text, "Ctrl+クリック", 13, 104, 49, 14},
    {CDialogControl::Text, "制御点ロック", 71, 105, 44, 14},
    {CDialogControl::DefaultButton, "OK", 65, 128, 50, 14},
};

}  // namespace

// The count follows the table, so a new row changes just the height. Now OK ends at 128 + 14 =
// 142, 7 units above the edge at 149.
CControlsDialog::CControlsDialog()
    : CResourceDialog("操作説明", 122, 149, kControlsControls,
                      sizeof(kControlsControls) / sizeof(kControlsControls[0])) {}
