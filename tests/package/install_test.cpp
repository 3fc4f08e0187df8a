// `cmake --install build --prefix P`: every file a desktop needs lands under P,
// the desktop entry, the metainfo and the man page pass their validators, and
// the installed program runs from there.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "installed_files.h"

namespace {

using package_testing::Quoted;
using package_testing::RunCommand;

// Looks at a finished install under VOVAZUDOR_INSTALL_PREFIX, which has to be filled before these
// tests run, since none of them installs anything. Paths relative to the prefix come mostly from
// the shared list in package_testing and are made absolute here. Files are then examined directly,
// or through shell tools whose exit status and combined output RunCommand hands back. The program
// itself is run for its help, its version and a short simulation. The tests share no state and can
// run in any order.
std::string Installed(const std::string& relative) { return std::string(VOVAZUDOR_INSTALL_PREFIX) + "/" + relative; }

std::string ReadText(const std::string& path) {
    // A file that cannot be opened gives an empty string and no error, so it shows up as failed
    // searches in the caller.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The value of `key=` in the desktop entry, or empty.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    std::string line;
    while (std::getline(lines, line)) {
        // The equals sign is part of the comparison, so asking for "Name" does not stop at a
        // "Name[ja]=" line. The first match in the file wins, whatever group it is in.
        if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    }
    return "";
}

class InstalledFile : public ::testing::TestWithParam<std::string> {};

TEST_P(InstalledFile, IsThereAndNotEmpty) {
    struct stat st {};
    // This must be an assertion that stops the test: if stat fails, the structure below holds
    // nothing but zeros.
    ASSERT_EQ(stat(Installed(GetParam()).c_str(), &st), 0) << Installed(GetParam()) << " is missing";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_GT(st.st_size, 0);
    const bool executable = GetParam() == package_testing::ExecutableFile();
    // The mask keeps only the permission bits. The main program alone must be 0755; everything
    // else in the list, the window part included, must be exactly 0644.
    EXPECT_EQ((st.st_mode & 0777), executable ? 0755u : 0644u);
}

INSTANTIATE_TEST_SUITE_P(Install, InstalledFile, ::testing::ValuesIn(package_testing::InstalledFiles()));

class InstalledIcon : public ::testing::TestWithParam<int> {};

TEST_P(InstalledIcon, IsAnRgbaPngOfItsSize) {
    int width = 0, height = 0, channels = 0;
    // stbi_info reads the image header without decoding pixels and reports the channels stored in
    // the file.
    ASSERT_TRUE(stbi_info(Installed(package_testing::IconFile(GetParam())).c_str(), &width, &height, &channels));
    EXPECT_EQ(width, GetParam());
    EXPECT_EQ(height, GetParam());
    EXPECT_EQ(channels, 4);  // transparent around the figure
}

INSTANTIATE_TEST_SUITE_P(Hicolor, InstalledIcon, ::testing::ValuesIn(package_testing::kIconSizes));

TEST(InstalledDesktopEntry, PassesDesktopFileValidateAndPointsAtTheInstall) {
    const std::string path = Installed(package_testing::DesktopFile());
    const auto validate = RunCommand("desktop-file-validate " + Quoted(path));
    EXPECT_EQ(validate.status, 0) << validate.output;
    // The validator can print warnings or hints and still exit with 0, so its output has to be
    // empty as well.
    EXPECT_EQ(validate.output, "");

    const std::string entry = ReadText(path);
    EXPECT_EQ(DesktopValue(entry, "Name"), "Vovazudor");
    EXPECT_NE(DesktopValue(entry, "Name[ja]"), "");
    EXPECT_NE(DesktopValue(entry, "Comment"), "");
    EXPECT_EQ(DesktopValue(entry, "Categories"), "Game;Simulation;");
    EXPECT_EQ(DesktopValue(entry, "Exec"), "vovazudor");
    // The icon is found by name in the hicolor theme, at every size.
    const std::string icon = DesktopValue(entry, "Icon");
    // An empty name would turn every path below into "/.png" and hide the real cause.
    ASSERT_NE(icon, "");
    for (int size : package_testing::kIconSizes) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        struct stat st {};
        EXPECT_EQ(stat(Installed("share/icons/hicolor/" + dir + "/apps/" + icon + ".png").c_str(), &st), 0) << dir;
    }
}

TEST(InstalledMetainfo, PassesAppstreamValidationAndNamesTheDesktopEntry) {
    const std::string path = Installed(package_testing::MetainfoFile());
    // Without network access the addresses in the metainfo are not fetched, so the result does not
    // depend on a connection. Only the exit status is judged, so remarks that leave it at 0 are
    // accepted.
    const auto validate = RunCommand("appstreamcli validate --no-net --no-color " + Quoted(path));
    EXPECT_EQ(validate.status, 0) << validate.output;

    const std::string xml = ReadText(path);
    EXPECT_NE(xml.find(std::string("<id>") + VOVAZUDOR_APP_ID + "</id>"), std::string::npos);
    // Starting at the closing bracket of the opening tag pins the whole text of the element and
    // leaves its attributes free.
    EXPECT_NE(xml.find(std::string(">") + VOVAZUDOR_APP_ID + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(xml.find("<release version=\"1.4\""), std::string::npos);
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\""), std::string::npos);
    EXPECT_NE(xml.find("<screenshot type=\"default\">"), std::string::npos);
    EXPECT_NE(xml.find("<summary>"), std::string::npos);
    EXPECT_NE(xml.find("<description>"), std::string::npos);
}

TEST(InstalledManPage, FormatsWithoutWarningsAndHasItsSections) {
    const std::string path = Installed("share/man/man6/vovazudor.6.gz");
    // With -z groff discards the formatted page, so any output is a complaint, and -ww turns on
    // all its warnings. A pipeline returns the status of its last command, here groff, so a
    // failing gzip is caught by the separate run below.
    const auto format = RunCommand("gzip -dc " + Quoted(path) + " | groff -man -Tutf8 -ww -z");
    EXPECT_EQ(format.status, 0);
    EXPECT_EQ(format.output, "");
    const auto source = RunCommand("gzip -dc " + Quoted(path));
    ASSERT_EQ(source.status, 0);
    EXPECT_NE(source.output.find(".TH VOVAZUDOR 6"), std::string::npos);
    for (const char* section : {".SH OPTIONS", ".SH CONTROLS", ".SH FILES", ".SH \"EXIT STATUS\"", ".SH \"SEE ALSO\""}) {
        EXPECT_NE(source.output.find(section), std::string::npos) << section;
    }
    // The statuses of an interrupted headless run, and where the full guide is.
    for (const char* status : {"\n.B 0\n", "\n.B 1\n", "\n.B 2\n", "\n.B 130\n", "\n.B 143\n"}) {
        // The newlines on both sides demand a line of its own, so "1" is not satisfied by "130".
        // By shell convention 130 is 128 + 2 for SIGINT and 143 is 128 + 15 for SIGTERM.
        EXPECT_NE(source.output.find(status), std::string::npos) << status;
    }
    EXPECT_NE(source.output.find("/usr/share/doc/vovazudor/README.md"), std::string::npos);
    // Where the settings live: beside the executable, else the user's config folder.
    EXPECT_NE(source.output.find("vovazudor.ini"), std::string::npos);
    EXPECT_NE(source.output.find("$XDG_CONFIG_HOME/vovazudor/vovazudor.ini"), std::string::npos);
    EXPECT_NE(source.output.find("~/.config/vovazudor/vovazudor.ini"), std::string::npos);
}

TEST(InstalledManPage, DescribesEveryOptionOfHelp) {
    const auto help = RunCommand(Quoted(Installed(package_testing::ExecutableFile())) + " --help");
    ASSERT_EQ(help.status, 0) << help.output;
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(help.output.begin(), help.output.end(), option); it != std::sregex_iterator();
         ++it) {
        options.insert(it->str());
    }
    // Guards against an empty or shrunken help text, with which the loop below would pass after
    // checking little or nothing.
    ASSERT_GE(options.size(), 5u) << help.output;

    const auto source = RunCommand("gzip -dc " + Quoted(Installed("share/man/man6/vovazudor.6.gz")));
    // Man pages write a literal hyphen as a backslash and a hyphen. Undoing that lets option names
    // be searched as the help prints them.
    const std::string man = std::regex_replace(source.output, std::regex(R"(\\-)"), "-");
    // The space or newline required after the name keeps an option from being found inside a
    // longer one that starts the same way.
    for (const std::string& o : options) {
        // Each option is described under its own .TP entry.
        EXPECT_TRUE(std::regex_search(man, std::regex("\\.TP\n\\.B[RI]? " + o + "( |\n)"))) << o;
    }
}

TEST(InstalledProgram, RunsFromThePrefix) {
    const std::string exe = Quoted(Installed(package_testing::ExecutableFile()));
    const auto version = RunCommand(exe + " --version");
    EXPECT_EQ(version.status, 0);
    // The output includes the error stream, so a single stray warning fails this too.
    EXPECT_EQ(version.output, "Vovazudor Version 1.4\n");
    const auto run = RunCommand(exe + " --simulate 10 --fast-forward 0 --trace -");
    EXPECT_EQ(run.status, 0) << run.output;
    // Counts the update records in the captured trace. Each search starts one character after the
    // last hit, so the loop moves on, and a run of 10 must give exactly 10.
    int updates = 0;
    for (std::size_t at = run.output.find("{\"update\":"); at != std::string::npos;
         at = run.output.find("{\"update\":", at + 1)) {
        ++updates;
    }
    EXPECT_EQ(updates, 10);
}

}  // namespace
