/*
 * Runs the telephone keypad. Each digit pressed is stored in dialled_ (up to 12) and drawn (up to
 * 11). When the stored length reaches the number expected, Dial compares them. Variant 0 moves
 * from stage 1 (first half) to stage 2 (second half), setting status and message string ids that
 * the owner-drawn controls paint through OnOwnerDraw. Variant 1 compares against ringNumber_, and
 * Succeed rings and closes. Once the outcome is no longer open, only OK and Cancel act.
 */
#include "puzzles/phone_puzzle.h"

#include <algorithm>

#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr uint32_t kGreen = 0x00C000;
constexpr uint32_t kRed = 0xFF0000;
constexpr int kStatusMax = 25;
constexpr int kDigitsX = 2;
constexpr int kDigitPitch = 10;
constexpr int kWrongMs = 2000;
constexpr int kRingDelayMs = 300;
constexpr int kClearSound = 10;
constexpr int kHashSound = 11;

}  // namespace

// The answer is cut at its first blank: "123 456" gives "123" and "456". "12345", or a blank at
// index 40 or later, gives the whole text twice. A null answer gives two empty strings.
PhoneNumbers SplitPhoneAnswer(const char* answer) {
    PhoneNumbers numbers;
    if (answer == nullptr) return numbers;
    const std::string text(answer);
    const size_t blank = text.find(' ');
    if (blank == std::string::npos || blank >= static_cast<size_t>(kPuzzleAnswerSize)) {
        numbers.first = numbers.second = text;
        return numbers;
    }
    numbers.first = text.substr(0, blank);
    numbers.second = text.substr(blank + 1);
    return numbers;
}

PhonePuzzle::PhonePuzzle(int variant) : PuzzleDlg(kPhoneRow), variant_(variant) {}

bool PhonePuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    numbers_ = SplitPhoneAnswer(Answer());
    if (pgRes != nullptr) {
        // The buffer is zero-filled, so a read that writes nothing leaves an empty text and the
        // default number stays.
        char number[kPhoneMaxStored + 1] = {};
        pgRes->GetString(kStrPhoneRingNumber, number, sizeof number);
        // A missing string reads as a text of its own, never as digits.
        const std::string text = number;
        // Only a text made wholly of digits replaces kPhoneRingNumberDefault.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            ringNumber_ = text;
    }
    LoadSounds("puzzle.ls", "tele%02d.wv", 13, 0);
    return true;
}

void PhonePuzzle::Init() {
    PuzzleDlg::Init();
    // These three controls are marked owner-drawn and restoring, so their contents come from
    // OnOwnerDraw below.
    for (int id : {kPhoneDigits, kPhoneStatus, kPhoneMessage}) {
        Window* w = GetDlgItem(id);
        if (w == nullptr) continue;
        w->SetOwnerDraw();
        w->SetRestore();
    }
}

void PhonePuzzle::DrawDigits() {
    Window* display = GetDlgItem(kPhoneDigits);
    if (display == nullptr || font_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    Font* const saved = screen->font;
    screen->font = font_;
    screen->keyColor = 0;
    screen->SetColor(kGreen);
    // shown_ stops at 11 while up to 12 digits are stored, so a twelfth digit is compared but not
    // drawn.
    const int count = std::min<int>(shown_, static_cast<int>(dialled_.size()));
    for (int i = 0; i < count; ++i) {
        // Digit i is drawn alone at display left + 2 + 10 * i: the third digit (i = 2) sits 22
        // pixels in.
        const char text[2] = {dialled_[i], '\0'};
        screen->DrawFontText(display->Left() + kDigitPitch * i + kDigitsX, display->Top(), text);
    }
    screen->font = saved;
    pgWinMan->EndPaint();
}

void PhonePuzzle::OnOwnerDraw(odstruct* request) {
    if (request == nullptr) return;
    switch (request->controlId) {
        case kPhoneDigits:
            DrawDigits();
            return;
        case kPhoneStatus: {
            // A status id of 0 means no status line is drawn.
            if (statusId_ == 0 || font_ == nullptr || pgRes == nullptr || pgWinMan == nullptr)
                return;
            char text[kStatusMax + 1];
            pgRes->GetString(statusId_, text, sizeof text);
            Canvas* screen = pgWinMan->BeginPaint(nullptr);
            Font* const saved = screen->font;
            screen->font = font_;
            // The font reaches below the line's box, whose hiding gives back only the box: the
            // background goes back under the whole text height first.
            if (Canvas* bg = Background()) {
                // The request is in screen coordinates; subtracting the dialog's corner gives the
                // matching point in the background.
                const int x = request->left - Left(), y = request->top - Top();
                CopyCanvasRect(
                    screen, request->left, request->top, bg,
                    Rect(x, y, x + (request->right - request->left), y + font_->height - 1, 0));
            }
            screen->SetColor(statusRgb_);
            screen->DrawFontText(request->left, request->top, text);
            screen->font = saved;
            pgWinMan->EndPaint();
            return;
        }
        case kPhoneMessage:
            if (messageId_ != 0) ShowMessage(kPhoneMessage, messageId_, font_, messageRgb_, 1);
            return;
        default:
            return;
    }
}

void PhonePuzzle::SetStatus(int stringId, bool hideFirst) {
    Window* status = GetDlgItem(kPhoneStatus);
    // With hideFirst the control is hidden and shown again; otherwise it is only repainted over
    // what it shows.
    if (hideFirst && status != nullptr) status->Hide(1);
    statusId_ = stringId;
    statusRgb_ = kGreen;
    if (status == nullptr) return;
    if (hideFirst)
        status->Show();
    else
        status->Paint();
}

void PhonePuzzle::SetMessage(int stringId, uint32_t rgb) {
    messageId_ = stringId;
    messageRgb_ = rgb;
    if (Window* message = GetDlgItem(kPhoneMessage)) message->Paint();
}

void PhonePuzzle::ClearDigits() {
    dialled_.clear();
    shown_ = 0;
    if (Window* display = GetDlgItem(kPhoneDigits)) {
        display->Hide(1);
        display->Show();
    }
}

void PhonePuzzle::Succeed() {
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    // The pointer is hidden for the short delay and the ring, and the dialog ends after both.
    Host().WaitWithMessages(kRingDelayMs, 2);
    PlaySound(kPhoneRingSound, 1);
    if (mouse != nullptr) mouse->ShowMouse();
    EndDialog(0);
}

void PhonePuzzle::Dial() {
    // Variant 1 accepts only the ring number; anything else dialled is cleared.
    if (variant_ == 1) {
        if (dialled_ == ringNumber_)
            Succeed();
        else
            ClearDigits();
        return;
    }
    // Stage 1 compares the first half of the answer, stage 2 the second.
    const std::string& expected = stage_ == 1 ? numbers_.first : numbers_.second;
    if (dialled_ == expected) {
        if (stage_ == 1) {
            // The first half right: the status turns to the backwards clue, the stage moves on and
            // the display is cleared.
            SetStatus(kStrClueBackwards, false);
            stage_ = 2;
            ClearDigits();
            return;
        }
        // The second half right: the puzzle is solved but the dialog stays open; OnCommand then
        // ignores every key but Exit.
        SetStatus(kStrClue, true);
        SetMessage(kStrSequenceRight, kGreen);
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        return;
    }
    // A wrong second half shows the red message for two seconds and then removes it; a wrong first
    // half only clears the digits. The stage is kept either way.
    if (stage_ == 2) {
        SetMessage(kStrSequenceWrong, kRed);
        Host().WaitWithMessages(kWrongMs, 1);
        Window* message = GetDlgItem(kPhoneMessage);
        if (message != nullptr) message->Hide(1);
        messageId_ = 0;
        if (message != nullptr) message->Show();
    }
    ClearDigits();
}

void PhonePuzzle::PressDigit(int digit) {
    PlaySound(digit, 0);
    // A digit past the twelfth still sounds but is not stored.
    if (static_cast<int>(dialled_.size()) < kPhoneMaxStored)
        dialled_.push_back(static_cast<char>('0' + digit));
    if (shown_ < kPhoneShownMax) {
        ++shown_;
        DrawDigits();
    }
    // Variant 1 checks after every digit, so the ring number succeeds as soon as it is complete.
    if (variant_ == 1 && dialled_ == ringNumber_) {
        Succeed();
        return;
    }
    const std::string& expected = stage_ == 1 ? numbers_.first : numbers_.second;
    // With a first half of "123", Dial runs right after the third digit, without Hash.
    if (dialled_.size() == expected.size()) Dial();
}

void PhonePuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr || code != Button::kClicked) return;
    const int id = sender->GetID();
    const bool exit = id == kIdOK || id == kIdCancel;
    // Once solved or skipped, every key but Exit is ignored.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleOpen && !exit) return;
    if (exit) {
        EndDialog(0);
    } else if (id == kPhoneClear) {
        PlaySound(kClearSound, 0);
        ClearDigits();
    } else if (id == kPhoneHash) {
        PlaySound(kHashSound, 0);
        Dial();
    } else if (id >= kPhoneDigitFirst && id < kPhoneDigitFirst + 10) {
        PressDigit(id - kPhoneDigitFirst);
    }
}

void PhonePuzzle::ShowSecondNumber() {
    SetStatus(kStrClue, true);
    Window* display = GetDlgItem(kPhoneDigits);
    if (display != nullptr) display->Hide(1);
    // The second number is put on the display, cut to 12 stored and 11 shown digits.
    dialled_ = numbers_.second.substr(0, kPhoneMaxStored);
    shown_ = std::min<int>(static_cast<int>(dialled_.size()), kPhoneShownMax);
    if (display != nullptr) display->Show();
    SetMessage(kStrSafeCombination, kGreen);
}

void PhonePuzzle::OnChar(int ch) {
    // The outcome is read before the base handles the key, so only a skip made by this very key
    // opens the second number.
    const bool wasSkipped = gGameState.GetByteVar(kPuzzleOutcomeVar) == kPuzzleSkipped;
    PuzzleDlg::OnChar(ch);
    if (variant_ != 0 || wasSkipped || !IsEnded()) return;
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleSkipped) return;
    // The skip sequence leaves this screen open on the solved state; the player leaves by Exit.
    WithdrawEnd();
    ShowSecondNumber();
}
