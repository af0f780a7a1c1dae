// A clean message system over a headless back end with a virtual clock, and a window whose
// procedure records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/messages.h"
#include "platform/timers.h"
#include "platform/windows_api.h"

namespace msgtest {

struct Received {
    plat::HWND hwnd;
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
};

inline std::vector<Received> gReceived;

inline plat::LRESULT RecordingProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                   plat::LPARAM lParam) {
    gReceived.push_back({hwnd, message, wParam, lParam});
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

class MessageTest : public testing::Test {
protected:
    MessageTest()
        : scoped_(std::make_unique<plat::HeadlessBackend>()),
          backend_(static_cast<plat::HeadlessBackend&>(scoped_.Get())) {}

    void SetUp() override {
        plat::ResetMessageSystem();
        gReceived.clear();
    }
    void TearDown() override {
        plat::KillAllMultimediaTimers();
        plat::ResetMessageSystem();
    }

    // A registered class and a shown top-level window that takes the input.
    plat::HWND MakeWindow(plat::UINT classStyle = 0, const char* name = "TestClass") {
        plat::WNDCLASS wc;
        wc.style = classStyle;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = name;
        plat::RegisterClass(&wc);
        plat::HWND hwnd = plat::CreateWindow(name, "Test", plat::WS_POPUP, 0, 0, 640, 480, nullptr,
                                             nullptr, nullptr, nullptr);
        plat::ShowWindow(hwnd, plat::SW_SHOW);
        plat::UpdateWindow(hwnd);  // painted, so no paint request waits in the queue
        gReceived.clear();
        return hwnd;
    }

    void Inject(plat::InputKind kind, int key = 0, int x = 0, int y = 0, int button = 0) {
        plat::InputEvent e;
        e.kind = kind;
        e.timeMs = backend_.Time().Peek();
        e.key = key;
        e.code = key;
        e.x = x;
        e.y = y;
        e.button = button;
        backend_.Inject(e);
    }

    // Every message waiting now, taken in order (paint requests left out).
    std::vector<plat::MSG> TakeAll(plat::UINT minMsg = 0, plat::UINT maxMsg = 0) {
        std::vector<plat::MSG> all;
        plat::MSG msg;
        while (all.size() < 1000 &&
               plat::PeekMessage(&msg, nullptr, minMsg, maxMsg, plat::PM_REMOVE)) {
            if (msg.message == plat::WM_PAINT) {
                plat::DispatchMessage(&msg);
                continue;
            }
            all.push_back(msg);
        }
        return all;
    }

    plat::ScopedBackend scoped_;
    plat::HeadlessBackend& backend_;
};

}  // namespace msgtest
