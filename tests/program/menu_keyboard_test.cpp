// Keyboard habits of the desktop in the real program: Alt alone or F10 puts
// the keyboard on the menu bar, Space presses a dialog's default button, and
// Ctrl+S on a document opened and unchanged neither asks nor empties its file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/live_session.h"
#include "support/trace_reader.h"

namespace {

using testing_support::LiveSession;
using testing_support::WaitUntil;

using MenuKeyboard = LiveSession;

struct BarKeyCase {
    const char* label;
    const char* enter;    ///< puts the keyboard on the bar
    const char* open;     ///< then opens the file popup
    const char* choose;   ///< then chooses an item in it
    const char* setting;  ///< the option that item toggles
};

const BarKeyCase kBarKeys[] = {
    {"Alt alone, then the title's letter", "alt", "f", "g", "UseGravity"},
    {"F10, then the down arrow", "F10", "Down", "Return", "RenderFast"},
};

TEST_F(MenuKeyboard, AltAloneOrF10PutsTheKeyboardOnTheMenuBar) {
    Launch();
    for (const BarKeyCase& c : kBarKeys) {
        SCOPED_TRACE(c.label);
        Key(c.enter);
        EXPECT_TRUE(WaitUntil([&] { return WorldFrozen(); })) << "the bar did not take the keyboard";
        Key(c.open);
        Key(c.choose);
        EXPECT_EQ(SettingBecomes(c.setting, 0), 0);
        EXPECT_TRUE(WaitUntil([&] { return !WorldFrozen(); })) << "the menu kept the keyboard";
    }
}

TEST_F(MenuKeyboard, EscapeTakesTheKeyboardOffTheMenuBar) {
    Launch();
    Key("alt");
    ASSERT_TRUE(WaitUntil([&] { return WorldFrozen(); }));
    Key("Escape");
    EXPECT_TRUE(WaitUntil([&] { return !WorldFrozen(); }));
    // The letter is the game's again, not the bar's: no popup opens, nothing is chosen.
    Key("f");
    Key("g");
    EXPECT_FALSE(WorldFrozen());
    EXPECT_EQ(Setting("UseGravity"), -1) << "no setting was written";
}

TEST_F(MenuKeyboard, AltWithAnotherKeyDoesNotTakeTheBar) {
    Launch();
    // Alt held while a game key goes down and up, as a player might: the world keeps running.
    ASSERT_NO_FATAL_FAILURE(KeysThenWait("keydown alt sleep 0.2 keydown x sleep 0.2 keyup x sleep 0.2 keyup alt", 4));
    EXPECT_FALSE(WorldFrozen());
}

TEST_F(MenuKeyboard, AltLetGoWhileAnotherWindowHasTheFocusDoesNotTakeTheBar) {
    Launch();
    testing_support::WindowProgram other(xvfb.display());
    ASSERT_TRUE(other.Start({}));
    std::string otherWindow;
    // The new window is the one that is not ours.
    ASSERT_TRUE(WaitUntil([&] {
        const std::string command = "DISPLAY=" + xvfb.display() + " xdotool search --name '^Vovazudor$' 2>/dev/null";
        if (FILE* p = popen(command.c_str(), "r")) {
            char line[64];
            while (fgets(line, sizeof line, p)) {
                std::string id = line;
                while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
                if (!id.empty() && id != window) otherWindow = id;
            }
            pclose(p);
        }
        return !otherWindow.empty();
    }));
    ASSERT_TRUE(other.WaitForFrames(10));
    // Alt goes down here, the focus moves away (as Alt+Tab does) and Alt comes up there.
    Xdo("windowfocus --sync " + window);
    Xdo("keydown alt sleep 0.2 windowfocus --sync " + otherWindow + " sleep 0.2 keyup alt sleep 0.2 " +
        "windowfocus --sync " + window);
    EXPECT_FALSE(WorldFrozen()) << "the menu bar took the keyboard";
}

TEST_F(MenuKeyboard, SpacePressesTheDefaultButtonOfADialog) {
    Launch();
    Key("alt+h");
    Key("a");
    ASSERT_TRUE(WaitUntil([&] { return WorldFrozen(); })) << "the about dialog did not open";
    Key("space");
    EXPECT_TRUE(WaitUntil([&] { return !WorldFrozen(); })) << "Space did not close the dialog";
}

TEST_F(MenuKeyboard, CtrlSOnAnOpenedUnchangedDocumentNeitherAsksNorEmptiesItsFile) {
    Launch();
    // A recording the user keeps: the document holds nothing, so a save could only empty it.
    const std::string path = program->Dir() + "/mine.rec";
    std::string text = "version Vovazudor Version 1.4\n";
    for (int tick = 1; text.size() < 14000; ++tick) text += std::to_string(tick) + " key left\n";
    std::ofstream(path, std::ios::binary) << text;
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    Key("ctrl+o");
    ASSERT_TRUE(WaitUntil([&] { return WorldFrozen(); })) << "no open dialog";
    Xdo("type --delay 20 '" + path + "'");
    Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return !WorldFrozen(); })) << "the file did not open";
    for (int i = 0; i < 2; ++i) {
        Key("ctrl+s");
        ASSERT_TRUE(program->WaitForMoreFrames(3));
        EXPECT_FALSE(WorldFrozen()) << "a dialog asked";
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(testing_support::ReadFile(path), text) << "Ctrl+S changed the opened file";
}

}  // namespace
