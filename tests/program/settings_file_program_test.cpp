// The settings file as the real program uses it: --help names the file in
// use, an installed copy in a read-only folder keeps its options in the
// user's config folder, and a settings file written by hand (a byte-order
// mark, CRLF), through a link, or absurdly large still works or is left alone.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_copy.h"
#include "support/trace_reader.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

using testing_support::ReadFile;
using testing_support::StateDump;
using testing_support::WaitUntil;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

/// A copy of the program in a folder of its own, as an installation has it, with a private
/// config home beside it: root/games/vovazudor and root/config.
class InstalledCopy {
public:
    InstalledCopy() {
        char pattern[] = "/tmp/vovazudor-installed-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        bin = root + "/games";
        exe = bin + "/vovazudor";
        config = root + "/config";
        inConfig = config + "/vovazudor/vovazudor.ini";
        beside = bin + "/vovazudor.ini";
        mkdir(bin.c_str(), 0755);
        testing_support::CopyProgram(exe, false);
    }
    ~InstalledCopy() {
        Stop();
        std::system(("chmod -R u+w '" + root + "'; rm -rf '" + root + "'").c_str());
    }
    void SetBinMode(mode_t mode) { chmod(bin.c_str(), mode); }

    /// What --help prints, with this copy's config home.
    std::string Help() const {
        const std::string command = "XDG_CONFIG_HOME='" + config + "' '" + exe + "' --help";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        return out;
    }

    /// Starts the window program on display, with its state dumps and standard error kept beside root.
    bool Start(const std::string& display) {
        program_ = std::make_unique<WindowProgram>(display, exe, root);
        program_->SetEnvironment("XDG_CONFIG_HOME", config);
        return program_->Start({});
    }
    /// The running program; call after Start.
    WindowProgram& Program() { return *program_; }
    bool WaitForFrames(int frames) { return program_ && program_->WaitForFrames(frames); }
    int Stop() { return program_ ? program_->Stop() : -1; }
    std::string Stderr() const { return ReadFile(root + "/stderr.txt"); }

    std::string root, bin, exe, config, inConfig, beside;

private:
    std::unique_ptr<WindowProgram> program_;
};

struct HelpCase {
    const char* label;
    mode_t binMode;
    bool fileBeside;
    bool fileInConfig;
    bool namesConfig;
};

const HelpCase kHelpCases[] = {
    {"writable folder: beside the executable", 0755, false, false, false},
    {"read-only folder: the config folder", 0555, false, false, true},
    {"read-only folder with a file beside: that file", 0555, true, false, false},
    {"writable folder, file in the config folder: that file", 0755, false, true, true},
    {"files in both places: the one beside", 0755, true, true, false},
};

TEST(SettingsFileProgram, HelpNamesTheSettingsFileInUse) {
    for (const HelpCase& c : kHelpCases) {
        InstalledCopy copy;
        if (c.fileBeside) std::ofstream(copy.beside) << "[Option]\n";
        if (c.fileInConfig) {
            std::system(("mkdir -p '" + copy.config + "/vovazudor'").c_str());
            std::ofstream(copy.inConfig) << "[Option]\n";
        }
        copy.SetBinMode(c.binMode);
        const std::string help = copy.Help();
        const std::string expected = c.namesConfig ? copy.inConfig : copy.beside;
        EXPECT_NE(help.find(expected + "\n"), std::string::npos) << c.label << "\n" << help;
        EXPECT_FALSE(Exists(copy.config + "/vovazudor") && !c.fileInConfig) << c.label << ": --help made a folder";
    }
}

class SettingsFileWindow : public ::testing::Test {
protected:
    XvfbServer xvfb;

    void SetUp() override { ASSERT_TRUE(xvfb.start()) << "Xvfb did not start (is the package xvfb installed?)"; }
    void Xdo(const std::string& arguments) const {
        std::system(("DISPLAY=" + xvfb.display() + " xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }
    /// Presses and releases the keys, and waits until the program has taken them.
    static void Key(WindowProgram& program, const std::string& keys) {
        ASSERT_TRUE(program.Key(keys)) << keys << " never reached the program";
    }
    void FocusWindow() const {
        Xdo("search --sync --name '^Vovazudor$' windowfocus --sync");
    }
    /// The gravity item of the file menu, by its access keys.
    static void ToggleGravity(WindowProgram& program) { ChooseFromFileMenu(program, "g"); }
    /// Opens the file menu, and chooses the item with the letter there.
    static void ChooseFromFileMenu(WindowProgram& program, const std::string& letter) {
        StateDump d;
        ASSERT_TRUE(program.Key("alt+f", d));
        ASSERT_TRUE(d.menuOpen || program.WaitUntil([](const StateDump& e) { return e.menuOpen; }))
            << "the file menu did not open";
        ASSERT_TRUE(program.Key(letter, d));
        ASSERT_TRUE(!d.menuOpen || program.WaitUntil([](const StateDump& e) { return !e.menuOpen; }))
            << "the file menu stayed open";
    }
};

TEST_F(SettingsFileWindow, AReadOnlyInstallKeepsTheOptionsInTheConfigFolderAndTheyStayThere) {
    InstalledCopy copy;
    copy.SetBinMode(0555);
    ASSERT_TRUE(copy.Start(xvfb.display()));
    FocusWindow();
    ASSERT_TRUE(copy.WaitForFrames(20));
    EXPECT_FALSE(Exists(copy.config)) << "made before the first toggle";
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(copy.Program()));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(copy.inConfig) == "[Option]\nUseGravity=0\n"; })) << ReadFile(copy.inConfig);
    EXPECT_EQ(copy.Stop(), 0);
    EXPECT_EQ(copy.Stderr().find("cannot save"), std::string::npos) << copy.Stderr();
    EXPECT_FALSE(Exists(copy.beside));

    // The folder turns writable (the copy is made portable): the options stay where they are.
    copy.SetBinMode(0755);
    EXPECT_NE(copy.Help().find(copy.inConfig + "\n"), std::string::npos);
    ASSERT_TRUE(copy.Start(xvfb.display()));
    FocusWindow();
    ASSERT_TRUE(copy.WaitForFrames(20));
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(copy.Program()));  // gravity started off, as saved: this turns it on
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(copy.inConfig) == "[Option]\nUseGravity=1\n"; })) << ReadFile(copy.inConfig);
    EXPECT_EQ(copy.Stop(), 0);
    EXPECT_FALSE(Exists(copy.beside));
}

TEST_F(SettingsFileWindow, NeitherPlaceWritableWarnsOnceAndTheOptionsStillToggle) {
    InstalledCopy copy;
    mkdir(copy.config.c_str(), 0555);  // the config folder cannot take a new folder
    copy.SetBinMode(0555);
    ASSERT_TRUE(copy.Start(xvfb.display()));
    FocusWindow();
    ASSERT_TRUE(copy.WaitForFrames(20));
    EXPECT_EQ(copy.Stderr().find("cannot save"), std::string::npos) << "a warning before anything is saved";
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(copy.Program()));
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(copy.Program()));
    EXPECT_TRUE(WaitUntil([&] { return copy.Stderr().find("cannot save") != std::string::npos; }));
    EXPECT_EQ(copy.Stop(), 0);
    const std::string said = copy.Stderr();
    EXPECT_NE(said.find(copy.inConfig), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, once: " << said;
}

class SettingsFileBeside : public SettingsFileWindow {
protected:
    std::unique_ptr<WindowProgram> program;
    std::string settings;

    void SetUp() override {
        SettingsFileWindow::SetUp();
        program = std::make_unique<WindowProgram>(xvfb.display());
        settings = program->Dir() + "/vovazudor.ini";
    }
    void TearDown() override { program.reset(); }
    void Launch() {
        ASSERT_TRUE(program->Start({}));
        FocusWindow();
        ASSERT_TRUE(program->WaitForFrames(20)) << program->Stderr();
    }
};

TEST_F(SettingsFileBeside, AHandWrittenFileWithAByteOrderMarkAndCrLfIsReadAndKept) {
    std::ofstream(settings, std::ios::binary) << "\xEF\xBB\xBF[Option]\r\nRenderFast=0abc\r\nUseGravity=0\r\n";
    Launch();
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(*program));  // it starts off, as the file says: this turns it on
    const std::string expected = "\xEF\xBB\xBF[Option]\r\nRenderFast=0abc\r\nUseGravity=1\r\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(settings) == expected; })) << ReadFile(settings);
    ASSERT_NO_FATAL_FAILURE(ChooseFromFileMenu(*program, "f"));  // fast-forward started off too ("0abc" is 0): this turns it on
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(settings).find("RenderFast=1\r\n") != std::string::npos; }))
        << ReadFile(settings);
    EXPECT_EQ(program->Stop(), 0) << program->Stderr();
}

TEST_F(SettingsFileBeside, ALinkedSettingsFileIsWrittenThroughToItsTarget) {
    const std::string real = program->Dir() + "/dotfiles";
    ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
    std::ofstream(real + "/vovazudor.ini") << "[Option]\nRenderFast=1\n";
    ASSERT_EQ(symlink("dotfiles/vovazudor.ini", settings.c_str()), 0);
    Launch();
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(*program));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(real + "/vovazudor.ini") == "[Option]\nRenderFast=1\nUseGravity=0\n"; }))
        << ReadFile(real + "/vovazudor.ini");
    struct stat info {};
    ASSERT_EQ(lstat(settings.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a plain file";
    EXPECT_EQ(program->Stop(), 0) << program->Stderr();
}

TEST_F(SettingsFileBeside, ALockHeldByAnotherProgramCostsAToggleItsSaveNotTheWindow) {
    std::ofstream(settings) << "[Option]\nRenderFast=1\n";
    // Anyone who can open the lock file can hold it, for as long as they like.
    const int holder = open((settings + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    Launch();
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(*program));
    EXPECT_TRUE(WaitUntil([&] { return program->Stderr().find("cannot save") != std::string::npos; }))
        << program->Stderr();
    StateDump d;
    ASSERT_TRUE(program->WaitForMoreFrames(3)) << "the window stopped drawing";
    ASSERT_TRUE(program->Dump(d));
    EXPECT_FALSE(d.useGravity) << "the toggle was lost with its save";
    EXPECT_EQ(ReadFile(settings), "[Option]\nRenderFast=1\n");
    const std::string said = program->Stderr();
    EXPECT_NE(said.find("holds its lock file"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

    // Let go: the next toggle is saved.
    close(holder);
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(*program));
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(settings) == "[Option]\nRenderFast=1\nUseGravity=1\n"; }))
        << ReadFile(settings);
    EXPECT_EQ(program->Stop(), 0) << program->Stderr();
}

TEST_F(SettingsFileBeside, AnEightGigabyteSparseFileNeitherStopsTheProgramNorIsOverwritten) {
    const int fd = open(settings.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 8LL << 30), 0);
    close(fd);
    Launch();
    ASSERT_NO_FATAL_FAILURE(ToggleGravity(*program));
    EXPECT_TRUE(WaitUntil([&] { return program->Stderr().find("cannot save") != std::string::npos; }))
        << program->Stderr();
    EXPECT_EQ(program->Stop(), 0) << program->Stderr();
    struct stat info {};
    ASSERT_EQ(stat(settings.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 8LL << 30);
    const std::string said = program->Stderr();
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
