#pragma once
// A copy of the built program somewhere else, with its window part where that
// copy looks for it: beside it, or where an install puts it when the copy is
// laid out as an install (its desktop entry there).

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/install_layout.h"

namespace testing_support {

inline void CopyFile(const std::string& from, const std::string& to, mode_t mode) {
    std::ifstream src(from, std::ios::binary);
    std::ofstream(to, std::ios::binary) << src.rdbuf();
    chmod(to.c_str(), mode);
}

/// Copies the program to exe (whose folder exists) and its window part beside it, or for an
/// installed layout where the install puts it.
inline void CopyProgram(const std::string& exe, bool installedLayout) {
    CopyFile(VOVAZUDOR_EXE, exe, 0755);
    const std::string folder = exe.substr(0, exe.rfind('/'));
    const std::string part = folder + "/" + (installedLayout ? kInstalledWindowPart : kWindowPartFile);
    std::system(("mkdir -p \"$(dirname '" + part + "')\"").c_str());
    CopyFile(VOVAZUDOR_WINDOW_PART, part, 0644);
}

}  // namespace testing_support
