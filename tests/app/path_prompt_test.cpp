// The save prompt before it replaces a file: it asks, the answer starts on
// no, and only yes replaces the file, through a new file renamed over it.
// Driven through a Dear ImGui context without a window.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/body_doc.h"
#include "app/path_prompt.h"
#include "support/headless_imgui.h"

namespace {

using testing_support::CreateHeadlessContext;
using testing_support::kScancodeEnter;
using testing_support::kScancodeEscape;
using testing_support::Letter;

// Each test gets its own folder holding one existing file, a fresh document and a prompt drawn in
// a headless ImGui context. Input is put into ImGuiIO by hand and takes effect only when a frame
// runs, so the helpers pair each change with a Frame() call.
class PathPromptTest : public ::testing::Test {
protected:
    std::string dir;
    std::string file;
    CBodyDoc doc;
    CPathPrompt prompt;
    ImGuiContext* context = nullptr;

    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/vovazudor-prompt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        file = dir + "/vovazudor.ini";  // the worst file to lose: every setting
        Write(file, "[Option]\nRenderFast=0\nUseGravity=0\n");
        // The font atlas needs a font before the first frame can be laid out.
        context = CreateHeadlessContext([] { ImGui::GetIO().Fonts->AddFontDefault(); });
        doc.OnNewDocument();
        Frame();
    }
    void TearDown() override {
        ImGui::DestroyContext(context);
        // Write permission comes back first, since rm cannot empty a folder that may not be
        // written.
        std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str());
    }

    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // A file that cannot be opened reads as "", just like an empty one.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Gives 0 when the file does not exist. Comparing the number before and after tells a replaced
    // file from one rewritten in place.
    static ino_t Inode(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    void Frame() {
        ImGui::NewFrame();
        prompt.Draw(doc);
        ImGui::Render();
    }
    // ImGui takes a press from the change between two frames, so the key is down for one and up
    // for the next. Without the second frame a later press of the same key would look like one
    // held down.
    void Press(int key) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[key] = true;
        Frame();
        io.KeysDown[key] = false;
        Frame();
    }
    // The pointer moves a frame before the button goes down so that the item under it is already
    // hovered, and a button answers on release, which needs the third frame.
    void Click(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }
    /// The save prompt with name typed in, after Enter.
    void SaveAs(const std::string& name) {
        prompt.Open(CPathPrompt::SaveFile, "");
        // Two frames let the popup appear and its name field take the keyboard; characters sent
        // earlier would reach no field.
        Frame();
        Frame();
        ImGui::GetIO().AddInputCharactersUTF8(name.c_str());
        Frame();
        Press(kScancodeEnter);
    }
    /// Centre of the question's yes (0) or no (1) button: the two sit at the bottom right.
    ImVec2 AnswerButton(int which) const {
        const ImGuiContext& g = *GImGui;
        // The question must be open here: it is the innermost popup, hence the last on the stack.
        const ImGuiWindow* w = g.OpenPopupStack.back().Window;
        const ImGuiStyle& style = ImGui::GetStyle();
        // The width and the bottom-right layout must match what the prompt draws, or the click
        // misses the button.
        const float width = ImGui::GetFontSize() * 6;
        const float right = w->Pos.x + w->Size.x - style.WindowPadding.x;
        // With a width of 78 and a spacing of 8, no (1) is centred at right - 39 and yes (0) one
        // button and one gap further left, at right - 125.
        const float x = right - width / 2 - (1 - which) * (width + style.ItemSpacing.x);
        return ImVec2(x, w->Pos.y + w->Size.y - style.WindowPadding.y - ImGui::GetFrameHeight() / 2);
    }
};

struct AnswerCase {
    const char* label;
    int key;        // 0: click the button
    int button;     // 0 yes, 1 no, when clicked
    bool replaces;
};

// A button of -1 marks the rows answered by key, where it is not used.
const AnswerCase kAnswers[] = {
    {"Enter takes the default, no", kScancodeEnter, -1, false},
    {"Escape is no", kScancodeEscape, -1, false},
    {"N is no", Letter('N'), -1, false},
    {"the no button", 0, 1, false},
    {"Y is yes", Letter('Y'), -1, true},
    {"the yes button", 0, 0, true},
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.label; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface and not TestWithParam.
class PathPromptAnswer : public PathPromptTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PathPromptAnswer, SavingOverAFileAsksFirstAndOnlyYesReplacesIt) {
    const AnswerCase& c = GetParam();
    // An unusual mode, so that a replacement created with default permissions would show up below.
    chmod(file.c_str(), 0640);
    const ino_t before = Inode(file);
    SaveAs(file);
    ASSERT_TRUE(prompt.IsAskingToReplace()) << "no question before replacing " << file;
    EXPECT_EQ(Read(file), "[Option]\nRenderFast=0\nUseGravity=0\n") << "changed before the answer";
    if (c.key) {
        Press(c.key);
    } else {
        Click(AnswerButton(c.button));
    }
    EXPECT_FALSE(prompt.IsAskingToReplace());
    if (c.replaces) {
        EXPECT_FALSE(prompt.IsOpen());
        // The new document saves as zero bytes, so an empty file is the saved result.
        EXPECT_EQ(Read(file), "");
        EXPECT_NE(Inode(file), before) << "a new file renamed over the old one";
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
        EXPECT_EQ(doc.Title(), "vovazudor.ini");
    } else {
        EXPECT_TRUE(prompt.IsOpen()) << "no goes back to the name";
        EXPECT_EQ(Read(file), "[Option]\nRenderFast=0\nUseGravity=0\n");
        // The same inode shows that the file was not even replaced by an equal copy.
        EXPECT_EQ(Inode(file), before);
        EXPECT_EQ(doc.PathName(), "");
        // A second Enter on the same name asks again; it never replaces unasked.
        Frame();  // the name takes the keyboard back
        Frame();
        Press(kScancodeEnter);
        EXPECT_TRUE(prompt.IsAskingToReplace());
        // The first Escape answers the question with no, the second closes the name prompt under
        // it.
        Press(kScancodeEscape);
        Press(kScancodeEscape);
        EXPECT_FALSE(prompt.IsOpen());
        EXPECT_EQ(Read(file), "[Option]\nRenderFast=0\nUseGravity=0\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, PathPromptAnswer, ::testing::ValuesIn(kAnswers));

TEST_F(PathPromptTest, ANewNameSavesWithoutAQuestion) {
    SaveAs(dir + "/new.zrd");
    EXPECT_FALSE(prompt.IsOpen());
    EXPECT_EQ(Read(dir + "/new.zrd"), "");
    EXPECT_EQ(doc.Title(), "new.zrd");
}

TEST_F(PathPromptTest, YesOnAReadOnlyFileKeepsItAndSaysSoInJapanese) {
    chmod(file.c_str(), 0444);  // as root too: the mode bits decide
    SaveAs(file);
    ASSERT_TRUE(prompt.IsAskingToReplace());
    Press(Letter('Y'));
    // A failed save leaves the prompt open with the reason, so another name can be typed.
    EXPECT_TRUE(prompt.IsOpen());
    EXPECT_EQ(prompt.Error(), "保存できません: " + file + " (読み取り専用です)");
    EXPECT_EQ(Read(file), "[Option]\nRenderFast=0\nUseGravity=0\n");
}

TEST_F(PathPromptTest, AFolderIsNoFileToReplace) {
    SaveAs(dir);
    // The folder exists too, but it must lead to the error and not to the question, as a yes could
    // not replace it.
    EXPECT_FALSE(prompt.IsAskingToReplace());
    EXPECT_TRUE(prompt.IsOpen());
    EXPECT_EQ(prompt.Error(), "フォルダです: " + dir);
}

}  // namespace
