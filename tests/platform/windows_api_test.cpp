/*
 * Tests the window and message emulation through the MessageTest fixture. It covers class
 * registration, creating and finding windows, destruction, paint requests, sizing and showing the
 * main window, default handling of system keys, and creation refused by the window procedure.
 * RecordingProc appends each message it receives to gReceived. Numbers reduces that record to
 * message ids, so a test can compare whole sequences of messages.
 */
#include <gtest/gtest.h>

#include "message_fixture.h"
#include "platform/virtual_keys.h"

namespace {

using namespace plat;
using msgtest::gReceived;
using msgtest::MessageTest;

// Keeps only the message ids from gReceived, in the order they arrived.
std::vector<UINT> Numbers() {
    std::vector<UINT> numbers;
    for (const auto& r : gReceived)
        numbers.push_back(r.message);
    return numbers;
}

TEST_F(MessageTest, ClassesRegisterOnceAndWindowsAreCreatedAndFound) {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = msgtest::RecordingProc;
    wc.lpszClassName = "Game Class";
    EXPECT_NE(RegisterClass(&wc), 0);
    // A second registration under a name already taken returns 0.
    EXPECT_EQ(RegisterClass(&wc), 0);  // taken
    WNDCLASS noProc;
    noProc.lpszClassName = "Other";
    // A class without a window procedure is refused.
    EXPECT_EQ(RegisterClass(&noProc), 0);

    EXPECT_EQ(CreateWindow("Missing", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Class names match without regard to case: "game class" finds the class registered as "Game
    // Class", and FindWindow below also ignores case in both class and title.
    HWND hwnd = CreateWindow("game class", "Game Title", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Creation delivers only WM_CREATE; the window is not shown yet.
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_CREATE}));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(FindWindow("GAME CLASS", "game title"), hwnd);
    // A null title matches a window with any title.
    EXPECT_EQ(FindWindow("Game Class", nullptr), hwnd);
    EXPECT_EQ(FindWindow("Game Class", "Another"), nullptr);
    EXPECT_FALSE(UnregisterClass("Game Class", nullptr));  // in use
}

TEST_F(MessageTest, DestroySendsDestroyAndForgetsTheWindowAndItsMessages) {
    HWND hwnd = MakeWindow();
    HWND child =
        CreateWindow("TestClass", "c", WS_CHILD, 0, 0, 5, 5, hwnd, nullptr, nullptr, nullptr);
    gReceived.clear();
    PostMessage(hwnd, WM_USER, 0, 0);
    PostMessage(child, WM_USER, 0, 0);
    // Destruction sends WM_DESTROY to the parent first and then to the child, and drops the
    // WM_USER messages already posted to both, as the empty TakeAll below shows.
    EXPECT_TRUE(DestroyWindow(hwnd));
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].hwnd, hwnd);
    EXPECT_EQ(gReceived[0].message, WM_DESTROY);
    EXPECT_EQ(gReceived[1].hwnd, child);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
    EXPECT_TRUE(TakeAll().empty());
    EXPECT_EQ(GetFocus(), nullptr);
    // A message built by hand for the destroyed window reaches no procedure, and DispatchMessage
    // returns 0.
    MSG stale{hwnd, WM_USER, 0, 0, 0, {}};
    gReceived.clear();
    EXPECT_EQ(DispatchMessage(&stale), 0);
    EXPECT_TRUE(gReceived.empty());
}

TEST_F(MessageTest, ShownWindowAsksForAPaintUntilPainted) {
    HWND hwnd = MakeWindow();
    // A null rectangle invalidates the whole window, which is why the paint rectangle later
    // reaches 640.
    InvalidateRect(hwnd, nullptr, 1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    // Removing WM_PAINT does not validate the window, so it is offered again until BeginPaint and
    // EndPaint are called.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));  // not yet painted: still there
    EXPECT_EQ(msg.message, WM_PAINT);
    PAINTSTRUCT ps;
    EXPECT_NE(BeginPaint(hwnd, &ps), nullptr);
    EXPECT_TRUE(EndPaint(hwnd, &ps));
    EXPECT_EQ(ps.rcPaint.right, 640);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // A procedure that ignores the paint is not asked again.
    InvalidateRect(hwnd, nullptr, 1);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, ResizeShowAndUpdateOfTheMainWindow) {
    WNDCLASS wc;
    wc.lpfnWndProc = msgtest::RecordingProc;
    wc.lpszClassName = "Main";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("Main", "Main", WS_POPUP | WS_SYSMENU, 0, 0, 1, 1, nullptr, nullptr,
                             nullptr, nullptr);
    // The full-screen metrics give 640 by 480 here; after SM_CXSCREEN is set to 800 the
    // full-screen width follows it, so that width comes from the screen width.
    SetWindowPos(hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXFULLSCREEN),
                 GetSystemMetrics(SM_CYFULLSCREEN), SWP_NOZORDER);
    RECT r;
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    // ShowWindow returns false because the window was hidden before, and showing it gives it the
    // focus.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNORMAL));
    EXPECT_EQ(GetFocus(), hwnd);
    gReceived.clear();
    // The shown window still needs painting, so UpdateWindow sends WM_PAINT straight to the
    // procedure once; the second call has nothing to paint.
    UpdateWindow(hwnd);
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_PAINT}));
    gReceived.clear();
    UpdateWindow(hwnd);  // nothing left to paint
    EXPECT_TRUE(gReceived.empty());
    SetSystemMetric(SM_CXSCREEN, 800);
    EXPECT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 800);
}

TEST_F(MessageTest, DefaultHandlingClosesAndAsksForTheMenu) {
    HWND hwnd = MakeWindow();
    // Alt with a character goes through default handling to WM_SYSCOMMAND with SC_KEYMENU,
    // carrying the character in lParam.
    SendMessage(hwnd, WM_SYSCHAR, 'f', KF_ALTDOWN_BIT);
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_SYSCHAR, WM_SYSCOMMAND}));
    EXPECT_EQ(gReceived[1].wParam, static_cast<WPARAM>(SC_KEYMENU));
    EXPECT_EQ(gReceived[1].lParam, 'f');
    // By default a suspend query is answered 1.
    EXPECT_EQ(DefWindowProc(hwnd, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
    gReceived.clear();
    // Default handling turns Alt+F4 into WM_SYSCOMMAND, then WM_CLOSE, then WM_DESTROY, and the
    // window no longer exists.
    SendMessage(hwnd, WM_SYSKEYDOWN, VK_F4, KF_ALTDOWN_BIT);
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageTest, CreateRefusedByTheProcedureGivesNoWindow) {
    WNDCLASS wc;
    // Returning -1 from WM_CREATE makes CreateWindow return null and leaves no window that
    // FindWindow could find.
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        if (message == WM_CREATE) return -1;
        return DefWindowProc(hwnd, message, w, l);
    };
    wc.lpszClassName = "Refuses";
    RegisterClass(&wc);
    EXPECT_EQ(CreateWindow("Refuses", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(FindWindow("Refuses", nullptr), nullptr);
}

}  // namespace
