// The settings file under stress: two programs toggling at once, a write
// killed half-way, a symbolic link in its place, a huge or endless file, and
// a file its owner made read-only, as root too.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/settings/settings_file.h"
#include "app/settings/write_permission.h"
#include "support/case_name.h"

namespace {

// Puts CSettingsFile and the two write-permission checks through hard cases on real files, inside
// a temporary folder that SetUp makes for each test and TearDown deletes. A test plants files,
// links or modes under that folder, calls WriteInt or GetInt through path, and then compares the
// return value, the bytes and the folder listing with what should be left. Stderr is captured
// around writes that are meant to fail, either to check the message or to keep it out of the test
// log. The link cases run the same fixture once per table row.
class SettingsSafetyTest : public ::testing::Test {
protected:
    std::string dir;
    std::string path;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vovazudor-safety-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/vovazudor.ini";
    }
    // Write permission comes back first because a test that stops early can leave the folder at
    // 0555, and an ordinary user could not then delete its entries.
    void TearDown() override { std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str()); }
    // Replaces any earlier content. The stream is a temporary, so it is flushed and closed at the
    // end of the statement and the next line of a test already sees the whole text.
    static void WriteFile(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Returns a sorted set, so a comparison does not depend on the order readdir gives. A folder
    // that cannot be opened yields an empty set, because the null handle ends the loop before its
    // first round.
    std::set<std::string> Names(const std::string& folder) const {
        std::set<std::string> names;
        DIR* d = opendir(folder.c_str());
        while (const dirent* e = d ? readdir(d) : nullptr) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        if (d) closedir(d);
        return names;
    }
};

// Each child writes 60 keys of its own into one shared section, 120 in all. No key is written
// twice, so a missing one points to a writer that saved an older reading of the file over the
// other's change.
TEST_F(SettingsSafetyTest, TwoProgramsWritingAtOnceKeepEveryChange) {
    constexpr int kWriters = 2;
    constexpr int kKeysEach = 60;
    // The pipe is a starting gate: no byte is ever written to it, and a read blocks until the last
    // copy of the write end is closed.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    pid_t children[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            // The child inherited the write end as well. If it kept that copy open, its own read
            // would never reach the end of file.
            close(start[1]);
            char go;
            // End of file makes read return 0, which passes this test. The exit codes differ so
            // that a broken gate (3) can be told from a refused write (1).
            if (read(start[0], &go, 1) < 0) _exit(3);  // both start together, at the pipe's end
            CSettingsFile settings(path);
            for (int k = 0; k < kKeysEach; ++k) {
                const std::string key = "Writer" + std::to_string(w) + "Key" + std::to_string(k);
                if (!settings.WriteInt("Option", key.c_str(), k)) _exit(1);
            }
            // _exit leaves without running the destructors and exit handlers copied from the
            // parent, so the child never carries on as a second test runner.
            _exit(0);
        }
    }
    close(start[0]);
    close(start[1]);  // end of file releases both at once
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first and a
        // child ended by a signal fails too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CSettingsFile settings(path);
    int lost = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeysEach; ++k) {
            const std::string key = "Writer" + std::to_string(w) + "Key" + std::to_string(k);
            // The default -1 lies outside the written range 0 to 59, so an absent key is always
            // counted as lost.
            lost += settings.GetInt("Option", key.c_str(), -1) == k ? 0 : 1;
        }
    }
    EXPECT_EQ(lost, 0) << "changes lost out of " << kWriters * kKeysEach;
    // The lock file stays after the writes, while a temporary left by either process would show up
    // here as an extra name.
    EXPECT_EQ(Names(dir), (std::set<std::string>{"vovazudor.ini", "vovazudor.ini.lock"}));
}

TEST_F(SettingsSafetyTest, TemporariesOfAKilledWriteGoWithTheNextWriteAndNothingElseDoes) {
    WriteFile(path, "[Option]\nRenderFast=1\n");
    // What a write killed before its rename leaves: our temporary name pattern, 20 MB.
    for (const char* stale : {"/vovazudor.ini.tmp-Ab12Cd", "/vovazudor.ini.tmp-zzzzzz"}) {
        const int fd = open((dir + stale).c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 20 << 20 is 20,971,520 bytes. Extending with ftruncate sets the size without writing any
        // data.
        ASSERT_EQ(ftruncate(fd, 20 << 20), 0);
        close(fd);
    }
    // Names like ours that are not ours to remove.
    const std::set<std::string> kept = {"vovazudor.ini.backup", "vovazudor.ini.tmp-notes.txt",
                                        "vovazudor.ini.tmp-abc", "other.ini.tmp-Ab12Cd", "vovazudor.ini.XXXXXX"};
    // Each name misses the stale pattern in one way: "notes.txt" and "abc" have nine and three
    // characters after the dash where the stale names have six, one has another base name, and the
    // others lack the "tmp-" part.
    for (const std::string& name : kept) WriteFile(dir + "/" + name, "mine");
    // "folder" has exactly six letters, so this name fits the pattern, and only being a directory
    // sets it apart from a stale temporary.
    ASSERT_EQ(mkdir((dir + "/vovazudor.ini.tmp-folder").c_str(), 0755), 0);

    ASSERT_TRUE(CSettingsFile(path).WriteInt("Option", "RenderFast", 0));
    std::set<std::string> expected = kept;
    // Five kept names and these three make eight. The two planted temporaries are absent from the
    // set, which is how their removal is checked.
    expected.insert({"vovazudor.ini", "vovazudor.ini.lock", "vovazudor.ini.tmp-folder"});
    EXPECT_EQ(Names(dir), expected);
    for (const std::string& name : kept) EXPECT_EQ(ReadFile(dir + "/" + name), "mine") << name;
    EXPECT_EQ(ReadFile(path), "[Option]\nRenderFast=0\n");
}

// Clearing up belongs to a write that succeeds. A refused write must leave the folder as it found
// it, even where a stale name fits the pattern.
TEST_F(SettingsSafetyTest, AFailedWriteRemovesNoTemporary) {
    WriteFile(path, "[Option]\nRenderFast=1\n");
    // The settings code goes by the mode bits, so 0444 refuses the write for root as well and the
    // test does not depend on who runs it.
    chmod(path.c_str(), 0444);
    WriteFile(dir + "/vovazudor.ini.tmp-Ab12Cd", "left by a killed write");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CSettingsFile(path).WriteInt("Option", "RenderFast", 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(dir + "/vovazudor.ini.tmp-Ab12Cd"), "left by a killed write");
}

struct LinkCase {
    const char* label;
    // A leading '@' is replaced by the test's folder, whose name is known only at run time.
    const char* target;      // the link's text
    const char* realFile;    // where the write must land, from dir
    // When false, nothing is planted at the target, and the expected text is that of a new file
    // with plain line feeds.
    bool targetExists;
};

// GoogleTest finds this overload through the argument's type and prints the label where it would
// otherwise dump the bytes of the struct.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

const LinkCase kLinkCases[] = {
    {"relative link into another folder", "real/settings.ini", "real/settings.ini", true},
    {"absolute link", "@/real/settings.ini", "real/settings.ini", true},
    {"link to a link", "chain.ini", "real/settings.ini", true},
    {"dangling link: the target is made", "real/new.ini", "real/new.ini", false},
};

class SettingsLinkTest : public SettingsSafetyTest, public ::testing::WithParamInterface<LinkCase> {};

// Writes through a link and checks three things: the link is still a link, the new key is in the
// target, and the lock stands in the target's folder and not in the link's.
TEST_P(SettingsLinkTest, WritesThroughTheLinkBesideItsTarget) {
    const LinkCase& c = GetParam();
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    // The comment and the CRLF endings are there to be preserved: the added UseGravity line must
    // end in CRLF too, as the expected text below shows.
    if (c.targetExists) WriteFile(dir + "/real/settings.ini", "; mine\r\n[Option]\r\nRenderFast=1\r\n");
    std::string text = c.target;
    if (text[0] == '@') text = dir + text.substr(1);
    // Made in every case, also where the link under test does not pass through it, so the folder
    // listing below always includes chain.ini.
    ASSERT_EQ(symlink("real/settings.ini", (dir + "/chain.ini").c_str()), 0);
    ASSERT_EQ(symlink(text.c_str(), path.c_str()), 0);

    ASSERT_TRUE(CSettingsFile(path).WriteInt("Option", "UseGravity", 0)) << c.label;
    struct stat info {};
    // lstat describes the link itself. stat would follow it and report a regular file whether or
    // not the link had survived.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.label << ": the link was replaced by a plain file";
    const std::string real = dir + "/" + c.realFile;
    const std::string expected = c.targetExists ? "; mine\r\n[Option]\r\nRenderFast=1\r\nUseGravity=0\r\n"
                                                : "[Option]\nUseGravity=0\n";
    EXPECT_EQ(ReadFile(real), expected) << c.label;
    EXPECT_EQ(CSettingsFile(path).GetInt("Option", "UseGravity", 1), 0) << c.label;
    // The temporary file and the lock lived beside the target; nothing new beside the link.
    EXPECT_EQ(Names(dir), (std::set<std::string>{"chain.ini", "real", "vovazudor.ini"})) << c.label;
    // Takes the part after the last slash: a target of real/new.ini gives new.ini, so its lock is
    // expected as new.ini.lock.
    const std::string name = real.substr(real.rfind('/') + 1);
    EXPECT_EQ(Names(dir + "/real"), (std::set<std::string>{name, name + ".lock"})) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsLinkTest, ::testing::ValuesIn(kLinkCases),
                         testing_support::LabelName());

// The two links point at each other, so no real file is ever reached. The write must fail with a
// message naming the path, and a read must fall back to the default.
TEST_F(SettingsSafetyTest, ALinkLoopIsNoFileToWrite) {
    ASSERT_EQ(symlink("loop.ini", path.c_str()), 0);
    ASSERT_EQ(symlink("vovazudor.ini", (dir + "/loop.ini").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CSettingsFile(path).WriteInt("Option", "RenderFast", 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
    EXPECT_EQ(CSettingsFile(path).GetInt("Option", "RenderFast", 1), 1);
}

// On Linux ru_maxrss is in kilobytes and is the highest value so far, not the present one, so a
// difference shows a new peak even after the memory was given back.
long MaxResidentKb() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(SettingsSafetyTest, AnEightGigabyteSparseFileReadsAsDefaultsInBoundedMemoryAndIsLeftAlone) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The LL suffix matters: 8 << 30 is 8,589,934,592 and does not fit a 32-bit int.
    ASSERT_EQ(ftruncate(fd, 8LL << 30), 0);
    close(fd);
    const long before = MaxResidentKb();
    CSettingsFile settings(path);
    EXPECT_EQ(settings.GetInt("Option", "RenderFast", 1), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.WriteInt("Option", "RenderFast", 0)) << "rewriting it would lose what it holds";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    // The first line feed is also the last character, so the message is exactly one line. An empty
    // text would pass as well, since both sides become npos, and it is the path check above that
    // demands a message.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_LT(MaxResidentKb() - before, 16 * 1024) << "kB more memory at the peak";
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 8LL << 30);
}

TEST_F(SettingsSafetyTest, AKeyBeforeAHugeLineIsReadAndOneAfterItIsNot) {
    // With the semicolon put before it, the line is two bytes over the limit.
    const std::string huge(CSettingsFile::kMaxLineBytes + 1, 'x');
    WriteFile(path, "[Option]\nUseGravity=0\n;" + huge + "\nRenderFast=0\n");
    CSettingsFile settings(path);
    EXPECT_EQ(settings.GetInt("Option", "UseGravity", 1), 0);
    EXPECT_EQ(settings.GetInt("Option", "RenderFast", 1), 1);
    testing::internal::CaptureStderr();
    // The key itself can be read, but a rewrite would have to carry over content the reader
    // stopped at, so the write is refused.
    EXPECT_FALSE(settings.WriteInt("Option", "UseGravity", 1));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("a line longer than 16 KB"), std::string::npos) << said;
    EXPECT_EQ(settings.GetInt("Option", "UseGravity", 1), 0) << "the file was rewritten";
}

TEST_F(SettingsSafetyTest, AFileOverTheSizeLimitIsLeftAloneAndTheMessageNamesTheLimit) {
    std::string text = "[Option]\nUseGravity=0\n";
    // Each line is 101 bytes, far below the line limit, so only the total size can be the reason
    // for the refusal.
    const std::string comment = ";" + std::string(99, 'x') + "\n";
    while (text.size() <= CSettingsFile::kMaxFileBytes) text += comment;
    WriteFile(path, text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CSettingsFile(path).WriteInt("Option", "UseGravity", 1));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("larger than 1 MB"), std::string::npos) << said;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(static_cast<std::size_t>(info.st_size), text.size()) << "the file was rewritten";
}

// Opening a FIFO that has no writer normally blocks, and /dev/zero never reaches an end, so a
// plain open-and-read would hang on either one.
TEST_F(SettingsSafetyTest, AFifoOrADeviceInItsPlaceReadsAsDefaultsWithoutHanging) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(CSettingsFile(path).GetInt("Option", "RenderFast", 1), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CSettingsFile(path).WriteInt("Option", "RenderFast", 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CSettingsFile("/dev/zero").GetInt("Option", "RenderFast", 1), 1);
}

// The two answers differ where only the group or others may write: 0464 has no owner write bit but
// has the group's, so the owner is refused and root is allowed.
struct ModeCase {
    mode_t mode;
    bool ownerMayWrite;  // for the file's owner other than root: the owner's bit
    bool rootMayWrite;   // for root: any write bit
};

const ModeCase kModeCases[] = {
    {0644, true, true}, {0600, true, true}, {0200, true, true}, {0444, false, false},
    {0400, false, false}, {0000, false, false}, {0464, false, true}, {0446, false, true},
};

TEST_F(SettingsSafetyTest, WritabilityComesFromTheModeBitsForRootToo) {
    for (const ModeCase& c : kModeCases) {
        // The file is new in each round, because the unlink at the end of the loop removes the old
        // one along with a mode that could refuse this write.
        WriteFile(path, "[Option]\nRenderFast=1\n");
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const bool expected = geteuid() == 0 ? c.rootMayWrite : c.ownerMayWrite;
        EXPECT_EQ(MayWriteFile(path), expected) << std::oct << c.mode;
        testing::internal::CaptureStderr();
        // A rewrite also reads the file first: one we may write but not read is left alone.
        const bool rewrites = expected && (geteuid() == 0 || (c.mode & S_IRUSR) != 0);
        // Mode 0200 shows the difference between the two checks: MayWriteFile says yes, yet an
        // owner other than root cannot read the old text, so WriteInt returns false.
        EXPECT_EQ(CSettingsFile(path).WriteInt("Option", "RenderFast", 0), rewrites) << std::oct << c.mode;
        testing::internal::GetCapturedStderr();
        // Makes the file readable again so that its bytes can be compared below.
        chmod(path.c_str(), 0644);
        EXPECT_EQ(ReadFile(path), rewrites ? "[Option]\nRenderFast=0\n" : "[Option]\nRenderFast=1\n")
            << std::oct << c.mode;
        unlink(path.c_str());
    }
    // Creating an entry takes both the write and the search bit. 0555 lacks the first and 0666 the
    // second, while 0333 has both and needs no read bit.
    for (mode_t folderMode : {0555, 0755, 0333, 0666}) {
        ASSERT_EQ(chmod(dir.c_str(), folderMode), 0);
        const bool expected = folderMode == 0755 || folderMode == 0333;
        EXPECT_EQ(MayWriteFolder(dir), expected) << std::oct << folderMode;
    }
    // The last mode, 0666, took away the search bit, and the chmod in TearDown gives back only
    // write permission.
    chmod(dir.c_str(), 0755);
}

}  // namespace
