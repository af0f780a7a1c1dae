/*
 * Runs the briefcase lock dialog. BriefcaseWheels keeps the nine digits and the group the three
 * wheels currently set, and OnCommand feeds each wheel click through Advance against Answer(). A
 * matched middle group flashes the lamp and zeroes the wheels; the last one records the solved
 * outcome and ends the dialog. AfterModal then plays the lock and edge clips, stepped by a timer
 * inside a second modal loop, and changes two item states. Owner drawing shows a pressed wheel's
 * next digit so the strip rolls toward it.
 */
#include "puzzles/briefcase_puzzle.h"

#include <cstring>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/ink_key.h"
#include "media/anim_clip.h"
#include "puzzles/puzzle_shared.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr int kBriefcaseRow = 3;
constexpr int kClicked = 100;
constexpr int kWheelDelayMs = 40;
constexpr int8_t kRollOrder[] = {0, 1, 2, 3, -1};
constexpr int kLampX = 125;
constexpr int kLampY = 196;
constexpr int kLampMs = 300;
constexpr int kLockClipX = 125;
constexpr int kLockClipY = 155;
constexpr int kEdgeClipY = 173;
constexpr int kClipTimer = 0;
constexpr int kClipStepMs = 108;
constexpr int kClipScale = 256;
constexpr const char* kLockClip = "briefloc.flc";
constexpr const char* kEdgeClip = "briefedg.flc";
constexpr const char* kLampPicture = "brief12.gif";

bool IsWheel(int id) {
    return id >= kBriefcaseWheelFirst && id < kBriefcaseWheelFirst + kBriefcaseWheels;
}

}  // namespace

bool BriefcaseWheels::Reset() {
    // The group always returns to the first, even when false is returned. Only the first three
    // digits are tested, and on true all nine become '0'.
    groupStart = 0;
    if (std::memcmp(digits, "000", 3) == 0) return false;
    std::memset(digits, '0', kBriefcaseDigits);
    return true;
}

BriefcaseWheels::Turn BriefcaseWheels::Advance(int wheel, const char* answer) {
    if (wheel < 0 || wheel >= kBriefcaseWheels) return Turn::kNone;
    char& d = digits[groupStart + wheel];
    // Anything outside '0' to '8' becomes '0': '4' gives '5', '9' gives '0'.
    d = d >= '9' || d < '0' ? '0' : static_cast<char>(d + 1);
    // An answer shorter than the group never matches.
    if (answer == nullptr || std::strlen(answer) < static_cast<size_t>(groupStart + 3) ||
        std::memcmp(digits + groupStart, answer + groupStart, 3) != 0)
        return Turn::kNone;
    // A groupStart of 6 is the last group (digits 6 to 8), so a match there opens the case. An
    // earlier match keeps its digits and zeroes the next three, so Digit now reads zeros.
    if (groupStart >= kBriefcaseDigits - 3) return Turn::kOpened;
    groupStart += 3;
    std::memset(digits + groupStart, '0', 3);
    return Turn::kNextGroup;
}

BriefcasePuzzle::BriefcasePuzzle() : PuzzleDlg(kBriefcaseRow) {}

bool BriefcasePuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    // A missing lamp picture is only logged; DrawLamp then draws nothing.
    lamp_ = LoadCanvas(Info()->library, kLampPicture);
    if (lamp_ == nullptr) DebugPrint(2, "BriefcasePuzzle: no lamp picture %s\n", kLampPicture);
    LoadSounds(Info()->library, "brief%02d.wv", 1, 0);
    return true;
}

BriefcasePuzzle::~BriefcasePuzzle() {
    // The strips belong to the base, which frees them after this body.
    for (int w = 0; w < kBriefcaseWheels; ++w) {
        if (auto* wheel = Item<Button>(kBriefcaseWheelFirst + w)) wheel->LendGraphic(nullptr);
    }
    lockClip_.reset();
    edgeClip_.reset();
    lamp_.reset();
}

void BriefcasePuzzle::Init() {
    PuzzleDlg::Init();
    for (int w = 0; w < kBriefcaseWheels; ++w)
        ShowDigit(w, wheels_.Digit(w));
}

void BriefcasePuzzle::ShowDigit(int wheel, int d) {
    auto* button = Item<Button>(kBriefcaseWheelFirst + wheel);
    if (button == nullptr) return;
    button->LendGraphic(Frame(d));
    button->SetupGraphic(FrameCells(d), kRollOrder, kWheelDelayMs, 0, 0, 0);
}

void BriefcasePuzzle::OnOwnerDraw(odstruct* od) {
    if (od == nullptr || od->window == nullptr || od->window->Type() != kTypeButton) return;
    auto* button = static_cast<Button*>(od->window);
    const int id = od->controlId;
    // A pressed wheel shows its next digit before OnCommand advances it, using the same roll from
    // 9 to 0, and plays sound 0.
    if (IsWheel(id) && (od->action & Button::kDrawPressed)) {
        const int wheel = id - kBriefcaseWheelFirst;
        ShowDigit(wheel, (wheels_.Digit(wheel) + 1) % 10);
        PlaySound(0, 0);
    }
    int action = od->action;
    button->DrawBtn(action);
    od->action = action;
}

void BriefcasePuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        // Any code from OK or Cancel other than a click is ignored.
        if (code == kClicked) EndDialog(0);
        return;
    }
    if (id == kBriefcaseReset) {
        // The wheels are redrawn only when Reset reports a change.
        if (wheels_.Reset()) SetWheelsToZero();
        return;
    }
    if (!IsWheel(id) || code != kClicked) return;
    switch (wheels_.Advance(id - kBriefcaseWheelFirst, Answer())) {
        case BriefcaseWheels::Turn::kOpened:
            // The outcome is stored before the dialog ends because AfterModal reads it afterwards.
            gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
            EndDialog(0);
            break;
        case BriefcaseWheels::Turn::kNextGroup:
            // A matched group that is not the last gives three lamp flashes, then the wheels show
            // the new group's zeros.
            FlashLamp();
            SetWheelsToZero();
            break;
        case BriefcaseWheels::Turn::kNone:
            break;
    }
}

void BriefcasePuzzle::SetWheelsToZero() {
    for (int w = 0; w < kBriefcaseWheels; ++w) {
        ShowDigit(w, 0);
        // Each wheel is redrawn straight away with its new strip.
        if (auto* wheel = Item<Button>(kBriefcaseWheelFirst + w)) wheel->Draw(Button::kDrawRedraw);
    }
    PlaySound(0, 0);
}

void BriefcasePuzzle::DrawLamp(int on) {
    if (lamp_ == nullptr || pgWinMan == nullptr) return;
    // The lamp picture's bottom half is drawn when on and its top half when off. For a height of
    // 40, on copies rows 20 to 39 and off copies rows 0 to 19; a height under 2 draws nothing.
    const int half = lamp_->height / 2;
    if (half <= 0) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        const int top = on ? half : 0;
        (void)screen->BlitPart(Left() + kLampX, Top() + kLampY, lamp_.get(), 0, top,
                               lamp_->width - 1, top + half - 1);
    }
    // EndPaint runs even when BeginPaint gave no screen, so the calls stay paired.
    pgWinMan->EndPaint();
}

void BriefcasePuzzle::FlashLamp() {
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    // Three flashes of 300 ms each, with 300 ms off between them but not after the last: five
    // waits, 1.5 s in all, with the pointer hidden.
    for (int n = 0; n < 3; ++n) {
        DrawLamp(1);
        Host().WaitWithMessages(kLampMs, 2);
        DrawLamp(0);
        if (n < 2) Host().WaitWithMessages(kLampMs, 2);
    }
    if (mouse != nullptr) mouse->ShowMouse();
}

void BriefcasePuzzle::OnLBDown(int x, int y) {
    // Clicks are dropped while the lock clip exists, so nothing on the board reacts during the
    // opening.
    if (lockClip_ == nullptr) Dialog::OnLBDown(x, y);
}

void BriefcasePuzzle::PlayOpening() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->Screen();
    lockClip_ = std::make_unique<AnimClip>();
    // Without the lock clip the case opens with no animation. The edge clip is optional, and its
    // absence only skips its frames.
    if (lockClip_->Open(Info()->library, kLockClip, screen, Left() + kLockClipX, Top() + kLockClipY,
                        kClipScale, 0) == 0) {
        DebugPrint(2, "BriefcasePuzzle: no %s; the case opens without it\n", kLockClip);
        lockClip_.reset();
        return;
    }
    edgeClip_ = std::make_unique<AnimClip>();
    if (edgeClip_->Open(Info()->library, kEdgeClip, screen, Left(), Top() + kEdgeClipY, kClipScale,
                        0) == 0)
        edgeClip_.reset();
    (void)lockClip_->Prepare(1);
    if (edgeClip_ != nullptr) (void)edgeClip_->Prepare(1);
    // The timer steps both clips every 108 ms through OnTimer. The loop below runs modal passes
    // until the dialog is ended or ModalPass returns non-zero; then the timer and both clips are
    // released.
    pgWinMan->SetTimer(this, kClipTimer, kClipStepMs);
    // The modal loop has ended; the clip's last frame ends this one.
    ClearEnded();
    while (!IsEnded() && pgWinMan->ModalPass() == 0) {
    }
    pgWinMan->KillTimer(this, kClipTimer);
    lockClip_.reset();
    edgeClip_.reset();
}

void BriefcasePuzzle::OnTimer(int id) {
    PuzzleDlg::OnTimer(id);
    // Only the clip timer steps the animation, and only while the lock clip exists.
    if (id != kClipTimer || lockClip_ == nullptr || pgWinMan == nullptr) return;
    (void)pgWinMan->BeginPaint(nullptr);
    const int shown = lockClip_->Step(0);
    const FlicDecoder* decoder = lockClip_->Decoder();
    // The dialog ends when the lock clip shows no frame or its decoder is at or past the last
    // frame; the edge clip still takes its step on this tick.
    if (shown == 0 || decoder == nullptr || decoder->FrameIndex() >= decoder->FrameCount())
        EndDialog(0);
    if (edgeClip_ != nullptr) (void)edgeClip_->Step(0);
    pgWinMan->EndPaint();
}

void BriefcasePuzzle::DisplaySolution(const char* text, int /*data*/) {
    if (text == nullptr) return;
    // Each digit lands at the same place it has in the text, and a non-digit leaves its place
    // unchanged. A shorter text stops at its end, so "12a" sets only the first two digits. The
    // group and the wheels on screen are not touched.
    for (int i = 0; i < kBriefcaseDigits && text[i] != '\0'; ++i)
        if (text[i] >= '0' && text[i] <= '9') wheels_.digits[i] = text[i];
}

void BriefcasePuzzle::AfterModal() {
    const uint8_t outcome = gGameState.GetByteVar(kPuzzleOutcomeVar);
    // The steps run in this order: show the board again, play the clip, hide the dialog, then set
    // the used item to state 2 and the gained item to state 1.
    if (outcome & 1) {
        ShowPuzzleBoard(*this);
        PlayOpening();
        Hide(1);
        gGameState.SetItemState(kBriefcaseUsedItem, 2);
        gGameState.SetItemState(kBriefcaseGainedItem, 1);
    }
}
