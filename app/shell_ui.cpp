#include "app/shell_ui.h"

#include <cmath>
#include <cstdio>

#include <imgui_freetype.h>

#include "app/accelerators.h"
#include "app/font_finder.h"
#include "app/network_window.h"
#include "app/settings/settings_file.h"
#include "app/shell_style.h"
#include "world/body_view.h"

namespace {

// Pixel height of the UI font at scale 1; the dialogs grow with it through their dialog units.
constexpr float kUiFontPixels = 16;
/// Shown beside the red dot while a recording is written.
constexpr char kRecordingMark[] = "記録中";
/// The export's texts: while it runs, when it is done, when it failed.
constexpr char kExportRunning[] = "動画を書き出し中";
constexpr char kExportDone[] = "動画を書き出しました";
constexpr char kExportFailed[] = "動画を書き出せませんでした";

bool CanRead(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

CShellUi::CShellUi(CSettingsFile& settings) : settings_(settings) {
    doc_.OnNewDocument();
}

void CShellUi::AddTexts(ImFontGlyphRangesBuilder& builder) const {
    CMenuBar::AddTexts(builder);
    about_.AddTexts(builder);
    controls_.AddTexts(builder);
    CPathPrompt::AddTexts(builder);
    CMessageDialog::AddHeadlines(builder);
    CControlsOverlay::AddTexts(builder);
    CStatusSigns::AddTexts(builder);
    CNetworkPrompt::AddTexts(builder);
    builder.AddText(kRecordingMark);
    builder.AddText(kExportRunning);
    builder.AddText(kExportDone);
    builder.AddText(kExportFailed);
    builder.AddText(kNetworkWindowTexts);
}

void CShellUi::LoadFonts(float scale) {
    ApplyShellStyle();
    ImGui::GetStyle().ScaleAllSizes(scale);
    // The font is made at its scaled size, not magnified: crisp at any resolution.
    const float pixels = kUiFontPixels * scale;
    ImGuiIO& io = ImGui::GetIO();
    // FreeType's hinting puts the kanji's thin horizontal strokes on whole pixel rows; the
    // built-in rasteriser smears them over two grey ones at this size.
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = 0;
    const std::optional<CFontFile> font = FindJapaneseFont();
    if (font && CanRead(font->path)) {
        // Latin, kana (half-width too) and the common kanji, plus any rarer character the shell itself shows.
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(io.Fonts->GetGlyphRangesJapanese());
        AddTexts(builder);
        builder.BuildRanges(&glyphRanges_);
        ImFontConfig config;
        config.FontNo = font->index;
        // Some 3000 glyphs: no horizontal oversampling keeps the atlas small, and snapping keeps kana crisp.
        config.OversampleH = 1;
        config.PixelSnapH = true;
        japaneseFont_ = io.Fonts->AddFontFromFileTTF(font->path.c_str(), pixels, &config, glyphRanges_.Data);
    }
    if (!japaneseFont_) {
        std::fprintf(stderr,
                     "vovazudor: no font with Japanese characters found, so the menu texts cannot be shown. "
                     "Install the package fonts-ipafont-gothic.\n");
        ImFontConfig config;
        config.SizePixels = pixels;
        io.Fonts->AddFontDefault(&config);
    }
    // The bar is one frame high; known now, so the view can be placed before the first frame.
    menuBarHeight_ = static_cast<int>(std::ceil(pixels + 2 * ImGui::GetStyle().FramePadding.y));
}

void CShellUi::Draw(CBodyView& view) {
    const bool dialogOpen = about_.IsOpen() || controls_.IsOpen() || prompt_.IsOpen() || message_.IsOpen() ||
                            networkPrompt_.IsOpen();
    ShellCommand command = ShellCommand::None;
    if (!dialogOpen && !menuBar_.IsPopupOpen()) {
        command = PollAccelerators();
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            // Escape takes the overlay away first; the replay ends with the next one.
            if (overlay_.IsShown()) {
                overlay_.Close();
            } else if (replaying_) {
                command = ShellCommand::EndReplay;
            }
        }
    }
    // Keys let go because the focus went elsewhere (Alt of Alt+Tab, say) are no menu keys.
    const CMenuChecks checks{view.fastForward, view.room.useGravity, recording_, paused_, fullscreen_, replaying_, exportable_};
    const ShellCommand chosen = menuBar_.Draw(checks, !dialogOpen && windowFocus_);
    if (chosen != ShellCommand::None) command = chosen;
    // Dialogs open here, outside the menu: a popup opened inside a menu closes with it.
    Execute(command, view);
    about_.Draw();
    controls_.Draw();
    prompt_.Draw(doc_);
    message_.Draw();
    if (networkPrompt_.Draw()) networkRequested_ = true;
    menuBarHeight_ = static_cast<int>(std::ceil(menuBar_.Height()));
    if (recording_) DrawRecordingMark();
    const float viewTop = static_cast<float>(menuBarHeight_);
    overlay_.Draw(viewTop);
    CSignState signs;
    signs.paused = paused_;
    signs.unfocused = !windowFocus_;
    signs.replaying = replaying_;
    signs.replayTick = replayTick_;
    signs.replayTicks = replayTicks_;
    signs.joystick = joystick_;
    signs.viewTop = viewTop;
    signs_.Draw(signs, now_);
    if (export_.kind != CExportShown::None) DrawExport();
    DrawNetworkTexts();
    modalOpen_ = menuBar_.IsPopupOpen() || menuBar_.HasKeyboard() || about_.IsOpen() || controls_.IsOpen() ||
                 prompt_.IsOpen() || message_.IsOpen() || networkPrompt_.IsOpen() ||
                 ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

void CShellUi::Execute(ShellCommand command, CBodyView& view) {
    switch (command) {
    // While a recording plays the options are its own: a toggle would make it diverge.
    case ShellCommand::FastForward:
        if (replaying_) break;
        view.ApplyEdit(CWorldEdit::SetFastForward(!view.fastForward));
        settings_.WriteInt("Option", "RenderFast", view.fastForward ? 1 : 0);
        break;
    case ShellCommand::Gravity:
        if (replaying_) break;
        view.ApplyEdit(CWorldEdit::SetGravity(!view.room.useGravity));
        settings_.WriteInt("Option", "UseGravity", view.room.useGravity ? 1 : 0);
        break;
    case ShellCommand::Record: recordRequested_ = true; break;
    case ShellCommand::Pause: paused_ = !paused_; break;
    case ShellCommand::Restart:
        if (!replaying_) restartRequested_ = true;  // the recording has its own restarts
        break;
    case ShellCommand::Fullscreen: fullscreenRequested_ = true; break;
    case ShellCommand::Screenshot: screenshotRequested_ = true; break;
    case ShellCommand::ControlsHelp: overlay_.Toggle(); break;
    case ShellCommand::Export: exportRequested_ = exportable_; break;
    case ShellCommand::EndReplay: endReplayRequested_ = true; break;
    case ShellCommand::Exit: quit_ = true; break;
    case ShellCommand::KeyHelp: controls_.Open(); break;
    case ShellCommand::About: about_.Open(); break;
    case ShellCommand::FileNew: doc_.OnNewDocument(); break;
    case ShellCommand::FileOpen: prompt_.Open(CPathPrompt::OpenFile, doc_.PathName()); break;
    case ShellCommand::FileSave: Save(); break;
    // A session starts in a fresh world: a replay or a session running now ends with it.
    case ShellCommand::HostSession: networkPrompt_.Open(CNetworkPrompt::Host); break;
    case ShellCommand::JoinSession: networkPrompt_.Open(CNetworkPrompt::Join); break;
    case ShellCommand::NextPane:
    case ShellCommand::PreviousPane:
    case ShellCommand::None: break;  // one pane only: nothing to switch to
    }
}

void CShellUi::Save() {
    // An opened or saved document that has not changed is what its file holds: writing it
    // again could only replace the file's text with the empty document.
    if (!doc_.PathName().empty() && !doc_.IsModified()) return;
    // A document with a file saves to it; only one without asks for a name.
    std::string error;
    if (doc_.PathName().empty() || !doc_.OnSaveDocument(doc_.PathName(), error)) {
        prompt_.Open(CPathPrompt::SaveFile, doc_.PathName());
    }
}

void CShellUi::DrawRecordingMark() const {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float font = ImGui::GetFontSize();
    const ImVec2 text = ImGui::CalcTextSize(kRecordingMark);
    const float top = static_cast<float>(menuBarHeight_) + font * 0.5f;
    const float textX = size.x - text.x - font * 0.5f;
    list->AddCircleFilled(ImVec2(textX - font * 0.6f, top + font * 0.5f), font * 0.35f, IM_COL32(230, 30, 30, 255));
    list->AddText(ImVec2(textX, top), IM_COL32(255, 255, 255, 255), kRecordingMark);
}

void CShellUi::DrawExport() const {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float font = ImGui::GetFontSize();
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const ImVec2 at(font * 0.5f, size.y - font * 2.0f);
    std::string line;
    switch (export_.kind) {
    case CExportShown::Running: {
        line = std::string(kExportRunning) + "  " + std::to_string(export_.done) + "/" + std::to_string(export_.total);
        // A bar of ten font heights above the text, filled as far as the ticks done.
        const float width = font * 10.0f;
        const float filled = export_.total > 0 ? width * static_cast<float>(export_.done) /
                                                     static_cast<float>(export_.total)
                                               : 0.0f;
        const ImVec2 top(at.x, at.y - font * 0.8f);
        list->AddRectFilled(top, ImVec2(top.x + filled, top.y + font * 0.5f), IM_COL32(80, 160, 255, 255));
        list->AddRect(top, ImVec2(top.x + width, top.y + font * 0.5f), white);
        break;
    }
    case CExportShown::Done: line = std::string(kExportDone) + ": " + export_.file; break;
    case CExportShown::Failed: line = std::string(kExportFailed) + ": " + export_.error; break;
    case CExportShown::None: return;
    }
    list->AddText(at, white, line.c_str());
}

void CShellUi::DrawNetworkTexts() const {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const float font = ImGui::GetFontSize();
    // Below the frame-rate read-out in the same corner.
    const float top = static_cast<float>(menuBarHeight_) + font * 2.0f;
    if (!networkCorner_.empty()) {
        list->AddText(ImVec2(font * 0.5f, top), IM_COL32(255, 255, 255, 255), networkCorner_.c_str());
    }
    if (networkMessage_.empty()) return;
    // In the middle of the view, on a dark band so it reads over the floor.
    const ImVec2 text = ImGui::CalcTextSize(networkMessage_.c_str());
    const ImVec2 at((size.x - text.x) * 0.5f, (size.y - text.y) * 0.5f);
    list->AddRectFilled(ImVec2(at.x - font, at.y - font * 0.5f), ImVec2(at.x + text.x + font, at.y + text.y + font * 0.5f),
                        IM_COL32(0, 0, 0, 170), font * 0.3f);
    list->AddText(at, IM_COL32(255, 255, 255, 255), networkMessage_.c_str());
}

bool CShellUi::IsModalOpen() const { return modalOpen_; }

const char* CShellUi::ModalName() const {
    if (about_.IsOpen()) return "about";
    if (controls_.IsOpen()) return "controls";
    if (message_.IsOpen()) return "message";
    if (networkPrompt_.IsOpen()) return networkPrompt_.CurrentMode() == CNetworkPrompt::Host ? "host" : "join";
    if (prompt_.IsOpen()) {
        if (prompt_.IsAskingToReplace()) return "replace";
        return prompt_.CurrentMode() == CPathPrompt::OpenFile ? "open" : "save";
    }
    return "";
}

int CShellUi::MenuBarHeight() const { return menuBarHeight_; }

bool CShellUi::QuitRequested() const { return quit_; }
