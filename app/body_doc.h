#pragma once
// The document: it holds no data and exists for the document commands. New
// resets its title; open reads a file with the empty serialisation; save
// writes an empty file. None of them touches the world.

#include <string>

class CBodyDoc {
public:
    /// The new-document command: empty title, not modified, no file.
    bool OnNewDocument();
    /// Opens path for reading and reads nothing from it; false with a reason when it cannot be read.
    bool OnOpenDocument(const std::string& path, std::string& error);
    /// Writes an empty file at path; false with a reason when it cannot be written.
    bool OnSaveDocument(const std::string& path, std::string& error);

    const std::string& Title() const { return title_; }
    const std::string& PathName() const { return pathName_; }
    bool IsModified() const { return modified_; }

private:
    /// There is nothing to load or store.
    void Serialize(bool storing) { (void)storing; }
    void SetPathName(const std::string& path);

    std::string title_;
    std::string pathName_;
    bool modified_ = false;
};
