// The network options as a user types them: a bad port, address or delay, or
// options that cannot go together, are named in one line with status 2 before
// anything runs; a host that cannot be found ends the run with status 3.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/trace_reader.h"

namespace {

using testing_support::RunProgram;
using testing_support::RunResult;

// Each case pairs a command line with the exit status and the message it must produce. The fixture
// makes a fresh scratch folder for every case, and the single test body fills in the folder, runs
// the program and checks status, standard error and standard output. A new refusal therefore needs
// only a new row in the table.
struct NetOptionCase {
    std::string name;
    std::string arguments;  // $D stands for the scratch folder
    int status;
    std::string says;
};

// GoogleTest finds this by argument type and prints the name in failures instead of the raw bytes
// of the struct.
void PrintTo(const NetOptionCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest allows only letters, digits and underscores here, so "an input delay of nine" becomes
// "an_input_delay_of_nine". Names must still differ after that. The cast is needed because isalnum
// is undefined for negative char values.
std::string TestName(const ::testing::TestParamInfo<NetOptionCase>& info) {
    std::string name;
    for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Most rows break one rule and expect status 2. The last is well formed and fails only at the
// lookup, hence status 3; names under .invalid are reserved never to resolve.
std::vector<NetOptionCase> Cases() {
    return {
        {"a port past 65535", "--simulate 5 --host 70000", 2, "--host needs a port number 0 to 65535, not '70000'"},
        {"a port that is no number", "--host seven", 2, "--host needs a port number 0 to 65535, not 'seven'"},
        {"an address without a port", "--simulate 5 --join 192.168.1.20", 2, "--join needs HOST:PORT"},
        {"an address with port 0", "--join example.test:0", 2, "--join needs the port the host listens on"},
        {"host and join together", "--simulate 5 --host 0 --join 127.0.0.1:7000", 2,
         "--host and --join exclude each other"},
        {"an input delay of nine", "--simulate 5 --host 0 --input-delay 9", 2,
         "--input-delay needs a number of ticks, 1 to 8, not '9'"},
        {"an input delay without a session", "--simulate 5 --input-delay 2", 2,
         "--input-delay belongs to a network session"},
        {"all ticks of a session", "--simulate all --host 0", 2, "a network session runs a number of ticks"},
        {"a trace of a session", "--simulate 5 --host 0 --trace $D/t.jsonl", 2, "--trace is not written"},
        {"a recording as a session's input", "--simulate 5 --host 0 --input $D/r.rec", 2,
         "a network session takes an input script, not a recording"},
        {"a replay in a session", "--replay $D/r.rec --join 127.0.0.1:7000", 2, "--replay plays on one machine"},
        {"a host nobody can find", "--simulate 5 --join no-such-host.invalid:7000", 3,
         "cannot find the host 'no-such-host.invalid'"},
    };
}

class NetworkCommandLine : public ::testing::TestWithParam<NetOptionCase> {
protected:
    std::string dir;
    void SetUp() override {
        unsetenv("DISPLAY");  // a case that wrongly opens the window fails at once
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vovazudor-netopt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The recording really exists, so the rows that use it are refused for the combination of
        // options and not for a missing file.
        std::ofstream(dir + "/r.rec") << "version Vovazudor Version 1.4\n1 tick\n";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
};

TEST_P(NetworkCommandLine, IsRefusedInOneLine) {
    const NetOptionCase& c = GetParam();
    std::string arguments = c.arguments;
    // Replaces every $D with the quoted folder, so $D/r.rec becomes '/tmp/...'/r.rec, which a
    // shell reads as one word. The loop ends because the folder's name never contains $D itself.
    for (std::size_t at; (at = arguments.find("$D")) != std::string::npos;) arguments.replace(at, 2, "'" + dir + "'");
    const RunResult r = RunProgram(arguments, dir + "/run");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // Exactly one newline: a usage text or a second complaint after the message would fail here.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkCommandLine, ::testing::ValuesIn(Cases()), TestName);

}  // namespace
