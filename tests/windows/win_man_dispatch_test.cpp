// The window manager's input routing, pump, application focus and screen dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "../graphics/picture_fixture.h"
#include "core/debug_log.h"
#include "dump_fixture.h"
#include "graphics/picture_helpers.h"
#include "platform/cursor.h"
#include "platform/debug_output.h"
#include "platform/messages.h"
#include "platform/virtual_keys.h"
#include "window_fixture.h"
#include "windows/mouse_man.h"
#include "windows/timer_table.h"

namespace {

using plat::WM_CHAR;
using plat::WM_KEYDOWN;
using plat::WM_KEYUP;
using plat::WM_SYSKEYDOWN;
using plat::WM_SYSKEYUP;

// Bit 29 of a keyboard message's lParam, the context bit that marks Alt as held.
constexpr long kAlt = 1l << 29;

// Packs a point the way mouse messages carry it, with x in the low 16 bits and y above: XY(250,
// 50) is 50 × 65536 + 250 = 3277050.
long XY(int x, int y) {
    return static_cast<long>((static_cast<unsigned long>(y) << 16) | static_cast<unsigned>(x));
}

// Two shown top-level tab-stop windows, a over 0-99 and b over 200-299, with a holding the focus.
// Take() in SetUp empties the log of the setup calls, so each test sees only its own.
class DispatchTest : public WindowFixture {
protected:
    void SetUp() override {
        a = Make("a", 0, 0, 100, 100, nullptr, kStyleTabStop);
        b = Make("b", 200, 0, 100, 100, nullptr, kStyleTabStop);
        a->Show();
        b->Show();
        a->SetFocus();
        Take();
    }
    // Hands the message straight to the manager's dispatch, without going through the queue.
    void Send(unsigned message, unsigned wParam, long lParam) {
        winMan_->DispatchMessageA(message, wParam, lParam);
    }
    RecordingWindow* a = nullptr;
    RecordingWindow* b = nullptr;
};

// Turns a braced list into the vector type Take() returns, so EXPECT_EQ compares like with like.
std::vector<Call> Calls(std::initializer_list<Call> calls) {
    return calls;
}

TEST_F(DispatchTest, KeysGoToTheFocusWindow) {
    Send(WM_KEYDOWN, 'A', 0);
    Send(WM_KEYUP, 'A', 0);
    Send(WM_CHAR, '?', 0);  // a top-level window passes it to the root, which ignores it
    Send(WM_SYSKEYDOWN, plat::VK_MENU, kAlt);  // the Alt key itself
    Send(WM_SYSKEYDOWN, 'X', kAlt);
    Send(WM_SYSKEYUP, plat::VK_MENU, kAlt);
    Send(WM_SYSKEYUP, 'X', kAlt);
    // X is 88. The base OnSysKeyDown runs before the recording and passes the key to OnKeyDown
    // while Alt reads as down. The Alt key's own down and up reach no handler.
    EXPECT_EQ(Take(), Calls({{"a", "OnKeyDown 65"},
                             {"a", "OnKeyUp 65"},
                             {"a", "OnKeyDown 88 alt"},
                             {"a", "OnSysKeyDown 88"},
                             {"a", "OnSysKeyUp 88"}}));
    // Alt does not stay down after the messages have been handled.
    EXPECT_EQ(a->AltIsDown(), 0);
    winMan_->SetFocus(nullptr);
    Send(WM_KEYDOWN, 'A', 0);  // dropped
    EXPECT_TRUE(Take().empty());
}

TEST_F(DispatchTest, AltF4SetsBothFlagsAndEndsModalLoops) {
    Send(WM_SYSKEYUP, plat::VK_F4, 0);  // without Alt: only the key
    EXPECT_EQ(winMan_->UserExitKey(), 0);
    // The same key with the Alt bit also still reaches the handler, hence two OnSysKeyUp 115
    // calls.
    Send(WM_SYSKEYUP, plat::VK_F4, kAlt);
    EXPECT_EQ(winMan_->UserExitKey(), 1);
    EXPECT_EQ(winMan_->IsQuitting(), 1);
    EXPECT_EQ(Take(), Calls({{"a", "OnSysKeyUp 115"}, {"a", "OnSysKeyUp 115"}}));
    // Nothing is dispatched once quitting.
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_USER, 0, 0));
    int passes = 0;
    // While quitting, Dispatch returns nonzero at once, so the loop never counts a pass and the
    // posted message stays queued.
    while (winMan_->Dispatch() == 0 && passes < 100)
        ++passes;
    EXPECT_EQ(passes, 0);
    plat::MSG msg;
    EXPECT_TRUE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_NOREMOVE));
    // Cancelling clears the quitting flag, after which Dispatch empties the queue and returns 0.
    winMan_->CancelUserExit();
    EXPECT_EQ(winMan_->IsQuitting(), 0);
    EXPECT_EQ(winMan_->Dispatch(), 0);  // drains the queue
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_NOREMOVE));
    // Quit alone sets quitting without the user-exit flag, and DontQuit clears it again.
    winMan_->Quit();
    EXPECT_EQ(winMan_->Dispatch(), 1);
    EXPECT_EQ(winMan_->UserExitKey(), 0);
    winMan_->DontQuit();
    EXPECT_EQ(winMan_->Dispatch(), 0);
}

TEST_F(DispatchTest, DispatchPumpsUntilThePumpHasNothingLeft) {
    // These are statics so the lambda can reach them without captures. It answers 1 three times
    // and then 0, and Dispatch stops at the first 0, which makes four calls.
    static int left;
    left = 3;
    static int calls;
    calls = 0;
    WinMan::SetPumpFunctions(
        [] {
            ++calls;
            return left-- > 0 ? 1 : 0;
        },
        nullptr);
    EXPECT_EQ(winMan_->Dispatch(), 0);
    EXPECT_EQ(calls, 4);
    // The pump functions are set through a static, so they are cleared for later tests.
    WinMan::SetPumpFunctions(nullptr, nullptr);
}

TEST_F(DispatchTest, TimersFireFromThePump) {
    ASSERT_EQ(winMan_->SetTimer(b, 7, 110), 1);
    // The headless back end's clock moves only when advanced by hand. One tick is not enough for
    // this 110 ms timer, and the second tick fires it.
    static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time().Advance(TimerTable::kTickMs);
    winMan_->Dispatch();
    EXPECT_TRUE(Take().empty());
    static_cast<plat::HeadlessBackend&>(scoped_.Get()).Time().Advance(TimerTable::kTickMs);
    winMan_->Dispatch();
    EXPECT_EQ(Take(), Calls({{"b", "OnTimer 7"}}));
    // KillTimer takes the id first and the window second, the other way round from SetTimer.
    winMan_->KillTimer(7, b);
    EXPECT_EQ(winMan_->GetTimerTable()->Count(), 0);
}

TEST_F(DispatchTest, APressMovesTheFocusFirst) {
    Send(plat::WM_LBUTTONDOWN, 0, XY(250, 50));
    EXPECT_EQ(winMan_->InFocus(), b);
    // The focus moves before the press is delivered: a loses it with argument 1, b gains it, then
    // b gets the press.
    EXPECT_EQ(Take(),
              Calls({{"a", "OnLooseFocus 1"}, {"b", "OnSetFocus"}, {"b", "OnLBDown 250,50"}}));
    // A release goes to the window under the pointer, here a, not to the focus holder b.
    Send(plat::WM_LBUTTONUP, 0, XY(10, 10));
    Send(plat::WM_RBUTTONDOWN, 0, XY(250, 50));  // already the focus
    Send(plat::WM_RBUTTONUP, 0, XY(250, 50));
    EXPECT_EQ(Take(),
              Calls({{"a", "OnLBUp 10,10"}, {"b", "OnRBDown 250,50"}, {"b", "OnRBUp 250,50"}}));
}

TEST_F(DispatchTest, APressRefusedTheFocusIsDroppedADisabledWindowGetsItAnyway) {
    b->refuseFocus = 1;
    // b's SetFocus answers 0, so the press is not delivered at all.
    Send(plat::WM_LBUTTONDOWN, 0, XY(250, 50));
    EXPECT_TRUE(Take().empty());
    b->refuseFocus = 0;
    b->Disable();
    // Discards whatever Disable reported.
    Take();
    // A disabled window gets the press, but the focus stays with a.
    Send(plat::WM_LBUTTONDOWN, 0, XY(250, 50));
    EXPECT_EQ(Take(), Calls({{"b", "OnLBDown 250,50"}}));
    EXPECT_EQ(winMan_->InFocus(), a);
}

TEST_F(DispatchTest, DoubleClicksWithoutTheStyleArriveAsPressesWithoutTheFocusStep) {
    // Without the double-click style the message arrives as a plain press, and no focus change
    // comes before it.
    Send(plat::WM_LBUTTONDBLCLK, 0, XY(250, 50));
    EXPECT_EQ(Take(), Calls({{"b", "OnLBDown 250,50"}}));
    EXPECT_EQ(winMan_->InFocus(), a);
    b->SetDblClick();
    Send(plat::WM_LBUTTONDBLCLK, 0, XY(250, 50));
    Send(plat::WM_RBUTTONDBLCLK, 0, XY(250, 50));
    EXPECT_EQ(Take(), Calls({{"b", "OnLBDblClick 250,50"}, {"b", "OnRBDblClick 250,50"}}));
}

TEST_F(DispatchTest, APressOutsideTheCaptureGoesToTheCaptureWindow) {
    // The capture sends presses made anywhere to b; Take() drops the calls the capture itself
    // caused.
    b->CaptureFocus(0);
    Take();
    Send(plat::WM_LBUTTONDOWN, 0, XY(10, 10));
    EXPECT_EQ(Take(), Calls({{"b", "OnLBDown 10,10"}}));
    Send(plat::WM_MBUTTONDOWN, 0, XY(10, 10));
    EXPECT_EQ(Take(), Calls({{"b", "OnMBDown 10,10"}}));
    // Released so the capture does not outlast the test.
    b->ReleaseFocus();
}

TEST_F(DispatchTest, MouseMovesReachThePointerThenTheWindow) {
    Send(plat::WM_MOUSEMOVE, 0, XY(260, 70));
    // The pointer's position is updated before the window under it is told.
    EXPECT_EQ(winMan_->GetMouseMan()->Position(), Point(260, 70));
    EXPECT_EQ(Take(), Calls({{"b", "OnMouseMove 260,70"}}));
    Send(plat::WM_MOUSEMOVE, 0, XY(639, 479));  // the root does nothing
    EXPECT_TRUE(Take().empty());
}

TEST_F(DispatchTest, ClearingKeyboardMessagesLeavesTheOthers) {
    ASSERT_TRUE(plat::PostMessage(nullptr, WM_KEYDOWN, 'A', 0));
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_USER, 0, 0));
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_LBUTTONDOWN, 0, 0));
    // Only the WM_KEYDOWN goes, so WM_USER is then the first message left.
    winMan_->ClearKeyboardMessages(nullptr);
    plat::MSG msg;
    ASSERT_TRUE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<plat::UINT>(plat::WM_USER));
    // WM_USER was removed by the peek above, so an empty queue here means the mouse press was
    // cleared.
    winMan_->ClearMouseMessages(nullptr);
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
}

// Counts how often the manager asks, and always refuses.
int gAskedTaskSwitch = 0;
int RefuseTaskSwitch() {
    ++gAskedTaskSwitch;
    return 0;
}

TEST_F(DispatchTest, DeactivationWithARefusingCallbackStillFreesThePointer) {
    winMan_->GetMouseMan()->SetConfinement(Rect(10, 10, 99, 99, 0));
    plat::SetCursorPos(50, 60);
    winMan_->RegisterTaskSwitchFunc(RefuseTaskSwitch);
    gAskedTaskSwitch = 0;
    // The refusal does not stop deactivation: the app is marked inactive, the cursor position and
    // confinement are saved, and the clip is freed to the whole 640-pixel width.
    winMan_->KillAppFocus();
    EXPECT_EQ(gAskedTaskSwitch, 1);
    EXPECT_EQ(gAppActive.load(), 0);
    EXPECT_TRUE(Take().empty());  // the windows were not told
    EXPECT_EQ(winMan_->SavedMouseX(), 50);
    EXPECT_EQ(winMan_->SavedMouseY(), 60);
    EXPECT_EQ(winMan_->SavedConfinement(), Rect(10, 10, 99, 99, 0));
    plat::RECT free;
    plat::GetClipCursor(&free);
    EXPECT_EQ(free.right - free.left, 640);
    // Lock enabling stays as the fixture set it; regaining the focus turns it off, as the next
    // test shows.
    EXPECT_EQ(Screen()->lockBlock->enable, 1);
    // The callback and the global are restored for later tests.
    winMan_->RegisterTaskSwitchFunc(nullptr);
    gAppActive.store(1);
}

TEST_F(DispatchTest, LosingAndRegainingTheApplicationFocus) {
    winMan_->GetMouseMan()->SetConfinement(Rect(0, 0, 199, 149, 0));
    plat::SetCursorPos(100, 120);
    winMan_->KillAppFocus();
    EXPECT_EQ(Take(), Calls({{"a", "OnLoseAppFocus"}, {"b", "OnLoseAppFocus"}}));
    // The cursor is freed and moved here so that the checks below prove SetAppFocus restores the
    // saved position and confinement.
    plat::ClipCursor(nullptr);
    plat::SetCursorPos(5, 5);
    winMan_->SetAppFocus();
    EXPECT_EQ(gAppActive.load(), 1);
    // Every window is told first, then each is refreshed with repaint 1, whose base handler calls
    // Paint.
    EXPECT_EQ(Take(), Calls({{"a", "OnAcquireAppFocus"},
                             {"b", "OnAcquireAppFocus"},
                             {"a", "OnRefresh 1"},
                             {"a", "Paint"},
                             {"b", "OnRefresh 1"},
                             {"b", "Paint"}}));
    plat::POINT at;
    plat::GetCursorPos(&at);
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.y, 120);
    plat::RECT clip;
    plat::GetClipCursor(&clip);
    // The confinement's inclusive right 199 and bottom 149 become the clip rectangle's exclusive
    // 200 and 150.
    EXPECT_EQ(clip.right, 200);
    EXPECT_EQ(clip.bottom, 150);
    EXPECT_EQ(Screen()->lockBlock->enable, 0);
    // Frees the cursor again so the next test starts unconfined.
    plat::ClipCursor(nullptr);
}

// ---- screen dumps ----------------------------------------------------------------------------

TEST_F(DumpTest, F10WithoutAltDumpsNothing) {
    winMan_->DispatchMessageA(WM_SYSKEYUP, plat::VK_F10, 0);
    EXPECT_FALSE(drive.Exists("SCRN0000.TGA"));
}

TEST_F(DumpTest, AltF10WritesTheFirstFreeNumberBottomRowFirst) {
    // Numbers 0000 and 0001 are taken, so the dump goes to the first free one, 0002.
    drive.Put("SCRN0000.TGA", "x");
    drive.Put("SCRN0001.TGA", "y");
    winMan_->DispatchMessageA(WM_SYSKEYUP, plat::VK_F10, kAlt);
    ASSERT_TRUE(drive.Exists("SCRN0002.TGA"));
    const std::string tga = drive.Get("SCRN0002.TGA");
    // An 18-byte header plus the 4 by 3 screen at two bytes a pixel: 42 bytes at least.
    ASSERT_GE(tga.size(), 18u + 4 * 3 * 2);
    auto byte = [&](size_t i) { return static_cast<uint8_t>(tga[i]); };
    EXPECT_EQ(byte(2), 2);  // uncompressed true colour
    // Width and height are little-endian 16-bit values at bytes 12 and 14, so the screen here is 4
    // by 3.
    EXPECT_EQ(byte(12) | byte(13) << 8, 4);
    EXPECT_EQ(byte(14) | byte(15) << 8, 3);
    // Bits per pixel.
    EXPECT_EQ(byte(16), 16);
    EXPECT_EQ(byte(17) & 0x20, 0);  // stored bottom-up
    // Pixel data follows the 18-byte header and the image ID, whose length is byte 0.
    const size_t first = 18 + byte(0);
    // The first pixel stored is the bottom-left one of the screen.
    const uint32_t bottomLeft = winMan_->Screen()->GetPixel(0, 2);
    const uint32_t stored = byte(first) | byte(first + 1) << 8;
    // 16-bit TGA pixels are 5-5-5: the screen's 5-6-5 value converted.
    const uint32_t expected =
        ((bottomLeft >> 11) & 0x1F) << 10 | ((bottomLeft >> 6) & 0x1F) << 5 | (bottomLeft & 0x1F);
    EXPECT_EQ(stored, expected);
    // A direct call also dumps, to the next free number, and leaves no canvas state saved.
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    EXPECT_TRUE(drive.Exists("SCRN0003.TGA"));
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
}

}  // namespace

namespace {

TEST_F(DispatchTest, FilteredDispatchDropsInputAndDispatchesTheRest) {
    ASSERT_TRUE(plat::PostMessage(nullptr, WM_KEYDOWN, 'A', 0));
    ASSERT_TRUE(plat::PostMessage(nullptr, plat::WM_USER, 0, 0));
    // The key press is dropped and WM_USER is dispatched, which leaves the queue empty.
    EXPECT_EQ(winMan_->FilteredDispatch(), 0);
    plat::MSG msg;
    EXPECT_FALSE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_NOREMOVE));
    winMan_->UserExit();
    // After a user exit it returns 1 instead.
    EXPECT_EQ(winMan_->FilteredDispatch(), 1);
    winMan_->CancelUserExit();
}

TEST_F(DispatchTest, TheDialogFontGivesTheDialogUnits) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(12);
    spec.glyphs['0'] = testkit::AaGlyph::FromArt(7, {"#", "#", "#"});
    std::unique_ptr<AAFont> font = aa_test::Attach(testkit::WriteAaFont(spec));
    winMan_->SetDlgFont(font.get());
    EXPECT_EQ(winMan_->GetDlgFont(), font.get());
    // Setting the dialog font also installs it as the screen's font.
    EXPECT_EQ(Screen()->aaFont, font.get());
    EXPECT_EQ(gnDlgXUnits, 6);
    EXPECT_EQ(gnDlgYUnits, 3);
    // Cleared before the local font is destroyed at the end of the test.
    winMan_->SetDlgFont(nullptr);
}

}  // namespace
