#include "app/accelerators.h"

#include <imgui.h>

#include "app/key_index.h"

namespace {

enum Modifier { kNone = 0, kCtrl = 1, kShift = 2 };

struct CAccelerator {
    char letter;    ///< a letter key, or 0
    int function;   ///< a function key number, or 0
    int modifiers;  ///< exactly these must be held
    ShellCommand command;
};

// Print, undo, cut, copy and paste have keys but no handler here, so they
// are left out: pressing them does nothing either way.
const CAccelerator kAccelerators[] = {
    {'N', 0, kCtrl, ShellCommand::FileNew},
    {'O', 0, kCtrl, ShellCommand::FileOpen},
    {'S', 0, kCtrl, ShellCommand::FileSave},
    {0, 6, kNone, ShellCommand::NextPane},
    {0, 6, kShift, ShellCommand::PreviousPane},
};

int HeldModifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeyAlt || io.KeySuper) return -1;
    return (io.KeyCtrl ? kCtrl : kNone) | (io.KeyShift ? kShift : kNone);
}

}  // namespace

ShellCommand PollAccelerators() {
    const int held = HeldModifiers();
    for (const CAccelerator& a : kAccelerators) {
        if (a.modifiers != held) continue;
        const int index = a.letter ? LetterKeyIndex(a.letter) : kF1KeyIndex + a.function - 1;
        if (KeyPressedOnce(index)) return a.command;
    }
    return ShellCommand::None;
}
