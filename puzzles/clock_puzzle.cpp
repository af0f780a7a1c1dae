/*
 * Runs the set-time clocks on the puzzle dialog. The hours and the stages reached live in
 * setting_, which RestoreState and SaveState copy to and from the screen's state area. Each clock
 * face is cut from a sheet of frames and blitted onto background_, with its AM or PM label below.
 * Each change is queued as a dirty rectangle that FlushDirtyRects puts on the screen. Presses on a
 * face turn its hour, and Set Time either counts a stage and computes new targets from the answer,
 * or turns the clocks back to hour 0.
 */
#include "puzzles/clock_puzzle.h"

#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "puzzles/puzzle_shared.h"
#include "windows/button.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kLabelMax = 10;
constexpr uint32_t kLabelRgb = 0xFF5715;  // (255, 87, 21)
constexpr uint32_t kMarkRgb = 0xFF0000;
constexpr Color24 kSetTimeColour = Color24::FromRgb(168, 124, 84);
constexpr int kClickSound = 0;

std::string ResourceText(int id) {
    // Room for kLabelMax characters and a zero; a missing string gives empty text.
    char text[kLabelMax + 1] = {};
    if (pgRes != nullptr) pgRes->GetString(id, text, sizeof text);
    return text;
}

}  // namespace

ClockPuzzle::ClockPuzzle() : PuzzleDlg(kClockRow) {}

bool ClockPuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    am_ = ResourceText(kStrAm);
    pm_ = ResourceText(kStrPm);
    // Without puzzle info, the click sound is taken from a fixed library.
    LoadSound(Info() != nullptr ? Info()->library : "special.ls", "click.wv", kClickSound);
    return true;
}

Rect ClockPuzzle::FaceRect(int clock) {
    const int left = kClockFaceLeft[clock];
    // Right and bottom are inclusive: clock 0 spans x 52 to 191.
    return Rect(left, kClockFaceTop, left + kClockFaceWidth - 1,
                kClockFaceTop + kClockFaceHeight - 1, 0);
}

Rect ClockPuzzle::LabelBox(int clock) {
    return Rect(kClockLabelX[clock], kClockLabelY, kClockLabelX[clock] + kClockLabelWidth - 1,
                kClockLabelY + kClockLabelHeight - 1, 0);
}

Rect ClockPuzzle::MarkBar(int stage) {
    return Rect(kClockMarkX[stage], kClockMarkTop, kClockMarkX[stage] + kClockMarkWidth,
                kClockMarkBottom, 0);
}

bool ClockPuzzle::HasStateRoom() const {
    if (StateBuffer() == nullptr || Info() == nullptr) return false;
    int size = 0;
    (void)gGameState.PuzzleState(static_cast<int>(Info()->stateIndex), 0, &size);
    // The state area must reach past the screen data offset by the whole setting; otherwise the
    // setting is neither read nor written.
    return size >= kPuzzleScreenDataOffset + kClockStateBytes;
}

void ClockPuzzle::RestoreState() {
    PuzzleDlg::RestoreState();
    if (HasStateRoom()) setting_.Restore(ScreenData());
}

void ClockPuzzle::SaveState() {
    PuzzleDlg::SaveState();
    if (HasStateRoom()) setting_.Save(ScreenData());
}

void ClockPuzzle::Init() {
    PuzzleDlg::Init();
    const std::string label = ResourceText(kStrSetTime);
    if (auto* button = Item<Button>(kClockSetTime)) {
        if (Canvas* strip = button->FrameGraphic()) {
            // The label is printed into the button's frame graphic in this screen's font.
            PuzzleKeyOn(strip);
            strip->font = font_;
            button->PrintBtnText(label.c_str(), kSetTimeColour, -1, -1);
        }
    }
    // Targets come from the answer before the clocks are drawn, and marks are redrawn for the
    // stages restored from state.
    ComputeTargets();
    for (int c = 0; c < kClockCount; ++c)
        DrawClock(c);
    for (int k = 0; k < setting_.stage && k < kClockStages; ++k)
        MarkStage(k);
    dirtyCount_ = 0;
}

void ClockPuzzle::DrawClock(int clock) {
    const Rect face = FaceRect(clock);
    Canvas* sheet = Frame(clock);
    if (sheet != nullptr && background_ != nullptr) {
        // Hours 0-23 map to 12 frames in 4 columns. Hour 17 gives frame 5, at x (5 % 4) * 140 =
        // 140 and y (5 / 4) * 139 = 139.
        const int n = setting_.hours[clock] % 12;
        const int sx = (n % kClockFaceColumns) * kClockFaceWidth;
        const int sy = (n / kClockFaceColumns) * kClockFaceHeight;
        background_->BlitPart(face.left, face.top, sheet, sx, sy, sx + kClockFaceWidth - 1,
                              sy + kClockFaceHeight - 1);
    }
    AddDirtyRect(face.left, face.top, face.right, face.bottom);
    DrawAmPm(clock);
}

void ClockPuzzle::DrawAmPm(int clock) {
    const Rect box = LabelBox(clock);
    if (background_ != nullptr) {
        Canvas* bg = background_.get();
        CanvasStateSaver saved(bg);
        // The box is cleared to 0 first, so a shorter label leaves nothing of the old one.
        FillCanvasRect(bg, box, 0);
        bg->SetInk(InkCopy, -1);
        if (font_ != nullptr) {
            // Hours 12-23 show the PM text.
            const std::string& text = setting_.hours[clock] > 11 ? pm_ : am_;
            Font* const savedFont = bg->font;
            bg->font = font_;
            bg->SetColor(kLabelRgb);
            // The text is centred in the 43-pixel box.
            bg->DrawFontText(box.left + (kClockLabelWidth - font_->TextWidth(text.c_str())) / 2,
                             box.top, text.c_str());
            bg->font = savedFont;
        }
    }
    AddDirtyRect(box.left, box.top, box.right, box.bottom);
}

void ClockPuzzle::MarkStage(int stage) {
    // Stages outside the mark table draw nothing.
    if (stage < 0 || stage >= kClockStages) return;
    const Rect bar = MarkBar(stage);
    if (background_ != nullptr) {
        FillCanvasRect(background_.get(), bar, kMarkRgb);
    }
    AddDirtyRect(bar.left, bar.top, bar.right, bar.bottom);
}

void ClockPuzzle::Turned(int clock) {
    DrawClock(clock);
    PlaySound(kClickSound, 0);
    // Each turn reaches the screen at once, together with the click.
    FlushDirtyRects();
}

void ClockPuzzle::HourUp(int clock) {
    setting_.hours[clock] = ClockSetting::HourUp(setting_.hours[clock]);
    Turned(clock);
}

void ClockPuzzle::HourDown(int clock) {
    setting_.hours[clock] = ClockSetting::HourDown(setting_.hours[clock]);
    Turned(clock);
}

void ClockPuzzle::OnLBDown(int x, int y) {
    // Screen coordinates become dialog coordinates, and the face test is inclusive. On clock 0 a
    // press at dx 100 lies 48 pixels in, which is under 70, so the clock turns back.
    const int dx = x - Left(), dy = y - Top();
    for (int c = 0; c < kClockCount; ++c) {
        const Rect face = FaceRect(c);
        if (dx < face.left || dx > face.right || dy < face.top || dy > face.bottom) continue;
        if (dx - face.left < kClockBackWidth)
            HourDown(c);
        else
            HourUp(c);
        return;
    }
}

void ClockPuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        // OK and Cancel close the dialog only on a click notification.
        if (code == Button::kClicked) EndDialog(0);
        return;
    }
    if (id != kClockSetTime) return;
    // A right setting counts a stage; after the last stage the outcome is solved and the dialog
    // ends.
    if (setting_.AtTargets() && setting_.stage < kClockStages) {
        MarkStage(setting_.stage);
        ++setting_.stage;
        FlushDirtyRects();
        if (setting_.stage < kClockStages) {
            // Each further stage needs new targets.
            ComputeTargets();
            return;
        }
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
        return;
    }
    bool turned = false;
    // A wrong setting turns every clock showing a non-zero hour back to 0, with one click for all
    // of them.
    for (int c = 0; c < kClockCount; ++c) {
        if (setting_.hours[c] == 0) continue;
        setting_.hours[c] = 0;
        DrawClock(c);
        turned = true;
    }
    if (turned) PlaySound(kClickSound, 0);
    FlushDirtyRects();
}
