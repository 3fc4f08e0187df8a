#pragma once
// Reads the JSON lines that `vovazudor --simulate --trace` writes, and runs
// the program for tests.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "figure/vector.h"

namespace testing_support {

/// One traced update: the 20 used points of each figure.
struct TraceUpdate {
    long update = 0;
    std::array<std::array<CVector, 20>, 2> figures{};
};

/// Position in the traced list of point slot `slot` (0, 1, 2, 3, 10..13, 15..18, 20..23, 25..28).
inline int TracedIndex(int slot) {
    static const int kSlots[20] = {0, 1, 2, 3, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26, 27, 28};
    for (int i = 0; i < 20; ++i) {
        if (kSlots[i] == slot) return i;
    }
    return -1;
}

/// Parses one trace line; false when it is not in the expected shape.
inline bool ParseTraceLine(const std::string& line, TraceUpdate& out) {
    const std::string head = "{\"update\":";
    if (line.compare(0, head.size(), head) != 0) return false;
    const char* p = line.c_str() + head.size();
    char* end = nullptr;
    out.update = std::strtol(p, &end, 10);
    p = end;
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < 20; ++i) {
            float v[3];
            for (float& c : v) {
                while (*p && !(*p == '-' || (*p >= '0' && *p <= '9'))) ++p;
                if (!*p) return false;
                c = std::strtof(p, &end);
                if (end == p) return false;
                p = end;
            }
            out.figures[f][i] = {v[0], v[1], v[2]};
        }
    }
    return std::string(p) == "]]}]}";
}

inline std::vector<TraceUpdate> ReadTrace(const std::string& path) {
    std::vector<TraceUpdate> updates;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        TraceUpdate u;
        if (!ParseTraceLine(line, u)) break;
        updates.push_back(u);
    }
    return updates;
}

/// Result of running the program: exit status and both output streams.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs the program with a shell-quoted argument string.
inline RunResult RunProgram(const std::string& arguments, const std::string& scratch) {
    const std::string out = scratch + ".out", err = scratch + ".err";
    const std::string command = std::string("'") + VOVAZUDOR_EXE + "' " + arguments + " >'" + out +
                                "' 2>'" + err + "'";
    RunResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

/// Runs the program after an environment prefix ("env -u DISPLAY", or ""), both streams into
/// output; its exit status, -1 if it did not exit.
inline int RunWithEnvironment(const std::string& environment, const std::string& arguments, std::string& output) {
    const std::string command = environment + " '" + std::string(VOVAZUDOR_EXE) + "' " + arguments + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) output += buffer;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The program with no display at all.
inline int RunWithoutDisplay(const std::string& arguments, std::string& output) {
    return RunWithEnvironment("env -u DISPLAY -u WAYLAND_DISPLAY", arguments, output);
}

}  // namespace testing_support
