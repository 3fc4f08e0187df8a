#pragma once
// Where keys sit in ImGui's key-down array. ImGui 1.86 names only a few
// keys; letters follow the backend's code for A (the SDL backend uses
// scancodes, in which A to Z and F1 to F12 are contiguous).

#include <imgui.h>

/// SDL's scancode of F1, the backend's index for it.
constexpr int kF1KeyIndex = 58;
/// SDL's scancode of the Pause key.
constexpr int kPauseKeyIndex = 72;
/// SDL's scancodes of the two Alt keys.
constexpr int kLeftAltKeyIndex = 226;
constexpr int kRightAltKeyIndex = 230;

/// Index of an upper-case letter key, or -1 when the backend maps no letters.
inline int LetterKeyIndex(char letter) {
    const int a = ImGui::GetIO().KeyMap[ImGuiKey_A];
    if (a < 0 || letter < 'A' || letter > 'Z') return -1;
    return a + (letter - 'A');
}

/// The key went down in this frame (no repeats); false for an unmapped key.
inline bool KeyPressedOnce(int index) { return index >= 0 && ImGui::IsKeyPressed(index, false); }

/// The same for a key ImGui names (Enter, Escape, the arrows).
inline bool NamedKeyPressedOnce(ImGuiKey_ key) { return KeyPressedOnce(ImGui::GetKeyIndex(key)); }
