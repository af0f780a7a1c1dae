/*
 * Runs a message box as a dialog on the template given by its type, keeping its own copies of the
 * text and caption. DoModal rejects types outside 1-4. Without a window manager or screen it shows
 * the system's box instead, and otherwise it runs the dialog. Init puts the text in, grows the box
 * to fit it and starts a one-second timer when a time-out is set. OnTimer counts that time-out
 * down to a Cancel end. Window::Message_Box wraps the whole run and gives the focus back
 * afterwards.
 */
#include "windows/msg_box.h"

#include <cstring>

#include "core/debug_log.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "platform/message_box.h"
#include "windows/button.h"
#include "windows/static_text.h"
#include "windows/win_man.h"

namespace {

// The timer ticks once a second, so timeOut_ counts whole seconds.
constexpr int kTimerMs = 1000;

// The box types as the system's button sets.
unsigned ButtonsOf(unsigned long type) {
    // Type 2 falls to the default and gets OK alone; DoModal has already turned away types outside
    // 1-4.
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

std::unique_ptr<char[]> Copy(const char* text) {
    // A null text stays null, which is why every use below substitutes an empty string for it.
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

}  // namespace

MsgBox::MsgBox(const char* text, const char* caption, unsigned long type)
    : Dialog(static_cast<int>(type), nullptr, nullptr),
      message_(Copy(text)),
      boxCaption_(Copy(caption)),
      type_(type) {}

MsgBox::~MsgBox() {
    // The timer is killed only if Init set one, and only while the window manager still exists.
    if (timerSet_ && pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
}

int MsgBox::DoModal() {
    // Only the four box templates exist.
    if (type_ < 1 || type_ > 4) {
        DebugPrint(1, "MsgBox: there is no box of type %lu\n", type_);
        return 0;
    }
    DebugPrint(1, "MsgBox \"%s\": %s\n", boxCaption_ ? boxCaption_.get() : "",
               message_ ? message_.get() : "");
    // With no window manager or screen nothing can be drawn, so the system's message box answers
    // with the same button set.
    if (pgWinMan == nullptr || pgWinMan->Screen() == nullptr) {
        return plat::MessageBox(nullptr, message_ ? message_.get() : "",
                                boxCaption_ ? boxCaption_.get() : "", ButtonsOf(type_));
    }
    return Dialog::DoModal();
}

void MsgBox::Init() {
    // Without the static text control there is no text to place or size, but the time-out timer
    // below is still started.
    if (auto* text = Item<StaticText>(kIdStatic)) {
        if (boxCaption_ != nullptr) SetText(boxCaption_.get(), 0);
        if (message_ != nullptr) text->SetText(message_.get(), 0);
        const Canvas* screen = WinScreen();
        const int F =
            screen != nullptr && screen->aaFont != nullptr ? screen->aaFont->LineHeight() : 0;
        const int h = text->GetFullTextHeight(-1);
        // More than one line reads better left-aligned.
        if (h - 1 > F) text->SetStyle(text->GetStyle() | kStyleLeftText);
        const int height = text->Height();
        // E.g. a control 20 tall holding text 50 tall gives extra 30. The text and the box both
        // grow by 30, and the box moves up 15 so it stays centred. Each button moves down 30 so it
        // stays below the text.
        if (height < h) {
            const int extra = h - height;
            text->Size(text->Right(), text->Top() + h, 1);
            Size(Right(), Bottom() + extra, 1);
            Move(Left(), Top() - extra / 2);
            for (int id : {kIdOK, kIdYes, kIdNo, kIdCancel}) {
                if (Window* button = GetDlgItem(id))
                    button->Move(button->Left(), button->Top() + extra);
            }
        }
    }
    // timerSet_ records whether SetTimer succeeded, so the destructor kills only a timer that
    // exists.
    if (timeOut_ > 0 && pgWinMan != nullptr) timerSet_ = pgWinMan->SetTimer(kTimerMs, 0, this);
}

void MsgBox::OnCommand(Window* sender, int code) {
    if (code != Button::kClicked || sender == nullptr || pgWinMan == nullptr) return;
    // A click counts only from the control holding the focus; its id becomes DoModal's result.
    if (pgWinMan->InFocus() != sender) return;
    EndDialog(sender->GetID());
}

void MsgBox::OnKeyDown(int key) {
    // Key 27 (Escape) does nothing when the box has no Cancel button, as in the OK-only and Yes/No
    // boxes.
    if (key == 27 && GetDlgItem(kIdCancel) == nullptr) return;
    Dialog::OnKeyDown(key);
}

void MsgBox::OnTimer(int) {
    if (timeOut_ <= 0) return;
    // E.g. timeOut_ 3: the first two ticks leave 2 and 1, and the third reaches 0 and ends with
    // Cancel. Setting -1 afterwards makes any late tick return at once.
    if (--timeOut_ > 0) return;
    EndDialog(kIdCancel);
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, 0);
    timeOut_ = -1;
}

// The window system's message box, run modally; the focus goes back where it was.
int Window::Message_Box(const char* text, const char* caption, unsigned long type) {
    // The focus is taken before the box runs, because the box moves it to its own controls.
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    int result = 0;
    {
        // The inner scope destroys the box, killing its timer, before the focus is restored.
        MsgBox box(text, caption, type);
        result = box.DoModal();
    }
    // The window that had the focus may have been deleted while the box ran.
    if (pgWinMan != nullptr && pgWinMan->IsLive(focus)) focus->SetFocus();
    return result;
}
