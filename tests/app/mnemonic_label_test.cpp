// Access keys in menu texts: the "&" goes, the next character is the key.

#include <gtest/gtest.h>

#include <string>

#include "app/mnemonic_label.h"

namespace {

struct LabelCase {
    const char* text;
    const char* shown;
    const char* underlined;  // the bytes under the line
    char key;
};

const LabelCase kLabels[] = {
    {"ﾌｧｲﾙ(&F)", "ﾌｧｲﾙ(F)", "F", 'F'},
    {"操作説明(&K)...", "操作説明(K)...", "K", 'K'},
    {"e&xit", "exit", "x", 'X'},
    {"&重力", "重力", "重", 0},
    {"Save && Quit", "Save & Quit", "", 0},
    {"&One &Two", "One Two", "O", 'O'},
    {"trailing &", "trailing ", "", 0},
};

TEST(MnemonicLabel, DropsTheMarkAndFindsTheKey) {
    for (const LabelCase& c : kLabels) {
        const CMnemonicLabel label = CMnemonicLabel::Parse(c.text);
        EXPECT_EQ(label.shown, c.shown) << c.text;
        EXPECT_EQ(label.shown.substr(label.keyOffset, label.keyLength), c.underlined) << c.text;
        EXPECT_EQ(label.key, c.key) << c.text;
    }
}

}  // namespace
