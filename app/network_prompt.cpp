/*
 * Runs a modal ImGui dialog that asks for a port or a peer address and keeps the text once it
 * parses. Open only records the request; Draw, called each frame, opens the popup, shows it and
 * checks the entry. A rejected entry leaves the dialog up with a reason, which appears from the
 * next frame on.
 */
#include "app/network_prompt.h"

#include <cstring>
#include <initializer_list>

#include <imgui.h>

#include "app/key_index.h"
#include "net/net_options.h"

namespace {

// ImGui takes the part from "###" on as the window's identity, so both captions belong to the one
// popup that Draw opens by that part alone.
const char kHostCaption[] = "ﾈｯﾄﾜｰｸ対戦のﾎｽﾄ###network-prompt";
const char kJoinCaption[] = "ﾈｯﾄﾜｰｸ対戦に参加###network-prompt";
const char kPortLabel[] = "待ち受けるﾎﾟｰﾄ番号:";
const char kAddressLabel[] = "ﾎｽﾄのｱﾄﾞﾚｽとﾎﾟｰﾄ (例 192.168.1.20:7000):";
const char kNote[] = "新しいﾜｰﾙﾄﾞで対戦を始めます。";
const char kOkButton[] = "OK";
const char kCancelButton[] = "キャンセル";
const char kBadPort[] = "ﾎﾟｰﾄ番号 (1〜65535) を入力してください。";
const char kBadAddress[] = "ﾎｽﾄ:ﾎﾟｰﾄ の形で入力してください。";
/// The port offered first; any free one will do.
const char kDefaultPort[] = "7000";

/// The text as the session's value; false with the reason to show.
bool Accept(CNetworkPrompt::Mode mode, const std::string& text, std::string& error) {
    std::string ignored, host;
    std::uint16_t port = 0;
    if (mode == CNetworkPrompt::Host) {
        // Port 0 is refused even when it parses. The parser's own message goes to ignored, as the
        // dialog shows a fixed text instead.
        if (net::ParsePort(text, "--host", port, ignored) && port != 0) return true;
        error = kBadPort;
        return false;
    }
    if (net::ParsePeerAddress(text, host, port, ignored)) return true;
    error = kBadAddress;
    return false;
}

}  // namespace

void CNetworkPrompt::Open(Mode mode) {
    mode_ = mode;
    // strncpy fills the rest with zeros, so nothing of an earlier entry remains, and the last byte
    // is left out as the terminator.
    std::strncpy(text_, mode == Host ? kDefaultPort : "", sizeof text_ - 1);
    error_.clear();
    openRequested_ = true;
}

bool CNetworkPrompt::Draw() {
    // OpenPopup has to run in the same ImGui ID scope as BeginPopupModal, hence the wait for Draw.
    if (openRequested_) {
        ImGui::OpenPopup("###network-prompt");
        openRequested_ = false;
        focusText_ = true;
    }
    // Height 0 fits the window to its content, so it grows when the error line appears.
    ImGui::SetNextWindowSize(ImVec2(ImGui::GetFontSize() * 26, 0), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    open_ = ImGui::BeginPopupModal(mode_ == Host ? kHostCaption : kJoinCaption, nullptr, flags);
    if (!open_) return false;
    ImGui::TextUnformatted(mode_ == Host ? kPortLabel : kAddressLabel);
    // The focus goes to the next widget, the text field, and only once; asking every frame would
    // keep pulling it back from the buttons.
    if (focusText_) {
        ImGui::SetKeyboardFocusHere();
        focusText_ = false;
    }
    ImGui::SetNextItemWidth(-1);
    const bool entered = ImGui::InputText("##network-text", text_, sizeof text_, ImGuiInputTextFlags_EnterReturnsTrue);
    textActive_ = ImGui::IsItemActive();
    ImGui::TextUnformatted(kNote);
    if (!error_.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(200, 0, 0, 255));
        ImGui::TextWrapped("%s", error_.c_str());
        ImGui::PopStyleColor();
    }
    const float buttonWidth = ImGui::GetFontSize() * 5;
    // Aligns the two buttons to the right: with a 16 pixel font and a spacing of 8, the row starts
    // 168 pixels before the content's right edge.
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * buttonWidth - ImGui::GetStyle().ItemSpacing.x);
    const bool ok = ImGui::Button(kOkButton, ImVec2(buttonWidth, 0));
    ImGui::SameLine();
    const bool cancel = ImGui::Button(kCancelButton, ImVec2(buttonWidth, 0)) || NamedKeyPressedOnce(ImGuiKey_Escape);
    bool accepted = false;
    // Cancel wins if both happen in one frame. value_ changes only on acceptance, so a cancelled
    // dialog leaves the previous value.
    if (!cancel && (ok || entered)) {
        accepted = Accept(mode_, text_, error_);
        if (accepted) value_ = text_;
    }
    if (cancel || accepted) {
        ImGui::CloseCurrentPopup();
        // Cleared at once, so IsOpen is already false when this Draw returns.
        open_ = false;
    }
    ImGui::EndPopup();
    return accepted;
}

void CNetworkPrompt::AddTexts(ImFontGlyphRangesBuilder& builder) {
    for (const char* text : {kHostCaption, kJoinCaption, kPortLabel, kAddressLabel, kNote, kCancelButton, kBadPort,
                             kBadAddress}) {
        builder.AddText(text);
    }
}
