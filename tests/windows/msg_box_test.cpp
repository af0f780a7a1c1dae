// Without a window manager the message box goes through the platform's box: it shows what it is
// given and answers with the button pressed there, never with an answer of its own. (The box as a
// dialog is tested in msg_box_dialog_test.cpp.)
#include "windows/msg_box.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/debug_log.h"
#include "core/not_built.h"
#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"

namespace {

class MsgBoxTest : public testing::Test {
protected:
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    plat::HeadlessBackend& headless_ = static_cast<plat::HeadlessBackend&>(plat::GetBackend());
};

TEST_F(MsgBoxTest, ShownThroughThePlatformWithItsButtons) {
    const struct {
        unsigned long type;
        unsigned flags;
        int answer;
    } cases[] = {{1, plat::MB_OKCANCEL, plat::IDCANCEL},
                 {2, plat::MB_OK, plat::IDOK},
                 {3, plat::MB_YESNOCANCEL, plat::IDNO},
                 {4, plat::MB_YESNO, plat::IDNO}};
    for (const auto& c : cases) {
        headless_.MessageBoxes().QueueAnswer(c.answer);
        EXPECT_EQ(MsgBox("Text", "Caption", c.type).DoModal(), c.answer) << c.type;
        const auto shown = headless_.MessageBoxes().History();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().request.text, "Text");
        EXPECT_EQ(shown.back().request.caption, "Caption");
        EXPECT_EQ(shown.back().request.flags & plat::MB_TYPEMASK, c.flags) << c.type;
    }
    EXPECT_EQ(headless_.MessageBoxes().History().size(), 4u);
    // Only the four box templates exist: another type shows nothing and answers 0.
    EXPECT_EQ(MsgBox("Text", "Caption", 9).DoModal(), 0);
    EXPECT_EQ(headless_.MessageBoxes().History().size(), 4u);
}

// The helper every stand-in uses: one line per name, the first time it is met, at level 1.
TEST(NotBuiltYet, OneLinePerNameAtLevelOne) {
    const int saved = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture capture;
    NotBuiltYet("a test's first piece");
    NotBuiltYet("a test's second piece");
    NotBuiltYet("a test's first piece");
    EXPECT_EQ(capture.Text(),
              "not built yet: a test's first piece\nnot built yet: a test's second piece\n");
    gnDebugLevel = 0;
    NotBuiltYet("a piece met at level 0");
    gnDebugLevel = 1;
    NotBuiltYet("a piece met at level 0");
    EXPECT_TRUE(capture.Contains("not built yet: a piece met at level 0\n"));
    gnDebugLevel = saved;
}

}  // namespace
