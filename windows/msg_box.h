// The message box (type 4096): a dialog on one of the four box templates of the program's
// resources (1 OK and Cancel, 2 OK, 3 Yes, No and Cancel, 4 Yes and No) that shows a text under
// a caption, grows to fit the text, and ends with the id of the button pressed (1 OK, 2 Cancel,
// 6 Yes, 7 No); Escape and the time-out end it with 2.
//
// A box asked for while there is no window manager (before start-up has made it, or after
// shutdown) is shown through the system's message box instead, as start-up errors are.
#pragma once

#include <memory>

#include "windows/dialog.h"

class MsgBox : public Dialog {
public:
    MsgBox(const char* text, const char* caption, unsigned long type);
    ~MsgBox() override;

    // Seconds before the box ends by itself with 2; takes effect when the box starts.
    void SetTimeOut(int seconds) { timeOut_ = seconds; }
    int GetTimeOut() const { return timeOut_; }
    // The id of the button that ended the box; 0 when it could not be shown.
    int DoModal();
    int DoMessage() { return DoModal(); }
    // The box neither saves nor restores the screen under it.
    void NoRestore() { restore_ = 0; }

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnTimer(int id) override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeMsgBox;
    int Type() override { return kType; }

protected:
    void Init() override;

private:
    std::unique_ptr<char[]> message_;
    std::unique_ptr<char[]> boxCaption_;
    unsigned long type_;
    int timeOut_ = -1;
    int timerSet_ = 0;
};
