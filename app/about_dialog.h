#pragma once
// The version dialog: the program's icon, its name and version, OK.

#include "app/resource_dialog.h"

class CAboutDialog : public CResourceDialog {
public:
    CAboutDialog();

protected:
    /// The program's icon, a small standing figure, drawn from its shapes.
    void DrawIcon(const float (&topLeft)[2], float size) const override;
};
