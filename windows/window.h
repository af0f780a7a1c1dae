// The base of every window of the interface. What exists so far is the part the window
// manager's timers need: the timer handler, and a destructor that makes sure no timer or queued
// record outlives the window.
#pragma once

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // One of the window's timers expired (id as given to WinMan::SetTimer).
    virtual void OnTimer(int id);
};
