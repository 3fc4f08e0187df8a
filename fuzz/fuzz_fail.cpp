// FuzzFail for the libFuzzer builds (replay_main.cpp has its own).

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

void FuzzFail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
