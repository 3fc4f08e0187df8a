// Where the settings file lives: beside the executable when one is there or
// its folder may be written, else in the user's config folder, made on the
// first write; a file once made never moves, and no key is lost.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/install_layout.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_location.h"

namespace {

// Builds a small tree under a temporary root: a "games" folder with the executable, and paths for
// a home that does not exist yet. The tests change permissions or add files, ask
// ChooseSettingsLocation for a place, and then check both the answer and what appeared on disk.
// Choosing must create nothing; only a write through CSettingsFile may.
class SettingsLocationTest : public ::testing::Test {
protected:
    std::string root, bin, exe, beside, config, inConfig;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-location-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bin = root + "/games";
        ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
        exe = bin + "/vovazudor";
        std::ofstream(exe) << "#!/bin/sh\n";
        beside = bin + "/vovazudor.ini";
        // Only the path is set. Neither home nor .config is created, so a test can tell whether
        // the program made them.
        config = root + "/home/.config";
        inConfig = config + "/vovazudor/vovazudor.ini";
    }
    // The tests leave folders read-only, and rm -rf could not empty those without the chmod.
    void TearDown() override { std::system(("chmod -R u+w '" + root + "'; rm -rf '" + root + "'").c_str()); }

    // The config path stands for XDG_CONFIG_HOME, and the null for a missing HOME.
    CSettingsLocation Choose() const { return ChooseSettingsLocation(exe, config.c_str(), nullptr); }
    void ReadOnlyBin() { ASSERT_EQ(chmod(bin.c_str(), 0555), 0); }
    void WritableBin() { ASSERT_EQ(chmod(bin.c_str(), 0755), 0); }
    /// Toggles both options the way the program does, through the chosen location.
    bool Toggle(int renderFast, int useGravity) {
        // The place is chosen again on each call, as at a new start of the program, so a file made
        // by one toggle decides where the next one goes.
        const CSettingsLocation where = Choose();
        // The flag lets the first write make the missing config folder; without it, a missing
        // folder is a failed write.
        CSettingsFile settings(where.path, where.inConfigFolder);
        // The second option is written only if the first succeeded.
        return settings.WriteInt("Option", "RenderFast", renderFast) &&
               settings.WriteInt("Option", "UseGravity", useGravity);
    }
    static bool Exists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }
};

TEST_F(SettingsLocationTest, AWritableExecutableFolderKeepsTheFileBesideTheExecutable) {
    EXPECT_EQ(Choose().path, beside);
    EXPECT_FALSE(Choose().inConfigFolder);
    ASSERT_TRUE(Toggle(0, 0));
    EXPECT_TRUE(Exists(beside));
    // The parent is checked, not just the settings folder, so even a half-made path would be
    // noticed.
    EXPECT_FALSE(Exists(root + "/home")) << "the config folder was made for nothing";
}

TEST_F(SettingsLocationTest, AReadOnlyExecutableFolderSendsTheFileToTheConfigFolderMadeOnTheFirstWrite) {
    ReadOnlyBin();
    EXPECT_EQ(Choose().path, inConfig);
    EXPECT_TRUE(Choose().inConfigFolder);
    EXPECT_FALSE(Exists(config)) << "nothing is made before the first toggle";
    ASSERT_TRUE(Toggle(0, 1));
    // Each fallback is the opposite of the value written, so neither check can pass on a missing
    // key.
    EXPECT_EQ(CSettingsFile(inConfig).GetInt("Option", "RenderFast", 1), 0);
    EXPECT_EQ(CSettingsFile(inConfig).GetInt("Option", "UseGravity", 0), 1);
    struct stat info {};
    ASSERT_EQ(stat((config + "/vovazudor").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a config folder is the user's own";
    EXPECT_FALSE(Exists(beside));
}

TEST_F(SettingsLocationTest, AFileBesideAReadOnlyExecutableStaysThere) {
    std::ofstream(beside) << "[Option]\nRenderFast=0\nColour=blue\n";
    ReadOnlyBin();
    // An existing file decides before the folder's permissions do. Sending the settings elsewhere
    // would hide the keys already in it.
    EXPECT_EQ(Choose().path, beside);
    EXPECT_FALSE(Exists(config));
}

TEST_F(SettingsLocationTest, NeitherDirectionMovesTheFileOrLosesAKey) {
    // Installed read-only: the options go to the config folder.
    ReadOnlyBin();
    ASSERT_TRUE(Toggle(0, 0));
    // The folder becomes writable later (a portable copy unpacked there): the file stays.
    WritableBin();
    // The folder beside the executable would now win for a first write, but the file already in
    // the config folder comes first.
    EXPECT_EQ(Choose().path, inConfig);
    ASSERT_TRUE(Toggle(1, 0));
    EXPECT_FALSE(Exists(beside));

    // And the other way: a file beside the executable stays when the folder turns read-only.
    std::system(("rm -rf '" + config + "'").c_str());
    // With the config copy removed and the folder writable, this toggle makes the file beside the
    // executable.
    ASSERT_TRUE(Toggle(0, 1));
    ASSERT_TRUE(Exists(beside));
    ReadOnlyBin();
    EXPECT_EQ(Choose().path, beside);
    EXPECT_EQ(CSettingsFile(Choose().path).GetInt("Option", "RenderFast", 1), 0);
    EXPECT_EQ(CSettingsFile(Choose().path).GetInt("Option", "UseGravity", 0), 1);
    EXPECT_FALSE(Exists(config));
}

// The arguments after the executable are XDG_CONFIG_HOME and HOME. An absolute XDG path wins; a
// null, empty or relative one falls back to .config under HOME.
TEST_F(SettingsLocationTest, ConfigHomeFollowsXdgThenHome) {
    ReadOnlyBin();
    const std::string home = root + "/home";
    EXPECT_EQ(ChooseSettingsLocation(exe, "/elsewhere/cfg", home.c_str()).path, "/elsewhere/cfg/vovazudor/vovazudor.ini");
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, home.c_str()).path, home + "/.config/vovazudor/vovazudor.ini");
    EXPECT_EQ(ChooseSettingsLocation(exe, "", home.c_str()).path, home + "/.config/vovazudor/vovazudor.ini");
    EXPECT_EQ(ChooseSettingsLocation(exe, "relative/cfg", home.c_str()).path,
              home + "/.config/vovazudor/vovazudor.ini")
        << "a relative XDG_CONFIG_HOME is ignored";
    // For a copy that is not installed, the path beside the executable is the last resort even
    // though its folder is read-only.
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, nullptr).path, beside) << "no home: beside, and a warning later";
}

TEST_F(SettingsLocationTest, WhenNeitherPlaceCanBeWrittenOneToggleWarnsOnceNamingTheFile) {
    ReadOnlyBin();
    // The folder above .config exists but may not be written, so the first write cannot make the
    // path below it.
    ASSERT_EQ(mkdir((root + "/home").c_str(), 0555), 0);  // the config folder cannot be made
    const CSettingsLocation where = Choose();
    CSettingsFile settings(where.path, where.inConfigFolder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    EXPECT_FALSE(settings.WriteInt("Option", "UseGravity", 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(inConfig), std::string::npos) << said;
    // Two failed writes, yet the only line break is the last character: one warning for both.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// --- An installed copy, and where recordings and screenshots go ---

/// Which copy runs, what is already there, and where its files must go.
struct PlaceCase {
    const char* label;
    bool installed;     ///< the install's desktop entry is in place
    bool fileBeside;    ///< a settings file beside the executable
    bool othersBeside;  ///< ... owned by another user (needs root to make)
    bool binWritable;
    // The table is built before any temporary folder exists, so it holds words that Named turns
    // into paths during the test.
    const char* settings;  ///< "beside" or "config"
    const char* output;    ///< "bin", "config folder" or "data"
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.label; }

class PlaceTest : public SettingsLocationTest, public ::testing::WithParamInterface<PlaceCase> {
protected:
    std::string Named(const std::string& where) const {
        if (where == "beside") return beside;
        if (where == "config") return inConfig;
        if (where == "bin") return bin;
        if (where == "data") return root + "/data/vovazudor";
        if (where == "config folder") return config + "/vovazudor";
        // No real path equals "?", so a mistyped word in the table fails the test.
        return "?";
    }
};

TEST_P(PlaceTest, SettingsAndOutputGoWhereTheCopyKeepsThem) {
    const PlaceCase& c = GetParam();
    // Only root may give a file to another user, so this row is skipped for others instead of
    // failing.
    if (c.othersBeside && geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    // The desktop entry is what marks a copy as installed. Its path is taken from the executable's
    // folder and may include folders of its own, hence mkdir -p on its parent.
    if (c.installed) {
        const std::string entry = bin + "/" + kInstalledDesktopEntry;
        ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + entry + "')\"").c_str()), 0);
        std::ofstream(entry) << "[Desktop Entry]\n";
    }
    if (c.fileBeside) std::ofstream(beside) << "[Option]\nRenderFast=0\n";
    if (c.othersBeside) {
        // Any owner other than root will do, since this row runs only as root.
        ASSERT_EQ(chown(beside.c_str(), 65534, 65534), 0);
    }
    // This comes last because the entry and the settings file must be made while the folder can
    // still be written.
    if (!c.binWritable) ReadOnlyBin();
    EXPECT_EQ(IsInstalledCopy(exe), c.installed);
    const std::string data = root + "/data";
    // HOME is null, so the config and data paths can come only from the two XDG arguments.
    const CSettingsLocation where = ChooseSettingsLocation(exe, config.c_str(), nullptr, data.c_str());
    EXPECT_EQ(where.path, Named(c.settings));
    EXPECT_EQ(where.inConfigFolder, std::string(c.settings) == "config");
    EXPECT_EQ(where.outputFolder, Named(c.output));
    EXPECT_FALSE(Exists(config)) << "nothing is made by choosing";
    EXPECT_FALSE(Exists(data));
}

// In a portable copy the recordings follow the settings: beside both, or both in the config
// folder. Another user's file beside the executable does not count, even in a writable folder. An
// installed copy ignores its own folder altogether, including a file left there, and keeps its
// output in the data folder, apart from the settings.
const PlaceCase kPlaces[] = {
    {"portable_writable_folder", false, false, false, true, "beside", "bin"},
    {"portable_read_only_folder", false, false, false, false, "config", "config folder"},
    {"portable_with_own_file_beside", false, true, false, false, "beside", "bin"},
    {"portable_with_another_users_file_beside", false, true, true, true, "config", "config folder"},
    {"installed_in_a_writable_folder_as_root_would_be", true, false, false, true, "config", "data"},
    {"installed_with_a_file_left_beside", true, true, false, true, "config", "data"},
    {"installed_read_only", true, false, false, false, "config", "data"},
};

// The labels serve as test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Copies, PlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.label; });

// The output folder depends on XDG_DATA_HOME only for an installed copy, so the desktop entry is
// made first. The rules are those of the config home: a null or relative value falls back to a
// folder under HOME.
TEST_F(SettingsLocationTest, DataHomeFollowsXdgThenHome) {
    const std::string entry = bin + "/" + kInstalledDesktopEntry;
    ASSERT_EQ(std::system(("mkdir -p \"$(dirname '" + entry + "')\"").c_str()), 0);
    std::ofstream(entry) << "[Desktop Entry]\n";
    const std::string home = root + "/home";
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, home.c_str(), "/elsewhere/data").outputFolder,
              "/elsewhere/data/vovazudor");
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, home.c_str(), nullptr).outputFolder,
              home + "/.local/share/vovazudor");
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, home.c_str(), "relative").outputFolder,
              home + "/.local/share/vovazudor");
    // No home at all: nowhere to keep anything, and never beside the executable.
    const CSettingsLocation homeless = ChooseSettingsLocation(exe, nullptr, nullptr, nullptr);
    // A portable copy without a home falls back to its own folder; an installed one gets an empty
    // path.
    EXPECT_EQ(homeless.path, "");
    EXPECT_EQ(homeless.outputFolder, "");
    CSettingsFile settings(homeless.path, homeless.inConfigFolder);
    testing::internal::CaptureStderr();
    // An empty path must make the write fail with its own message instead of being used as a file
    // name.
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no home folder"), std::string::npos) << said;
    EXPECT_FALSE(Exists(beside));
    // The lock file's name is the settings path plus ".lock", so an empty path would put a bare
    // ".lock" in the working folder.
    EXPECT_FALSE(Exists(".lock")) << "nothing in the working folder";
}

/// What stands where the config folder would be made, and what the warning must say.
struct ConfigHomeCase {
    const char* label;
    const char* make;    ///< shell commands run in root, making XDG_CONFIG_HOME = root/cfg
    const char* reason;  ///< part of the one line said
};

void PrintTo(const ConfigHomeCase& c, std::ostream* os) { *os << c.label; }

class ConfigHomeTest : public SettingsLocationTest, public ::testing::WithParamInterface<ConfigHomeCase> {};

TEST_P(ConfigHomeTest, AConfigHomeThatCannotHoldTheFileIsNamedAsSuch) {
    ReadOnlyBin();
    // The commands run inside root, so "cfg" there is the folder passed as XDG_CONFIG_HOME below.
    ASSERT_EQ(std::system(("cd '" + root + "' && " + GetParam().make).c_str()), 0);
    const std::string cfg = root + "/cfg";
    const CSettingsLocation where = ChooseSettingsLocation(exe, cfg.c_str(), nullptr);
    CSettingsFile settings(where.path, where.inConfigFolder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;
    // Something does stand at the path in each of these cases, so calling it missing would mislead
    // the user.
    EXPECT_EQ(said.find("does not exist"), std::string::npos) << said;
}

// The reasons start at "/cfg" because the part before it is the temporary root, known only at run
// time. In the last row cfg itself is fine and the file inside it is in the way, so the message
// must name the deeper path.
const ConfigHomeCase kConfigHomes[] = {
    {"a_file", "touch cfg", "/cfg is not a folder"},
    {"a_read_only_folder", "mkdir -m 0555 cfg", "/cfg cannot be written"},
    {"a_file_where_our_folder_goes", "mkdir cfg && touch cfg/vovazudor", "/cfg/vovazudor is not a folder"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ConfigHomeTest, ::testing::ValuesIn(kConfigHomes),
                         [](const ::testing::TestParamInfo<ConfigHomeCase>& info) { return info.param.label; });

}  // namespace
