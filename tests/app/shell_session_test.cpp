// The shell around a recording or a replay: the record item asks the
// application to start or stop, the option toggles reach the world as edits a
// recorder sees, and while a recording plays they are refused and Escape ends it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "app/settings/settings_file.h"
#include "app/shell_ui.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"
#include "support/headless_imgui.h"

namespace {

using testing_support::CreateHeadlessContext;
using testing_support::kScancodeEscape;
using testing_support::Letter;

// Drives CShellUi by key presses in an ImGui context without a window and checks what comes out:
// requests the application takes, edits the world reports, and values in the settings file. The
// fixture connects a shell, a body view and this log, which is registered as the view's observer
// and keeps the edits in the order they arrive. Press and FileItem feed keys through whole frames,
// because the shell acts on input only while it is drawn. SetSession and SetExport put the shell
// in the state a recording or replay would.
class CEditLog : public IWorldEditObserver {
public:
    void OnEdit(const CWorldEdit& edit) override { edits.push_back(edit); }
    std::vector<CWorldEdit> edits;
};

class ShellSession : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-shell-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        settings_ = std::make_unique<CSettingsFile>(dir_ + "/vovazudor.ini");
        view_ = std::make_unique<CBodyView>(system_, profile_);
        view_->SetEditObserver(&log_);
        shell_ = std::make_unique<CShellUi>(*settings_);
        // The callback uses shell_, so the shell has to be made before the context.
        context_ = CreateHeadlessContext([this] { shell_->LoadFonts(); });
        Frame();
    }
    void TearDown() override {
        ImGui::DestroyContext(context_);
        // log_ is declared after view_ and would be destroyed before it. Resetting the view here
        // lets it go while its observer still exists.
        view_.reset();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    void Frame() {
        ImGui::NewFrame();
        shell_->Draw(*view_);
        ImGui::Render();
    }
    // One frame with the key down and one with it up. Without the second frame, another press of
    // the same key would look to ImGui like a key still held.
    void Press(int key, bool alt = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyAlt = alt;
        io.KeysDown[key] = true;
        Frame();
        io.KeysDown[key] = false;
        io.KeyAlt = false;
        Frame();
    }
    /// Chooses the file menu's item with access key letter.
    void FileItem(char letter) {
        Press(Letter('F'), true);
        Press(Letter(letter));
    }
    // Reads through a new CSettingsFile on the same path, so nothing held by settings_ can answer
    // for the file. -1 means the key is not there.
    int Setting(const char* key) const { return CSettingsFile(settings_->Path()).GetInt("Option", key, -1); }

    std::string dir_;
    std::unique_ptr<CSettingsFile> settings_;
    platform::FakeSystem system_;
    CFixedProfile profile_{1, 1};
    std::unique_ptr<CBodyView> view_;
    std::unique_ptr<CShellUi> shell_;
    CEditLog log_;
    ImGuiContext* context_ = nullptr;
};

TEST_F(ShellSession, TheRecordItemAsksOnceEachTime) {
    EXPECT_FALSE(shell_->TakeRecordRequest());
    FileItem('R');
    // Taking the request also clears it, so the application can ask after every frame and act once
    // for each choice.
    EXPECT_TRUE(shell_->TakeRecordRequest());
    EXPECT_FALSE(shell_->TakeRecordRequest()) << "one request per choice";
    EXPECT_FALSE(shell_->IsModalOpen()) << "the menu closed";
}

TEST_F(ShellSession, TheExportItemAsksOnlyOnceARecordingIsFinished) {
    FileItem('E');
    EXPECT_FALSE(shell_->TakeExportRequest()) << "greyed: nothing to export yet";
    // The second argument is what makes the export item available; the first can stay at its
    // defaults.
    shell_->SetExport(CExportShown{}, true);
    FileItem('E');
    EXPECT_TRUE(shell_->TakeExportRequest());
    EXPECT_FALSE(shell_->TakeExportRequest()) << "one request per choice";
    EXPECT_FALSE(shell_->IsModalOpen()) << "the menu closed";
}

TEST_F(ShellSession, OptionTogglesReachTheWorldAsEdits) {
    FileItem('G');
    FileItem('F');
    // Both options start switched on, so one choice each gives two edits with on set to false,
    // gravity first because it was chosen first.
    ASSERT_EQ(log_.edits.size(), 2u);
    EXPECT_EQ(log_.edits[0].kind, CWorldEdit::Gravity);
    EXPECT_FALSE(log_.edits[0].on);
    EXPECT_EQ(log_.edits[1].kind, CWorldEdit::FastForward);
    EXPECT_FALSE(log_.edits[1].on);
    EXPECT_EQ(Setting("UseGravity"), 0);
    EXPECT_EQ(Setting("RenderFast"), 0);
}

TEST_F(ShellSession, WhileARecordingPlaysTheOptionsStayAndEscapeEndsIt) {
    // The second argument marks a replay as running.
    shell_->SetSession(false, true);
    FileItem('G');
    FileItem('F');
    // Three places must stay untouched by the refused choices: the world's own values, the edit
    // log and the settings file.
    EXPECT_TRUE(view_->room.useGravity);
    EXPECT_TRUE(view_->fastForward);
    EXPECT_TRUE(log_.edits.empty());
    EXPECT_EQ(Setting("UseGravity"), -1) << "the settings file is not written";
    EXPECT_FALSE(shell_->TakeEndReplayRequest());
    Press(kScancodeEscape);
    EXPECT_TRUE(shell_->TakeEndReplayRequest());

    // With the replay flag off again, the same Escape press must leave no request behind.
    shell_->SetSession(false, false);
    Press(kScancodeEscape);
    EXPECT_FALSE(shell_->TakeEndReplayRequest()) << "Escape means nothing without a replay";
}

}  // namespace
