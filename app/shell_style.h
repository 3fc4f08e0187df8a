#pragma once
// The shell's look: light grey bars and dialogs, square corners, the pale
// blue highlight of desktop menus.

/// Sets the current ImGui style to the shell's look.
void ApplyShellStyle();
