#pragma once
// The names in a folder, for tests that check what a run made or left.

#include <dirent.h>

#include <set>
#include <string>

namespace testing_support {

/// The names of everything in folder but "." and ".."; empty when it cannot be read.
inline std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(d);
    }
    return names;
}

}  // namespace testing_support
