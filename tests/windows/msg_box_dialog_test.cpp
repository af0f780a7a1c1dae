// The message box as a dialog on the program's own box templates: every type ends with its ids by
// mouse, keys and Escape; the box grows to fit its text; the time-out; a missing template.
#include <gtest/gtest.h>

#include <string>

#include "core/debug_log.h"
#include "core/program_resources.h"
#include "dialog_fixture.h"
#include "platform/debug_output.h"
#include "testkit/scoped_install.h"
#include "windows/button.h"
#include "windows/msg_box.h"
#include "windows/static_text.h"
#include "windows/timer_table.h"

namespace {

using namespace dialog_test;

class MsgBoxDialogTest : public DialogFixture {
protected:
    // A click at the centre of the box's control, found when the step runs.
    void ClickItem(MsgBox& box, int id) {
        Step([&box, id] {
            Window* w = box.GetDlgItem(id);
            ASSERT_NE(w, nullptr);
            const int x = (w->Left() + w->Right()) / 2, y = (w->Top() + w->Bottom()) / 2;
            plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
            pgWinMan->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, Lp(x, y));
            plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
            pgWinMan->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(x, y));
        });
    }
    int Run(unsigned long type, const std::function<void(MsgBox&)>& script,
            const char* text = "Text") {
        MsgBox box(text, "Caption", type);
        script(box);
        return box.DoMessage();
    }

    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_ = std::make_unique<testkit::ScopedInstall<Resource32>>(pgRes, program_.get());
    }
    void TearDown() override {
        installRes_.reset();
        DialogFixture::TearDown();
    }

    std::unique_ptr<Resource32> program_;
    std::unique_ptr<testkit::ScopedInstall<Resource32>> installRes_;
};

TEST_F(MsgBoxDialogTest, EveryTypeEndsWithTheIdOfItsButtons) {
    const struct {
        unsigned long type;
        std::vector<int> ids;
    } types[] = {{1, {1, 2}}, {2, {1}}, {3, {6, 7, 2}}, {4, {6, 7}}};
    for (const auto& t : types) {
        for (int id : t.ids) {
            EXPECT_EQ(Run(t.type, [&](MsgBox& box) { ClickItem(box, id); }), id)
                << "type " << t.type << " click " << id;
        }
        // Space and Enter press the focused button: the first, then the next after a Tab.
        EXPECT_EQ(Run(t.type, [&](MsgBox&) { Key(plat::WM_KEYDOWN, plat::VK_SPACE); }), t.ids[0]);
        EXPECT_EQ(Run(t.type, [&](MsgBox&) { Key(plat::WM_KEYDOWN, plat::VK_RETURN); }), t.ids[0]);
        if (t.ids.size() > 1) {
            EXPECT_EQ(Run(t.type,
                          [&](MsgBox&) {
                              Key(plat::WM_CHAR, 9);
                              Key(plat::WM_KEYDOWN, plat::VK_SPACE);
                          }),
                      t.ids[1])
                << t.type;
        }
        // Escape ends every type with 2.
        EXPECT_EQ(Run(t.type, [&](MsgBox&) { Key(plat::WM_CHAR, 27); }), 2) << t.type;
    }
}

TEST_F(MsgBoxDialogTest, HotKeysYesAndNo) {
    for (unsigned long type : {3ul, 4ul}) {
        EXPECT_EQ(Run(type, [&](MsgBox&) { Key(plat::WM_CHAR, 'n'); }), 7);
        EXPECT_EQ(Run(type, [&](MsgBox&) { Key(plat::WM_CHAR, 'Y'); }), 6);
    }
}

TEST_F(MsgBoxDialogTest, TheTextGoesIntoTheStaticAndTheCaptionIntoTheTitle) {
    MsgBox box("One line", "Caption", 2);
    Step([&] {
        EXPECT_STREQ(box.GetText(), "Caption");
        Window* text = box.GetDlgItem(kIdStatic);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->GetText(), "One line");
        // One line stays centred and the box keeps its template size: 175 × 46 units.
        EXPECT_EQ(text->GetStyle() & (kStyleLeftText | kStyleRightText), 0u);
        EXPECT_EQ(box.Width(), 175 * 6 / 4 + 10);
        EXPECT_EQ(box.Height(), 46 + 10 + kF + 5);
        EXPECT_EQ(text->Height(), 20);
        EXPECT_EQ(box.Type(), kTypeMsgBox);
    });
    Key(plat::WM_CHAR, 27);
    EXPECT_EQ(box.DoMessage(), 2);
}

TEST_F(MsgBoxDialogTest, AThreeLineTextGrowsTheBox) {
    const std::string words =
        std::string(40, 'a') + " " + std::string(40, 'b') + " " + std::string(40, 'c');
    MsgBox box(words.c_str(), "Caption", 4);
    Step([&] {
        Window* text = box.GetDlgItem(kIdStatic);
        // Template 4: 188 × 48 units centred; the static at (17, 6), 153 × 20; Yes at (60, 30).
        const int height = 48 + 10 + kF + 5;
        const int top = 240 - height / 2;
        EXPECT_EQ(box.Height(), height + 19);
        EXPECT_EQ(box.Top(), top - 9);
        EXPECT_EQ(text->Top(), 6 + 5 + kF + 5 + top - 9);
        EXPECT_EQ(text->Bottom(), text->Top() + 39);
        EXPECT_NE(text->GetStyle() & kStyleLeftText, 0u);
        EXPECT_EQ(box.GetDlgItem(kIdYes)->Top(), 30 + 5 + kF + 5 + top - 9 + 19);
        EXPECT_EQ(box.GetDlgItem(kIdNo)->Top(), 30 + 5 + kF + 5 + top - 9 + 19);
        EXPECT_LE(box.GetDlgItem(kIdNo)->Bottom(), box.Bottom());
    });
    Key(plat::WM_CHAR, 'y');
    EXPECT_EQ(box.DoMessage(), 6);
}

// A box keeps what lay under it and puts it back when it ends; after NoRestore it neither keeps
// nor restores, so the box's picture stays on the screen.
TEST_F(MsgBoxDialogTest, NoRestoreLeavesTheBoxOnTheScreen) {
    for (const bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        Screen()->SetColor(0x123456);
        Screen()->fillFlag = 1;
        Screen()->Rectangle(0, 0, 639, 479);
        const uint32_t ground = Pixel(320, 240);
        MsgBox box("One line", "Caption", 2);
        if (!restore) box.NoRestore();
        uint32_t shown = ground;
        Step([&] { shown = Pixel(320, 240); });
        Key(plat::WM_CHAR, 27);
        EXPECT_EQ(box.DoMessage(), 2);
        EXPECT_NE(shown, ground);  // the box covers the screen's middle
        EXPECT_EQ(Pixel(320, 240), restore ? ground : shown);
    }
}

TEST_F(MsgBoxDialogTest, TimeOutEndsTheBoxWithCancel) {
    MsgBox box("Text", "Caption", 4);
    box.SetTimeOut(3);
    TimerTable* timers = winMan_->GetTimerTable();
    // A count is 1000 ms: 18 ticks of 54 ms.
    Step([&] {
        for (int i = 0; i < 3 * 18 - 1; ++i)
            timers->Tick();
        EXPECT_FALSE(box.IsEnded());
        EXPECT_EQ(box.GetTimeOut(), 1);
        timers->Tick();
    });
    EXPECT_EQ(box.DoMessage(), 2);
    EXPECT_EQ(box.GetTimeOut(), -1);
    EXPECT_EQ(timers->Count(), 0);
}

TEST_F(MsgBoxDialogTest, AClickFromAButtonWithoutTheFocusIsIgnored) {
    MsgBox box("Text", "Caption", 4);
    Step([&] {
        // Yes has the focus; a click notification from No does nothing.
        box.OnCommand(box.GetDlgItem(kIdNo), Button::kClicked);
        EXPECT_FALSE(box.IsEnded());
        box.OnCommand(box.GetDlgItem(kIdYes), Button::kPressed);
        EXPECT_FALSE(box.IsEnded());
        box.OnCommand(box.GetDlgItem(kIdYes), Button::kClicked);
    });
    EXPECT_EQ(box.DoMessage(), 6);
}

TEST_F(MsgBoxDialogTest, EscapeKeyDownInAnOkBoxGoesNowhere) {
    MsgBox box("Text", "Caption", 2);
    Step([&] {
        box.OnKeyDown(27);
        EXPECT_FALSE(box.IsEnded());
    });
    Key(plat::WM_CHAR, 27);
    EXPECT_EQ(box.DoMessage(), 2);
}

TEST_F(MsgBoxDialogTest, MessageBoxOfAWindowGivesTheFocusBack) {
    Window* w = Make("w", 0, 0, 10, 10, nullptr, kStyleTabStop);
    w->SetFocus();
    Key(plat::WM_CHAR, 'n');
    EXPECT_EQ(w->Message_Box("text", "caption", 4), 7);
    EXPECT_EQ(winMan_->InFocus(), w);
    EXPECT_EQ(winMan_->FocusCapture(), nullptr);
    EXPECT_EQ(w->Message_Box("text", "caption", 99), 0);  // no such box
}

TEST_F(MsgBoxDialogTest, MissingBoxTemplatesDoNotReportThemselvesForEver) {
    plat::ResourceModule empty;
    Resource32 none(&empty);
    testkit::ScopedInstall<Resource32> install(pgRes, &none);
    const int saved = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture capture;
    EXPECT_EQ(MsgBox("Text", "Caption", 4).DoMessage(), 0);
    gnDebugLevel = saved;
    EXPECT_NE(capture.Text().find("template 2 is missing"), std::string::npos);
}

}  // namespace
