#pragma once
// The key-help dialog: six rows of input and effect, OK.

#include "app/resource_dialog.h"

class CControlsDialog : public CResourceDialog {
public:
    CControlsDialog();
};
