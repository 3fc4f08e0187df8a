#pragma once
// The text of an INI file as its lines, for reading one value and for
// changing one value while every other byte stays as it was: each line keeps
// its own line break, and a UTF-8 byte-order mark at the start is kept.
// Section and key names compare without regard to ASCII case, as the
// profile files this format comes from do.

#include <optional>
#include <string>
#include <vector>

/// Looks for one key in lines given one at a time, so a reader can stop as soon as it is found.
class CIniKeyFinder {
public:
    CIniKeyFinder(std::string section, std::string key);
    /// Takes the next line (its line break may be attached); true once the key has been found.
    bool Feed(const std::string& line);
    /// The trimmed value of the first key in the first matching section; none until found.
    const std::optional<std::string>& Value() const { return value_; }

private:
    std::string section_;
    std::string key_;
    bool first_ = true;
    bool inSection_ = false;
    bool sectionSeen_ = false;
    std::optional<std::string> value_;
};

class CIniText {
public:
    /// Splits text into lines, each with the line break that followed it.
    explicit CIniText(const std::string& text);

    /// The trimmed value of the first key in the first matching section; none when absent.
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    /// Replaces the key's line, or adds the key after its section's last key, or adds the section at the end.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    /// The whole file again, byte for byte as read apart from what Set changed.
    std::string Text() const;

private:
    struct Line {
        std::string text;   ///< without its line break
        std::string ending; ///< "\n", "\r\n", any other run of "\r" before "\n", or "" for the last line
    };

    /// Index of the section's header line, or -1.
    int FindSection(const std::string& section) const;
    /// Index of the key's line inside the section that starts at header, or -1.
    int FindKey(int header, const std::string& key) const;
    /// Index of the last key line of the section that starts at header, or header when it has none.
    int LastKey(int header) const;
    /// The line break a line added after line `after` gets: the one of the line it follows.
    std::string EndingAfter(int after) const;
    /// Puts a line after line `after` (or first, for -1), giving a final line without a break one.
    void InsertAfter(int after, const std::string& text);

    std::string bom_;
    std::vector<Line> lines_;
};
