#pragma once
// The document: it holds no data and exists for the document commands. New
// resets its title; open reads a file with the empty serialisation; save
// writes an empty file, through a temporary file renamed over the old one so
// that the old file is intact until the new one is complete. None of them
// touches the world. Failures are told in the UI's language.

#include <string>

class CBodyDoc {
public:
    /// The new-document command: empty title, not modified, no file.
    bool OnNewDocument();
    /// Opens path for reading and reads nothing from it; false with a reason when it cannot be read.
    bool OnOpenDocument(const std::string& path, std::string& error);
    /// Writes an empty file at path (through a symbolic link to its target), replacing one that is there;
    /// false with a reason when it cannot be written, and then the old file is untouched.
    bool OnSaveDocument(const std::string& path, std::string& error);

    const std::string& Title() const { return title_; }
    const std::string& PathName() const { return pathName_; }
    bool IsModified() const { return modified_; }

    /// The leading words of the messages, for the font's glyphs.
    static const char kMessageTexts[];

private:
    /// There is nothing to load or store.
    std::string Serialize(bool storing) { (void)storing; return ""; }
    void SetPathName(const std::string& path);

    std::string title_;
    std::string pathName_;
    bool modified_ = false;
};
