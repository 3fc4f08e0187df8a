#pragma once
// A file that is written under a temporary name beside its final one and
// takes that name only when it is complete, never replacing a file that is
// there by then. Until then nothing exists under the final name, and a run
// that fails or is stopped removes what it wrote.

#include <string>

class CPartialFile {
public:
    CPartialFile() = default;
    /// Removes the temporary file unless it was committed.
    ~CPartialFile();
    CPartialFile(const CPartialFile&) = delete;
    CPartialFile& operator=(const CPartialFile&) = delete;

    /// Makes an empty temporary file beside finalPath (mode as umask allows); false with error.
    bool Create(const std::string& finalPath, std::string& error);
    /// The temporary file's path, for the writer.
    const std::string& Path() const { return temporary_; }
    /// Gives the file its final name unless that exists by now; false with error (and the
    /// temporary file removed).
    bool Commit(std::string& error);
    /// Removes the temporary file now.
    void Discard();

private:
    std::string final_;
    std::string temporary_;
};

