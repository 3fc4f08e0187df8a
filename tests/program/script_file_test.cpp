// Input scripts as a user or a careless tool hands them to `--simulate`:
// comments and byte-order marks are accepted, and anything unreadable, endless
// or hostile is one short, printable error line with status 2, never an abort
// or a silent empty run.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "support/program_scratch.h"
#include "support/trace_reader.h"
#include "support/case_name.h"

using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunResult;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class ScriptFile : public testing_support::ProgramScratch {
protected:
    /// The trace of a 120-tick run with `script` (none when empty).
    RunResult Trace(const std::string& script) {
        return Shell("$EXE --simulate 120 --fast-forward 0 --trace -" +
                     (script.empty() ? "" : " --input " + Quote(script)));
    }
};

// Every error is one line with nothing a terminal would act on.
void ExpectOnePrintableLine(const std::string& err) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_LT(err.size(), 300u) << "an error line stays short";
    for (const char c : err.substr(0, err.size() - 1)) {
        const unsigned char b = static_cast<unsigned char>(c);
        ASSERT_TRUE(b >= 0x20 && b < 0x7f) << "raw byte " << int(b) << " in: " << err;
    }
}

/// The script block of the README's "Headless runs" section.
std::string ReadmeExampleScript() {
    std::ifstream in(std::string(VOVAZUDOR_SOURCE_DIR) + "/README.md");
    std::string line, script;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line.rfind("    # FROM TO PLAYER", 0) == 0) inBlock = true;
        if (!inBlock) continue;
        if (line.rfind("    ", 0) != 0) break;
        script += line.substr(4) + "\n";
    }
    return script;
}

std::string WithoutComments(const std::string& script) {
    std::string out, line;
    std::istringstream in(script);
    while (std::getline(in, line)) out += line.substr(0, line.find('#')) + "\n";
    return out;
}

TEST_F(ScriptFile, TheReadmeExampleRunsAndItsCommentsChangeNothing) {
    const std::string example = ReadmeExampleScript();
    ASSERT_NE(example.find("1   150 1 left"), std::string::npos) << example;
    ASSERT_NE(example.find("# player 1"), std::string::npos) << "the example has trailing comments";

    const RunResult commented = Trace(Write("readme.txt", example));
    ASSERT_EQ(commented.status, 0) << commented.err;
    EXPECT_TRUE(commented.err.empty()) << commented.err;
    const RunResult plain = Trace(Write("plain.txt", WithoutComments(example)));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(commented.out, plain.out);
    EXPECT_NE(commented.out, Trace("").out) << "the controls before the comments are held";
}

struct SameScript {
    const char* label;
    const char* bytes;  ///< must run exactly as kReference
};

const char kReference[] = "1 80 1 left\n40 120 2 left b3\n";

const SameScript kSameScripts[] = {
    {"byte-order mark at the start", "\xEF\xBB\xBF" "1 80 1 left\n40 120 2 left b3\n"},
    {"comment after the controls", "1 80 1 left #walk\n40 120 2 left b3   # and push\n"},
    {"comment lines and blank lines", "# FROM TO PLAYER CONTROL...\n\n1 80 1 left\n\n\n40 120 2 left b3\n#"},
    {"CRLF line ends, no final line end", "1 80 1 left\r\n40 120 2 left b3"},
    {"tabs and capitals", "1\t80\t1\tLEFT\n40 120 2 Left B3\n"},
};

TEST_F(ScriptFile, SpellingsOfOneScriptRunAlike) {
    const RunResult reference = Trace(Write("reference.txt", kReference));
    ASSERT_EQ(reference.status, 0) << reference.err;
    for (const SameScript& c : kSameScripts) {
        SCOPED_TRACE(c.label);
        const RunResult r = Trace(Write("same.txt", c.bytes));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == reference.out) << "the trace differs";
    }
}

struct BadScript {
    const char* label;
    std::string bytes;     ///< written to the script file
    const char* input;     ///< path given instead of the file, or nullptr
    std::string mentions;  ///< the error line must contain this
};

const BadScript kBadScripts[] = {
    {"a directory", "", "/tmp", "cannot read the input script: Is a directory"},
    {"endless zero bytes", "", "/dev/zero", "/dev/zero:1: line longer than 4096 bytes"},
    {"one long line", "1 5 1 " + std::string(10000, 'x') + "\n", nullptr, ":1: line longer than 4096 bytes"},
    {"a long line after good ones", "1 5 1 left\n2 6 1 " + std::string(5000, 'x'), nullptr, ":2: line longer"},
    {"an escape sequence", "1 5 1 left \x1b[2J\x1b]0;owned\x07\n", nullptr, "'\\x1b[2J\\x1b]0;owned\\x07'"},
    {"a NUL inside a word", std::string("1 5 1 le\0ft\n", 12), nullptr, "'le\\x00ft' for player 1"},
    {"a byte-order mark not at the start", "1 5 1 left\n\xEF\xBB\xBF" "2 5 1 up\n", nullptr,
     ":2: '\\xef\\xbb\\xbf2' is not a tick number"},
    {"a backslash", "1 5 1 \\x1b\n", nullptr, "'\\\\x1b'"},
    {"a long bad word is cut", "1 5 1 " + std::string(3000, 'q') + "\n", nullptr,
     "'" + std::string(64, 'q') + "...'"},
};

void PrintTo(const BadScript& c, std::ostream* os) { *os << c.label; }

class BadScriptFile : public ScriptFile, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadScriptFile, GivesOnePrintableLineAndStatus2) {
    const BadScript& c = GetParam();
    const std::string script = c.input ? c.input : Write("bad.txt", c.bytes);
    const std::string trace = dir + "/trace.jsonl";
    const RunResult r = Shell("$EXE --simulate 5 --input " + Quote(script) + " --trace " + Quote(trace));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    ExpectOnePrintableLine(r.err);
    EXPECT_FALSE(std::ifstream(trace).good()) << "nothing is simulated";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadScriptFile, ::testing::ValuesIn(kBadScripts),
                         testing_support::LabelName());

// Address-space limits cannot be set under AddressSanitizer, which reserves terabytes.
TEST_F(ScriptFile, AHugeOneLineFileIsRejectedWithoutReadingIt) {
    const std::string huge = dir + "/huge.txt";
    ASSERT_EQ(truncate(Write("huge.txt", "").c_str(), 1L << 30), 0) << "a sparse 1 GB file";
    const std::string limit = kAddressSanitizer ? "" : "ulimit -v 262144; ";
    const RunResult r = Shell(limit + "$EXE --simulate 5 --input " + Quote(huge));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(":1: line longer than 4096 bytes"), std::string::npos) << r.err;
    ExpectOnePrintableLine(r.err);
}

TEST_F(ScriptFile, RunningOutOfMemoryIsOneLineNotAnAbort) {
    if (kAddressSanitizer) GTEST_SKIP() << "address space limits do not work under ASan";
    // An endless script of good lines, read under a 24 MB address-space limit: memory runs out
    // before the script's bound on its lines is reached (a million lines fit in about 45 MB now
    // that a headless run maps no window libraries).
    const RunResult r = Shell("yes '1 1 1 left' | (ulimit -v 24576; exec $EXE --simulate 1 --input /dev/stdin)");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("vovazudor: out of memory"), std::string::npos) << r.err;
    ExpectOnePrintableLine(r.err);
}

TEST_F(ScriptFile, AnEndlessScriptStopsAtItsBoundInOneLine) {
    // Good lines for ever through a pipe: the script stops growing at its bound and says so.
    const RunResult r = Shell("yes '1 1 1 left' | $EXE --simulate 1 --input /dev/stdin");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("/dev/stdin:1000001: more than 1000000 lines of controls"), std::string::npos) << r.err;
    ExpectOnePrintableLine(r.err);
}

TEST_F(ScriptFile, LinesAreCountedPastTwoToThe31) {
    // 2^31 empty lines, then a bad one: its number needs more than a signed int.
    const std::string err = dir + "/err";
    std::signal(SIGPIPE, SIG_IGN);
    std::FILE* pipe = popen(("'" + std::string(VOVAZUDOR_EXE) + "' --simulate 1 --input /dev/stdin 2>" +
                             Quote(err)).c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    const std::string block(1 << 20, '\n');
    for (int i = 0; i < 2048; ++i) {
        if (std::fwrite(block.data(), 1, block.size(), pipe) != block.size()) break;
    }
    std::fputs("bad line\n", pipe);
    const int raw = pclose(pipe);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    const std::string message = ReadFile(err);
    EXPECT_NE(message.find("/dev/stdin:2147483649: 'bad' is not a tick number"), std::string::npos) << message;
}

}  // namespace
