#include "app/accelerators.h"

#include <imgui.h>

#include "app/key_index.h"

namespace {

enum Modifier { kNone = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

/// Keys that are neither letters nor function keys.
enum class OtherKey { None, Pause, Enter };

struct CAccelerator {
    char letter;    ///< a letter key, or 0
    int function;   ///< a function key number, or 0
    int modifiers;  ///< exactly these must be held
    ShellCommand command;
    OtherKey other = OtherKey::None;
};

// Print, undo, cut, copy and paste have keys but no handler here, so they
// are left out: pressing them does nothing either way.
const CAccelerator kAccelerators[] = {
    {'N', 0, kCtrl, ShellCommand::FileNew},
    {'O', 0, kCtrl, ShellCommand::FileOpen},
    {'S', 0, kCtrl, ShellCommand::FileSave},
    {0, 6, kNone, ShellCommand::NextPane},
    {0, 6, kShift, ShellCommand::PreviousPane},
    // P is no game key; the game keys are all read as key state, so none of these steals one.
    {'P', 0, kNone, ShellCommand::Pause},
    {0, 0, kNone, ShellCommand::Pause, OtherKey::Pause},
    {'R', 0, kCtrl, ShellCommand::Restart},
    {0, 11, kNone, ShellCommand::Fullscreen},
    {0, 0, kAlt, ShellCommand::Fullscreen, OtherKey::Enter},
    {0, 12, kNone, ShellCommand::Screenshot},
    {0, 1, kNone, ShellCommand::ControlsHelp},
};

int HeldModifiers() {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.KeySuper) return -1;
    return (io.KeyCtrl ? kCtrl : kNone) | (io.KeyShift ? kShift : kNone) | (io.KeyAlt ? kAlt : kNone);
}

int KeyIndex(const CAccelerator& a) {
    switch (a.other) {
    case OtherKey::Pause: return kPauseKeyIndex;
    case OtherKey::Enter: return ImGui::GetKeyIndex(ImGuiKey_Enter);
    case OtherKey::None: break;
    }
    return a.letter ? LetterKeyIndex(a.letter) : kF1KeyIndex + a.function - 1;
}

}  // namespace

ShellCommand PollAccelerators() {
    const int held = HeldModifiers();
    for (const CAccelerator& a : kAccelerators) {
        if (a.modifiers != held) continue;
        if (KeyPressedOnce(KeyIndex(a))) return a.command;
    }
    return ShellCommand::None;
}
