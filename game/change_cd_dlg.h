// The "Change CD" dialog (template 1048): a message in static 2100 and the buttons OK (1),
// Cancel (2), Configure (2101) and Exit Game (2762); it ends with the id of the button pressed.
// Without cancel, Cancel is hidden and disabled, Exit Game takes its place, Configure moves to
// the centre, and Esc does nothing.
#pragma once

#include <string>

#include "windows/dialog.h"

inline constexpr int kChangeCdTemplate = 1048;
inline constexpr int kChangeCdText = 2100;
inline constexpr int kChangeCdConfigure = 2101;
inline constexpr int kChangeCdExit = 2762;

class ChangeCdDlg : public Dialog {
public:
    // The message is kept to its first 127 characters.
    ChangeCdDlg(const char* message, int allowCancel);

    void OnCancel() override;
    void OnCommand(Window* sender, int code) override;

protected:
    void Init() override;

private:
    std::string message_;
    int allowCancel_;
};
