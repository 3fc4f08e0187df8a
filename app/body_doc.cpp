#include "app/body_doc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

bool CBodyDoc::OnNewDocument() {
    pathName_.clear();
    title_.clear();
    modified_ = false;
    return true;
}

bool CBodyDoc::OnOpenDocument(const std::string& path, std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "フォルダです: " + path;
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "開けません: " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    Serialize(false);
    std::fclose(file);
    SetPathName(path);
    return true;
}

bool CBodyDoc::OnSaveDocument(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "保存できません: " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    Serialize(true);
    if (std::fclose(file) != 0) {
        error = "保存できません: " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    SetPathName(path);
    return true;
}

void CBodyDoc::SetPathName(const std::string& path) {
    pathName_ = path;
    const size_t slash = path.rfind('/');
    title_ = slash == std::string::npos ? path : path.substr(slash + 1);
    modified_ = false;
}
