#include "app/settings/ini_text.h"

#include <cctype>

namespace {

const char kBom[] = "\xEF\xBB\xBF";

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

bool StartsWithBom(const std::string& text) { return text.compare(0, 3, kBom) == 0; }

/// The name inside "[name]", or none when the line is no section header.
std::optional<std::string> SectionName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

bool IsComment(const std::string& trimmed) {
    return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

/// The key of a "key=value" line, or none.
std::optional<std::string> KeyName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.empty() || IsComment(t) || t[0] == '[') return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(t.substr(0, eq));
}

std::string ValueOf(const std::string& line) { return Trim(line.substr(line.find('=') + 1)); }

}  // namespace

CIniKeyFinder::CIniKeyFinder(std::string section, std::string key)
    : section_(std::move(section)), key_(std::move(key)) {}

bool CIniKeyFinder::Feed(const std::string& rawLine) {
    if (value_) return true;
    const bool first = first_;
    first_ = false;
    const std::string line = first && StartsWithBom(rawLine) ? rawLine.substr(3) : rawLine;
    if (const std::optional<std::string> name = SectionName(line)) {
        // Only the first section of the name counts, as in CIniText::Find.
        if (inSection_) sectionSeen_ = true;
        inSection_ = !sectionSeen_ && SameName(*name, section_);
        return sectionSeen_;
    }
    if (!inSection_) return false;
    const std::optional<std::string> name = KeyName(line);
    if (name && SameName(*name, key_)) value_ = ValueOf(line);
    return value_.has_value();
}

CIniText::CIniText(const std::string& text) {
    size_t start = StartsWithBom(text) ? 3 : 0;
    bom_ = text.substr(0, start);
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool broken = end != std::string::npos;
        if (!broken) end = text.size();
        // The ending is the line's own: every "\r" before its "\n" belongs to it.
        size_t textEnd = end;
        while (textEnd > start && text[textEnd - 1] == '\r') --textEnd;
        lines_.push_back(Line{text.substr(start, textEnd - start),
                              text.substr(textEnd, end - textEnd) + (broken ? "\n" : "")});
        start = end + 1;
    }
}

std::optional<std::string> CIniText::Find(const std::string& section, const std::string& key) const {
    const int header = FindSection(section);
    if (header < 0) return std::nullopt;
    const int line = FindKey(header, key);
    if (line < 0) return std::nullopt;
    return ValueOf(lines_[line].text);
}

void CIniText::Set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string entry = key + "=" + value;
    const int header = FindSection(section);
    if (header < 0) {
        int last = static_cast<int>(lines_.size()) - 1;
        if (last >= 0 && !Trim(lines_[last].text).empty()) InsertAfter(last++, "");
        InsertAfter(last++, "[" + section + "]");
        InsertAfter(last, entry);
        return;
    }
    const int line = FindKey(header, key);
    if (line >= 0) {
        lines_[line].text = entry;
        return;
    }
    // After the last key, not after a comment or blank lines that may introduce what follows.
    InsertAfter(LastKey(header), entry);
}

std::string CIniText::Text() const {
    std::string text = bom_;
    for (const Line& line : lines_) text += line.text + line.ending;
    return text;
}

int CIniText::FindSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::optional<std::string> name = SectionName(lines_[i].text);
        if (name && SameName(*name, section)) return static_cast<int>(i);
    }
    return -1;
}

int CIniText::FindKey(int header, const std::string& key) const {
    for (size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        const std::optional<std::string> name = KeyName(lines_[i].text);
        if (name && SameName(*name, key)) return static_cast<int>(i);
    }
    return -1;
}

int CIniText::LastKey(int header) const {
    int last = header;
    for (size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        if (KeyName(lines_[i].text)) last = static_cast<int>(i);
    }
    return last;
}

namespace {

/// Whether a line's ending breaks the line: "\r" alone at the end of the file does not.
bool Breaks(const std::string& ending) { return !ending.empty() && ending.back() == '\n'; }

}  // namespace

std::string CIniText::EndingAfter(int after) const {
    // The line it follows shows the file's habit; a final line without a break looks further back.
    for (int i = after; i >= 0; --i) {
        if (Breaks(lines_[i].ending)) return lines_[i].ending;
    }
    for (const Line& line : lines_) {
        if (Breaks(line.ending)) return line.ending;
    }
    return "\n";
}

void CIniText::InsertAfter(int after, const std::string& text) {
    const std::string ending = EndingAfter(after);
    Line line{text, ending};
    if (after >= 0 && !Breaks(lines_[after].ending)) {
        // The file ended without a line break: it still does, after the new line.
        lines_[after].ending += ending;
        line.ending.clear();
    }
    lines_.insert(lines_.begin() + (after + 1), line);
}
