// Where the settings file lives: beside the executable when one is there or
// its folder may be written, else in the user's config folder, made on the
// first write; a file once made never moves, and no key is lost.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/settings_file.h"
#include "app/settings_location.h"

namespace {

// Checks which path ChooseSettingsLocation picks for a made-up installation, and that reading and
// writing through that path keeps the options. SetUp builds a temporary root with an executable in
// a games folder, and composes the two candidate paths: beside the executable and in the config
// folder. Tests switch the games folder between read-only and writable, then compare Choose with
// those candidates. Toggle goes one step further and writes both options at the chosen place, so
// later calls to Choose see the file it left.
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
        // Only the text of the path is made here. Neither home nor .config exists yet, which lets
        // the tests see whether and when the code creates them.
        config = root + "/home/.config";
        inConfig = config + "/vovazudor/vovazudor.ini";
    }
    void TearDown() override { std::system(("chmod -R u+w '" + root + "'; rm -rf '" + root + "'").c_str()); }

    // The home argument is null, so in these tests the config folder comes from the config
    // argument alone.
    CSettingsLocation Choose() const { return ChooseSettingsLocation(exe, config.c_str(), nullptr); }
    // 0555 keeps the read and search bits, so a file already in the folder can still be found
    // while a new one cannot be made.
    void ReadOnlyBin() { ASSERT_EQ(chmod(bin.c_str(), 0555), 0); }
    void WritableBin() { ASSERT_EQ(chmod(bin.c_str(), 0755), 0); }
    /// Toggles both options the way the program does, through the chosen location.
    bool Toggle(int renderFast, int useGravity) {
        // The location is chosen anew on each call, as at a program start, so files left by an
        // earlier call count in the choice.
        const CSettingsLocation where = Choose();
        CSettingsFile settings(where.path, where.inConfigFolder);
        // The && stops at the first failed write, so UseGravity is not tried when RenderFast could
        // not be saved.
        return settings.WriteInt("Option", "RenderFast", renderFast) &&
               settings.WriteInt("Option", "UseGravity", useGravity);
    }
    // Any stat error counts as absent, including a missing parent folder.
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
    EXPECT_FALSE(Exists(root + "/home")) << "the config folder was made for nothing";
}

TEST_F(SettingsLocationTest, AReadOnlyExecutableFolderSendsTheFileToTheConfigFolderMadeOnTheFirstWrite) {
    ReadOnlyBin();
    EXPECT_EQ(Choose().path, inConfig);
    EXPECT_TRUE(Choose().inConfigFolder);
    EXPECT_FALSE(Exists(config)) << "nothing is made before the first toggle";
    ASSERT_TRUE(Toggle(0, 1));
    // In both reads the default is the opposite of the expected value, so a key that was never
    // written fails the test.
    EXPECT_EQ(CSettingsFile(inConfig).GetInt("Option", "RenderFast", 1), 0);
    EXPECT_EQ(CSettingsFile(inConfig).GetInt("Option", "UseGravity", 0), 1);
    struct stat info {};
    ASSERT_EQ(stat((config + "/vovazudor").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must grant nothing to
    // group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a config folder is the user's own";
    EXPECT_FALSE(Exists(beside));
}

TEST_F(SettingsLocationTest, AFileBesideAReadOnlyExecutableStaysThere) {
    // This has to come before ReadOnlyBin, since an ordinary user could not create the file
    // afterwards.
    std::ofstream(beside) << "[Option]\nRenderFast=0\nColour=blue\n";
    ReadOnlyBin();
    EXPECT_EQ(Choose().path, beside);
    EXPECT_FALSE(Exists(config));
}

TEST_F(SettingsLocationTest, NeitherDirectionMovesTheFileOrLosesAKey) {
    // Installed read-only: the options go to the config folder.
    ReadOnlyBin();
    ASSERT_TRUE(Toggle(0, 0));
    // The folder becomes writable later (a portable copy unpacked there): the file stays.
    WritableBin();
    // The file already in the config folder outweighs the writable folder. Switching here would
    // leave the saved options behind.
    EXPECT_EQ(Choose().path, inConfig);
    ASSERT_TRUE(Toggle(1, 0));
    EXPECT_FALSE(Exists(beside));

    // And the other way: a file beside the executable stays when the folder turns read-only.
    std::system(("rm -rf '" + config + "'").c_str());
    // With the config folder gone and the games folder still writable, this toggle starts over
    // beside the executable.
    ASSERT_TRUE(Toggle(0, 1));
    ASSERT_TRUE(Exists(beside));
    ReadOnlyBin();
    EXPECT_EQ(Choose().path, beside);
    EXPECT_EQ(CSettingsFile(Choose().path).GetInt("Option", "RenderFast", 1), 0);
    EXPECT_EQ(CSettingsFile(Choose().path).GetInt("Option", "UseGravity", 0), 1);
    EXPECT_FALSE(Exists(config));
}

// The folder is read-only so that the choice falls through to the config paths. Only the returned
// text is compared, so /elsewhere need not exist.
TEST_F(SettingsLocationTest, ConfigHomeFollowsXdgThenHome) {
    ReadOnlyBin();
    const std::string home = root + "/home";
    EXPECT_EQ(ChooseSettingsLocation(exe, "/elsewhere/cfg", home.c_str()).path, "/elsewhere/cfg/vovazudor/vovazudor.ini");
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, home.c_str()).path, home + "/.config/vovazudor/vovazudor.ini");
    EXPECT_EQ(ChooseSettingsLocation(exe, "", home.c_str()).path, home + "/.config/vovazudor/vovazudor.ini");
    EXPECT_EQ(ChooseSettingsLocation(exe, "relative/cfg", home.c_str()).path,
              home + "/.config/vovazudor/vovazudor.ini")
        << "a relative XDG_CONFIG_HOME is ignored";
    EXPECT_EQ(ChooseSettingsLocation(exe, nullptr, nullptr).path, beside) << "no home: beside, and a warning later";
}

TEST_F(SettingsLocationTest, WhenNeitherPlaceCanBeWrittenOneToggleWarnsOnceNamingTheFile) {
    ReadOnlyBin();
    ASSERT_EQ(mkdir((root + "/home").c_str(), 0555), 0);  // the config folder cannot be made
    const CSettingsLocation where = Choose();
    // Both writes go through one object, and the single line captured below shows that the second
    // failure stays silent.
    CSettingsFile settings(where.path, where.inConfigFolder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    EXPECT_FALSE(settings.WriteInt("Option", "UseGravity", 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(inConfig), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
