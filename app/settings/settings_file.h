#pragma once
// The settings file: an INI file, section "Option", keys "RenderFast" and
// "UseGravity". Every call reads or rewrites the file itself, so hand edits
// between calls are kept. A rewrite holds an advisory lock on a lock file
// beside the settings (name + ".lock") from its read to its rename, so two
// programs toggling at once both keep their change.

#include <cstddef>
#include <string>

#include "world/profile.h"

class CSettingsFile : public IProfile {
public:
    /// The longest line read and the largest file; anything bigger is no settings file of ours.
    static constexpr std::size_t kMaxLineBytes = 16 * 1024;
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    /// createFolder: the first write makes the file's folder (and its parents, mode 0700) when missing.
    explicit CSettingsFile(std::string path, bool createFolder = false);

    /// The executable's path with its last extension replaced by ".ini" (appended when it has none).
    static std::string PathForExecutable(const std::string& executablePath);

    /// The leading integer of the key's value, read as the old profile reader did ("0abc" is 0,
    /// "yes" and "" are 0, out of range saturates); fallback only when the file or the key is missing.
    int GetInt(const char* section, const char* key, int fallback) const override;
    /// Writes section/key = value at once, keeping every other byte; replaces the file atomically
    /// (through a symbolic link, beside its target). False (and one line on standard error, once)
    /// when the file cannot be written.
    bool WriteInt(const char* section, const char* key, int value);

    const std::string& Path() const { return path_; }

private:
    /// Why the file at target cannot be replaced right now; empty when it can.
    std::string WhyUnwritable(const std::string& target) const;
    /// Read, change one key and replace, under the lock; empty on success, else why not.
    std::string RewriteLocked(const std::string& target, const char* section, const char* key, int value) const;
    void WarnOnce(const std::string& why);

    std::string path_;
    bool createFolder_ = false;
    bool warnedUnwritable_ = false;
};
