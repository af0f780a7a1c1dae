/*
 * Keeps a timed or move-counted puzzle's bonus and draws it in a panel at the screen's top-right
 * corner. ScorePanelCounts holds bonus, moves, time used and completion points, read from and
 * written to a fixed-size record in the puzzle state. Start sets the started bit and, for a panel
 * counting time, starts a one-second timer. Each tick raises secondsCounter and calls Draw, which
 * folds new seconds and pending moves into the counts, recomputes the bonus and redraws the
 * values. The labels are shared by every panel, and AddToScore adds the bonus to the game's score
 * word.
 */
#include "puzzles/puzzle_score_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/byte_reader.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// Draw shows nothing unless the play-level byte equals this value.
constexpr int kGamerLevel = 1;
constexpr int kLabelCount = 6;
// The order follows the string ids, since FetchLabels reads kStrScoreLabelFirst + i into slot i.
enum { kBonusLabel, kMovesLabel, kFreeMovesLabel, kTimeUsedLabel, kFreeTimeLabel, kPointsLabel };

constexpr uint32_t kFrameColor = 0x0094FC;
constexpr uint32_t kLabelColor = 0x00C000;
constexpr uint32_t kBonusColor = 0xFFFFFF;
constexpr uint32_t kCountColor = 0xFF0000;
constexpr uint32_t kPointsColor = 0xFFFF00;

// Fetched once per run and shared by every panel (a run without resources fetches later).
char gLabels[kLabelCount][kPanelLabelSize] = {};
bool gLabelsFetched = false;

void FetchLabels() {
    // Until the fetch succeeds the labels stay empty strings, which measure 0 wide in Build.
    if (gLabelsFetched || pgRes == nullptr) return;
    for (int i = 0; i < kLabelCount; ++i)
        pgRes->GetString(kStrScoreLabelFirst + i, gLabels[i], kPanelLabelSize);
    gLabelsFetched = true;
}

bool GamerLevel() {
    return gGameState.Byte(kPlayLevelOffset) == kGamerLevel;
}

// The record is byte 0 for the panel id, then signed little-endian 16-bit fields at 1 (bonus), 3
// (moves), 5 (time used) and 7 (completion points).
int16_t Int16At(std::span<uint8_t, kScorePanelRecordSize> record, int offset) {
    return ReadLe16(record.data() + offset);
}

void PutInt16(std::span<uint8_t, kScorePanelRecordSize> record, int offset, int32_t value) {
    PutLe16(record.data() + offset, static_cast<uint16_t>(value));
}

}  // namespace

// ---- counts ----

void ScorePanelCounts::LoadRecord(std::span<uint8_t, kScorePanelRecordSize> record) {
    // Only the low byte of the id is compared. A record holding another id is wiped, and the
    // counts start again from the base bonus.
    if (record[0] == static_cast<uint8_t>(args.id)) {
        bonus = Int16At(record, 1);
        moves = Int16At(record, 3);
        timeUsed = Int16At(record, 5);
        completionPoints = Int16At(record, 7);
    } else {
        std::fill(record.begin(), record.end(), uint8_t{0});
        bonus = args.baseBonus;
        moves = 0;
        timeUsed = 0;
        completionPoints = 0;
    }
    // The free allowances are derived from what was used: with 60 free seconds, 45 used leaves 15,
    // and 90 used leaves 0.
    freeMovesLeft = std::max(0, args.freeMoves - moves);
    freeTimeLeft = std::max(0, args.freeTime - timeUsed);
    pendingMoves = 0;
}

void ScorePanelCounts::SaveRecord(std::span<uint8_t, kScorePanelRecordSize> record) const {
    // Zeroing first leaves every byte after offset 8 at 0.
    std::fill(record.begin(), record.end(), uint8_t{0});
    record[0] = static_cast<uint8_t>(args.id);
    PutInt16(record, 1, bonus);
    PutInt16(record, 3, moves);
    // The stored field is signed 16-bit while the count runs to 9:59:59: a longer time is kept
    // as the longest the field holds, never read back negative.
    PutInt16(record, 5, std::min(timeUsed, int32_t{INT16_MAX}));
    PutInt16(record, 7, completionPoints);
}

void ScorePanelCounts::ComputeBonus() {
    if (!Started()) return;
    // The bonus does not change while any counted allowance still has some left.
    if ((flags & kPanelCountMoves) && freeMovesLeft > 0) return;
    if ((flags & kPanelCountTime) && freeTimeLeft > 0) return;
    if (args.mode != 1) return;
    const int64_t over = (flags & kPanelCountTime) ? int64_t{timeUsed} - args.freeTime
                                                   : int64_t{moves} - args.freeMoves;
    const int64_t rate = args.rate;
    // The rate is 16.16 fixed point, low half the fraction and high half the whole part, and
    // 64-bit arithmetic keeps the product from overflowing. With rate 131072 (2.0) and 30 over,
    // the deduction is 60, so a base of 100 gives 40.
    const int64_t deduction = ((over * (rate & 0xFFFF)) >> 16) + over * (rate >> 16);
    const int64_t result = args.baseBonus - deduction;
    // A negative result keeps the last bonus that was 0 or more.
    if (result >= 0) bonus = static_cast<int32_t>(result);
}

bool ScorePanelCounts::AccountTime() {
    if (!(flags & kPanelCountTime)) return false;
    // This is the seconds ticked since the last accounting.
    const int32_t delta = secondsCounter - accountedSeconds;
    if (delta == 0) return false;
    timeUsed = std::min(kPanelTimeCap, timeUsed + delta);
    // accountedSeconds advances by the full delta even when timeUsed is held at the cap, so capped
    // seconds are not counted again.
    accountedSeconds += delta;
    // The free time floors at 0; a true result tells Draw the values changed.
    freeTimeLeft = freeTimeLeft - delta > 0 ? freeTimeLeft - delta : 0;
    return true;
}

bool ScorePanelCounts::FoldMoves() {
    if (pendingMoves == 0) return false;
    // Moves are capped at kPanelMovesCap, and pendingMoves is cleared so each move is counted
    // once.
    moves = std::min(kPanelMovesCap, moves + pendingMoves);
    freeMovesLeft = freeMovesLeft - pendingMoves > 0 ? freeMovesLeft - pendingMoves : 0;
    pendingMoves = 0;
    return true;
}

std::string PuzzleTimeText(int seconds) {
    char text[32];
    // Hours are not padded: 3725 seconds gives "1:02:05".
    std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60,
                  seconds % 60);
    return text;
}

// ---- the window ----

PuzzleScorePanel::PuzzleScorePanel(Window* parent, int id, int baseBonus, int mode, int rate,
                                   int freeMoves, int freeTime, int fontId, uint32_t flags)
    : PuzzleScorePanel(parent,
                       PanelArgs{id, baseBonus, mode, rate, freeMoves, freeTime, fontId, flags}) {}

PuzzleScorePanel::PuzzleScorePanel(Window* parent, const PanelArgs& args)
    : Window(0, 0, 0, 0, parent, -1, 0) {
    // The resource object is remembered so the destructor frees the font only through the same
    // one.
    fontOwner_ = pgRes;
    if (fontOwner_ != nullptr) font_ = fontOwner_->GetFont(args.fontId);
    FetchLabels();
    counts.args = args;
    // The started bit is cleared so that only Start can set it.
    counts.flags = args.flags & ~uint32_t{kPanelStarted};
    Build();
}

PuzzleScorePanel::~PuzzleScorePanel() {
    StopTick();
    // The font is freed only while pgRes is still the object that supplied it.
    if (font_ != nullptr && fontOwner_ == pgRes && fontOwner_ != nullptr)
        fontOwner_->FreeFont(font_);
}

const char* PuzzleScorePanel::Label(int n) {
    // An index outside the six labels gives an empty string.
    return n >= 0 && n < kLabelCount ? gLabels[n] : "";
}

int PuzzleScorePanel::TextWidth(const char* text) const {
    return font_ != nullptr ? font_->TextWidth(text) : 0;
}

void PuzzleScorePanel::Build() {
    int widest = std::max(TextWidth(gLabels[kBonusLabel]), TextWidth(gLabels[kPointsLabel]));
    if (counts.ShowsMoves())
        widest = std::max(
            {widest, TextWidth(gLabels[kMovesLabel]), TextWidth(gLabels[kFreeMovesLabel])});
    if (counts.ShowsTime())
        widest = std::max(
            {widest, TextWidth(gLabels[kTimeUsedLabel]), TextWidth(gLabels[kFreeTimeLabel])});
    // The label column is the widest shown label plus 14 pixels.
    labelWidth_ = widest + 14;
    // The value column fits "4444" plus 10, or the widest time "4:44:44" when time is shown.
    int valueWidth = TextWidth("4444") + 10;
    if (counts.ShowsTime()) valueWidth = std::max(valueWidth, TextWidth("4:44:44"));
    const int fh = font_ != nullptr ? font_->height : 0;
    // Bonus and points are always shown; the moves and time groups add two lines each, plus 10
    // pixels of margin.
    int height = 2 * fh + 10;
    if (counts.ShowsMoves()) height += 2 * fh;
    if (counts.ShowsTime()) height += 2 * fh;
    const Canvas* screen = WinScreen();
    const int screenWidth = screen != nullptr ? screen->width : 640;
    // The panel is pinned to the right edge: on a 640-wide screen, 100 for labels and 50 for
    // values put its left edge at 640 - 156 = 484.
    panelRect_ =
        Rect(screenWidth - (labelWidth_ + valueWidth + 6), 0, screenWidth - 1, height - 1, 0);
    WindowRect(panelRect_);
}

void PuzzleScorePanel::Start() {
    counts.flags |= kPanelStarted;
    // Both counters restart at 0, so time is accounted from the moment Start is called.
    counts.secondsCounter = 0;
    counts.accountedSeconds = 0;
    if ((counts.flags & kPanelCountTime) && !(counts.flags & kPanelNoTick) && pgWinMan != nullptr)
        pgWinMan->SetTimer(this, 0, 1000);
}

void PuzzleScorePanel::StopTick() {
    // This uses the same test as Start, so the timer is killed only where it was set.
    if ((counts.flags & kPanelCountTime) && !(counts.flags & kPanelNoTick) && pgWinMan != nullptr)
        pgWinMan->KillTimer(this, 0);
}

void PuzzleScorePanel::OnTimer(int /*id*/) {
    if (counts.flags & kPanelFrozen) return;
    // A frozen panel stops counting. Mode 0 redraws values only when AccountTime or FoldMoves
    // reports a change.
    ++counts.secondsCounter;
    Draw(WinScreen(), 0);
}

// The panel belongs to the screen's corner, not to its dialog: a dialog moving to the centre
// takes its children along, and the panel stays where it is.
void PuzzleScorePanel::Move(int /*x*/, int /*y*/) {
    WindowRect(panelRect_);
}

void PuzzleScorePanel::AddToScore() {
    const auto score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    // The score word is read as signed, and the sum is stored back truncated to 16 bits;
    // stateChanged marks the game state as changed.
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score + counts.bonus));
    gGameState.stateChanged = 1;
}

void PuzzleScorePanel::DrawTime(Canvas* canvas, int x, int y, int seconds) {
    if (canvas == nullptr) return;
    const std::string text = PuzzleTimeText(seconds);
    canvas->DrawFontText(x, y, text.c_str());
    CanvasStateSaver saved(canvas);
    canvas->SetColor(0);
    canvas->fillFlag = 1;
    const int fh = font_ != nullptr ? font_->height : 0;
    const int from = x + TextWidth(text.c_str());
    // Black fills from the end of the text to the width of "4:44:44", so a shorter time wipes out
    // the digits of a longer one.
    const int to = x + TextWidth("4:44:44") - 1;
    if (from <= to) canvas->Rectangle(from, y, to, y + fh);
}

void PuzzleScorePanel::Draw(Canvas* canvas, int mode) {
    if (canvas == nullptr || !counts.Started() || !GamerLevel()) return;
    Canvas* screen = WinScreen();
    // The paint bracket opens before the canvas's state is changed and closes after it is put
    // back, so the bracket's own restore cannot hand the screen the panel's state.
    bool painting = false;
    std::optional<CanvasStateSaver> saved;
    Font* savedFont = nullptr;
    uint32_t savedKey = 0;
    auto beginDrawing = [&] {
        if (saved) return;
        if (canvas == screen && pgWinMan != nullptr) {
            pgWinMan->BeginPaint(nullptr);
            painting = true;
        }
        saved.emplace(canvas);
        savedFont = canvas->font;
        savedKey = canvas->keyColor;
        canvas->SetKeySkip(0);
        canvas->font = font_;
        canvas->SetInk(InkCopy, -1);
        // The glyphs' empty bits take the key colour: black, the panel's own background, so
        // that a shorter value wipes a longer one whatever key the screen uses.
        canvas->SetColor(0);
        canvas->keyColor = canvas->color;
    };
    const int fh = font_ != nullptr ? font_->height : 0;
    const Rect& r = panelRect_;
    // Bit 2 draws the black background, a frame three pixels thick and the labels.
    if (mode & 2) {
        beginDrawing();
        canvas->fillFlag = 1;
        canvas->SetColor(0);
        canvas->Rectangle(r.left, r.top, r.right, r.bottom);
        canvas->fillFlag = 0;
        canvas->SetColor(kFrameColor);
        for (int i = 0; i < 3; ++i)
            canvas->Rectangle(r.left + i, r.top + i, r.right - i, r.bottom - i);
        canvas->SetColor(kLabelColor);
        int y = r.top + 5;
        auto label = [&](int n) {
            canvas->DrawFontText(r.left + labelIndent_, y, gLabels[n]);
            y += fh;
        };
        label(kBonusLabel);
        if (counts.ShowsMoves()) {
            label(kMovesLabel);
            label(kFreeMovesLabel);
        }
        if (counts.ShowsTime()) {
            label(kTimeUsedLabel);
            label(kFreeTimeLabel);
        }
        label(kPointsLabel);
    }
    // Values are redrawn for bits 1 or 2, or when seconds or moves were folded in.
    bool changed = (mode & 3) != 0;
    if (counts.AccountTime()) changed = true;
    if (counts.FoldMoves()) changed = true;
    if (changed) {
        beginDrawing();
        counts.ComputeBonus();
        const int x = r.left + labelWidth_;
        int y = r.top + 5;
        char text[24];
        auto value = [&](uint32_t colour, int number) {
            // The trailing spaces, drawn with black as the key colour, cover the extra digits of a
            // longer earlier value.
            std::snprintf(text, sizeof text, "%d  ", number);
            canvas->SetColor(colour);
            canvas->DrawFontText(x, y, text);
            y += fh;
        };
        value(kBonusColor, counts.bonus);
        if (counts.ShowsMoves()) {
            value(kCountColor, counts.moves);
            value(kCountColor, counts.freeMovesLeft);
        }
        if (counts.ShowsTime()) {
            canvas->SetColor(kCountColor);
            DrawTime(canvas, x, y, counts.timeUsed);
            y += fh;
            canvas->SetColor(kCountColor);
            DrawTime(canvas, x, y, counts.freeTimeLeft);
            y += fh;
        }
        // Points show the bonus plus the completion points.
        value(kPointsColor, counts.bonus + counts.completionPoints);
    }
    // If nothing was drawn, the canvas was never touched and no paint bracket was opened.
    if (!saved) return;
    canvas->font = savedFont;
    canvas->keyColor = savedKey;
    saved.reset();
    if (painting) pgWinMan->EndPaint();
}

void ResetPuzzleTimeUsed(int n) {
    int size = 0;
    uint8_t* buffer = gGameState.PuzzleState(n, 0, &size);
    // Only bytes 5 and 6, the record's time-used field, are zeroed, and only when the buffer
    // reaches past them; the free time is derived again at the next LoadRecord.
    if (buffer == nullptr || size < 7) return;
    buffer[5] = 0;
    buffer[6] = 0;
}
