// The system's message box, which the game uses before its own window system exists and for
// start-up failures. The back end shows it: headless records it and answers from a script,
// SDL shows a real one.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace plat {

// Button sets (the low four bits of the flags).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
// Which button Enter presses.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Results: the id of the button that ended the box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
    bool hasOwner = false;
    std::string text;
    std::string caption;
    unsigned flags = MB_OK;
};

// The result ids of the box's buttons, left to right.
std::vector<int> MessageBoxButtons(unsigned flags);
// What Enter gives: the default button's id.
int MessageBoxDefaultAnswer(unsigned flags);
// What Escape or closing the box gives: Cancel where there is one, OK in an OK box, else the
// last button.
int MessageBoxEscapeAnswer(unsigned flags);

// Shows a modal box through the current back end; the result is the button id, 0 when the box
// could not be shown. A null caption is "Error"; owner is the owning window or null.
int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags);

// The headless back end's boxes: each takes the next scripted answer (the default button when
// none is left) and is kept (the first kMaxKept), and written to the debug output, as it was
// shown.
class MessageBoxLog {
public:
    static constexpr size_t kMaxKept = 10000;
    struct Shown {
        MessageBoxRequest request;
        int answer = 0;
    };

    void QueueAnswer(int answer);
    int Show(const MessageBoxRequest& request);
    std::vector<Shown> History() const;

private:
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<Shown> shown_;
};

}  // namespace plat
