#pragma once
// Where screenshots go: the user's pictures folder as the desktop names it
// (XDG_PICTURES_DIR, else its line in user-dirs.dirs), or a fallback folder.

#include <string>

/// The pictures folder from the environment and the user-dirs file, or "" when none is named or
/// the one named is no folder. xdgPicturesDir, xdgConfigHome and home may be null.
std::string ChoosePicturesFolder(const char* xdgPicturesDir, const char* xdgConfigHome, const char* home);
/// The same with this process's environment.
std::string PicturesFolder();
/// "vovazudor-YYYYMMDD-HHMMSS.png" in folder, "-2" and on when taken; the file is created empty
/// (so no other writer takes the name) and its path returned; "" with error set when none could be.
std::string CreateFreeScreenshotFile(const std::string& folder, std::string& error);
