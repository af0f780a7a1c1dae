// The message box, as the game core uses it so far: a box with a text, a caption and a type
// (1 OK/Cancel, 2 OK, 3 Yes/No/Cancel, 4 Yes/No) whose modal run returns the button pressed
// (1 OK, 2 Cancel, 6 Yes, 7 No). Until dialogs exist, boxes are recorded and answered by
// gMsgBoxAnswer (0: OK or Yes).
#pragma once

#include <string>
#include <vector>

struct MsgBoxRecord {
    std::string text;
    std::string caption;
    unsigned long type;
};

extern std::vector<MsgBoxRecord> gMsgBoxLog;
extern int gMsgBoxAnswer;

class MsgBox {
public:
    MsgBox(const char* text, const char* caption, unsigned long type);
    int DoModal();
    static constexpr int Type() { return 4096; }

private:
    MsgBoxRecord record_;
};
