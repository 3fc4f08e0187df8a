#pragma once
// A fixture for tests that run the program from the shell in a scratch folder of
// their own: files written there, the program run with its output captured.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/trace_reader.h"

namespace testing_support {

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

class ProgramScratch : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-scratch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + Quote(dir)).c_str()); }

    /// Writes bytes to a file of that name in the scratch folder; its path.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    /// Runs a shell command in which $EXE stands for the program.
    RunResult Shell(std::string command) {
        const std::string exe = Quote(VOVAZUDOR_EXE);
        for (size_t at; (at = command.find("$EXE")) != std::string::npos;) command.replace(at, 4, exe);
        const std::string out = dir + "/run.out", err = dir + "/run.err";
        const int raw = std::system(("( " + command + " ) >" + Quote(out) + " 2>" + Quote(err)).c_str());
        RunResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(out);
        r.err = ReadFile(err);
        return r;
    }
};

}  // namespace testing_support
