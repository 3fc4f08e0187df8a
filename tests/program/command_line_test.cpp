// The command line as a user types it: --opt=value, unique abbreviations, "--"
// ending the options, -h and -V, a missing value and a repeated option each
// named in one line with status 2, and nothing run or written on a bad line.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/trace_reader.h"

namespace {

using testing_support::RunProgram;
using testing_support::RunResult;

// Drives the program through a table of argument lines, one parameterized test per row, and
// compares exit status and output with what the row expects. SyntaxCases builds the rows before a
// test has its scratch folder, so they carry $D as a placeholder, which the test body fills in
// with the folder made by SetUp. Rows that expect status 2 also get the stricter checks for a
// refused line. The help and version texts are compared in a separate test without the fixture.
struct OptionCase {
    std::string name;
    std::string arguments;  // $D stands for the scratch folder
    // 0 for a line that is accepted and runs, 1 for one that is well formed but fails when run
    // (the screenshot into a folder that does not exist), 2 for a refused line. Expecting 2 also
    // turns on the checks for a single error line, empty stdout and no files.
    int status;
    std::string says;       // in the output (stdout, then stderr)
    int traceLines = -1;    // lines on stdout, -1: not counted
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A folder that cannot be opened gives the same empty list as an empty one. Names starting with
// "run." are skipped because the test passes dir + "/run" to RunProgram for its own files.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && n.rfind("run.", 0) != 0) names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

std::vector<OptionCase> SyntaxCases() {
    std::vector<OptionCase> cases = {
        {"values after equals signs", "--simulate=3 --fast-forward=0 --trace=-", 0, "", 3},
        {"window values after equals signs", "--screenshot=/no/such/dir/s.png --frames=5", 1, "/no/such/dir"},
        {"a value after an equals sign is checked", "--screenshot=$D/s.png --frames=0", 2,
         "--frames needs a whole number"},
        {"unique abbreviations", "--sim 2 --fast 0 --tr -", 0, "", 2},
        {"an ambiguous abbreviation", "--re $D/x.rec", 2, "'--re' could be --record, --replay"},
        {"double dash ends the options", "--simulate 2 --fast-forward 0 --trace - --", 0, "", 2},
        {"a word after double dash is no option", "--simulate 2 -- --trace $D/t.jsonl", 2, "'--trace' after --"},
        {"a stray word", "--simulate 2 ticks", 2, "unexpected word 'ticks'"},
        {"short help", "-h", 0, "Usage: vovazudor"},
        {"short version", "-V", 0, "Vovazudor Version"},
        {"help wins over a run", "--simulate 5 --trace $D/t.jsonl --help", 0, "Usage: vovazudor"},
        {"an unknown option", "--speed 3", 2, "unknown option '--speed'"},
        {"an unknown short option", "-q", 2, "unknown option '-q'"},
        {"a switch given a value", "--replay $D/r.rec --timedemo=1", 2, "--timedemo takes no value"},
        {"a window option with simulate", "--simulate 1 --replay $D/r.rec", 2, "--replay cannot be used with --simulate"},
        {"a headless option without simulate", "--trace $D/t.jsonl", 2, "--trace goes with --simulate"},
    };
    // Each option that takes a value, at the end of the line and before another option.
    const std::vector<std::string> headless = {"--input", "--trace", "--gravity", "--fast-forward",
                                               "--dump-state", "--record"};
    // --simulate is not in this list: after the "--simulate 1" prefix it would be a repeated
    // option, not one missing its value.
    for (const std::string& o : headless) {
        cases.push_back({o + " with no value", "--simulate 1 " + o, 2, o + " needs a value"});
        // For --trace this builds "--simulate 1 --trace --trace -", where the missing value must
        // be reported, not the repetition.
        cases.push_back({o + " followed by an option", "--simulate 1 " + o + " --trace -", 2, o + " needs a value"});
    }
    cases.push_back({"--simulate with no value", "--simulate", 2, "--simulate needs a value"});
    cases.push_back({"--simulate followed by an option", "--simulate --trace -", 2, "--simulate needs a value"});
    // Without --simulate the same check covers a windowed run. --record and --dump-state are in
    // both lists, so the longer name keeps their test names distinct, as GoogleTest requires.
    for (const char* o : {"--record", "--replay", "--screenshot", "--frames", "--dump-state"}) {
        cases.push_back({std::string(o) + " with no value in the window", o, 2, std::string(o) + " needs a value"});
    }
    cases.push_back({"--record followed by an option in the window", "--record --frames 5", 2,
                     "--record needs a value"});
    // An option given twice, even with the same value.
    const std::vector<std::pair<std::string, std::string>> twice = {
        {"--simulate", "--simulate 1 --simulate 2"},
        {"--trace", "--simulate 1 --trace - --trace -"},
        {"--gravity", "--simulate 1 --gravity 0 --gravity 0"},
        {"--record", "--record $D/a.rec --record $D/b.rec"},
        {"--frames", "--screenshot $D/s.png --frames 2 --frames 3"},
        {"--timedemo", "--replay $D/r.rec --timedemo --timedemo"},
    };
    for (const auto& [o, arguments] : twice) cases.push_back({o + " given twice", arguments, 2, o + " is given twice"});
    // The video export's options belong to it alone.
    const std::string exporting = "--replay $D/r.rec --export $D/v.webm ";
    // The text in exporting ends in a space because options are appended to it directly. No row
    // creates $D/r.rec, so the expected message has to come from checking the options, not from
    // reading the recording.
    const std::vector<OptionCase> exportCases = {
        {"export without a recording", "--export $D/v.webm", 2, "--export makes a video of a recording"},
        {"an export option without export", "--size 64x48", 2, "--size goes with --export"},
        {"a window option with export", exporting + "--timedemo", 2, "--timedemo cannot be used with --export"},
        {"export with simulate", "--simulate 1 --export $D/v.webm", 2, "--export cannot be used with --simulate"},
        {"simulate after export", "--export $D/v.webm --simulate 1", 2, "--simulate cannot be used with --export"},
        {"a size without its height", exporting + "--size 800", 2, "--size takes WIDTHxHEIGHT"},
        {"a size too small", exporting + "--size 8x8", 2, "each side must be 16 to 7680 pixels"},
        {"no frames per second", exporting + "--fps 0", 2, "--fps needs a whole number of frames per second"},
        {"too many frames per second", exporting + "--fps=1000", 2, "1 to 240"},
        {"--export with no value", "--replay $D/r.rec --export", 2, "--export needs a value"},
        {"--size given twice", exporting + "--size 64x48 --size 64x48", 2, "--size is given twice"},
    };
    cases.insert(cases.end(), exportCases.begin(), exportCases.end());
    return cases;
}

class CommandLineSyntax : public ::testing::TestWithParam<OptionCase> {
protected:
    std::string dir;

    // Runs once before the suite's first test. The change is to this process's environment and is
    // not undone afterwards.
    static void SetUpTestSuite() {
        // A case that wrongly opens the window fails at once instead of playing.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, and dir
        // can be copied from it only after the call succeeds.
        char pattern[] = "/tmp/vovazudor-options-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
};

TEST_P(CommandLineSyntax, IsReadAsGnuProgramsReadIt) {
    const OptionCase& c = GetParam();
    std::string arguments = c.arguments;
    // Searches from the start after each replacement, and ends because the folder's name contains
    // no "$D". For example, $D/t.jsonl becomes the quoted folder followed by /t.jsonl; a row with
    // two paths takes two passes.
    for (std::size_t at; (at = arguments.find("$D")) != std::string::npos;) arguments.replace(at, 2, "'" + dir + "'");
    const RunResult r = RunProgram(arguments, dir + "/run");
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    // Only stdout is counted: with --trace=- the trace goes there, and --simulate=3 must give 3
    // lines.
    if (c.traceLines >= 0) {
        EXPECT_EQ(Lines(r.out), c.traceLines);
    }
    // Tests the expected status, so a line wrongly accepted fails here too. With stdout required
    // to be empty, the message must be on stderr. The folder check means no output may be opened
    // until the whole line is read: "--record $D/a.rec --record $D/b.rec" must not leave a.rec
    // behind.
    if (c.status == 2) {
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(FilesIn(dir).empty()) << "a refused command line writes nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineSyntax, ::testing::ValuesIn(SyntaxCases()), testing_support::NameName());

TEST(CommandLineHelp, FitsSeventyNineColumnsAndShortFormsMatch) {
    // The process id keeps test processes running at the same time from sharing a path.
    const std::string scratch = "/tmp/vovazudor-help-" + std::to_string(getpid());
    const RunResult help = RunProgram("--help", scratch);
    // Stops here on failure, since empty output would pass the width loop without checking a line.
    ASSERT_EQ(help.status, 0);
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("The options are kept in ", 0) == 0) continue;  // names a path of any length
        // size() counts bytes without the newline, so a character of several UTF-8 bytes counts as
        // more than one column.
        EXPECT_LE(line.size(), 79u) << line;
    }
    EXPECT_EQ(RunProgram("-h", scratch).out, help.out);
    EXPECT_EQ(RunProgram("-V", scratch).out, RunProgram("--version", scratch).out);
}

}  // namespace
