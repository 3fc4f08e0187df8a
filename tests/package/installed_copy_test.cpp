// The installed copy as a user meets it: run (as root too) it writes only
// into that user's XDG folders, never beside the executable; its window's
// class is the one the desktop entry names; the shell completes its options
// and files by kind; and the packaged program is built with the hardening flags.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "installed_files.h"
#include "support/folder_entries.h"
#include "support/trace_reader.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

namespace {

using package_testing::Quoted;
using package_testing::RunCommand;
using testing_support::FolderEntries;
using testing_support::ReadFile;
using testing_support::StateDump;
using testing_support::WaitUntil;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

// Examines the packaged program from outside, using three things that must exist beforehand: the
// install prefix, the build folder and the package folder. Window tests start a private X server,
// launch the installed program with a scratch home, drive its menu by keys, and then look at
// files, state dumps and window properties. Completion tests source the installed script in bash
// with hand-made completion variables. Hardening tests search the symbol tables of object files
// and of the unpacked package, and skip themselves when VOVAZUDOR_HARDENED is false.
std::string Installed(const std::string& relative) { return std::string(VOVAZUDOR_INSTALL_PREFIX) + "/" + relative; }

// Command output ends in a newline that would spoil a path or a comparison. Only spaces and
// newlines at the end are removed, and an empty text stays empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

/// A scratch folder with a home in it, removed at the end.
class Scratch {
public:
    Scratch() {
        // This has to be a writable array, because mkdtemp replaces the X characters in place and
        // the result is read from it.
        char pattern[] = "/tmp/vovazudor-installed-copy-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        home = dir + "/home";
        mkdir(home.c_str(), 0755);
    }
    ~Scratch() { std::system(("rm -rf " + Quoted(dir)).c_str()); }
    std::string dir, home;
};

class InstalledWindow : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the program object goes first, then the folder it
    // works in, then the display it draws on. Keep this order.
    XvfbServer xvfb;
    Scratch scratch;
    std::unique_ptr<WindowProgram> program;

    void SetUp() override { ASSERT_TRUE(xvfb.start()) << "Xvfb did not start (is the package xvfb installed?)"; }

    /// The installed program in a window, with this scratch home and no XDG variables.
    void Start() {
        program = std::make_unique<WindowProgram>(xvfb.display(), Installed(package_testing::ExecutableFile()),
                                                  scratch.dir);
        // The environment has to be set before the launch below to reach the new process.
        program->SetEnvironment("HOME", scratch.home);
        // An empty XDG variable counts as unset, so the program must fall back to .config and
        // .local/share under the scratch home, whatever the machine running the tests has set.
        program->SetEnvironment("XDG_CONFIG_HOME", "");
        program->SetEnvironment("XDG_DATA_HOME", "");
        ASSERT_TRUE(program->Start({}));
        ASSERT_NE(program->WindowId(), "") << program->Stderr();
        // Waits until a window with exactly this title exists and has the focus; without focus,
        // later key presses might not reach it.
        program->Xdotool("search --sync --name '^Vovazudor$' windowfocus --sync");
        ASSERT_TRUE(program->WaitForFrames(20)) << program->Stderr();
    }
    /// Chooses the file menu's item with this access key.
    void FileMenu(const std::string& key) {
        StateDump d;
        ASSERT_TRUE(program->Key("alt+f", d));
        // The dump that comes back with the key press may be older than the opened menu, so the
        // menu is waited for if it is not open yet.
        ASSERT_TRUE(d.menuOpen || program->WaitUntil([](const StateDump& e) { return e.menuOpen; }));
        ASSERT_TRUE(program->Key(key, d));
        // Returning only once the menu has closed lets the next call send alt+f to the window and
        // not into a menu that is still open.
        ASSERT_TRUE(program->WaitUntil([](const StateDump& e) { return !e.menuOpen; }));
    }
};

TEST_F(InstalledWindow, WritesOnlyIntoTheUsersXdgFoldersNeverBesideItsExecutable) {
    // CI runs this as root, for whom the executable's folder is writable.
    const std::string games = Installed(package_testing::ExecutableFile().substr(0, package_testing::ExecutableFile().rfind('/')));
    // Taken before the program runs for the first time, even for its help, so a file left by any
    // of the runs makes a difference.
    const std::set<std::string> before = FolderEntries(games);
    const std::string settings = scratch.home + "/.config/vovazudor/vovazudor.ini";
    const std::string recordings = scratch.home + "/.local/share/vovazudor";

    // The space after "XDG_CONFIG_HOME=" makes it an empty value. The newline in the search below
    // demands that the settings path ends its line in the help.
    const auto help = RunCommand("env HOME=" + Quoted(scratch.home) + " XDG_CONFIG_HOME= " +
                                 Quoted(Installed(package_testing::ExecutableFile())) + " --help");
    EXPECT_NE(help.output.find(settings + "\n"), std::string::npos) << help.output;

    // A failed ASSERT inside a helper only leaves that helper. This wrapper makes the test itself
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(FileMenu("g"));  // gravity off
    // The file may be written a little after the menu closes, so it is polled. The comparison
    // covers the whole content, so any additional setting would fail.
    EXPECT_TRUE(WaitUntil([&] { return ReadFile(settings) == "[Option]\nUseGravity=0\n"; })) << ReadFile(settings);
    ASSERT_NO_FATAL_FAILURE(FileMenu("r"));  // a recording starts...
    EXPECT_TRUE(WaitUntil([&] { return FolderEntries(recordings).size() == 1; })) << program->Stderr();
    ASSERT_NO_FATAL_FAILURE(FileMenu("r"));  // ...and stops
    EXPECT_EQ(program->Stop(), 0) << program->Stderr();
    EXPECT_EQ(program->Stderr(), "");

    // Compared after the program has ended, so anything written while it shuts down is included.
    EXPECT_EQ(FolderEntries(games), before) << "a file appeared beside the executable";
    struct stat info {};
    ASSERT_EQ(stat(recordings.c_str(), &info), 0);
    // The scratch home starts out empty, so these are the permissions the program gave its own
    // folder: access for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(InstalledWindow, TheWindowsClassIsTheDesktopEntrysStartupWmClass) {
    std::ifstream entry(Installed(package_testing::DesktopFile()));
    std::string line, wanted;
    while (std::getline(entry, line)) {
        // rfind with position 0 tests whether the line starts with the text, and 15 is the length
        // of "StartupWMClass=".
        if (line.rfind("StartupWMClass=", 0) == 0) wanted = line.substr(15);
    }
    ASSERT_NE(wanted, "") << "the desktop entry names no StartupWMClass";

    ASSERT_NO_FATAL_FAILURE(Start());
    const auto prop = RunCommand("DISPLAY=" + xvfb.display() + " xprop -id " + program->WindowId() + " WM_CLASS");
    ASSERT_EQ(prop.status, 0) << prop.output;
    // WM_CLASS(STRING) = "instance", "class"
    const std::size_t comma = prop.output.find("\", \"");
    ASSERT_NE(comma, std::string::npos) << prop.output;
    // Skips the four characters between the two names. The closing quote stays, which is why one
    // is added to the wanted name: for a class Foo both sides read Foo followed by a quote.
    const std::string windowClass = Trimmed(prop.output.substr(comma + 4));
    EXPECT_EQ(windowClass, wanted + "\"") << prop.output;
    EXPECT_EQ(program->Stop(), 0);
}

// --- Shell completion ---

struct CompletionCase {
    const char* label;
    const char* typed;  ///< the words after the program's name; the last one is completed
    const char* offered;  ///< the completions, sorted, space-separated
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.label; }

class Completion : public ::testing::TestWithParam<CompletionCase> {
protected:
    Scratch scratch;

    /// What the installed completion offers for the typed words, sorted, in a folder holding
    /// a.rec, b.png, notes.txt and sub/.
    std::string Offered(const std::string& typed) {
        const std::string files = scratch.dir + "/files";
        // Safe to repeat within a test: mkdir -p and touch accept what is already there.
        std::system(("mkdir -p " + Quoted(files + "/sub") + " && cd " + Quoted(files) + " && touch a.rec b.png notes.txt").c_str());
        // Rebuilds by hand what bash passes to a completion function: the line, its words, the
        // index of the current word, and the command, current and previous word as arguments. A
        // trailing space adds an empty word, so "--replay " completes an empty argument.
        // "--replay=" becomes "--replay", "=" and an empty word, so the function sees "=" as the
        // previous word.
        const std::string script =
            "source " + Quoted(Installed(package_testing::CompletionFile())) + "\n" +
            "COMP_LINE=" + Quoted(std::string(VOVAZUDOR_INSTALL_PREFIX) + "/" + package_testing::ExecutableFile() +
                                  " " + typed) + "\n" +
            "read -ra COMP_WORDS <<< \"$COMP_LINE\"\n"
            "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
            // bash splits --option=value into three words
            "if [[ ${COMP_WORDS[-1]} == --*=* ]]; then w=${COMP_WORDS[-1]}; unset 'COMP_WORDS[-1]';"
            " COMP_WORDS+=(\"${w%%=*}\" = \"${w#*=}\"); fi\n"
            "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
            "_vovazudor \"${COMP_WORDS[0]}\" \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\"\n"
            "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '\n";
        // The script is kept outside the folder with the sample files, so it cannot turn up among
        // the completions.
        std::ofstream(scratch.dir + "/complete.sh") << script;
        // Error messages from bash are part of the output, so a script that breaks fails the
        // comparison. No completions at all gives an empty string.
        return Trimmed(RunCommand("cd " + Quoted(files) + " && bash ../complete.sh").output);
    }
};

TEST_P(Completion, OffersWhatTheOptionTakes) {
    EXPECT_EQ(Offered(GetParam().typed), GetParam().offered);
}

// The file cases depend on the sample files made by Offered. The folder "sub" is expected next to
// the matching files, because what the user wants may lie inside it.
const CompletionCase kCompletions[] = {
    {"an_option_from_its_start", "--rep", "--replay"},
    {"replay_takes_recordings", "--replay ", "a.rec sub"},
    {"replay_after_an_equals_sign", "--replay=", "a.rec sub"},
    {"screenshot_takes_pngs", "--screenshot ", "b.png sub"},
    {"trace_takes_any_file", "--trace n", "notes.txt"},
    {"gravity_is_0_or_1", "--gravity ", "0 1"},
    {"simulate_takes_all", "--simulate a", "all"},
    {"a_later_option", "--simulate 5 --tr", "--trace"},
};

INSTANTIATE_TEST_SUITE_P(Bash, Completion, ::testing::ValuesIn(kCompletions),
                         [](const ::testing::TestParamInfo<CompletionCase>& info) { return info.param.label; });

// A plain test on a parameterised fixture has no parameter, so GetParam must not be called here or
// in anything it uses.
TEST_F(Completion, EveryOptionOfHelpCompletes) {
    const auto help = RunCommand(Quoted(Installed(package_testing::ExecutableFile())) + " --help");
    std::set<std::string> options;
    std::istringstream words(help.output);
    std::string word;
    while (words >> word) {
        if (word.rfind("--", 0) != 0 || word.size() < 3) continue;
        // Cuts off whatever follows the name, so "--replay=FILE" gives "--replay". If nothing
        // follows, the position is npos and the whole word is kept.
        const std::size_t end = word.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", 2);
        options.insert(word.substr(0, end));
    }
    ASSERT_GE(options.size(), 5u) << help.output;
    // The added spaces let the first and last option be matched as whole words too, so a longer
    // option cannot stand in for a shorter one.
    const std::string offered = " " + Offered("--") + " ";
    for (const std::string& o : options) EXPECT_NE(offered.find(" " + o + " "), std::string::npos) << o;
}

// --- Hardening ---

/// Undefined symbols of an object file or the dynamic imports of a program.
std::string Imports(const std::string& file, bool dynamic) {
    // A linked program may have been stripped of its ordinary symbol table, while the dynamic one
    // must remain for loading. Object files have only the ordinary one.
    return RunCommand(std::string("nm ") + (dynamic ? "-D " : "") + "-u " + Quoted(file)).output;
}

// Fortified C library calls are named like __memcpy_chk. The length test leaves room for at least
// one character between prefix and suffix, and one such name is enough.
bool Fortified(const std::string& imports) {
    std::istringstream lines(imports);
    std::string line;
    while (std::getline(lines, line)) {
        // nm puts the name last on the line, after the letter U, so the text behind the last space
        // is taken. A line without spaces is used whole.
        std::string name = line.substr(line.find_last_of(' ') + 1);
        name = name.substr(0, name.find('@'));  // a program's imports carry their symbol version
        if (name.size() > 6 && name.compare(0, 2, "__") == 0 && name.compare(name.size() - 4, 4, "_chk") == 0 &&
            name != "__stack_chk_fail") {
            return true;
        }
    }
    return false;
}

class Hardening : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running at all.
        if (!VOVAZUDOR_HARDENED) GTEST_SKIP() << "this build type is not hardened (sanitizers, debug)";
    }
};

TEST_P(Hardening, TheProgramsOwnObjectsHaveTheStackProtectorAndFortifiedCalls) {
    // CMake keeps a target's objects in a folder named after it, so the parameters must be the
    // names of targets in the build.
    const std::string folder = std::string(VOVAZUDOR_BUILD_DIR) + "/CMakeFiles/" + GetParam() + ".dir";
    const auto found = RunCommand("find " + Quoted(folder) + " -name '*.o'");
    std::istringstream objects(found.output);
    std::string object;
    int count = 0, protectedCount = 0, fortifiedCount = 0;
    while (std::getline(objects, object)) {
        const std::string imports = Imports(object, false);
        ++count;
        if (imports.find("__stack_chk_fail") != std::string::npos) ++protectedCount;
        if (Fortified(imports)) ++fortifiedCount;
    }
    ASSERT_GT(count, 0) << "no objects in " << folder;
    // Not every function has a buffer to protect or a call to fortify, but some always do.
    EXPECT_GT(protectedCount, 0) << GetParam();
    EXPECT_GT(fortifiedCount, 0) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Targets, Hardening, ::testing::Values("vovacore", "vovahost", "vovaview", "vovazudor"));

/// The program and its window part, as the package holds them.
class PackagedProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(PackagedProgram, ImportsTheStackProtectorAndFortifiedCalls) {
    // This fixture does not share the SetUp above, so it has to skip by itself.
    if (!VOVAZUDOR_HARDENED) GTEST_SKIP() << "this build type is not hardened (sanitizers, debug)";
    Scratch scratch;
    // The star stays outside the quotes so that the shell expands it. The folder must hold exactly
    // one package, because the whole output is used as a single path below.
    const auto deb = RunCommand(std::string("ls ") + Quoted(VOVAZUDOR_PACKAGE_DIR) + "/*.deb");
    ASSERT_EQ(deb.status, 0) << deb.output;
    // Unpacks the files without installing them, so neither root rights nor a change to the system
    // is needed. The package's own paths begin with usr.
    const auto unpack = RunCommand("dpkg-deb -x " + Quoted(Trimmed(deb.output)) + " " + Quoted(scratch.dir));
    ASSERT_EQ(unpack.status, 0) << unpack.output;
    const std::string imports = Imports(scratch.dir + "/usr/" + GetParam(), true);
    EXPECT_NE(imports.find("__stack_chk_fail"), std::string::npos) << imports;
    EXPECT_TRUE(Fortified(imports)) << imports;
    const auto relro = RunCommand("readelf -d " + Quoted(scratch.dir + "/usr/" + GetParam()));
    // BIND_NOW makes the loader resolve all imports at start, which full RELRO needs before the
    // table of their addresses can become read-only.
    EXPECT_NE(relro.output.find("BIND_NOW"), std::string::npos) << "no full RELRO";
}

INSTANTIATE_TEST_SUITE_P(Files, PackagedProgram,
                         ::testing::Values(package_testing::ExecutableFile(), package_testing::WindowPartFile()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The parameters are paths, whose slashes are not allowed in test
                             // names, so the position picks the name. It must match the order of
                             // the values above.
                             return info.index == 0 ? std::string("Executable") : std::string("WindowPart");
                         });

}  // namespace
