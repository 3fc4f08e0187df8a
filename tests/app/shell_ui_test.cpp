// The shell's menu, access keys, accelerators and dialogs, driven through a
// Dear ImGui context without a window: mouse and keys go in through ImGuiIO,
// frames are built and thrown away.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/dialog_units.h"
#include "app/settings/settings_file.h"
#include "app/shell_ui.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"
#include "support/headless_imgui.h"

namespace {

using testing_support::CreateHeadlessContext;
using testing_support::kScancodeEnter;
using testing_support::kScancodeEscape;
using testing_support::kScancodeF6;
using testing_support::Letter;

// Feeds mouse and key input to CShellUi frame by frame and checks the world's options, the
// settings file, the document and the shell's own state. SetUp makes the settings, view and shell
// first, then the ImGui context, and draws one frame. Click, Press and Type each change ImGuiIO
// and then call Frame, so a test reads as a sequence of user actions. TopPopup and MenuEntry look
// into ImGui's internal state to find where to click. Derived fixtures add arrow keys and a table
// of player commands.
class ShellUiTest : public ::testing::Test {
protected:
    std::string dir;
    std::unique_ptr<CSettingsFile> settings;
    platform::FakeSystem system;
    CFixedProfile profile{1, 1};
    std::unique_ptr<CBodyView> view;
    std::unique_ptr<CShellUi> shell;
    ImGuiContext* context = nullptr;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        settings = std::make_unique<CSettingsFile>(dir + "/vovazudor.ini");
        view = std::make_unique<CBodyView>(system, profile);
        shell = std::make_unique<CShellUi>(*settings);
        context = CreateHeadlessContext([this] { shell->LoadFonts(); });
        // Sizes such as the menu bar's height are known only after a first draw, so the tests
        // start from a frame already drawn.
        Frame();
    }
    void TearDown() override {
        ImGui::DestroyContext(context);
        view.reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    void Frame() {
        ImGui::NewFrame();
        shell->Draw(*view);
        ImGui::Render();
    }
    // The pointer rests for one frame before the button goes down, then press and release take a
    // frame each, since ImGui detects a click by comparing button states between frames.
    void Click(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }
    // The modifiers are held only during the frame with the key down and are cleared for the
    // release, so the next press starts without them.
    void Press(int key, bool ctrl = false, bool alt = false, bool shift = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeyAlt = alt;
        io.KeyShift = shift;
        io.KeysDown[key] = true;
        Frame();
        io.KeysDown[key] = false;
        io.KeyCtrl = io.KeyAlt = io.KeyShift = false;
        Frame();
    }
    // The characters wait in ImGui's input queue, and the frame hands them to whichever text field
    // has the focus.
    void Type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        Frame();
    }
    /// The topmost open popup window (menu or dialog).
    ImGuiWindow* TopPopup() const {
        ImGuiContext& g = *GImGui;
        // ImGui fills in Window when the popup is first drawn, so ask only after a frame has shown
        // it.
        return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
    }
    /// Centre of the k-th entry (separators count) of the open menu popup.
    ImVec2 MenuEntry(int k) const {
        ImGuiWindow* popup = TopPopup();
        const float font = ImGui::GetFontSize();
        // Must match the row height the menu is drawn with. With a 16-pixel font, 16 * 1.4 = 22.4
        // rounds up to 23, and 4 pixels of spacing make 27; the centre of entry 1 is then 27 * 1.5
        // = 40.5 pixels below the padding.
        const float item = std::ceil(font * 1.4f) + ImGui::GetStyle().ItemSpacing.y;
        return ImVec2(popup->Pos.x + 40, popup->Pos.y + ImGui::GetStyle().WindowPadding.y + item * (k + 0.5f));
    }
    std::string SettingsText() const {
        std::ifstream in(settings->Path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A new object reads the file by its path, so the answer is what was saved. -1 means the key
    // is absent.
    int Setting(const char* key) const { return CSettingsFile(settings->Path()).GetInt("Option", key, -1); }
};

TEST_F(ShellUiTest, FontHoldsEveryCharacterTheShellShows) {
    ASSERT_TRUE(shell->HasJapaneseFont()) << "install fonts-ipafont-gothic";
    ImFontGlyphRangesBuilder builder;
    shell->AddTexts(builder);
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    int checked = 0;
    // BuildRanges gives pairs of first and last character closed by a single 0, hence the step of
    // two.
    for (int i = 0; ranges[i] != 0; i += 2) {
        // The counter is wider than a 16-bit ImWchar, so a range that ends at 0xFFFF could not
        // wrap it round and loop for ever.
        for (unsigned c = ranges[i]; c <= ranges[i + 1]; ++c) {
            if (c == ' ') continue;
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << "U+" << std::hex << c;
            ++checked;
        }
    }
    // Without this check an empty list of ranges would pass the test with nothing looked at.
    EXPECT_GT(checked, 40);
    // Half-width katakana of the menu titles, the kanji of gravity, and a grab that is not a common kanji.
    for (ImWchar c : {0xFF8C, 0xFF67, 0x91CD, 0x63B4, 0x30D5}) {
        EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c;
    }
}

// The new shell has never been drawn and reports 0, while the fixture's shell has one frame behind
// it and reports the frame height rounded up.
TEST_F(ShellUiTest, MenuBarHeightIsKnownBeforeAndAfterTheFirstFrame) {
    CShellUi fresh(*settings);
    EXPECT_EQ(fresh.MenuBarHeight(), 0);
    EXPECT_EQ(shell->MenuBarHeight(), static_cast<int>(std::ceil(ImGui::GetFrameHeight())));
}

TEST_F(ShellUiTest, ClickingFastForwardTogglesItAndWritesItAtOnce) {
    ASSERT_TRUE(view->fastForward);
    // The option starts on, so three clicks give off, on and off, and each value must be in the
    // file before the next click.
    for (int expected : {0, 1, 0}) {
        Click(ImVec2(20, 8));
        ASSERT_NE(TopPopup(), nullptr) << "the file menu did not open";
        EXPECT_TRUE(shell->IsModalOpen());
        Click(MenuEntry(0));
        EXPECT_FALSE(shell->IsModalOpen());
        EXPECT_EQ(view->fastForward, expected != 0);
        EXPECT_EQ(Setting("RenderFast"), expected);
        EXPECT_EQ(Setting("UseGravity"), -1) << "only the toggled key is written";
    }
}

TEST_F(ShellUiTest, ClickingGravityTogglesTheWorldsGravityAndWritesIt) {
    ASSERT_TRUE(view->room.useGravity);
    Click(ImVec2(20, 8));
    Click(MenuEntry(1));
    EXPECT_FALSE(view->room.useGravity);
    // The exact text shows that a file made by one toggle holds the section and the toggled key,
    // and no defaults for other options.
    EXPECT_EQ(SettingsText(), "[Option]\nUseGravity=0\n");
    Click(ImVec2(20, 8));
    Click(MenuEntry(1));
    EXPECT_TRUE(view->room.useGravity);
    EXPECT_EQ(Setting("UseGravity"), 1);
    EXPECT_TRUE(view->fastForward);
}

// F opens the file menu with Alt and also chooses an item once the menu is open, so the test makes
// sure that a single press does not do both.
TEST_F(ShellUiTest, AccessKeysOpenThePopupAndChooseItsItems) {
    Press(Letter('F'), false, true);
    EXPECT_TRUE(shell->IsModalOpen());
    EXPECT_TRUE(view->fastForward) << "the key that opens the menu must not choose its F item";
    Press(Letter('G'));
    EXPECT_FALSE(view->room.useGravity);
    EXPECT_FALSE(shell->IsModalOpen());
    Press(Letter('F'), false, true);
    Press(Letter('F'));
    EXPECT_FALSE(view->fastForward);
    EXPECT_EQ(Setting("RenderFast"), 0);
    Press(Letter('H'), false, true);
    // Escape must close the menu without also asking the program to quit.
    Press(kScancodeEscape);
    EXPECT_FALSE(shell->IsModalOpen());
    EXPECT_FALSE(shell->QuitRequested());
    Press(Letter('F'), false, true);
    Press(Letter('X'));
    EXPECT_TRUE(shell->QuitRequested());
}

// One way of closing one dialog. The OK position is used only when closeKey is 0, and the click
// then lands inside the button.
struct DialogCase {
    const char* label;
    char openKey;     // in the help menu
    const char* caption;
    float okX, okY;   // OK button's top-left in dialog units
    int closeKey;     // 0: click OK
};

const DialogCase kDialogCases[] = {
    {"controls, Enter", 'K', "操作説明", 65, 128, kScancodeEnter},
    {"controls, Escape", 'K', "操作説明", 65, 128, kScancodeEscape},
    {"controls, OK", 'K', "操作説明", 65, 128, 0},
    {"about, Enter", 'A', "Vovazudorのﾊﾞｰｼﾞｮﾝ情報", 178, 7, kScancodeEnter},
    {"about, Escape", 'A', "Vovazudorのﾊﾞｰｼﾞｮﾝ情報", 178, 7, kScancodeEscape},
    {"about, OK", 'A', "Vovazudorのﾊﾞｰｼﾞｮﾝ情報", 178, 7, 0},
};

TEST_F(ShellUiTest, DialogsOpenFromTheHelpMenuAndCloseWithOkEnterOrEscape) {
    for (const DialogCase& c : kDialogCases) {
        Press(Letter('H'), false, true);
        Press(Letter(c.openKey));
        // Gives the dialog one more frame to be drawn after the menu item was chosen, so that
        // TopPopup has its window.
        Frame();
        ImGuiWindow* dialog = TopPopup();
        ASSERT_NE(dialog, nullptr) << c.label;
        // An ImGui window name may carry an id after the visible caption, so only as many bytes as
        // the caption has are compared.
        EXPECT_EQ(std::string(dialog->Name).substr(0, std::string(c.caption).size()), c.caption) << c.label;
        EXPECT_TRUE(shell->IsModalOpen()) << c.label;
        Press(Letter('N'), true);  // accelerators wait while a dialog is open
        if (c.closeKey) {
            Press(c.closeKey);
        } else {
            const CDialogUnits units = CDialogUnits::OfCurrentFont();
            // The offset of 25 by 7 dialog units moves from the button's corner to a point inside
            // it. For the about dialog that is (203, 14), which is then shifted down by the height
            // of the title bar.
            const ImVec2 ok = units.ToPixels(c.okX + 25, c.okY + 7);
            Click(ImVec2(dialog->Pos.x + ok.x, dialog->Pos.y + ImGui::GetFrameHeight() + ok.y));
        }
        EXPECT_FALSE(shell->IsModalOpen()) << c.label;
        EXPECT_EQ(TopPopup(), nullptr) << c.label;
    }
}

TEST_F(ShellUiTest, DialogSizesFollowTheDialogUnitsOfTheFont) {
    const CDialogUnits units = CDialogUnits::OfCurrentFont();
    EXPECT_GT(units.averageCharWidth, 4);
    EXPECT_EQ(units.fontHeight, ImGui::GetFontSize());
    Press(Letter('H'), false, true);
    Press(Letter('A'));
    Frame();
    ImGuiWindow* about = TopPopup();
    ASSERT_NE(about, nullptr);
    EXPECT_FLOAT_EQ(about->Size.x, units.X(235));
    // The dialog's 235 by 61 units measure its inside, so the title bar is added to the height and
    // not to the width.
    EXPECT_FLOAT_EQ(about->Size.y, units.Y(61) + ImGui::GetFrameHeight());
}

// Goes through save, new, a failed open and a failed save in turn, each starting from the document
// state the last one left. The position, options and settings file checked at the end show that
// none of them touched the world.
TEST_F(ShellUiTest, SaveWritesAnEmptyFileAndOpenReportsAMissingOne) {
    const CVector before = view->bodies[1].GetPointPosition(0);
    Press(Letter('S'), true);
    EXPECT_TRUE(shell->IsModalOpen());
    const std::string saved = dir + "/saved.zrd";
    // No click comes before the typing, so the dialog must give its text field the focus by
    // itself.
    Type(saved.c_str());
    Press(kScancodeEnter);
    EXPECT_FALSE(shell->IsModalOpen());
    struct stat info {};
    ASSERT_EQ(stat(saved.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(shell->Document().Title(), "saved.zrd");

    Press(Letter('N'), true);
    // Clears the name here so that the failed open below can be seen to leave the path empty.
    EXPECT_EQ(shell->Document().Title(), "");
    EXPECT_FALSE(shell->IsModalOpen());

    Press(Letter('O'), true);
    Type((dir + "/missing.zrd").c_str());
    Press(kScancodeEnter);
    EXPECT_TRUE(shell->IsModalOpen()) << "a failed open keeps the dialog up with its reason";
    EXPECT_EQ(shell->Document().PathName(), "");
    Press(kScancodeEscape);
    EXPECT_FALSE(shell->IsModalOpen());

    Press(Letter('S'), true);
    // The parent folders do not exist, so the save cannot create its file and the dialog must stay
    // up until Escape.
    Type((dir + "/no/such/folder/x.zrd").c_str());
    Press(kScancodeEnter);
    EXPECT_TRUE(shell->IsModalOpen());
    Press(kScancodeEscape);

    Press(kScancodeF6);
    Press(kScancodeF6, false, false, true);
    EXPECT_FALSE(shell->IsModalOpen());
    const CVector after = view->bodies[1].GetPointPosition(0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.z, before.z);
    EXPECT_TRUE(view->fastForward);
    EXPECT_TRUE(view->room.useGravity);
    struct stat none {};
    // A nonzero result from stat means the settings file was never made, which holds only if no
    // option was written during the whole test.
    EXPECT_NE(stat(settings->Path().c_str(), &none), 0) << "document commands leave the settings alone";
}

}  // namespace

namespace {

TEST_F(ShellUiTest, HoveringTheOtherTitleSwitchesTheOpenMenu) {
    ImGuiContext& g = *GImGui;
    Click(ImVec2(20, 8));
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    const ImGuiID file = g.OpenPopupStack[0].PopupId;
    // Only the pointer moves, with no button pressed; x = 100 lies over the second title.
    ImGui::GetIO().MousePos = ImVec2(100, 8);
    Frame();
    Frame();
    // There must again be exactly one popup, and its id must differ: the first menu was replaced,
    // not covered by a second.
    ASSERT_EQ(g.OpenPopupStack.Size, 1);
    EXPECT_NE(g.OpenPopupStack[0].PopupId, file);
    EXPECT_TRUE(shell->IsModalOpen());
}

}  // namespace

namespace {

TEST_F(ShellUiTest, OptionsToggleInMemoryWhenTheSettingsCannotBeSaved) {
    // The parent folder is missing, so every save fails, while the toggles must still act on the
    // view.
    CSettingsFile unsaved(dir + "/no/such/folder/vovazudor.ini");
    CShellUi unsavedShell(unsaved);
    testing::internal::CaptureStderr();
    unsavedShell.Execute(ShellCommand::FastForward, *view);
    unsavedShell.Execute(ShellCommand::Gravity, *view);
    // Fast-forward is toggled twice and ends on again, gravity once and ends off. Three writes
    // fail in all, yet a single line may be printed.
    unsavedShell.Execute(ShellCommand::FastForward, *view);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(view->fastForward);
    EXPECT_FALSE(view->room.useGravity);
    // An empty text would pass this comparison too, since both sides become npos; the search for
    // the path below is what requires the warning.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, once: " << said;
    EXPECT_NE(said.find(unsaved.Path()), std::string::npos) << said;
}

}  // namespace

namespace {

constexpr int kScancodeRight = 79, kScancodeLeft = 80, kScancodeDown = 81, kScancodeUp = 82;

struct ArrowCase {
    const char* label;
    // Slots left out of a row are filled with 0, and the test loop skips them. The longest row
    // uses nine of the ten.
    int keys[10];  // after Alt+F; 0 ends
    // The first two are values after the keys, and both start as true, so false means toggled. The
    // last is compared with IsModalOpen, which an open menu satisfies too; that is why the greyed
    // export row expects true.
    bool fastForward, gravity, quit, dialog;
};

// The menu opens with its first item highlighted, so one Down reaches gravity and three reach
// exit, because the separator is passed over.
const ArrowCase kArrowCases[] = {
    {"Enter on the first item", {kScancodeEnter}, false, true, false, false},
    {"Down skips to gravity", {kScancodeDown, kScancodeEnter}, true, false, false, false},
    {"Down past recording and the separator to exit", {kScancodeDown, kScancodeDown, kScancodeDown, kScancodeEnter},
     true, true, true, false},
    {"Up wraps round to joining a network session", {kScancodeUp, kScancodeEnter}, true, true, false, true},
    {"Up past the network items to the greyed export item, where Enter does nothing",
     {kScancodeUp, kScancodeUp, kScancodeUp, kScancodeEnter}, true, true, false, true},
    {"Up wraps round to the last item and on past the later ones to exit",
     {kScancodeUp, kScancodeUp, kScancodeUp, kScancodeUp, kScancodeUp, kScancodeUp, kScancodeUp, kScancodeUp,
      kScancodeEnter},
     true, true, true, false},
    {"Right goes to the help popup", {kScancodeRight, kScancodeEnter}, true, true, false, true},
    {"Left wraps round to help", {kScancodeLeft, kScancodeEnter}, true, true, false, true},
};

class ShellUiArrowTest : public ShellUiTest {
protected:
    void SetUp() override {
        // The base class has to run first, since it creates the context whose ImGuiIO is changed
        // here.
        ShellUiTest::SetUp();
        ImGuiIO& io = ImGui::GetIO();
        // KeyMap tells ImGui which index of KeysDown stands for each of its named keys; without
        // these entries the arrow presses would not be seen as navigation.
        io.KeyMap[ImGuiKey_RightArrow] = kScancodeRight;
        io.KeyMap[ImGuiKey_LeftArrow] = kScancodeLeft;
        io.KeyMap[ImGuiKey_DownArrow] = kScancodeDown;
        io.KeyMap[ImGuiKey_UpArrow] = kScancodeUp;
    }
};

TEST_F(ShellUiArrowTest, ArrowKeysMoveThroughTheMenuAndEnterChooses) {
    for (const ArrowCase& c : kArrowCases) {
        view->fastForward = true;
        view->room.useGravity = true;
        // A new shell for each row drops the quit request and menu state of the row before, and
        // the options are set back on just above.
        shell = std::make_unique<CShellUi>(*settings);
        Press(Letter('F'), false, true);
        for (int key : c.keys) {
            if (key) Press(key);
        }
        Frame();
        EXPECT_EQ(view->fastForward, c.fastForward) << c.label;
        EXPECT_EQ(view->room.useGravity, c.gravity) << c.label;
        EXPECT_EQ(shell->QuitRequested(), c.quit) << c.label;
        EXPECT_EQ(shell->IsModalOpen(), c.dialog) << c.label;
        // Closes the dialog or the menu still open, so that the next row's Alt+F starts with
        // nothing on screen.
        if (c.dialog) Press(kScancodeEscape);
    }
}

}  // namespace

namespace {

/// A key of the players' commands and what the shell does with it.
struct PlayerKeyCase {
    const char* name;
    // A negative value stands for the letter P, which the test turns into a key index with Letter.
    int key;
    bool alt;
    bool paused, overlay, fullscreen, screenshot;
};
void PrintTo(const PlayerKeyCase& c, std::ostream* os) { *os << c.name; }

constexpr int kScancodePause = 72;
constexpr int kScancodeF1 = 58, kScancodeF11 = 68, kScancodeF12 = 69;

// The base fixture is built again for each row, so every key meets a shell that is not paused and
// shows no overlay.
class ShellUiPlayerKeys : public ShellUiTest, public ::testing::WithParamInterface<PlayerKeyCase> {};

TEST_P(ShellUiPlayerKeys, KeyGivesItsCommand) {
    const PlayerKeyCase& c = GetParam();
    const int key = c.key < 0 ? Letter('P') : c.key;
    Press(key, false, c.alt);
    EXPECT_EQ(shell->Paused(), c.paused);
    EXPECT_EQ(shell->OverlayShown(), c.overlay);
    // Fullscreen and screenshot are requests that the caller takes, while pause and overlay are
    // states of the shell. That is why only the last two are checked again after the second press.
    EXPECT_EQ(shell->TakeFullscreenRequest(), c.fullscreen);
    EXPECT_EQ(shell->TakeScreenshotRequest(), c.screenshot);
    EXPECT_FALSE(shell->IsModalOpen()) << "no command of these opens a dialog";
    // The same key again undoes a toggle.
    Press(key, false, c.alt);
    EXPECT_FALSE(shell->Paused());
    EXPECT_FALSE(shell->OverlayShown());
}

// GoogleTest accepts only letters, digits and underscores in the names of parameterised tests, so
// these names contain no spaces and can be used as they are.
INSTANTIATE_TEST_SUITE_P(Keys, ShellUiPlayerKeys,
                         ::testing::Values(PlayerKeyCase{"PPauses", -1, false, true, false, false, false},
                                           PlayerKeyCase{"PauseKeyPauses", kScancodePause, false, true, false, false, false},
                                           PlayerKeyCase{"F1ShowsTheOverlay", kScancodeF1, false, false, true, false, false},
                                           PlayerKeyCase{"F11AsksForFullscreen", kScancodeF11, false, false, false, true, false},
                                           PlayerKeyCase{"AltEnterAsksForFullscreen", kScancodeEnter, true, false, false, true, false},
                                           PlayerKeyCase{"F12AsksForAScreenshot", kScancodeF12, false, false, false, false, true}),
                         [](const ::testing::TestParamInfo<PlayerKeyCase>& i) { return std::string(i.param.name); });

TEST_F(ShellUiTest, WhileReplayingTheOptionItemsLookDisabledAndDoNothing) {
    shell->SetExport(CExportShown{}, true);  // a recording to export: only the replay greys items
    shell->SetSession(false, true);
    view->fastForward = true;
    view->room.useGravity = true;
    Press(Letter('F'), false, true);
    Frame();
    EXPECT_EQ(shell->DisabledMenuItems(), 3) << "fast-forward, gravity and restart";
    // The item's key still closes the menu, which has to happen before P is pressed below so that
    // P reaches the shell as a command.
    Press(Letter('F'));
    Frame();
    EXPECT_TRUE(view->fastForward);
    EXPECT_FALSE(shell->IsModalOpen()) << "a disabled item's key closes the menu without acting";
    Press(Letter('P'));
    EXPECT_TRUE(shell->Paused()) << "the pause still acts";

    shell->SetSession(false, false);
    // Takes back the pause from the replay part before the menu is opened again.
    Press(Letter('P'));
    Press(Letter('F'), false, true);
    Frame();
    // The export set at the start is still in place, so with the replay over no item has a reason
    // to be greyed.
    EXPECT_EQ(shell->DisabledMenuItems(), 0);
}

}  // namespace
