/*
 * Answers from stat data whether this process may write a file or folder, and makes missing
 * folders. ClassBits picks the permission class that applies, the public checks ask it about write
 * or search bits, and MakePrivateFolders works down from the nearest existing ancestor, asking
 * MayWriteFolder about each parent before making a folder in it.
 */
#include "app/settings/write_permission.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/settings/file_path.h"

namespace {

bool InGroup(gid_t gid) {
    // getgroups need not list the effective group, so that one is compared on its own first.
    if (getegid() == gid) return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<size_t>(i)] == gid) return true;
    }
    return false;
}

/// The bits of our class among (owner, group, other), as the kernel picks them for anyone but root.
bool ClassBits(const struct stat& info, mode_t owner, mode_t group, mode_t other) {
    if (geteuid() == 0) return (info.st_mode & (owner | group | other)) != 0;
    // The first class that matches decides alone: the owner of a file with mode 0466 may not write
    // it, though group and others may.
    if (info.st_uid == geteuid()) return (info.st_mode & owner) != 0;
    if (InGroup(info.st_gid)) return (info.st_mode & group) != 0;
    return (info.st_mode & other) != 0;
}

}  // namespace

bool ModeAllowsWrite(const struct stat& info) { return ClassBits(info, S_IWUSR, S_IWGRP, S_IWOTH); }

bool MayWriteFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ModeAllowsWrite(info);
}

bool MayWriteFolder(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return ModeAllowsWrite(info) && ClassBits(info, S_IXUSR, S_IXGRP, S_IXOTH);
}

std::string MakePrivateFolders(const std::string& folder) {
    if (folder.empty()) return "there is no home folder to put it in";
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? "" : folder + " is not a folder";
    }
    const std::string parent = FolderOf(folder);
    // The recursion stops at an ancestor that exists, or where FolderOf gives back its own
    // argument.
    if (parent != folder) {
        const std::string why = MakePrivateFolders(parent);
        if (!why.empty()) return why;
    }
    if (!MayWriteFolder(parent)) return "the folder " + parent + " cannot be written";  // the mode bits decide, for root too
    // Another process may have made the folder since the stat above, so EEXIST counts as success.
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return "";
    return folder + ": " + std::strerror(errno);
}
