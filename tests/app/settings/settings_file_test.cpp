// The settings file: where it lives, what reads as which option value, and
// that a toggle rewrites only its own key, atomically, or says once why not.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings/settings_file.h"

namespace {

// Each test works on a settings file path in a fresh temporary folder. SetUp only names the file;
// a test that needs one calls Write first, so the others start from a missing file. Checks go
// through Read for the exact bytes, GetInt for the value and OtherFiles for what a write left
// behind.
class SettingsFileTest : public ::testing::Test {
protected:
    std::string dir;
    std::string path;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/vovazudor.ini";
    }
    void TearDown() override {
        // One test makes the folder read-only, and rm could not remove its entries without this.
        chmod(dir.c_str(), 0755);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Binary mode keeps CR LF and the byte-order mark exactly as given, and the temporary stream
    // has closed the file by the time the call returns.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Names in the folder other than the settings file: leftovers of a write.
    std::string OtherFiles() const {
        std::string names;
        DIR* d = opendir(dir.c_str());
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The lock file stays: removing it would let two writers lock different files.
            if (name != "." && name != ".." && name != "vovazudor.ini" && name != "vovazudor.ini.lock") {
                // The names are joined into one string so that a failed comparison with "" prints
                // what was left.
                names += name + " ";
            }
        }
        closedir(d);
        return names;
    }
};

struct ExecutablePath {
    const char* executable;
    const char* settings;
};

// Only a dot after the last slash counts, and not one that starts the name:
// "/opt/game.d/vovazudor" and ".vovazudor" have no extension, so ".ini" is added.
// "vova.zu.dor.bin" loses just ".bin".
const ExecutablePath kExecutablePaths[] = {
    {"/opt/game/vovazudor", "/opt/game/vovazudor.ini"},
    {"/opt/game/Zurodo.EXE", "/opt/game/Zurodo.ini"},
    {"/opt/game/vova.zu.dor.bin", "/opt/game/vova.zu.dor.ini"},
    {"/opt/game.d/vovazudor", "/opt/game.d/vovazudor.ini"},
    {"/opt/v1.4/build.x/vova.exe", "/opt/v1.4/build.x/vova.ini"},
    {"vovazudor", "vovazudor.ini"},
    {"./build/vovazudor", "./build/vovazudor.ini"},
    {"/opt/game/.vovazudor", "/opt/game/.vovazudor.ini"},
};

TEST(SettingsFilePath, ReplacesOnlyTheLastExtensionOfTheFileName) {
    for (const ExecutablePath& c : kExecutablePaths) {
        EXPECT_EQ(CSettingsFile::PathForExecutable(c.executable), c.settings) << c.executable;
    }
}

struct ReadCase {
    const char* label;
    const char* text;  // nullptr: no file at all
    int renderFast;    // read with fallback 1
    int useGravity;
};

// The fallback of 1 shows which rule applied: an absent key gives 1, a present key without a
// leading number gives 0. In "0x1" the digits stop at the x, which leaves 0, and "1x0" gives 1.
// The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
const ReadCase kReadCases[] = {
    {"missing file", nullptr, 1, 1},
    {"empty file", "", 1, 1},
    {"other section only", "[Settings]\nRenderFast=0\n", 1, 1},
    {"missing keys", "[Option]\nSomethingElse=0\n", 1, 1},
    {"one key missing", "[Option]\nUseGravity=0\n", 1, 0},
    {"zeros", "[Option]\nRenderFast=0\nUseGravity=0\n", 0, 0},
    {"two and minus one", "[Option]\nRenderFast=2\nUseGravity=-1\n", 2, -1},
    {"spaces and case", "  [option]  \r\n  renderfast = 0 \r\nUSEGRAVITY=7\r\n", 0, 7},
    // A present key reads as its leading integer, as the old profile reader took it; no digits read as 0.
    {"words", "[Option]\nRenderFast=yes\nUseGravity=on\n", 0, 0},
    {"hex reads its leading zero", "[Option]\nRenderFast=1x0\nUseGravity=0x1\n", 1, 0},
    {"trailing junk", "[Option]\nRenderFast=0abc\nUseGravity=1 # on\n", 0, 1},
    {"empty value", "[Option]\nRenderFast=\nUseGravity=   \n", 0, 0},
    {"signs", "[Option]\nRenderFast=+0\nUseGravity=-0\n", 0, 0},
    {"sign without digits", "[Option]\nRenderFast=-\nUseGravity=+x\n", 0, 0},
    {"too large saturates", "[Option]\nRenderFast=99999999999\nUseGravity=-99999999999\n", 2147483647,
     -2147483647 - 1},
    {"byte-order mark", "\xEF\xBB\xBF[Option]\r\nRenderFast=0\r\nUseGravity=0\r\n", 0, 0},
    {"byte-order mark, no break at the end", "\xEF\xBB\xBF[Option]\nRenderFast=0", 0, 1},
    {"key in a later section", "[Option]\n[Other]\nRenderFast=0\n", 1, 1},
    {"commented out", "[Option]\n;RenderFast=0\n#UseGravity=0\n", 1, 1},
    {"first of duplicates", "[Option]\nRenderFast=0\nRenderFast=1\n", 0, 1},
    {"no final line break", "[Option]\nRenderFast=0", 0, 1},
};

TEST_F(SettingsFileTest, ReadsEachOptionOrItsDefault) {
    for (const ReadCase& c : kReadCases) {
        // The file of the previous row has to go, or the row without a file would read it.
        unlink(path.c_str());
        if (c.text) Write(c.text);
        // A new object for each row, made after the file is in place, so nothing read for an
        // earlier row can carry over.
        CSettingsFile settings(path);
        EXPECT_EQ(settings.GetInt("Option", "RenderFast", 1), c.renderFast) << c.label;
        EXPECT_EQ(settings.GetInt("Option", "UseGravity", 1), c.useGravity) << c.label;
    }
}

TEST_F(SettingsFileTest, UnreadablePathGivesTheDefault) {
    // The path exists but cannot be read as a file, which must count as no settings and not as an
    // error value.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);  // a folder where the file should be
    EXPECT_EQ(CSettingsFile(path).GetInt("Option", "RenderFast", 1), 1);
}

TEST_F(SettingsFileTest, WriteCreatesTheFileAndReadsBack) {
    CSettingsFile settings(path);
    EXPECT_TRUE(settings.WriteInt("Option", "RenderFast", 0));
    EXPECT_EQ(Read(), "[Option]\nRenderFast=0\n");
    EXPECT_TRUE(settings.WriteInt("Option", "UseGravity", 0));
    EXPECT_EQ(Read(), "[Option]\nRenderFast=0\nUseGravity=0\n");
    // The object that wrote also reads the new value, not the fallback.
    EXPECT_EQ(settings.GetInt("Option", "RenderFast", 1), 0);
}

TEST_F(SettingsFileTest, ToggleTwiceWritesOneThenZero) {
    CSettingsFile settings(path);
    ASSERT_TRUE(settings.WriteInt("Option", "RenderFast", 1));
    // The fallback 7 is neither of the written values, so a key that never reached the file would
    // show. The new object has to take the value from the file.
    EXPECT_EQ(CSettingsFile(path).GetInt("Option", "RenderFast", 7), 1);
    ASSERT_TRUE(settings.WriteInt("Option", "RenderFast", 0));
    EXPECT_EQ(CSettingsFile(path).GetInt("Option", "RenderFast", 7), 0);
}

TEST_F(SettingsFileTest, WriteKeepsEveryOtherSectionAndKey) {
    // RenderFast stands only in [Later], so writing it to [Option] must add a key there and leave
    // the 5 alone. The new key goes after UseGravity and before the blank line, while UseGravity
    // changes in its place.
    Write("; made by hand\n"
          "[Recent File List]\n"
          "File1=/home/a/one.zrd\n"
          "\n"
          "[Option]\n"
          "Colour=blue\n"
          "UseGravity=1\n"
          "\n"
          "[Later]\n"
          "RenderFast=5\n");
    CSettingsFile settings(path);
    ASSERT_TRUE(settings.WriteInt("Option", "UseGravity", 0));
    ASSERT_TRUE(settings.WriteInt("Option", "RenderFast", 1));
    EXPECT_EQ(Read(),
              "; made by hand\n"
              "[Recent File List]\n"
              "File1=/home/a/one.zrd\n"
              "\n"
              "[Option]\n"
              "Colour=blue\n"
              "UseGravity=0\n"
              "RenderFast=1\n"
              "\n"
              "[Later]\n"
              "RenderFast=5\n");
}

// The new section takes CR LF from the existing lines, with one blank line between the sections.
TEST_F(SettingsFileTest, WriteAddsTheSectionAfterOthersAndKeepsCrLf) {
    Write("[Settings]\r\nPreviewPages=0\r\n");
    ASSERT_TRUE(CSettingsFile(path).WriteInt("Option", "RenderFast", 0));
    EXPECT_EQ(Read(), "[Settings]\r\nPreviewPages=0\r\n\r\n[Option]\r\nRenderFast=0\r\n");
}

TEST_F(SettingsFileTest, WriteReplacesTheFileAtomically) {
    Write("[Option]\nRenderFast=1\n");
    // A mode unlike the usual default, to show that the new file takes over the permissions of the
    // old.
    chmod(path.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // A reader holding the old file keeps seeing the old text: the new one is a new file renamed over it.
    std::ifstream oldReader(path);
    ASSERT_TRUE(CSettingsFile(path).WriteInt("Option", "RenderFast", 0));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // The open reader keeps the old inode in use, so its number cannot be given to the new file
    // and the two must differ.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    std::string oldLine;
    // The first call skips the "[Option]" header, the second reads the key.
    std::getline(oldReader, oldLine);
    std::getline(oldReader, oldLine);
    EXPECT_EQ(oldLine, "RenderFast=1");
    // The temporary file must be gone after the rename; the lock file is left out of this list.
    EXPECT_EQ(OtherFiles(), "");
}

TEST_F(SettingsFileTest, MissingFolderFailsOnceWithOneLineNamingTheFile) {
    const std::string missing = dir + "/no/such/folder/vovazudor.ini";
    CSettingsFile settings(missing);
    testing::internal::CaptureStderr();
    // Both writes must fail, but only the first may print: the object remembers that it has
    // warned.
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    EXPECT_FALSE(settings.WriteInt("Option", "UseGravity", 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(missing), std::string::npos) << said;
    // The first line break is also the last character, so exactly one line was said. With nothing
    // said, both sides would be npos and equal, which is why the search for the path above is
    // needed too.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    // A failed write does not disturb reading, which still gives the fallback.
    EXPECT_EQ(settings.GetInt("Option", "RenderFast", 1), 1);
}

TEST_F(SettingsFileTest, ReadOnlyFileIsLeftAlone) {
    // Also as root: the kernel lets root write anything, the program still leaves a 0444 file alone.
    Write("[Option]\nRenderFast=1\n");
    chmod(path.c_str(), 0444);
    CSettingsFile settings(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    // Writing the value the file already holds fails as well, so success never hides that the file
    // is read-only.
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 1));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_EQ(Read(), "[Option]\nRenderFast=1\n");
    EXPECT_EQ(OtherFiles(), "");
}

TEST_F(SettingsFileTest, ReadOnlyFolderIsLeftAlone) {
    // Also as root, as above.
    chmod(dir.c_str(), 0555);
    // There is no settings file yet, so the write would have to create one, and the folder's mode
    // forbids it.
    CSettingsFile settings(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
    // A failing stat is the expected result here: nothing exists at the path.
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0) << "a file appeared in the read-only folder";
    EXPECT_EQ(OtherFiles(), "");
}

}  // namespace
