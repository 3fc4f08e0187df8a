#pragma once
// Whether we may write a file or a folder, decided from its mode bits and
// not from access(): root passes every access() check, yet a file its owner
// made read-only (0444) is meant to stay as it is. The replacing rename
// never asks the kernel about the file itself, so this rule is the only guard.

#include <string>
#include <sys/stat.h>

/// The write bit of our class (owner, group or other) is set; for root, any write bit.
bool ModeAllowsWrite(const struct stat& info);
/// A file may be replaced: it exists, is regular and its mode allows writing.
bool MayWriteFile(const std::string& path);
/// New files may be made in the folder: it exists and its mode allows writing and searching.
bool MayWriteFolder(const std::string& folder);
/// Makes folder and its missing parents, private to the user (0700) as a config or data folder
/// should be; empty when the folder is there now, else why not, naming the part in the way.
std::string MakePrivateFolders(const std::string& folder);
