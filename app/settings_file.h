#pragma once
// The settings file beside the executable: an INI file, section "Option",
// keys "RenderFast" and "UseGravity". Every call reads or rewrites the file
// itself, so hand edits between calls are kept.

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
    /// Why the file cannot be replaced right now; empty when it can.
    std::string WhyUnwritable() const;
    /// Writes text to a temporary file beside the settings file, then renames it over it.
    bool ReplaceWith(const std::string& text, std::string& why) const;
    void WarnOnce(const std::string& why);

    std::string path_;
    bool warnedUnwritable_ = false;
};
