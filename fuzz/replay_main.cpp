// Runs a fuzz target over files, without libFuzzer: each argument is a file
// or a folder of files (a corpus). Exits 1 if there was nothing to run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

namespace fs = std::filesystem;

// Matches the definition in fuzz_fail.cpp in text and effect. A program links one of the two,
// since both together would define the same symbol twice.
void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

namespace {

std::vector<fs::path> InputsOf(const fs::path& arg) {
    std::vector<fs::path> files;
    if (fs::is_directory(arg)) {
        for (const fs::directory_entry& e : fs::directory_iterator(arg)) {
            if (e.is_regular_file()) files.push_back(e.path());
        }
        // The directory iterator promises no order, so the sort makes runs over the same folder
        // repeatable. Subfolders are not entered.
        std::sort(files.begin(), files.end());
    } else {
        // A path that does not exist also lands here; main then fails to open it and exits 1.
        files.push_back(arg);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& file : InputsOf(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: cannot read this fuzz input\n", file.c_str());
                return 1;
            }
            const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Printed before the run because a failing target aborts the process: the last name on
            // stderr is then the input that failed.
            std::fprintf(stderr, "%s\n", file.c_str());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++runs;
        }
    }
    std::printf("%ld inputs ran\n", runs);
    if (runs == 0) {
        std::fprintf(stderr, "no fuzz inputs found: give corpus files or folders\n");
        return 1;
    }
    return 0;
}
