// The document's open and save: every failure told wholly in the UI's
// language, and a save that replaces a file leaves it intact until the new
// one is complete, writes through a symbolic link and obeys the mode bits.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/body_doc.h"

namespace {

class BodyDocTest : public ::testing::Test {
protected:
    std::string dir;
    CBodyDoc doc;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-doc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        doc.OnNewDocument();
    }
    void TearDown() override { std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str()); }
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

/// Letters of the Latin alphabet in text once the path is taken out: an English word slipped in.
std::string LatinLeft(std::string text, const std::string& path) {
    const size_t at = text.find(path);
    if (at != std::string::npos) text.erase(at, path.size());
    std::string letters;
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += c;
    }
    return letters;
}

struct OpenCase {
    const char* label;
    const char* name;     // below the test folder
    const char* reason;   // the Japanese reason in the message
};

const OpenCase kOpenCases[] = {
    {"missing file", "/missing.zrd", "ファイルまたはフォルダが見つかりません"},
    {"missing folder", "/no/such/folder/x.zrd", "ファイルまたはフォルダが見つかりません"},
    {"a file where a folder should be", "/plain/x.zrd", "途中の名前がフォルダではありません"},
    {"a name too long", "/@", "ファイル名が長すぎます"},
    {"a loop of links", "/loop", "シンボリックリンクが循環しています"},
};

TEST_F(BodyDocTest, AFileThatCannotBeOpenedIsToldWhollyInJapanese) {
    Write(dir + "/plain", "");
    ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);
    for (const OpenCase& c : kOpenCases) {
        std::string path = dir + c.name;
        if (path.back() == '@') path = dir + "/" + std::string(300, 'n');
        std::string error;
        EXPECT_FALSE(doc.OnOpenDocument(path, error)) << c.label;
        EXPECT_EQ(error, "開けません: " + path + " (" + c.reason + ")") << c.label;
        EXPECT_EQ(LatinLeft(error, path), "") << c.label << ": " << error;
        EXPECT_EQ(doc.PathName(), "") << c.label;
    }
    std::string error;
    EXPECT_FALSE(doc.OnOpenDocument(dir, error));
    EXPECT_EQ(error, "フォルダです: " + dir);
}

TEST_F(BodyDocTest, AFileThatCannotBeSavedIsToldWhollyInJapanese) {
    for (const char* name : {"/no/such/folder/x.zrd", "/" "@"}) {
        std::string path = dir + name;
        if (path.back() == '@') path = dir + "/" + std::string(300, 'n');
        std::string error;
        EXPECT_FALSE(doc.OnSaveDocument(path, error)) << name;
        EXPECT_EQ(error.rfind("保存できません: ", 0), 0u) << error;
        EXPECT_EQ(LatinLeft(error, path), "") << error;
    }
}

TEST_F(BodyDocTest, SaveReplacesAFileWithANewOneRenamedOverIt) {
    const std::string path = dir + "/game.zrd";
    Write(path, "old contents");
    chmod(path.c_str(), 0604);
    std::ifstream oldReader(path);  // sees the old file to the end
    std::string error;
    ASSERT_TRUE(doc.OnSaveDocument(path, error)) << error;
    EXPECT_EQ(Read(path), "");
    std::string old;
    std::getline(oldReader, old);
    EXPECT_EQ(old, "old contents") << "the old file was emptied in place";
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_EQ(doc.Title(), "game.zrd");
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0) << "a temporary file was left";
}

TEST_F(BodyDocTest, SaveRemovesWhatAKilledSaveLeftButNotTheTemporaryOfOneStillWriting) {
    const std::string path = dir + "/game.zrd";
    Write(path, "old");
    // A save killed before its rename leaves its temporary, which no one holds.
    Write(path + ".tmp-Ab12Cd", "cut short");
    // A save running now in another program holds its temporary locked.
    const int live = open((path + ".tmp-Live01").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    std::string error;
    ASSERT_TRUE(doc.OnSaveDocument(path, error)) << error;
    EXPECT_NE(access((path + ".tmp-Ab12Cd").c_str(), F_OK), 0) << "the killed save's temporary is still there";
    EXPECT_EQ(access((path + ".tmp-Live01").c_str(), F_OK), 0) << "a live save's temporary was taken away";
    close(live);
}

TEST_F(BodyDocTest, SaveWritesThroughALinkAndRefusesAReadOnlyFileAsRootToo) {
    Write(dir + "/target.zrd", "old");
    ASSERT_EQ(symlink("target.zrd", (dir + "/link.zrd").c_str()), 0);
    std::string error;
    ASSERT_TRUE(doc.OnSaveDocument(dir + "/link.zrd", error)) << error;
    struct stat info {};
    ASSERT_EQ(lstat((dir + "/link.zrd").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(dir + "/target.zrd"), "");

    Write(dir + "/locked.zrd", "keep");
    chmod((dir + "/locked.zrd").c_str(), 0444);
    EXPECT_FALSE(doc.OnSaveDocument(dir + "/locked.zrd", error));
    EXPECT_EQ(error, "保存できません: " + dir + "/locked.zrd (読み取り専用です)");
    EXPECT_EQ(Read(dir + "/locked.zrd"), "keep");
}

}  // namespace
