#pragma once
// A Dear ImGui context with no window, for the shell's UI code in a test: the
// default window's display size, the SDL backend's key indices, and a font
// atlas built before the first frame, as the live program has them.

#include <imgui.h>

namespace testing_support {

// The SDL backend's key indices (scancodes).
constexpr int kScancodeA = 4;
constexpr int kScancodeEnter = 40;
constexpr int kScancodeEscape = 41;
constexpr int kScancodeF6 = 63;
constexpr int Letter(char c) { return kScancodeA + (c - 'A'); }

/// Creates the context and makes it current; addFonts() puts the fonts into the atlas
/// before it is built. Destroy it with ImGui::DestroyContext.
template <class AddFonts>
ImGuiContext* CreateHeadlessContext(AddFonts addFonts) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(784, 791);
    io.DeltaTime = 1.0f / 60;
    io.KeyMap[ImGuiKey_A] = kScancodeA;
    io.KeyMap[ImGuiKey_Enter] = kScancodeEnter;
    io.KeyMap[ImGuiKey_Escape] = kScancodeEscape;
    addFonts();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    return context;
}

}  // namespace testing_support
