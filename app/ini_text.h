#pragma once
// The text of an INI file as its lines, for reading one value and for
// changing one value while every other line stays as it was.
// Section and key names compare without regard to ASCII case, as the
// profile files this format comes from do.

#include <optional>
#include <string>
#include <vector>

class CIniText {
public:
    /// Splits text into lines; keeps whether it used CRLF and whether it ended with a line break.
    explicit CIniText(const std::string& text);

    /// The trimmed value of the first key in the first matching section; none when absent.
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    /// Replaces the key's line, or adds the key to its section, or adds the section at the end.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    /// The whole file again, line breaks as read.
    std::string Text() const;

private:
    /// Index of the section's header line, or -1.
    int FindSection(const std::string& section) const;
    /// Index of the key's line inside the section that starts at header, or -1.
    int FindKey(int header, const std::string& key) const;
    /// One past the last non-blank line of the section that starts at header.
    int SectionEnd(int header) const;

    std::vector<std::string> lines_;
    std::string lineBreak_ = "\n";
};
