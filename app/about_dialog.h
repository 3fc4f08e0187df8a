#pragma once
// The version dialog: the program's icon, its name and version, OK.

#include "app/resource_dialog.h"

class CAboutDialog : public CResourceDialog {
public:
    CAboutDialog();

protected:
    /// A small standing figure stands in for the program's icon.
    void DrawIcon(const float (&topLeft)[2], float size) const override;
};
