// Modal loops as a user meets them: the idle step between passes, the quit flag ending a loop,
// Enter and Space on a focused button that is not the default, Tab that never strands the focus,
// the focus given back after a message box, and a closing parent that frees only the windows
// made with new.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/program_resources.h"
#include "dialog_fixture.h"
#include "testkit/scoped_install.h"
#include "windows/button.h"
#include "windows/dialog.h"
#include "windows/list_box.h"
#include "windows/msg_box.h"
#include "windows/v_scroll.h"

namespace {

using namespace dialog_test;
using testkit::DialogLayout;

// Ends with the id of the control that was clicked.
class EndingDialog : public Dialog {
public:
    using Dialog::Dialog;
    void OnCommand(Window* sender, int code) override {
        commands.push_back(sender->GetID());
        if (code == Button::kClicked) EndDialog(sender->GetID());
    }
    std::vector<int> commands;
};

int gIdleCalls = 0;
void CountingIdle() {
    ++gIdleCalls;
}

class ModalLoopTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_ = std::make_unique<testkit::ScopedInstall<Resource32>>(pgRes, program_.get());
        gIdleCalls = 0;
    }
    void TearDown() override {
        WinMan::SetIdleFunction(nullptr);
        winMan_->DontQuit();
        installRes_.reset();
        DialogFixture::TearDown();
    }
    // The disc prompt's shape: a default "Retry" (1) first, then "Exit Game" (2).
    DialogLayout TwoButtons() {
        DialogLayout d;
        d.style = 0x80000000 | kWsVisible | kWsCaption;
        d.cx = 100;
        d.cy = 50;
        d.title = u"Prompt";
        d.items = {
            Item(0x80, 1, u"Retry", kVisibleChild | 1 | kWsTabStop | kWsGroup, 10, 30, 28, 14),
            Item(0x80, 2, u"Exit Game", kVisibleChild | kWsTabStop, 50, 30, 28, 14)};
        return d;
    }

    std::unique_ptr<Resource32> program_;
    std::unique_ptr<testkit::ScopedInstall<Resource32>> installRes_;
};

TEST_F(ModalLoopTest, TheIdleStepRunsWhenTheQueueIsEmpty) {
    WinMan::SetIdleFunction(CountingIdle);
    MsgBox box("Text", "Caption", 2);
    Step([] {});
    Key(plat::WM_KEYDOWN, plat::VK_RETURN);
    EXPECT_EQ(box.DoModal(), kIdOK);
    // Once after each pass that left the box open: the two steps were each a pass of their own.
    EXPECT_GE(gIdleCalls, 1);
    EXPECT_LE(gIdleCalls, 2);
}

TEST_F(ModalLoopTest, AModalLoopEndsWhenOnlyTheQuitFlagIsSet) {
    MsgBox box("Text", "Caption", 2);
    Step([] { pgWinMan->Quit(); });
    // Nothing ends the box itself: the loop leaves on the quit flag and answers what it holds.
    EXPECT_EQ(box.DoModal(), -1);
    EXPECT_FALSE(box.IsEnded());
    EXPECT_EQ(winMan_->UserExitKey(), 0);
}

TEST_F(ModalLoopTest, EnterOrSpaceOnAFocusedButtonPressesOnlyThatButton) {
    AddTemplate(300, TwoButtons());
    const struct {
        int key;
        int ch;
    } presses[] = {{plat::VK_RETURN, 13}, {plat::VK_SPACE, ' '}};
    for (const auto& p : presses) {
        EndingDialog d(300, &res_, nullptr);
        Key(plat::WM_CHAR, 9);  // the focus to "Exit Game"
        Key(plat::WM_KEYDOWN, static_cast<unsigned>(p.key));
        Key(plat::WM_CHAR, static_cast<unsigned>(p.ch));
        EXPECT_EQ(d.DoModal(), 2) << p.key;
        EXPECT_EQ(d.commands, std::vector<int>{2}) << p.key;
    }
}

TEST_F(ModalLoopTest, TabInAnOkOnlyBoxKeepsTheFocusOnOk) {
    for (int tabs : {1, 2}) {
        MsgBox box("Text", "Caption", 2);
        for (int i = 0; i < tabs; ++i)
            Key(plat::WM_CHAR, 9);
        Step([&box] { EXPECT_EQ(pgWinMan->InFocus(), box.GetDlgItem(kIdOK)); });
        Key(plat::WM_KEYDOWN, plat::VK_RETURN);
        EXPECT_EQ(box.DoModal(), kIdOK) << tabs;
    }
}

TEST_F(ModalLoopTest, TabFromAListBoxsScrollBarWalksTheDialog) {
    auto* dialog = new Window(static_cast<const char*>(nullptr), 100, 100, 300, 300, nullptr, 7, 0);
    auto* list = new ListBox(110, 110, 150, 60, dialog, 20, 0);
    list->SetStyle(list->GetStyle() | kStyleTabStop);
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
        list->AddItem(t, 0);
    auto* ok = new Button("OK", 110, 250, 60, 20, dialog, 1, kStyleTabStop);
    dialog->Show();
    VScroll* bar = list->ScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    for (bool shift : {false, true}) {
        bar->SetFocus();
        plat::detail::NoteAsyncKey(plat::VK_SHIFT, shift);
        winMan_->DispatchMessageA(plat::WM_CHAR, 9, 0);
        EXPECT_EQ(winMan_->InFocus(), ok) << shift;
    }
    plat::detail::NoteAsyncKey(plat::VK_SHIFT, false);
    delete dialog;
}

TEST_F(ModalLoopTest, TheFocusGoesBackAfterAMessageBoxOnlyToAWindowStillThere) {
    for (bool deleted : {false, true}) {
        auto* owner =
            new Window(static_cast<const char*>(nullptr), 0, 0, 50, 50, nullptr, 5, kStyleTabStop);
        owner->Show();
        owner->SetFocus();
        if (deleted) Step([owner] { delete owner; });
        Key(plat::WM_KEYDOWN, plat::VK_RETURN);
        EXPECT_EQ(winMan_->Root()->Message_Box("Text", "Caption", 2), kIdOK);
        if (deleted) {
            EXPECT_FALSE(winMan_->IsLive(owner));
            EXPECT_NE(winMan_->InFocus(), owner);
        } else {
            EXPECT_EQ(winMan_->InFocus(), owner);
            delete owner;
        }
    }
}

TEST_F(ModalLoopTest, AClosingParentFreesOnlyTheChildrenMadeWithNew) {
    auto* parent = new Window(static_cast<const char*>(nullptr), 0, 0, 100, 100, nullptr, 1, 0);
    Window onStack(static_cast<const char*>(nullptr), 0, 0, 10, 10, parent, 2, 0);
    auto* onHeap = new Window(static_cast<const char*>(nullptr), 0, 0, 10, 10, &onStack, 3, 0);
    EXPECT_TRUE(Window::MadeWithNew(parent));
    EXPECT_TRUE(Window::MadeWithNew(onHeap));
    EXPECT_FALSE(Window::MadeWithNew(&onStack));
    delete parent;  // the sanitizer build reports a free of the stack window here without the rule
    // The stack window was closed and unlinked; its heap child went with it.
    EXPECT_EQ(onStack.FirstChild(), nullptr);
    EXPECT_FALSE(winMan_->IsLive(&onStack));
}

}  // namespace
