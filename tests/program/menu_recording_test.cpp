// The menu's record command in an installed copy: recordings go to the user's
// data folder, made private on the first one; a recording that cannot start
// says so in the window as well as on standard error; and however many
// recordings start within one second, each gets a name of its own.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/install_layout.h"
#include "support/folder_entries.h"
#include "support/program_copy.h"
#include "support/trace_reader.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

using testing_support::FolderEntries;
using testing_support::ReadFile;
using testing_support::StateDump;
using testing_support::WaitUntil;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

namespace {

/// A copy of the program laid out as an install lays it out (root/games/vovazudor and its desktop
/// entry under root/share), with a private home: root/home, its config and data folders unmade.
class InstalledLayout {
public:
    // Builds the whole tree before anything runs, but leaves home/.local unmade, so a test decides
    // what stands at the data path: nothing, a file, a read-only folder or a folder of taken
    // names. The program object stays null until Start().
    InstalledLayout() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vovazudor-menu-recording-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        games = root + "/games";
        home = root + "/home";
        data = home + "/.local/share";
        mkdir(games.c_str(), 0755);
        mkdir(home.c_str(), 0755);
        const std::string entry = games + "/" + kInstalledDesktopEntry;
        // An ofstream makes no folders, so the entry's parent has to exist before the entry is
        // written.
        std::system(("mkdir -p \"$(dirname '" + entry + "')\"").c_str());
        std::ofstream(entry) << "[Desktop Entry]\n";
        testing_support::CopyProgram(games + "/vovazudor", true);
    }
    // The program goes before the tree it runs from. Write permission is given back first because
    // a test may leave the data folder at 0555, and entries cannot be removed from a folder
    // without it.
    ~InstalledLayout() {
        program.reset();
        std::system(("chmod -R u+w '" + root + "'; rm -rf '" + root + "'").c_str());
    }

    // The environment has to be set before the launch. Empty XDG variables count as unset under
    // the base directory standard, so the data folder falls back to HOME/.local/share, which is
    // what data holds. On false the program object is kept, so the caller can still print its
    // standard error.
    bool Start(const std::string& display) {
        program = std::make_unique<WindowProgram>(display, games + "/vovazudor", root);
        program->SetEnvironment("HOME", home);
        program->SetEnvironment("XDG_CONFIG_HOME", "");
        program->SetEnvironment("XDG_DATA_HOME", "");
        if (!program->Start({}) || program->WindowId().empty()) return false;
        program->Xdotool("search --sync --name '^Vovazudor$' windowfocus --sync");
        return program->WaitForFrames(20);
    }
    /// The record command from the file menu, by its access keys.
    void Record() {
        // The same command starts and stops a recording, so callers must count their calls. A
        // failed ASSERT leaves only this method, which is why they wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        StateDump d;
        ASSERT_TRUE(program->Key("alt+f", d));
        // The dump that comes with the key press may already show the menu open; the wait is
        // needed only when it does not.
        ASSERT_TRUE(d.menuOpen || program->WaitUntil([](const StateDump& e) { return e.menuOpen; }))
            << "the file menu did not open";
        ASSERT_TRUE(program->Key("r", d));
        ASSERT_TRUE(program->WaitUntil([](const StateDump& e) { return !e.menuOpen; })) << "the menu stayed open";
    }
    std::string Recordings() const { return data + "/vovazudor"; }

    std::string root, games, home, data;
    std::unique_ptr<WindowProgram> program;
};

class MenuRecording : public ::testing::Test {
protected:
    // As a fixture member the server outlives the InstalledLayout local to each test body, so the
    // display is still there when the program is torn down.
    XvfbServer xvfb;
    void SetUp() override { ASSERT_TRUE(xvfb.start()) << "Xvfb did not start (is the package xvfb installed?)"; }
};

TEST_F(MenuRecording, AnInstalledCopyRecordsIntoAPrivateDataFolderItMakes) {
    InstalledLayout copy;
    ASSERT_TRUE(copy.Start(xvfb.display())) << copy.program->Stderr();
    ASSERT_NO_FATAL_FAILURE(copy.Record());
    // The file has to appear before the command is sent again, or the second call would not be
    // known to stop a running recording.
    ASSERT_TRUE(WaitUntil([&] { return FolderEntries(copy.Recordings()).size() == 1; })) << copy.program->Stderr();
    ASSERT_NO_FATAL_FAILURE(copy.Record());  // stop
    EXPECT_EQ(copy.program->Stop(), 0) << copy.program->Stderr();

    struct stat info {};
    ASSERT_EQ(stat(copy.Recordings().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's alone";
    const std::set<std::string> made = FolderEntries(copy.Recordings());
    ASSERT_EQ(made.size(), 1u);
    const std::string name = *made.begin();
    EXPECT_TRUE(std::regex_match(name, std::regex("vovazudor-[0-9]{8}-[0-9]{6}\\.rec"))) << name;
    EXPECT_NE(ReadFile(copy.Recordings() + "/" + name).find(" end"), std::string::npos);
    EXPECT_EQ(FolderEntries(copy.games), std::set<std::string>{"vovazudor"}) << "nothing beside the executable";
}

struct BlockedCase {
    const char* label;
    const char* blocker;  ///< what stands where the data folder would be made
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.label; }

// MenuRecording is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class MenuRecordingBlocked : public MenuRecording, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(MenuRecordingBlocked, SaysSoInTheWindowAndOnStandardError) {
    InstalledLayout copy;
    const std::string blocker = GetParam().blocker;
    // Held as a std::string, so == compares the text and not two pointers. Any value other than
    // "file" gives the read-only folder.
    if (blocker == "file") {
        std::system(("mkdir -p '" + copy.home + "/.local' && touch '" + copy.data + "'").c_str());
    } else {
        std::system(("mkdir -p '" + copy.data + "' && chmod 0555 '" + copy.data + "'").c_str());
    }
    ASSERT_TRUE(copy.Start(xvfb.display())) << copy.program->Stderr();
    ASSERT_NO_FATAL_FAILURE(copy.Record());
    ASSERT_TRUE(copy.program->WaitForModal("message")) << "no message in the window; stderr: "
                                                       << copy.program->Stderr();
    const std::string said = copy.program->Stderr();
    EXPECT_NE(said.find(copy.data), std::string::npos) << said;
    ASSERT_TRUE(copy.program->Key("Return"));
    EXPECT_TRUE(copy.program->WaitForModal("")) << "OK did not close the message";
    // A recording that never started leaves the status at 0, unlike one that breaks off midway,
    // which full_disk_test.cpp expects to end with 1.
    EXPECT_EQ(copy.program->Stop(), 0);
}

const BlockedCase kBlocked[] = {
    {"data_home_is_a_file", "file"},
    {"data_home_cannot_be_written", "read-only"},
};

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Folder, MenuRecordingBlocked, ::testing::ValuesIn(kBlocked),
                         [](const ::testing::TestParamInfo<BlockedCase>& info) { return info.param.label; });

TEST_F(MenuRecording, EveryRecordingGetsAFreeNameWhateverTheCountInOneSecond) {
    InstalledLayout copy;
    // Ten recordings already started in each second of the next two minutes.
    ASSERT_EQ(std::system(("mkdir -p '" + copy.Recordings() + "'").c_str()), 0);
    const std::time_t now = std::time(nullptr);
    // The range starts at the present second and must still cover the moment Record() is reached,
    // launch included.
    for (int second = 0; second < 120; ++second) {
        const std::time_t at = now + second;
        std::tm local{};
        localtime_r(&at, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        for (int n = 1; n <= 10; ++n) {
            // The first name of a second has no suffix and the next ones run from -2 to -10, so
            // the first free one is -11.
            const std::string suffix = n > 1 ? "-" + std::to_string(n) : "";
            std::ofstream(copy.Recordings() + "/vovazudor-" + stamp + suffix + ".rec") << "taken\n";
        }
    }
    const std::size_t before = FolderEntries(copy.Recordings()).size();
    ASSERT_TRUE(copy.Start(xvfb.display())) << copy.program->Stderr();
    ASSERT_NO_FATAL_FAILURE(copy.Record());
    // Overwriting a taken name would leave the count at before, and this wait would run out.
    ASSERT_TRUE(WaitUntil([&] { return FolderEntries(copy.Recordings()).size() == before + 1; }))
        << copy.program->Stderr();
    EXPECT_EQ(copy.program->Stop(), 0);
    EXPECT_EQ(copy.program->Stderr(), "");
    int eleventh = 0;
    for (const std::string& name : FolderEntries(copy.Recordings())) {
        if (std::regex_match(name, std::regex("vovazudor-[0-9]{8}-[0-9]{6}-11\\.rec"))) ++eleventh;
    }
    EXPECT_EQ(eleventh, 1) << "the eleventh name of its second";
}

}  // namespace
