#pragma once
// The settings file beside the executable: an INI file, section "Option",
// keys "RenderFast" and "UseGravity".

#include <string>

#include "world/profile.h"

class CSettingsFile : public IProfile {
public:
    explicit CSettingsFile(std::string path);

    /// The executable's path with its last extension replaced by ".ini" (appended when it has none).
    static std::string PathForExecutable(const std::string& executablePath);

    /// The integer under section/key; fallback when the file, the key or a valid integer is missing.
    int GetInt(const char* section, const char* key, int fallback) const override;
    /// Writes section/key = value at once, keeping every other line; replaces the file atomically.
    /// False (and one line on standard error, once) when the file cannot be written.
    bool WriteInt(const char* section, const char* key, int value);

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool warnedUnwritable_ = false;
};
