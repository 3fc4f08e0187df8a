// A headless run starts without the window side: --simulate and both peers of
// a headless network session map no SDL, GL, GLU, ImGui, X11 or font library,
// as the dynamic loader's own record of every file it maps shows, while a
// window run maps them through the window part. A copy of the program without
// its window part still runs headless, and a window run there says in one line
// that the part is missing: it is not taken from the working folder nor from
// LD_LIBRARY_PATH.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "support/program_scratch.h"
#include "support/xvfb_server.h"

namespace {

using testing_support::ProgramScratch;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::XvfbServer;

/// The libraries only the window side needs, by the start of their file names.
const char* const kWindowLibraries[] = {"libSDL2",     "libGL",         "libEGL",     "libimgui",
                                        "libX11",      "libfontconfig", "libfreetype", "vovazudor-window"};

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

class HeadlessLibraries : public ProgramScratch {
protected:
    /// The environment that makes the loader note every file it maps in files named record.PID.
    std::string Recorded(const std::string& record) const {
        return "LD_DEBUG=files LD_DEBUG_OUTPUT=" + Quote(dir + "/" + record) + " ";
    }

    /// The file names (without folders) every process noted under record mapped.
    std::set<std::string> Mapped(const std::string& record) const {
        std::set<std::string> names;
        DIR* folder = opendir(dir.c_str());
        if (!folder) return names;
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.rfind(record + ".", 0) != 0) continue;
            std::istringstream lines(ReadFile(dir + "/" + name));
            std::string line;
            while (std::getline(lines, line)) {
                // "  PID:	file=libSDL2-2.0.so.0 [0];  generating link map": mapped, not only looked for.
                const std::size_t at = line.find("file=");
                if (at == std::string::npos || line.find("generating link map", at) == std::string::npos) continue;
                const std::string file = line.substr(at + 5, line.find(" [", at) - at - 5);
                names.insert(file.substr(file.rfind('/') + 1));
            }
        }
        closedir(folder);
        return names;
    }

    /// The window side's libraries among them.
    static std::set<std::string> WindowSide(const std::set<std::string>& mapped) {
        std::set<std::string> found;
        for (const std::string& name : mapped) {
            for (const char* prefix : kWindowLibraries) {
                if (name.rfind(prefix, 0) == 0) found.insert(name);
            }
        }
        return found;
    }

    static std::string Listed(const std::set<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += name + " ";
        return text;
    }

    /// The record's files include the C and C++ libraries: the record itself works.
    void ExpectRecordWorks(const std::set<std::string>& mapped) const {
        EXPECT_EQ(mapped.count("libc.so.6"), 1u) << Listed(mapped);
        EXPECT_EQ(mapped.count("libstdc++.so.6"), 1u) << Listed(mapped);
    }
};

TEST_F(HeadlessLibraries, ASimulateRunMapsNoneOfTheWindowSide) {
    Write("walk.txt", "1 40 1 left\n20 60 2 right b3\n");
    const auto run = Shell(Recorded("simulate") + "$EXE --simulate 60 --input " + Quote(dir + "/walk.txt") +
                           " --trace " + Quote(dir + "/trace.jsonl"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::set<std::string> mapped = Mapped("simulate");
    ExpectRecordWorks(mapped);
    EXPECT_EQ(WindowSide(mapped), std::set<std::string>{}) << Listed(mapped);
}

TEST_F(HeadlessLibraries, BothPeersOfAHeadlessNetworkSessionMapNoneOfTheWindowSide) {
    Write("host.txt", "1 30 1 left\n");
    Write("joiner.txt", "1 30 1 up\n");
    // The joiner goes to the port the host says it listens on.
    const auto run = Shell(
        Recorded("host") + "timeout 60 $EXE --host 0 --simulate 30 --input " + Quote(dir + "/host.txt") + " 2>" +
        Quote(dir + "/host.err") + " & host=$!\n" +
        "until port=$(sed -n 's/.*hosting on port \\([0-9][0-9]*\\).*/\\1/p' " + Quote(dir + "/host.err") +
        ") && [ -n \"$port\" ]; do kill -0 $host 2>/dev/null || break; sleep 0.01; done\n" +
        Recorded("joiner") + "timeout 60 $EXE --join 127.0.0.1:$port --simulate 30 --input " +
        Quote(dir + "/joiner.txt") + " || exit 10\n" + "wait $host || exit 11\n");
    ASSERT_EQ(run.status, 0) << run.err << ReadFile(dir + "/host.err");
    for (const char* peer : {"host", "joiner"}) {
        const std::set<std::string> mapped = Mapped(peer);
        ExpectRecordWorks(mapped);
        EXPECT_EQ(WindowSide(mapped), std::set<std::string>{}) << peer << ": " << Listed(mapped);
    }
}

TEST_F(HeadlessLibraries, AWindowRunMapsTheWindowSideThroughItsPart) {
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start()) << "Xvfb did not start (is the package xvfb installed?)";
    const auto run = Shell("DISPLAY=" + xvfb.display() + " " + Recorded("window") + "$EXE --screenshot " +
                           Quote(dir + "/shot.png") + " --frames 2");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::set<std::string> window = WindowSide(Mapped("window"));
    for (const char* library : {"vovazudor-window.so", "libSDL2-2.0.so.0", "libGL.so.1", "libGLU.so.1"}) {
        EXPECT_EQ(window.count(library), 1u) << library << " not among " << Listed(window);
    }
}

TEST_F(HeadlessLibraries, ACopyWithoutItsWindowPartRunsHeadlessAndSaysWhatIsMissing) {
    ASSERT_EQ(Shell("mkdir " + Quote(dir + "/lone") + " && cp $EXE " + Quote(dir + "/lone/vovazudor")).status, 0);
    const std::string lone = Quote(dir + "/lone/vovazudor");
    const auto headless = Shell(lone + " --simulate 5 --fast-forward 0 --trace -");
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_EQ(headless.err, "");
    std::size_t lines = 0;
    for (char c : headless.out) lines += c == '\n';
    EXPECT_EQ(lines, 5u) << headless.out;

    // The build's window part lies in the working folder and on the library path: neither counts.
    const std::string built = Quote(Folder(VOVAZUDOR_EXE));
    const auto window = Shell("cd " + built + " && LD_LIBRARY_PATH=" + built + " " + Recorded("lone") + lone +
                              " --screenshot " + Quote(dir + "/shot.png"));
    EXPECT_EQ(window.status, 1);
    EXPECT_EQ(window.err.rfind("vovazudor: cannot load the window part: " + dir + "/lone/vovazudor-window.so", 0),
              0u)
        << window.err;
    EXPECT_EQ(std::count(window.err.begin(), window.err.end(), '\n'), 1) << window.err;
    EXPECT_EQ(WindowSide(Mapped("lone")), std::set<std::string>{});
}

}  // namespace
