// Ctrl+S over an existing file in the real program on a private X server:
// the settings file, the worst one to lose, survives the default answer and
// is replaced only after yes.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/live_session.h"
#include "support/trace_reader.h"

using testing_support::LiveSession;
using testing_support::ReadFile;
using testing_support::StateDump;
using testing_support::WindowProgram;

namespace {

ino_t Inode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SavePromptWindow : public LiveSession {
protected:
    /// Waits until the prompt or question shows ("" for none).
    void ExpectModal(const std::string& modal) {
        StateDump d;
        ASSERT_TRUE(program->WaitForModal(modal, d)) << "showing \"" << d.modal << "\", not \"" << modal << "\"";
    }
    /// The world runs again: no dialog is holding the keyboard, and the tick draws frames.
    bool WorldRuns() { return program->WaitForModal("") && program->WaitForMoreFrames(3); }
    /// Ctrl+S, then the name typed into the prompt once its field has the keyboard, then Enter.
    void SaveAs(const std::string& path) {
        Key("ctrl+s");
        ASSERT_TRUE(program->WaitUntil([](const StateDump& d) { return d.modal == "save" && d.textField; }))
            << "the save prompt's name field never took the keyboard";
        ASSERT_TRUE(program->Type(path)) << "the name never reached the prompt";
        Key("Return");
    }
};

TEST_F(SavePromptWindow, SavingOverTheSettingsFileAsksAndTheDefaultKeepsIt) {
    program = std::make_unique<WindowProgram>(xvfb.display());
    const std::string settings = program->Dir() + "/vovazudor.ini";
    const std::string text = "[Option]\nRenderFast=0\nUseGravity=0\nColour=blue\n";
    std::ofstream(settings, std::ios::binary) << text;
    ASSERT_NO_FATAL_FAILURE(Show(20));
    const ino_t before = Inode(settings);

    // Enter names the file, and Enter again is the question's default answer: no.
    ASSERT_NO_FATAL_FAILURE(SaveAs(settings));
    ASSERT_NO_FATAL_FAILURE(ExpectModal("replace"));
    ASSERT_NO_FATAL_FAILURE(Key("Return"));
    ASSERT_NO_FATAL_FAILURE(ExpectModal("save"));
    ASSERT_NO_FATAL_FAILURE(Key("Escape"));
    ASSERT_TRUE(WorldRuns()) << "the prompt is still open";
    EXPECT_EQ(ReadFile(settings), text) << "the file changed without a yes";
    EXPECT_EQ(Inode(settings), before);

    // Yes replaces it, with a new file renamed over the old one.
    ASSERT_NO_FATAL_FAILURE(SaveAs(settings));
    ASSERT_NO_FATAL_FAILURE(ExpectModal("replace"));
    ASSERT_NO_FATAL_FAILURE(Key("y"));
    ASSERT_TRUE(WorldRuns()) << "the prompt is still open after yes";
    EXPECT_EQ(ReadFile(settings), "");
    EXPECT_NE(Inode(settings), before);
    EXPECT_EQ(program->Stop(), 0) << program->Stderr();
}

}  // namespace
