/*
 * Splits INI text into lines, looks up or changes one entry among them and joins them again. Find
 * and Set share one path: FindSection gives the index of a header line, and FindKey searches from
 * there to the next header. Set edits lines_ in place, so the other entries keep their order and
 * spelling. Indexes are worked out afresh on each call, since an insert moves the lines after it.
 */
#include "app/ini_text.h"

#include <cctype>

namespace {

// The casts keep bytes above 127 non-negative, as std::isspace requires. Text of spaces alone
// gives an empty string, because the two ends meet.
std::string Trim(const std::string& s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    return s.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

/// The name inside "[name]", or none when the line is no section header.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    // Text after the bracket is ignored: "[ Main ] x" gives "Main".
    return Trim(t.substr(1, close - 1));
}

bool IsComment(const std::string& trimmed) {
    return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

/// The key of a "key=value" line, or none.
std::optional<std::string> KeyName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.empty() || IsComment(t) || t[0] == '[') return std::nullopt;
    // The first '=' divides the line, so "a=b=c" has the key "a" and, in Find, the value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(t.substr(0, eq));
}

}  // namespace

CIniText::CIniText(const std::string& text) {
    if (text.find("\r\n") != std::string::npos) lineBreak_ = "\r\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
        start = end + 1;
    }
}

std::optional<std::string> CIniText::Find(const std::string& section, const std::string& key) const {
    const int header = FindSection(section);
    if (header < 0) return std::nullopt;
    const int line = FindKey(header, key);
    if (line < 0) return std::nullopt;
    const std::string& text = lines_[line];
    return Trim(text.substr(text.find('=') + 1));
}

void CIniText::Set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string entry = key + "=" + value;
    const int header = FindSection(section);
    if (header < 0) {
        // A blank line sets the new section apart, unless there are no lines yet or the last one
        // is blank already.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back("");
        lines_.push_back("[" + section + "]");
        lines_.push_back(entry);
        return;
    }
    const int line = FindKey(header, key);
    if (line >= 0) {
        lines_[line] = entry;
        return;
    }
    // SectionEnd lies before the blank lines that trail the section, so the new key joins the
    // others and the gap before the next header stays.
    lines_.insert(lines_.begin() + SectionEnd(header), entry);
}

std::string CIniText::Text() const {
    std::string text;
    for (const std::string& line : lines_) text += line + lineBreak_;
    return text;
}

int CIniText::FindSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string> name = SectionName(lines_[i]);
        if (name && SameName(*name, section)) return static_cast<int>(i);
    }
    return -1;
}

int CIniText::FindKey(int header, const std::string& key) const {
    // Stopping at the next header keeps a key of the same name in a later section from being
    // found.
    for (size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i]); ++i) {
        const std::optional<std::string> name = KeyName(lines_[i]);
        if (name && SameName(*name, key)) return static_cast<int>(i);
    }
    return -1;
}

// With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, end goes from 1 to
// 2 to 3, and the blank leaves it there.
int CIniText::SectionEnd(int header) const {
    int end = header + 1;
    for (size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i]); ++i) {
        if (!Trim(lines_[i]).empty()) end = static_cast<int>(i) + 1;
    }
    return end;
}
