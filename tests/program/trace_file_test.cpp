// The trace file of a headless run holds only whole lines, whatever happens
// to the run: a full disk stops it at the first update that cannot be
// written (status 1, one line naming the file and the update), an interrupt
// ends it after the update in progress (status 130 or 143), and no option can
// make it overwrite the input script.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "support/program_scratch.h"
#include "support/trace_reader.h"

using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::ReadTrace;
using testing_support::RunResult;
using testing_support::TraceUpdate;

namespace {

// Runs the program through a shell or as a direct child, makes its trace fail, be interrupted or
// be refused, and then compares exit status, error text and the file left behind. The recurring
// check counts the newlines in the raw text, counts the updates ReadTrace finds, and requires both
// to agree and the updates to number 1, 2, 3 and on. The interrupted runs add a signal and its
// expected status as test parameters.
class TraceFile : public testing_support::ProgramScratch {};

/// The updates of a trace are 1, 2, 3, ...
void ExpectUpdatesFromOne(const std::vector<TraceUpdate>& updates) {
    // A fatal assertion here leaves only this helper; the calling test carries on after it.
    for (size_t i = 0; i < updates.size(); ++i) ASSERT_EQ(updates[i].update, long(i + 1));
}

// Counts line ends, so a last line that was cut short is not included.
long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST_F(TraceFile, AFullDeviceFailsAtTheFirstUpdate) {
    struct Case {
        const char* label;
        const char* command;
        const char* message;
    };
    // Writing to /dev/full fails with "No space left on device". The messages name update 1 of
    // 100000, so the failure has to be noticed as the first line is written, not when a buffer
    // fills up later.
    const Case cases[] = {
        {"trace file", "$EXE --simulate 100000 --trace /dev/full",
         "vovazudor: /dev/full: cannot write the trace at update 1: No space left on device\n"},
        {"standard output", "$EXE --simulate 100000 --trace - >/dev/full",
         "vovazudor: standard output: cannot write the trace at update 1: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult r = Shell(c.command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
    }
}

TEST_F(TraceFile, RunningOutOfSpaceMidwayStopsThereAndSaysWhere) {
    // A 64 KiB file-size limit (with SIGXFSZ ignored, writes past it fail as on a full disk).
    const std::string trace = dir + "/t.jsonl";
    // The limit is 128 blocks of 512 bytes, the 65536 checked below. An ignored signal stays
    // ignored across exec, so the program sees a failed write instead of being killed, and exec
    // makes the shell's status the program's own.
    const RunResult r = Shell("trap '' XFSZ; ulimit -f 128; exec $EXE --simulate 200 --trace " + Quote(trace));
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string text = ReadFile(trace);
    ASSERT_GT(Lines(text), 5) << "the limit leaves room for some lines";
    EXPECT_LE(text.size(), 65536u);
    const std::vector<TraceUpdate> whole = ReadTrace(trace);
    EXPECT_EQ(long(whole.size()), Lines(text)) << "every written line but a cut last one is whole";
    ExpectUpdatesFromOne(whole);
    // The failing update is the one after the last whole line: with 12 whole lines the message
    // must name update 13.
    const std::string failed = " cannot write the trace at update " + std::to_string(whole.size() + 1) + ": ";
    EXPECT_NE(r.err.find(trace + ":" + failed), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
}

// The expected status follows the shell's convention of 128 plus the signal number: 2 for SIGINT
// gives 130, 15 for SIGTERM gives 143.
struct Interrupt {
    const char* name;
    int signal;
    int status;
};

// GoogleTest finds this by overload lookup and prints the signal's name in place of the raw bytes
// of the struct.
void PrintTo(const Interrupt& c, std::ostream* os) { *os << c.name; }

class InterruptedRun : public TraceFile, public ::testing::WithParamInterface<Interrupt> {};

TEST_P(InterruptedRun, EndsAfterTheUpdateInProgressWithOnlyWholeLines) {
    const Interrupt& c = GetParam();
    const std::string trace = dir + "/t.jsonl";
    // Forked directly because the test needs the process id of the program itself to signal it
    // while it runs.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(VOVAZUDOR_EXE, VOVAZUDOR_EXE, "--simulate", "1000000", "--trace", trace.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves without running the exit handlers or
        // flushing the stream buffers copied from the test process, and 127 matches neither
        // expected status.
        _exit(127);
    }
    // Interrupt once the run is well under way: a few lines are in the file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The deadline keeps a stuck program from hanging the test: the signal is then sent anyway,
    // and the demand for five updates below fails.
    while (Lines(ReadFile(trace)) < 5 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, c.signal);
    int raw = 0;
    // Waiting comes before reading the file, so what is read is the final content.
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    // A program that left the signal to its default action would be reported as killed, not as
    // exited, so this shows that it caught the signal and ended by itself.
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), c.status);

    const std::string text = ReadFile(trace);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line is whole";
    const std::vector<TraceUpdate> whole = ReadTrace(trace);
    EXPECT_GE(whole.size(), 5u);
    EXPECT_EQ(long(whole.size()), Lines(text)) << "every line is a whole update";
    ExpectUpdatesFromOne(whole);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRun,
                         ::testing::Values(Interrupt{"SIGINT", SIGINT, 130}, Interrupt{"SIGTERM", SIGTERM, 143}),
                         [](const ::testing::TestParamInfo<Interrupt>& info) { return info.param.name; });

TEST_F(TraceFile, OptionsCannotPointTheTraceAtTheScriptOrAtNothing) {
    const std::string script = Write("s.txt", "1 5 1 left\n");
    // The link, later reached through an extra "/./", gives the script a name that differs as
    // text, so comparing the two path strings would not reveal that they are the same file.
    symlink(script.c_str(), (dir + "/alias.txt").c_str());
    struct Case {
        const char* label;
        std::string arguments;
        const char* mentions;
    };
    const Case cases[] = {
        {"the same path", "--input " + Quote(script) + " --trace " + Quote(script), "would overwrite the input"},
        {"another name of it", "--input " + Quote(script) + " --trace " + Quote(dir + "/./alias.txt"),
         "would overwrite the input"},
        {"an empty trace name", "--input " + Quote(script) + " --trace ''", "--trace needs a file name"},
        {"an empty script name", "--input '' --trace -", "--input needs a file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RunResult r = Shell("$EXE --simulate 5 " + c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << "nothing is simulated";
        // Opening the script for writing would already empty it, so its content is compared after
        // each refused run.
        EXPECT_TRUE(ReadFile(script) == "1 5 1 left\n") << "the script is intact";
    }
}

}  // namespace
