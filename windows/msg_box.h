// The message box, as the game core uses it so far: a box with a text, a caption and a type
// (1 OK/Cancel, 2 OK, 3 Yes/No/Cancel, 4 Yes/No) whose modal run returns the button pressed
// (1 OK, 2 Cancel, 6 Yes, 7 No). Until the game's own dialog exists, the box is shown through
// the platform's message box; 0 when it could not be shown or for a type outside 1-4.
#pragma once

#include <string>

class MsgBox {
public:
    MsgBox(const char* text, const char* caption, unsigned long type);
    int DoModal();
    static constexpr int Type() { return 4096; }

private:
    std::string text_;
    std::string caption_;
    unsigned long type_;
};
