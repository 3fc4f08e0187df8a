/*
 * Open and save check the path, do their file work and call SetPathName last, so a failed command
 * leaves title, path and modified flag as they were. Messages name the path as the caller gave it,
 * not the link's target.
 */
#include "app/body_doc.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include "app/error_text.h"
#include "app/settings/file_path.h"
#include "app/settings/file_replace.h"
#include "app/settings/write_permission.h"

namespace {

const char kIsFolder[] = "フォルダです: ";
const char kCannotOpen[] = "開けません: ";
const char kCannotSave[] = "保存できません: ";

std::string Because(const char* what, const std::string& path, const std::string& reason) {
    return what + path + " (" + reason + ")";
}

}  // namespace

// Repeats the three prefixes above; a prefix changed or added there must be changed here too, or
// its glyphs may be missing from the font.
const char CBodyDoc::kMessageTexts[] = "フォルダです: 開けません: 保存できません: ";

bool CBodyDoc::OnNewDocument() {
    pathName_.clear();
    title_.clear();
    modified_ = false;
    return true;
}

bool CBodyDoc::OnOpenDocument(const std::string& path, std::string& error) {
    struct stat info {};
    // On Linux fopen can open a folder for reading, so folders are refused first. A failed stat is
    // left for fopen to report.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = kIsFolder + path;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = Because(kCannotOpen, path, ErrorText(errno));
        return false;
    }
    Serialize(false);
    std::fclose(file);
    SetPathName(path);
    return true;
}

bool CBodyDoc::OnSaveDocument(const std::string& path, std::string& error) {
    // A rename onto a symbolic link would replace the link itself, so the checks and the write use
    // its target.
    const std::string target = ResolveLinks(path);
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = kIsFolder + path;
            return false;
        }
        // The rename would replace it whatever its mode, so its mode bits decide, as for root.
        if (!S_ISREG(info.st_mode) || !MayWriteFile(target)) {
            error = Because(kCannotSave, path, S_ISREG(info.st_mode) ? kReadOnlyText : ErrorText(EACCES));
            return false;
        }
    }
    const std::string folder = FolderOf(target);
    // A missing folder passes this test; ReplaceFile then fails and its error number gives the
    // reason.
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && !MayWriteFolder(folder)) {
        error = Because(kCannotSave, path, ErrorText(EACCES));
        return false;
    }
    int errorNumber = 0;
    if (!ReplaceFile(target, Serialize(true), errorNumber)) {
        error = Because(kCannotSave, path, ErrorText(errorNumber));
        return false;
    }
    // What an earlier save that was killed mid-write left beside it.
    RemoveStaleTemporaries(target);
    SetPathName(path);
    return true;
}

void CBodyDoc::SetPathName(const std::string& path) {
    pathName_ = path;
    const size_t slash = path.rfind('/');
    title_ = slash == std::string::npos ? path : path.substr(slash + 1);
    modified_ = false;
}
