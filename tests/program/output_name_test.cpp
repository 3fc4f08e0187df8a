// No run writes over a file it reads or over another file it writes: every
// pair of the input and output options, naming one file by the same name, by
// another spelling of it and through a link, is refused in one line with
// status 2 before anything runs, and every file is left as it was. An empty
// file name is refused the same way.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/trace_reader.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;

// Cases() turns two lists of options into test parameters, and OutputNames runs each of them in a
// folder of its own, comparing what Files() finds there before and after the run. Where a case
// wants the file to exist, its bytes come from one static recording that SetUpTestSuite makes with
// the program itself before the first case. EmptyFileName needs neither folder nor recording: it
// runs a command line without a display and checks the status and the single line of output.
enum class Spelling { Same, Dotted, Linked };

struct ConflictCase {
    std::string name;
    bool headless;
    std::string first, second;  // the two options naming one file
    bool exists;                 // the file is there before the run
    Spelling spelling;
};

// GoogleTest finds this by argument type and prints the case's name in a failure, not the raw
// bytes of the struct.
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

// Options whose file is read, so it must be there before the run. Cases() asks this only of a
// pair's first option, which is enough while each list puts its input option first.
bool IsInput(const std::string& option) { return option == "--input" || option == "--replay"; }

// Each list of four options gives 6 pairs. One pair in each list is tried both with and without
// the file, which makes 7 states, and three spellings make 21 cases per list, 42 in all.
std::vector<ConflictCase> Cases() {
    const std::vector<std::string> headless = {"--input", "--trace", "--dump-state", "--record"};
    const std::vector<std::string> window = {"--replay", "--record", "--dump-state", "--screenshot"};
    std::vector<ConflictCase> cases;
    for (bool isHeadless : {true, false}) {
        const std::vector<std::string>& options = isHeadless ? headless : window;
        for (std::size_t i = 0; i < options.size(); ++i) {
            // Starting after i gives each pair once, in the order of the list, and never an option
            // with itself.
            for (std::size_t k = i + 1; k < options.size(); ++k) {
                const std::string& a = options[i];
                const std::string& b = options[k];
                // An input exists; --record refuses a file that exists, so there it does not.
                const bool withRecord = a == "--record" || b == "--record";
                std::vector<bool> states;
                // --input with --record gets only an existing file, --trace with --dump-state gets
                // both states, and --trace with --record only a new file.
                if (IsInput(a) || !withRecord) states.push_back(true);
                if (!IsInput(a)) states.push_back(false);
                for (bool exists : states) {
                    for (Spelling s : {Spelling::Same, Spelling::Dotted, Spelling::Linked}) {
                        const char* how = s == Spelling::Same ? "same name" : s == Spelling::Dotted ? "dotted name"
                                                                                                     : "linked name";
                        // All that varies goes into the name, so no two cases share one: "headless
                        // input trace existing same name", for example. substr(2) drops the
                        // leading dashes.
                        cases.push_back({std::string(isHeadless ? "headless " : "window ") + a.substr(2) + " " +
                                             b.substr(2) + " " +
                                             (exists ? "existing " : "new ") + how,
                                         isHeadless, a, b, exists, s});
                    }
                }
            }
        }
    }
    return cases;
}

class OutputNames : public ::testing::TestWithParam<ConflictCase> {
protected:
    std::string dir;
    static std::string recording;  // a short recording of this build, to read back

    static void SetUpTestSuite() {
        unsetenv("DISPLAY");  // a window case that got past the check fails at once
        unsetenv("WAYLAND_DISPLAY");
        // The process id keeps test processes that run at the same time from sharing this file.
        const std::string path = "/tmp/vovazudor-output-names-" + std::to_string(getpid()) + ".rec";
        ASSERT_EQ(RunProgram("--simulate 3 --record '" + path + "'", path).status, 0);
        recording = ReadFile(path);
        std::remove(path.c_str());
        ASSERT_FALSE(recording.empty());
    }
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vovazudor-output-names-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The dotted spelling goes through sub and back out, and that path resolves only if sub
        // exists.
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    /// Every file under dir with its bytes (links as "-> target").
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const std::string& sub : {std::string(), std::string("/sub")}) {
            DIR* d = opendir((dir + sub).c_str());
            if (!d) continue;
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                // The test hands dir + "/run" to RunProgram for the run's own use, so names
                // starting with "run." stay out of the comparison.
                if (name == "." || name == ".." || name == "sub" || name.rfind("run.", 0) == 0) continue;
                const std::string path = dir + sub + "/" + name;
                char target[512];
                // readlink fails on a plain file, which is then read for its bytes. It adds no
                // terminating zero, so the string is built from n. A link replaced by a plain file
                // thus shows up as a change.
                const ssize_t n = readlink(path.c_str(), target, sizeof target);
                files[sub + "/" + name] = n >= 0 ? "-> " + std::string(target, static_cast<std::size_t>(n)) : ReadFile(path);
            }
            closedir(d);
        }
        return files;
    }
};

std::string OutputNames::recording;

// Quotes a path for the command line; the path itself must hold no single quote.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST_P(OutputNames, OneFileForTwoOptionsIsRefusedBeforeAnythingRuns) {
    const ConflictCase& c = GetParam();
    const std::string file = dir + "/f.rec";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Files() and the run look at them.
    if (c.exists) std::ofstream(file, std::ios::binary) << recording;
    std::string other = file;
    if (c.spelling == Spelling::Dotted) other = dir + "/sub/.././f.rec";
    if (c.spelling == Spelling::Linked) {
        other = dir + "/sub/alias.rec";
        // A link needs no target, so in the "new" cases it points at a file that is not there yet,
        // and the run still has to see that both names mean one file.
        ASSERT_EQ(symlink(file.c_str(), other.c_str()), 0);
    }
    const auto before = Files();
    std::string arguments = c.headless ? "--simulate 3 " : "";
    arguments += c.first + " " + Quote(file) + " " + c.second + " " + Quote(other);
    const RunResult r = RunProgram(arguments, dir + "/run");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("would overwrite the"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
    // Comparing the maps covers bytes, links and the set of names at once.
    EXPECT_EQ(Files(), before) << "a file changed, appeared or went";
}

INSTANTIATE_TEST_SUITE_P(Pairs, OutputNames, ::testing::ValuesIn(Cases()), testing_support::NameName());

struct EmptyNameCase {
    const char* name;
    const char* arguments;
    const char* says;
};

void PrintTo(const EmptyNameCase& c, std::ostream* os) { *os << c.name; }

class EmptyFileName : public ::testing::TestWithParam<EmptyNameCase> {};

TEST_P(EmptyFileName, IsAnErrorWithStatus2) {
    std::string output;
    const int status = testing_support::RunWithoutDisplay(GetParam().arguments, output);
    EXPECT_EQ(status, 2) << output;
    EXPECT_NE(output.find(GetParam().says), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

// The equals form gives an empty value without a separate argument, and the last case asks the
// same of a headless run.
INSTANTIATE_TEST_SUITE_P(Options, EmptyFileName,
                         ::testing::Values(EmptyNameCase{"record", "--record ''", "--record needs a file name"},
                                           EmptyNameCase{"replay", "--replay ''", "--replay needs a file name"},
                                           EmptyNameCase{"dump_state", "--dump-state ''", "--dump-state needs a file name"},
                                           EmptyNameCase{"screenshot", "--screenshot ''", "--screenshot needs a file name"},
                                           EmptyNameCase{"record_after_equals", "--record=", "--record needs a file name"},
                                           EmptyNameCase{"headless_record", "--simulate 1 --record ''",
                                                         "--record needs a file name"}),
                         testing_support::NameName());

}  // namespace
