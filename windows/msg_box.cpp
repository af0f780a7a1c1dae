#include "windows/msg_box.h"

#include "core/not_built.h"
#include "platform/message_box.h"

namespace {

// The game's box types as the platform's button sets; an unknown type gets OK alone.
unsigned ButtonsOf(unsigned long type) {
    switch (type) {
        case 1:
            return plat::MB_OKCANCEL;
        case 3:
            return plat::MB_YESNOCANCEL;
        case 4:
            return plat::MB_YESNO;
        default:
            return plat::MB_OK;
    }
}

}  // namespace

MsgBox::MsgBox(const char* text, const char* caption, unsigned long type)
    : text_(text ? text : ""), caption_(caption ? caption : ""), type_(type) {}

int MsgBox::DoModal() {
    // Only the four box templates exist.
    if (type_ < 1 || type_ > 4) return 0;
    NotBuiltYet("the game's message box dialog (shown through the system's box)");
    // The button ids of both boxes are the same numbers.
    return plat::MessageBox(nullptr, text_.c_str(), caption_.c_str(), ButtonsOf(type_));
}
