/*
 * Turns button-set flags into button ids and derives the Enter and Escape answers from them;
 * MessageBox packs its arguments into a request for the current back end, whose base fallback and
 * the headless log both use the default button when nothing else decides.
 */
#include "platform/message_box.h"

#include "platform/backend.h"
#include "platform/debug_output.h"

namespace plat {

std::vector<int> MessageBoxButtons(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE:
            return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        case MB_RETRYCANCEL:
            return {IDRETRY, IDCANCEL};
        default:
            return {IDOK};
    }
}

int MessageBoxDefaultAnswer(unsigned flags) {
    const std::vector<int> buttons = MessageBoxButtons(flags);
    // The default-button bits step by 0x100, so MB_DEFBUTTON2 gives index 1; an index past the
    // set, such as MB_DEFBUTTON3 in an OK/Cancel box, falls back to the first button.
    const size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBoxEscapeAnswer(unsigned flags) {
    const std::vector<int> buttons = MessageBoxButtons(flags);
    for (int id : buttons) {
        if (id == IDCANCEL) return id;
    }
    // Without Cancel, an OK box gives OK, Yes/No gives No and Abort/Retry/Ignore gives Ignore.
    return buttons.back();
}

int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
    MessageBoxRequest request;
    request.hasOwner = owner != nullptr;
    request.text = text ? text : "";
    request.caption = caption ? caption : "Error";
    request.flags = flags;
    return GetBackend().ShowMessageBox(request);
}

int Backend::ShowMessageBox(const MessageBoxRequest& request) {
    // A back end without a way to ask anyone answers as Enter would.
    return MessageBoxDefaultAnswer(request.flags);
}

void MessageBoxLog::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

int MessageBoxLog::Show(const MessageBoxRequest& request) {
    int answer = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (answers_.empty()) {
            answer = MessageBoxDefaultAnswer(request.flags);
        } else {
            answer = answers_.front();
            answers_.pop_front();
        }
        // Bounded, so that a long run of boxes (a fuzzing run) cannot grow it without end.
        if (shown_.size() < kMaxKept) shown_.push_back({request, answer});
    }
    // Written after the lock is released, so the debug output never runs while the mutex is held.
    OutputDebugString("MessageBox \"" + request.caption + "\": " + request.text + " -> " +
                      std::to_string(answer) + "\n");
    return answer;
}

std::vector<MessageBoxLog::Shown> MessageBoxLog::History() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy taken under the lock, so a caller can read it while other threads keep
    // showing boxes.
    return shown_;
}

}  // namespace plat
