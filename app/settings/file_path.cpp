/*
 * Cuts at the last slash, so "/a/b/" gives "/a/b", not "/a".
 */
#include "app/settings/file_path.h"

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
