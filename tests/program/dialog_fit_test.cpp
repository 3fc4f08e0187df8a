// The two dialogs in a window smaller than they are: each stays inside the
// window with its caption showing, and its OK button can be clicked, both
// where a dialog shrinks to fit and where it must scroll as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/live_session.h"
#include "support/shell_pixels.h"

namespace {

using testing_support::FaceBox;
using testing_support::FindFace;
using testing_support::IsButtonFace;
using testing_support::IsDark;
using testing_support::LiveSession;
using testing_support::WaitUntil;
using testing_support::WindowPixels;

/// Face pixels that a row or column of even a shrunk dialog has.
constexpr int kShrunkFaceRun = 30;

struct DialogCase {
    const char* label;
    const char* openKey;  ///< after Alt+H
};

const DialogCase kDialogs[] = {
    {"about", "a"},
    {"controls", "k"},
};

struct WindowSize {
    int width, height;
};

void PrintTo(const WindowSize& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class DialogFit : public LiveSession, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(DialogFit, DialogsStayInsideASmallWindowWithTheirOkButtonReachable) {
    Launch();
    const int kWidth = GetParam().width, kHeight = GetParam().height;
    ASSERT_TRUE(Xdo("windowsize " + window + " " + std::to_string(kWidth) + " " + std::to_string(kHeight)));
    ASSERT_TRUE(WaitUntil([&] { return Dump().viewWidth == kWidth; }));
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.label);
        Key("alt+h");
        Key(c.openKey);
        // A dialog may take a frame or two to reach its size: grab once it is up and drawn.
        ASSERT_TRUE(program->WaitUntil([&](const testing_support::StateDump& d) {
            return d.modal == c.label && !d.framesOwed;
        })) << "the dialog did not open";
        WindowPixels shown;
        FaceBox face;
        ASSERT_TRUE(WaitUntil([&] {
            shown = Grab();
            face = FindFace(shown, kShrunkFaceRun);
            return face.Found();
        })) << "no dialog showed";
        ASSERT_EQ(shown.width, kWidth);
        ASSERT_EQ(shown.height, kHeight);
        // Inside the window, with room above for the caption and its text showing.
        EXPECT_GT(face.left, 0);
        EXPECT_LT(face.right, kWidth);
        EXPECT_LT(face.bottom, kHeight);
        ASSERT_GE(face.top, 16) << "no room for the caption";
        EXPECT_GT(shown.Count(face.left, face.top - 16, face.right, face.top - 1, IsDark), 20) << "no caption text";

        // The OK button: rows of its face colour inside the dialog's, with its label.
        FaceBox button;
        int count = 0;
        for (int y = face.top; y < face.bottom; ++y) {
            for (int x = face.left, run = 0; x < face.right; ++x) {
                run = IsButtonFace(shown.At(x, y)) ? run + 1 : 0;
                if (run < 30) continue;  // a stray pixel of that grey in a text is no button
                ++count;
                button.left = std::min(button.left, x - run + 1), button.right = std::max(button.right, x + 1);
                button.top = std::min(button.top, y), button.bottom = std::max(button.bottom, y + 1);
            }
        }
        ASSERT_GT(count, 100) << "no OK button inside the dialog";
        EXPECT_GT(shown.Count(button.left, button.top, button.right, button.bottom, IsDark), 5) << "no OK label";
        EXPECT_TRUE(WorldFrozen());
        MoveTo((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        Xdo("mousedown 1 sleep 0.1 mouseup 1");
        const bool closed = program->WaitUntil([](const testing_support::StateDump& d) {
            return d.modal.empty() && !d.framesOwed;
        }) && WaitUntil([&] { return !FindFace(Grab(), kShrunkFaceRun).Found(); });
        EXPECT_TRUE(closed) << "OK did not close the dialog";
    }
}

// 400 x 300: both dialogs shrink a little. 220 x 170: they shrink as far as they may, then scroll.
INSTANTIATE_TEST_SUITE_P(SmallWindows, DialogFit, ::testing::Values(WindowSize{400, 300}, WindowSize{220, 170}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
