// The settings-file text on any bytes. The first byte picks a change the
// program could make (section, key and value, in any letter case); the rest
// is the file. Properties: a file with one kind of line ending is written
// back unchanged; after the change the key reads as the new value and every
// other key reads as before, also after writing and reading the text again.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/ini_text.h"
#include "fuzz/fuzz_target.h"

namespace {

std::string Trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// Every name that may be a section or a key somewhere in the text; Find decides which are.
void CandidateNames(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>& keys) {
    size_t start = 0;
    while (start <= text.size() && sections.size() < 16 && keys.size() < 32) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t open = line.find('[');
        const size_t close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            sections.push_back(Trim(line.substr(open + 1, close - open - 1)));
        }
        const size_t eq = line.find('=');
        if (eq != std::string::npos) keys.push_back(Trim(line.substr(0, eq)));
        start = end + 1;
    }
}

/// One kind of line ending throughout, and a break after the last line.
bool HasUniformLineEnds(const std::string& text) {
    if (text.empty()) return true;
    if (text.back() != '\n') return false;
    const bool crlf = text.find("\r\n") != std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i > 0 && text[i - 1] == '\r') != crlf) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kSections[] = {"Option", "option", "OPTION", "Other"};
    static const char* const kKeys[] = {"RenderFast", "renderfast", "UseGravity", "USEGRAVITY"};
    static const char* const kValues[] = {"0", "1"};
    const std::string section = kSections[data[0] & 3];
    const std::string key = kKeys[(data[0] >> 2) & 3];
    const std::string value = kValues[(data[0] >> 4) & 1];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const CIniText before(text);
    if (HasUniformLineEnds(text) && before.Text() != text) FuzzFail("an unchanged file is written back differently");

    CIniText after(text);
    after.Set(section, key, value);
    const CIniText reread(after.Text());
    if (after.Find(section, key) != value || reread.Find(section, key) != value) {
        FuzzFail("the changed key does not read as its new value");
    }

    std::vector<std::string> sections = {section};
    std::vector<std::string> keys = {"RenderFast", "UseGravity"};
    CandidateNames(text, sections, keys);
    for (const std::string& s : sections) {
        for (const std::string& k : keys) {
            if (SameName(s, section) && SameName(k, key)) continue;
            const std::optional<std::string> old = before.Find(s, k);
            if (after.Find(s, k) != old || reread.Find(s, k) != old) FuzzFail("another key changed its value");
        }
    }
    return 0;
}
