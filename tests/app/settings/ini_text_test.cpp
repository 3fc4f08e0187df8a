// Changing one key of an INI text leaves every other byte as it was: each
// line its own line break, a byte-order mark kept, a new key after the
// section's last key rather than after a comment or blank line that follows it.

#include <gtest/gtest.h>

#include <string>

#include "app/settings/ini_text.h"
#include "support/case_name.h"

namespace {

// One edit of the [Option] section: the whole text before, the key and value set, and the whole
// text expected after. Comparing full texts is what catches a changed line break or a moved
// comment elsewhere in the file.
struct SetCase {
    const char* label;
    const char* before;
    const char* key;
    const char* value;
    const char* after;
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.label; }

// The line breaks are spelled out because they are what is tested. For a new section in
// "[Settings]\r\nA=0\r\n", a blank "\r\n" is added, then the header and the key, all with the
// file's CRLF. If the last line had no break, it gets one before the blank line, and the new last
// line goes without.
const SetCase kSetCases[] = {
    {"one CRLF line leaves the LF lines alone", "[Option]\r\nRenderFast=1\nUseGravity=1\n", "UseGravity", "0",
     "[Option]\r\nRenderFast=1\nUseGravity=0\n"},
    {"a replaced line keeps its own CRLF", "[Option]\nRenderFast=1\r\nUseGravity=1\n", "RenderFast", "0",
     "[Option]\nRenderFast=0\r\nUseGravity=1\n"},
    {"a CR CR LF line stays one and flips nothing", "; note\r\r\n[Option]\nRenderFast=1\n", "RenderFast", "0",
     "; note\r\r\n[Option]\nRenderFast=0\n"},
    {"a new key takes the break of the key it follows", "[Option]\r\nRenderFast=1\r\n[Other]\nA=1\n",
     "UseGravity", "0", "[Option]\r\nRenderFast=1\r\nUseGravity=0\r\n[Other]\nA=1\n"},
    {"a new key goes before a trailing comment", "[Option]\nRenderFast=1\n; the next section is mine\n[Mine]\n",
     "UseGravity", "0", "[Option]\nRenderFast=1\nUseGravity=0\n; the next section is mine\n[Mine]\n"},
    {"a new key goes before trailing blank lines", "[Option]\nRenderFast=1\n\n\n[Other]\n", "UseGravity", "0",
     "[Option]\nRenderFast=1\nUseGravity=0\n\n\n[Other]\n"},
    {"a new key in a section without keys goes under its header", "[Option]\n; empty\n[Other]\n", "UseGravity",
     "0", "[Option]\nUseGravity=0\n; empty\n[Other]\n"},
    {"no final line break stays so", "[Option]\nRenderFast=1", "UseGravity", "0",
     "[Option]\nRenderFast=1\nUseGravity=0"},
    {"a last line ending in a bare CR gets a real break before the new key", "[Option]\nRenderFast=1\r",
     "UseGravity", "0", "[Option]\nRenderFast=1\r\nUseGravity=0"},
    {"no final line break, CRLF file", "[Option]\r\nRenderFast=1", "UseGravity", "0",
     "[Option]\r\nRenderFast=1\r\nUseGravity=0"},
    {"a new section takes the file's break", "[Settings]\r\nA=0\r\n", "RenderFast", "0",
     "[Settings]\r\nA=0\r\n\r\n[Option]\r\nRenderFast=0\r\n"},
    {"a new section after a last line without a break", "[Settings]\nA=0", "RenderFast", "0",
     "[Settings]\nA=0\n\n[Option]\nRenderFast=0"},
    {"an empty file", "", "RenderFast", "0", "[Option]\nRenderFast=0\n"},
    {"a byte-order mark is kept and the section under it found", "\xEF\xBB\xBF[Option]\r\nRenderFast=1\r\n",
     "RenderFast", "0", "\xEF\xBB\xBF[Option]\r\nRenderFast=0\r\n"},
    {"a byte-order mark alone", "\xEF\xBB\xBF", "RenderFast", "0", "\xEF\xBB\xBF[Option]\nRenderFast=0\n"},
};

class IniTextSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(IniTextSet, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
    const SetCase& c = GetParam();
    CIniText ini(c.before);
    ini.Set("Option", c.key, c.value);
    EXPECT_EQ(ini.Text(), c.after);
    // The result is parsed again by a new object, so the value must be found in the written text
    // and not just in the state of the one that set it.
    EXPECT_EQ(CIniText(ini.Text()).Find("Option", c.key), std::string(c.value));
}

// The labels contain spaces, which test names may not, so the names come from a generator.
INSTANTIATE_TEST_SUITE_P(Cases, IniTextSet, ::testing::ValuesIn(kSetCases),
                         testing_support::LabelName());

TEST(IniText, ReadsBackAnythingUnchangedByteForByte) {
    // The odd endings matter most: a lone "\r", CR CR LF, a mark with nothing after it and a last
    // line without a break are easily lost when a text is split into lines and joined again.
    for (const char* text : {"", "\n", "\r\n", "a", "a\r", "\xEF\xBB\xBF", "[x]\r\r\n\r\n k = v \n\n",
                             "\xEF\xBB\xBF;c\nk=v\r\n[Option]\r\r\nRenderFast=0"}) {
        EXPECT_EQ(CIniText(text).Text(), text);
    }
}

// The finder gets one line at a time and the other class the whole text; both must agree on the
// mark, spaces, letter case and a section that appears twice.
TEST(IniKeyFinder, FindsWhatTheWholeTextFindsLineByLine) {
    const std::string text = "\xEF\xBB\xBF[Option]\r\n; c\r\nUseGravity = 0 \r\n[option]\nRenderFast=0\n";
    for (const char* key : {"UseGravity", "RenderFast", "Missing"}) {
        CIniKeyFinder finder("Option", key);
        size_t start = 0;
        // The text must end in "\n". Otherwise find gives npos at the last line, end + 1 wraps to
        // 0 and the loop starts over.
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            // Each piece keeps its own line break, and a true result means that no further line is
            // needed.
            if (finder.Feed(text.substr(start, end - start + 1))) break;
            start = end + 1;
        }
        // For "Missing" the loop runs to the end, and both sides must report the absence in the
        // same way.
        EXPECT_EQ(finder.Value(), CIniText(text).Find("Option", key)) << key;
    }
}

}  // namespace
