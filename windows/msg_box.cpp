#include "windows/msg_box.h"

std::vector<MsgBoxRecord> gMsgBoxLog;
int gMsgBoxAnswer = 0;

MsgBox::MsgBox(const char* text, const char* caption, unsigned long type)
    : record_{text ? text : "", caption ? caption : "", type} {}

int MsgBox::DoModal() {
    // Only the four box templates exist.
    if (record_.type < 1 || record_.type > 4) return 0;
    gMsgBoxLog.push_back(record_);
    if (gMsgBoxAnswer != 0) return gMsgBoxAnswer;
    return record_.type >= 3 ? 6 : 1;
}
