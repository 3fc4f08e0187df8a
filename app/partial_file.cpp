#include "app/partial_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/settings/file_path.h"

namespace {

/// The file's mode a plain creat() would have given it: 0666 less the umask.
mode_t CreationMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

CPartialFile::~CPartialFile() { Discard(); }

bool CPartialFile::Create(const std::string& finalPath, std::string& error) {
    Discard();
    const std::string folder = FolderOf(finalPath);
    const std::size_t slash = finalPath.rfind('/');
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    // Hidden, so a file manager showing the folder meanwhile does not offer it.
    std::string pattern = folder + "/." + name + ".part-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write in the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    fchmod(fd, CreationMode());
    close(fd);
    final_ = finalPath;
    temporary_ = buffer.data();
    return true;
}

bool CPartialFile::Commit(std::string& error) {
    // No replacing rename: a file that appeared under the final name meanwhile stays.
    int result = renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without that rename: a hard link fails the same way on an existing name.
        result = link(temporary_.c_str(), final_.c_str());
        if (result == 0) unlink(temporary_.c_str());
    }
    if (result != 0) {
        error = errno == EEXIST ? final_ + ": a file of that name appeared meanwhile; it was left as it is"
                                : "cannot name the file " + final_ + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void CPartialFile::Discard() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}
