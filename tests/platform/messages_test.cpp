/*
 * Drives the message system through the MessageTest fixture: queue filters, quit order, key
 * translation, dispatch, timers, double clicks, key state, the pointer, system events, virtual
 * time, the idle wait and the window title. Input injected into the headless back end becomes
 * queued messages when the queue is looked at, not when it is injected. Dispatched messages reach
 * RecordingProc, which appends them to gReceived. The clock moves through Advance calls and
 * through WaitMessageTimeout, so the timer and double-click results do not depend on real time.
 */
#include <gtest/gtest.h>

#include <thread>

#include "message_fixture.h"
#include "platform/cursor.h"
#include "platform/keyboard.h"
#include "platform/virtual_keys.h"

namespace {

using namespace plat;
using msgtest::gReceived;
using msgtest::MessageTest;

// Each peek below takes the first queued message that passes its filters, so posting order holds
// only among the messages that match.
TEST_F(MessageTest, RangeAndWindowFiltersTakeOrKeep) {
    HWND a = MakeWindow();
    // b uses the class MakeWindow registered and is never shown, yet it still receives posted
    // messages.
    HWND b = CreateWindow("TestClass", "B", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessage(a, WM_KEYDOWN, 'A', 0);
    PostMessage(b, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    PostMessage(a, WM_RBUTTONUP, 0, 0);
    PostMessage(nullptr, WM_USER, 7, 0);

    MSG msg;
    // Keep: the same message is seen again.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_MOUSEFIRST, 0x209, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_MOUSEFIRST, 0x209, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    // Window filter skips b's message.
    ASSERT_TRUE(PeekMessage(&msg, a, WM_MOUSEFIRST, 0x209, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_RBUTTONUP);
    // Only messages posted to no window.
    ASSERT_TRUE(PeekMessage(&msg, HWND_THREAD_ONLY, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 7u);
    // The alternate ranges of a pump that leaves left-button messages queued.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, 0, 0x200, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0x200, PM_REMOVE));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0x204, 0xFFFFFFFF, PM_REMOVE));
    // A range of 0..0 means no filter, so the press still waiting is taken.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_LBUTTONDOWN);
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The quit is posted first but comes out after WM_USER.
TEST_F(MessageTest, QuitComesAfterPostedMessagesWithItsCodeAndPassesAnyRange) {
    HWND hwnd = MakeWindow();
    PostQuitMessage(3);
    PostMessage(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    // The quit passes even a mouse-only range: it is seen once without removal, then taken.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_MOUSEFIRST, 0x209, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_MOUSEFIRST, 0x209, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // wParam carries the code given to PostQuitMessage.
    EXPECT_EQ(msg.wParam, 3u);
    // Once taken, the quit does not come back.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, TranslateMakesCharactersFromKeyPresses) {
    HWND hwnd = MakeWindow();
    struct Case {
        int vk;
        bool shift;
        int ch;
    };
    // The cases cover letter case, a shifted digit, control keys, shifted punctuation and a keypad
    // digit.
    const Case cases[] = {{'A', false, 'a'},     {'A', true, 'A'},        {'5', false, '5'},
                          {'1', true, '!'},      {VK_RETURN, false, 13},  {VK_BACK, false, 8},
                          {VK_TAB, false, 9},    {VK_ESCAPE, false, 27},  {VK_SPACE, false, 32},
                          {VK_OEM_2, true, '?'}, {VK_NUMPAD7, false, '7'}};
    for (const Case& c : cases) {
        // Shift is pressed before the key and released after it, so only this key is shifted.
        if (c.shift) Inject(InputKind::KeyDown, VK_SHIFT);
        Inject(InputKind::KeyDown, c.vk);
        Inject(InputKind::KeyUp, c.vk);
        if (c.shift) Inject(InputKind::KeyUp, VK_SHIFT);
        std::vector<MSG> chars;
        MSG msg;
        // TranslateMessage queues the WM_CHAR, and this same loop then takes it. Each case must
        // give exactly one character.
        while (PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            if (msg.message == WM_CHAR) chars.push_back(msg);
        }
        ASSERT_EQ(chars.size(), 1u) << c.vk;
        EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(c.ch)) << c.vk;
    }
    // No character for a key without one.
    Inject(InputKind::KeyDown, VK_F1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    // It returns false when the key makes no character.
    EXPECT_FALSE(TranslateMessage(&msg));
}

TEST_F(MessageTest, AltCombinationsAreSystemKeysWithTheAltBit) {
    MakeWindow();
    // Alt down, X down, F4 up, Alt up and F10 down give five key messages, plus one WM_SYSCHAR
    // from translating Alt+X, six in all.
    Inject(InputKind::KeyDown, VK_MENU);
    Inject(InputKind::KeyDown, 'X');
    Inject(InputKind::KeyUp, VK_F4);
    Inject(InputKind::KeyUp, VK_MENU);
    Inject(InputKind::KeyDown, VK_F10);
    std::vector<MSG> seen;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Paint messages are dropped without being dispatched.
        if (msg.message == WM_PAINT) continue;
        TranslateMessage(&msg);
        seen.push_back(msg);
    }
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(seen[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>('X'));
    // The translated character is taken before the F4 release that was injected earlier.
    EXPECT_EQ(seen[2].message, WM_SYSCHAR);
    EXPECT_EQ(seen[2].wParam, static_cast<WPARAM>('x'));
    EXPECT_EQ(seen[3].message, WM_SYSKEYUP);  // F4 released with Alt held
    // The F4 release has both the Alt-down bit and the key-up bit set in lParam.
    EXPECT_TRUE(static_cast<uint32_t>(seen[3].lParam) & KF_ALTDOWN_BIT);
    EXPECT_TRUE(static_cast<uint32_t>(seen[3].lParam) & KF_UP_BIT);
    // Alt's own release is also a system key up.
    EXPECT_EQ(seen[4].message, WM_SYSKEYUP);
    EXPECT_EQ(seen[5].message, WM_SYSKEYDOWN);  // F10 alone: a system key without the Alt bit
    EXPECT_FALSE(static_cast<uint32_t>(seen[5].lParam) & KF_ALTDOWN_BIT);
}

// Dispatch hands hwnd, message, wParam and lParam to RecordingProc unchanged.
TEST_F(MessageTest, DispatchCallsTheWindowProcedure) {
    HWND hwnd = MakeWindow();
    PostMessage(hwnd, WM_KEYDOWN, 'Q', 5);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].hwnd, hwnd);
    EXPECT_EQ(gReceived[0].message, WM_KEYDOWN);
    EXPECT_EQ(gReceived[0].wParam, static_cast<WPARAM>('Q'));
    EXPECT_EQ(gReceived[0].lParam, 5);
}

// gTicks counts callback calls and gTickId keeps the id from the last call; each test resets
// gTicks before using it.
int gTicks = 0;
UINT_PTR gTickId = 0;
void CountTicks(HWND, UINT message, UINT_PTR id, DWORD) {
    EXPECT_EQ(message, WM_TIMER);
    gTickId = id;
    ++gTicks;
}

TEST_F(MessageTest, ThreadTimerFiresOnlyInsideAPumpAndCoalesces) {
    gTicks = 0;
    // A thread timer: no window, id 0, a 54 ms period and a callback. SetTimer returns a nonzero
    // id of its choosing.
    const UINT_PTR id = SetTimer(nullptr, 0, 54, CountTicks);
    ASSERT_NE(id, 0u);
    // 53 ms is one short of the period, so nothing is due yet.
    backend_.Time().Advance(53);
    EXPECT_TRUE(TakeAll().empty());
    // By 323 ms several periods have passed, but the callback has not run.
    backend_.Time().Advance(54 * 5);  // five periods pass with no pump: one message waits
    EXPECT_EQ(gTicks, 0);
    std::vector<MSG> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_TIMER);
    EXPECT_EQ(taken[0].hwnd, nullptr);
    EXPECT_EQ(gTicks, 0);  // taking is not calling
    // Dispatching the thread timer's message calls CountTicks with the timer's id.
    DispatchMessage(&taken[0]);
    EXPECT_EQ(gTicks, 1);
    EXPECT_EQ(gTickId, id);
    // One more period gives exactly one more message.
    backend_.Time().Advance(54);
    taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(KillTimer(nullptr, id));
    DispatchMessage(&taken[0]);  // the timer died after its message was taken
    // The count stays at 1, because dispatch skips the callback of a timer already killed.
    EXPECT_EQ(gTicks, 1);
    backend_.Time().Advance(500);
    EXPECT_TRUE(TakeAll().empty());
    // A second kill of the same id fails.
    EXPECT_FALSE(KillTimer(nullptr, id));
}

// The message names CountTicks in lParam and carries id 99, which no SetTimer returned, so
// dispatch must not call it.
TEST_F(MessageTest, ForgedTimerMessageDoesNotCallAnUnknownProcedure) {
    gTicks = 0;
    MSG forged{nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(&CountTicks), 0, {}};
    DispatchMessage(&forged);
    EXPECT_EQ(gTicks, 0);
}

TEST_F(MessageTest, WindowTimerGoesToTheWindowAndDiesWithIt) {
    HWND hwnd = MakeWindow();
    // A window timer with no callback: SetTimer returns the id it was given, 4.
    EXPECT_EQ(SetTimer(hwnd, 4, 100, nullptr), 4u);
    backend_.Time().Advance(100);
    std::vector<MSG> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    // With no callback, WM_TIMER reaches the window procedure with the id in wParam.
    DispatchMessage(&taken[0]);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].message, WM_TIMER);
    EXPECT_EQ(gReceived[0].wParam, 4u);
    // Destroying the window ends its timer: no message after 1000 ms, and KillTimer fails.
    DestroyWindow(hwnd);
    backend_.Time().Advance(1000);
    EXPECT_TRUE(TakeAll().empty());
    EXPECT_FALSE(KillTimer(hwnd, 4));
}

TEST_F(MessageTest, SecondClickOfAPairIsADoubleClick) {
    // CS_DBLCLKS on the class is what allows double clicks.
    MakeWindow(CS_DBLCLKS);
    Inject(InputKind::MouseDown, 0, 10, 20, 0);
    Inject(InputKind::MouseUp, 0, 10, 20, 0);
    // The second press comes 300 ms after the first and one pixel off in each axis, close enough
    // to count as a double click.
    backend_.Time().Advance(300);
    Inject(InputKind::MouseDown, 0, 11, 21, 0);  // close in time and place
    Inject(InputKind::MouseUp, 0, 11, 21, 0);
    // The pair is used up, so this press, at the same time and place, is a plain press.
    Inject(InputKind::MouseDown, 0, 11, 21, 0);  // a third press starts a new pair
    backend_.Time().Advance(600);
    Inject(InputKind::MouseDown, 0, 11, 21, 0);  // too late for the third
    // Button 1 gives right-button messages.
    Inject(InputKind::MouseDown, 0, 11, 21, 1);  // the other button
    const std::vector<MSG> taken = TakeAll(WM_MOUSEFIRST, 0x209);
    std::vector<UINT> numbers;
    for (const MSG& m : taken)
        numbers.push_back(m.message);
    EXPECT_EQ(numbers,
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                                 WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN}));
    // The double click carries the second press's position, and wParam marks the left button as
    // down.
    EXPECT_EQ(taken[2].lParam, MAKELPARAM(11, 21));
    EXPECT_EQ(taken[2].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
}

TEST_F(MessageTest, NoDoubleClickWithoutTheClassStyleOrWhenFarApart) {
    MakeWindow(0, "Plain");
    // Without CS_DBLCLKS, two presses at one place and time stay plain presses.
    Inject(InputKind::MouseDown, 0, 10, 20, 1);
    Inject(InputKind::MouseDown, 0, 10, 20, 1);
    for (const MSG& m : TakeAll(WM_MOUSEFIRST, 0x209))
        EXPECT_EQ(m.message, WM_RBUTTONDOWN);
    // The system is reset so the next window, which has CS_DBLCLKS, starts with no click history.
    ResetMessageSystem();
    MakeWindow(CS_DBLCLKS);
    Inject(InputKind::MouseDown, 0, 10, 20, 0);
    // The presses are 20 pixels apart in x, too far for a double click even though no time passes.
    Inject(InputKind::MouseDown, 0, 30, 20, 0);
    for (const MSG& m : TakeAll(WM_MOUSEFIRST, 0x209))
        EXPECT_EQ(m.message, WM_LBUTTONDOWN);
}

TEST_F(MessageTest, SwappedButtonsChangeTheMessagesNotThePhysicalKeys) {
    // The swap metric starts at 0. Once it is 1, physical button 0 gives right-button messages.
    EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);
    SetSystemMetric(SM_SWAPBUTTON, 1);
    MakeWindow();
    Inject(InputKind::MouseDown, 0, 5, 6, 0);
    const std::vector<MSG> taken = TakeAll(WM_MOUSEFIRST, 0x209);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_RBUTTONDOWN);
    // Async state follows the physical button: left is down (negative) and right is 0.
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
}

TEST_F(MessageTest, AsyncKeyStateHasDownAndPressedSinceLastQueryBits) {
    MakeWindow();
    Inject(InputKind::KeyDown, VK_SHIFT);
    Inject(InputKind::KeyDown, VK_CONTROL);
    Inject(InputKind::KeyUp, VK_CONTROL);
    MSG msg;
    // A WM_NULL range takes nothing, but it brings the injected input in.
    PeekMessage(&msg, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);  // input arrives when looked for
    // 0x8001 is the top bit for down plus the low bit for pressed since the last query.
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_SHIFT)), 0x8001u);
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_SHIFT)), 0x8000u);    // query cleared it
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_CONTROL)), 0x0001u);  // up, was pressed
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    // Code 300 gives 0.
    EXPECT_EQ(GetAsyncKeyState(300), 0);
    // The thread's state follows the messages taken, not the arrival.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    TakeAll();
    // After the messages are taken, shift reads down and control, pressed and released, reads up.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    uint8_t zero[256] = {};
    // An all-zero table replaces the thread's key state, so shift reads up again.
    SetKeyboardState(zero);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(MessageTest, PointerFollowsInputInsideItsConfinement) {
    MakeWindow();
    // Right and bottom are exclusive, so the pointer stays within x 100..199 and y 100..149.
    RECT clip{100, 100, 200, 150};
    ClipCursor(&clip);
    // (500, 20) is clamped to (199, 100), and the message carries the clamped position.
    Inject(InputKind::MouseMove, 0, 500, 20);
    const std::vector<MSG> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(taken[0].lParam, MAKELPARAM(199, 100));
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 199);
    EXPECT_EQ(pt.y, 100);
    // (0, 1000) is clamped to (100, 149).
    SetCursorPos(0, 1000);
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 100);
    EXPECT_EQ(pt.y, 149);
    ClipCursor(nullptr);
    // With no confinement, x 700 still stops at 639.
    SetCursorPos(700, 5);
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 639);  // the screen still bounds it
}

TEST_F(MessageTest, CursorShapesAndShowCount) {
    // Each call returns the new count: from 0 it goes to -1, then 0, then 1.
    EXPECT_EQ(ShowCursor(0), -1);
    EXPECT_EQ(ShowCursor(1), 0);
    EXPECT_EQ(ShowCursor(1), 1);
    const int ids[] = {IDC_ARROW, IDC_WAIT, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE};
    std::vector<HCURSOR> handles;
    // Each id gives a non-null handle unlike the others, and loading it again gives the same
    // handle.
    for (int id : ids) {
        HCURSOR h = LoadCursor(nullptr, id);
        ASSERT_NE(h, nullptr);
        for (HCURSOR other : handles)
            EXPECT_NE(h, other);
        EXPECT_EQ(LoadCursor(nullptr, id), h);
        handles.push_back(h);
    }
    // An unknown id gives null.
    EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
    // SetCursor returns the previous cursor, which is null at first.
    EXPECT_EQ(SetCursor(handles[0]), nullptr);
    EXPECT_EQ(SetCursor(handles[1]), handles[0]);
    EXPECT_EQ(GetCursor(), handles[1]);
}

// Each event becomes a message to the shown window. Deactivate and activate become WM_ACTIVATEAPP
// with 0 and 1, the power and system-command codes go in wParam, and close has 0.
TEST_F(MessageTest, SystemEventsBecomeMessages) {
    HWND hwnd = MakeWindow();
    Inject(InputKind::Deactivate);
    Inject(InputKind::Activate);
    Inject(InputKind::Power, PBT_APMSUSPEND);
    Inject(InputKind::SystemCommand, SC_TASKLIST);
    Inject(InputKind::Close);
    const std::vector<MSG> taken = TakeAll();
    ASSERT_EQ(taken.size(), 5u);
    const UINT numbers[] = {WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_POWERBROADCAST, WM_SYSCOMMAND,
                            WM_CLOSE};
    const WPARAM params[] = {0, 1, PBT_APMSUSPEND, SC_TASKLIST, 0};
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].hwnd, hwnd);
        EXPECT_EQ(taken[i].message, numbers[i]);
        EXPECT_EQ(taken[i].wParam, params[i]);
    }
}

TEST_F(MessageTest, InputArrivesAtItsVirtualTime) {
    MakeWindow();
    InputEvent later;
    later.kind = InputKind::KeyDown;
    later.key = 'K';
    // The event is due at virtual time 100, so it stays out of the queue until the clock gets
    // there.
    later.timeMs = 100;
    backend_.Inject(later);
    EXPECT_TRUE(TakeAll().empty());
    backend_.Time().Advance(100);
    const std::vector<MSG> taken = TakeAll();
    ASSERT_EQ(taken.size(), 1u);
    // The message's time is the event's virtual time.
    EXPECT_EQ(taken[0].time, 100u);
}

}  // namespace

namespace {

using namespace plat;
using msgtest::MessageTest;

// The idle wait of modal loops: it rests rather than spinning, and it ends early for input due
// sooner, for a timer's next period and for a message already waiting.
TEST_F(MessageTest, WaitMessageTimeoutRestsUntilInputATimerOrTheTimeOut) {
    MakeWindow();
    const uint32_t start = backend_.Time().Peek();
    // Nothing is due, so the wait rests the full 10 ms and returns false.
    EXPECT_FALSE(WaitMessageTimeout(10));
    EXPECT_EQ(backend_.Time().Peek() - start, 10u);

    InputEvent key;
    key.kind = InputKind::KeyDown;
    key.key = 'A';
    // The key is due 3 ms on, so the wait ends there with true, 13 ms after start.
    key.timeMs = backend_.Time().Peek() + 3;
    backend_.Inject(key);
    EXPECT_TRUE(WaitMessageTimeout(10));
    EXPECT_EQ(backend_.Time().Peek() - start, 13u);
    EXPECT_EQ(TakeAll().size(), 1u);  // the key press, still queued until taken

    // A thread timer with a 20 ms period and no callback.
    const UINT_PTR id = SetTimer(nullptr, 0, 20, nullptr);
    ASSERT_NE(id, 0u);
    const uint32_t set = backend_.Time().Peek();
    // Nothing is due within 5 ms, so the whole rest passes.
    EXPECT_FALSE(WaitMessageTimeout(5));
    EXPECT_EQ(backend_.Time().Peek() - set, 5u);
    // The wait stops at 20 ms after the set, at the timer's period, not after 100.
    EXPECT_TRUE(WaitMessageTimeout(100));  // only to the timer's period
    EXPECT_EQ(backend_.Time().Peek() - set, 20u);
    const uint32_t before = backend_.Time().Peek();
    EXPECT_TRUE(WaitMessageTimeout(100));  // its message waits: no rest at all
    EXPECT_EQ(backend_.Time().Peek(), before);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

}  // namespace

namespace {

using namespace plat;
using msgtest::MessageTest;

// The window frames are shown in carries the title of the program's main window, not a dialog's.
TEST_F(MessageTest, ShowingTheMainWindowTitlesTheBackEndsWindow) {
    // The class keeps its default style.
    WNDCLASS wc;
    wc.lpfnWndProc = msgtest::RecordingProc;
    wc.lpszClassName = "Main Class";
    RegisterClass(&wc);
    HWND main = CreateWindow("Main Class", "The Game Title", WS_POPUP, 0, 0, 640, 480, nullptr,
                             nullptr, nullptr, nullptr);
    // Before anything is shown, the back end's title is empty.
    EXPECT_EQ(backend_.Title(), "");
    ShowWindow(main, SW_SHOW);
    EXPECT_EQ(backend_.Title(), "The Game Title");
    // A child of the main window; showing it leaves the title as it was.
    HWND child = CreateWindow("Main Class", "A Child", WS_CHILD, 0, 0, 10, 10, main, nullptr,
                              nullptr, nullptr);
    ShowWindow(child, SW_SHOW);
    EXPECT_EQ(backend_.Title(), "The Game Title");
}

}  // namespace
