// The bounded line reader: lines come back with their own breaks, a line of
// exactly the bound passes and one byte more stops, and so does the whole.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "session/line_reader.h"

namespace {

// Writes small files and reads them back with CLineReader, line by line through Next and then
// whole through ReadAll, which must both end with the same result. One bound applies to each line
// and the other to the whole file. A last test checks which paths the reader agrees to open.
struct ReadCase {
    const char* label;
    std::string text;
    size_t maxLine, maxTotal;
    std::vector<std::string> lines;  // what comes back before the result
    CLineReader::Result last;
};

std::vector<ReadCase> Cases() {
    const std::string eight(8, 'a');
    // The line feed is outside the line bound but a CR is inside it: eight bytes and "\r\n" make 9
    // against 8. The whole counts every byte, so "abc\ndef\n" is exactly 8.
    return {
        {"lines keep their breaks", "a\r\nb\n\nc", 8, 100, {"a\r\n", "b\n", "\n", "c"}, CLineReader::End},
        {"empty file", "", 8, 100, {}, CLineReader::End},
        {"a line of exactly the bound, with its break", eight + "\n" + eight, 8, 100, {eight + "\n", eight},
         CLineReader::End},
        {"one byte over the bound", eight + "a\n", 8, 100, {}, CLineReader::TooLong},
        {"over the bound after good lines", "ok\n" + eight + "a", 8, 100, {"ok\n"}, CLineReader::TooLong},
        {"a CR counts toward the line", eight + "\r\n", 8, 100, {}, CLineReader::TooLong},
        {"the whole at exactly its bound", "abc\ndef\n", 8, 8, {"abc\n", "def\n"}, CLineReader::End},
        {"the whole one byte over", "abc\ndefg\n", 8, 8, {"abc\n"}, CLineReader::TooLarge},
        {"a long line across the read buffer", std::string(5000, 'x') + "\ny", 6000, 10000,
         {std::string(5000, 'x') + "\n", "y"}, CLineReader::End},
    };
}

TEST(LineReader, ReadsLinesWithinItsBounds) {
    // mkdtemp writes the folder's name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vovazudor-lines-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/f";
    for (const ReadCase& c : Cases()) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the reader opens the file.
        std::ofstream(path, std::ios::binary) << c.text;
        CLineReader reader(path, c.maxLine, c.maxTotal);
        ASSERT_TRUE(reader.IsOpen()) << c.label;
        std::vector<std::string> lines;
        std::string line;
        CLineReader::Result r;
        while ((r = reader.Next(line)) == CLineReader::Line) lines.push_back(line);
        // Good lines before a failure are still handed out, so they are compared in the failing
        // cases too.
        EXPECT_EQ(lines, c.lines) << c.label;
        EXPECT_EQ(r, c.last) << c.label;
        std::string all;
        EXPECT_EQ(CLineReader::ReadAll(path, c.maxLine, c.maxTotal, all), c.last) << c.label;
    }
    std::system(("rm -rf '" + std::string(pattern) + "'").c_str());
}

TEST(LineReader, OpensOnlyRegularFiles) {
    for (const char* path : {"/tmp", "/dev/zero", "/dev/null", "/no/such/file"}) {
        CLineReader reader(path, 8, 8);
        EXPECT_FALSE(reader.IsOpen()) << path;
        std::string line;
        // A reader that did not open can still be asked for a line, and says Failed rather than
        // End.
        EXPECT_EQ(reader.Next(line), CLineReader::Failed) << path;
    }
}

}  // namespace
