#pragma once
// The entry point every fuzz target defines. libFuzzer calls it with its own
// inputs; without libFuzzer, replay_main.cpp calls it once per corpus file.
// A target aborts with one line on stderr when a property fails.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

/// Prints "fuzz: <what>" and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void FuzzFail(const char* what);
