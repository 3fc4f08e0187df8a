#pragma once
// Parts of a file path, as text: nothing here asks the file system.

#include <string>

/// The folder part of a path ("." for a bare name, "/" for a file at the root).
std::string FolderOf(const std::string& path);
