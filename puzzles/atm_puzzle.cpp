/*
 * An ATM puzzle on a jigsaw dialog. The player drags cards into a slot, and a card that slides in
 * waits for its password to be typed into a row of entry cells. When the cells match the password,
 * that card is named, and when every card is named the puzzle is solved. The slot lights are drawn
 * into both the background and work canvases, and each cell is redrawn only when it differs from
 * what was last drawn. Saved state adds the seconds used and one state byte per card after the
 * base's piece data. A countdown clock ends the dialog when it runs out.
 */
#include "puzzles/atm_puzzle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "platform/virtual_keys.h"
#include "puzzles/puzzle_clock.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_shared.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr const char* kFontLibrary = "fonts.ls";
// Card i uses light picture kFirstLight + i, so card 0 loads atm08.gif.
constexpr const char* kLightFormat = "atm%02d.gif";
constexpr int kFirstLight = 8;
// Each light picture stacks this many frames vertically, one per slot state; a higher state uses
// the last frame.
constexpr int kLightFrames = 3;
constexpr int kIntroDir = 96;
constexpr int kIntroFile = 17;
// A bit in onceFlags, so the intro narration plays only the first time.
constexpr uint8_t kIntroDone = 0x01;
constexpr uint32_t kPromptRgb = 0x185252;  // (24, 82, 82)
constexpr uint32_t kLetterRgb = 0xFFFFFF;
constexpr int kPromptTop = 169;
constexpr int kPromptSpan = 398;
constexpr int kPromptLeft = 23;
constexpr int kMarksY = 226;
constexpr int kMarkLength = 16;
constexpr int kTextInset = 2;
constexpr int kCellRestoreWidth = 20;
constexpr int kCellRestoreHeight = 30;
// An inserted card's rectangle is moved this far right and down, which takes it off the play area.
constexpr int kOffScreen = 1000;
// The entry control's place when the template lacks it (dialog coordinates).
const Rect kEntryFallback(52, 194, 389, 226, 0);
// Where a dropped card may not rest: the machine above, the slot's column at the right.
constexpr int kRestTop = 240;
// See AtmRestingCorner: these bound the slot's column and say where a card ends up when it is
// moved out of it.
constexpr int kSlotColumnBottom = 300;
constexpr int kSlotColumnLeft = 455;
constexpr int kSlotColumnRight = 542;
constexpr int kBelowSlotTop = 310;
constexpr int kBesideSlotRight = 442;

// Orientations 2 and 6 count as sideways. AtmNearSlot only accepts a card that is not sideways,
// and SnapHeldPiece only accepts one that is.
bool Sideways(int orientation) {
    return orientation == 2 || orientation == 6;
}

// Only ASCII letters; other characters are not typed into the entry.
bool Letter(int ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Non-letters pass through unchanged, so spaces stay spaces.
char Upper(int ch) {
    return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

// A copy of the source rectangle to (x, y); 'keyed' skips the destination's key colour.
void CopyPart(Canvas* to, int x, int y, Canvas* from, const Rect& r, bool keyed) {
    // A missing canvas draws nothing. The saver puts back the destination's ink and key settings
    // afterwards.
    if (to == nullptr || from == nullptr) return;
    CanvasStateSaver saved(to);
    to->SetInk(InkCopy, -1);
    to->SetKeySkip(keyed ? 1 : 0);
    (void)to->BlitPart(x, y, from, r.left, r.top, r.right, r.bottom);
}

// The period depends on the player level.
int Period() {
    return PuzzleAtGamerLevel() ? kAtmGamerSeconds : kAtmEntertainmentSeconds;
}

}  // namespace

// Example: a card 100 wide and 60 high at (300, 200) gets cx = 300 + 20 = 320. With the slot at
// (325, 198) and a tolerance of 8, both distances are within 8, so the card is near.
bool AtmNearSlot(const Rect& card, int orientation, Point slot, int tolerance) {
    if (Sideways(orientation)) return false;
    const int w = card.right - card.left;
    const int h = card.bottom - card.top;
    // The left edge the card will have once turned about its middle.
    const int cx = card.left + (w - h) / 2;
    return std::abs(slot.x - cx) <= tolerance && std::abs(slot.y - card.top) <= tolerance;
}

// Cards rest no higher than kRestTop. A card still above the slot column's bottom whose right edge
// passes the column's left either drops below the slot (if it reaches past the column's right) or
// shifts left until its right edge is at kBesideSlotRight. Example: with right = 500, left moves
// by 442 - 500 = -58.
Point AtmRestingCorner(const Rect& card) {
    int left = card.left;
    int top = std::max(card.top, kRestTop);
    if (top < kSlotColumnBottom && card.right > kSlotColumnLeft) {
        if (card.right > kSlotColumnRight)
            top = kBelowSlotTop;
        else
            left += kBesideSlotRight - card.right;
    }
    return Point(left, top);
}

// A negative 'used' counts as 0. With one second or less left, including an overrun, the full
// period comes back, so a restored puzzle never starts at or past zero.
int AtmSecondsLeft(bool gamer, int used) {
    const int period = gamer ? kAtmGamerSeconds : kAtmEntertainmentSeconds;
    const int left = period - std::max(used, 0);
    return left <= 1 ? period : left;
}

// The layout is a 4-byte little-endian count of seconds used, then one state byte per card, at
// AtmSavedOffset(pieces). When the check fails, nothing is read and 'saved' is untouched.
bool AtmReadSaved(std::span<const uint8_t> buffer, int pieces, AtmSaved* saved) {
    const int at = AtmSavedOffset(pieces);
    if (saved == nullptr || pieces < 0 || static_cast<size_t>(at) + 4 + kAtmCards > buffer.size())
        return false;
    saved->used = ReadLe32(buffer.data() + at);
    std::copy_n(buffer.begin() + at + 4, kAtmCards, saved->slots.begin());
    return true;
}

// Writes the same layout as AtmReadSaved, and refuses when it would not fit.
bool AtmWriteSaved(std::span<uint8_t> buffer, int pieces, const AtmSaved& saved) {
    const int at = AtmSavedOffset(pieces);
    if (pieces < 0 || static_cast<size_t>(at) + 4 + kAtmCards > buffer.size()) return false;
    PutLe32(buffer.data() + at, saved.used);
    std::copy_n(saved.slots.begin(), kAtmCards, buffer.begin() + at + 4);
    return true;
}

void AtmEntry::Clear() {
    cells.fill(' ');
    cursor = 0;
}

// A letter or space is stored uppercase at the cursor. The cursor stops at the last cell, so
// further typing overwrites that cell. Other characters return false and change nothing.
bool AtmEntry::Type(int ch) {
    constexpr int kLast = kAtmEntryCells - 1;
    if (Letter(ch) || ch == ' ') {
        cells[static_cast<size_t>(cursor)] = Upper(ch);
        if (cursor < kLast) ++cursor;
        return true;
    }
    // '.' deletes as Backspace does.
    if (ch == 8 || ch == '.') {
        // When the last cell holds a letter, the cursor moves past it so that the decrement below
        // clears that cell rather than the one before it. At cursor 0, Backspace clears cell 0 and
        // the cursor stays put.
        if (cursor == kLast && cells[kLast] != ' ') cursor = kAtmEntryCells;
        if (cursor > 0) --cursor;
        cells[static_cast<size_t>(cursor)] = ' ';
        return true;
    }
    return false;
}

// The password is uppercased, padded with spaces and cut to the cell count, so it compares
// directly with the entry's cells. A null password gives all spaces.
std::array<char, kAtmEntryCells> AtmAnswer(const char* password) {
    std::array<char, kAtmEntryCells> cells;
    cells.fill(' ');
    for (size_t i = 0; password != nullptr && i < cells.size() && password[i] != '\0'; ++i)
        cells[i] = Upper(static_cast<unsigned char>(password[i]));
    return cells;
}

// ---- the screen ----

AtmPuzzle::AtmPuzzle() : JigsawDlg(kAtmRow) {}

// The base must load first. The clock is created here and started in Init.
bool AtmPuzzle::Load() {
    if (!JigsawDlg::Load()) return false;
    clock_ = new PuzzleClock(this, kPuzzleClockId);
    clock_->secondsLeft = Period();
    // On the small screen the clock line at the top stays clear of dragged cards.
    const Canvas* screen = WinScreen();
    if (screen != nullptr && screen->height < 600 && clock_->ClockFont() != nullptr)
        area_.top = clock_->ClockFont()->height;
    if (pgRes != nullptr) entryFont_ = pgRes->GetAAFont(kFontLibrary, kAtmEntryFont);
    if (entryFont_ == nullptr)
        DebugPrint(1, "AtmPuzzle: no %s in %s; the entry uses the dialog font\n", kAtmEntryFont,
                   kFontLibrary);
    // The prompt is cut to 40 characters.
    char prompt[41] = {};
    if (pgRes != nullptr) pgRes->GetString(kStrEnterPassword, prompt, sizeof prompt);
    AAFont* font = EntryFont();
    // The prompt and marks go into both canvases, so restoring from the background keeps them. The
    // font and colour are put back on each canvas afterwards.
    for (Canvas* c : {background_.get(), work_.get()}) {
        if (font != nullptr) {
            AAFont* const saved = c->aaFont;
            const uint32_t colour = c->color;
            c->aaFont = font;
            c->SetColor(kPromptRgb);
            // The prompt is centred in its span. Example: a width of 200 gives x = (398 - 200) / 2
            // + 23 = 122.
            c->penX = (kPromptSpan - font->TextWidth(prompt)) / 2 + kPromptLeft;
            c->penY = kPromptTop;
            c->DrawText(prompt, 0);
            c->aaFont = saved;
            c->color = colour;
        }
        DrawEntryMarks(c);
    }
    return true;
}

AtmPuzzle::~AtmPuzzle() {
    delete clock_;
    clock_ = nullptr;
    // The font is released only when one was loaded; the dialog font fallback is not released.
    if (entryFont_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(entryFont_);
        pgRes->Delete_Font(entryFont_);
    }
    entryFont_ = nullptr;
}

AAFont* AtmPuzzle::EntryFont() const {
    return entryFont_ != nullptr ? entryFont_ : gDialogFont;
}

// The entry control's rectangle, or the fallback moved by the dialog's Left and Top.
Rect AtmPuzzle::EntryRect() {
    if (const Window* entry = GetDlgItem(kAtmEntryControl))
        return Rect(entry->Left(), entry->Top(), entry->Right(), entry->Bottom(), 0);
    return MoveRect(kEntryFallback, Left(), Top());
}

// The slot is the first target point. With no targets, there is no slot, and cards never turn into
// it.
std::optional<Point> AtmPuzzle::Slot() const {
    if (targets_.empty()) return std::nullopt;
    return targets_.front();
}

// The marks are placed from the fallback's left, one cell pitch apart, even when the template has
// the entry control.
void AtmPuzzle::DrawEntryMarks(Canvas* canvas) {
    if (canvas == nullptr) return;
    CanvasStateSaver saved(canvas);
    canvas->SetInk(InkCopy, -1);
    canvas->SetColor(kPromptRgb);
    for (int i = 0; i < kAtmEntryCells; ++i) {
        const int x = kEntryFallback.left + kAtmCellPitch * i;
        canvas->penX = x;
        canvas->penY = kMarksY;
        canvas->LineTo(x + kMarkLength, kMarksY);
    }
}

void AtmPuzzle::Init() {
    if (Window* entry = GetDlgItem(kAtmEntryControl)) entry->SetOwnerDraw();
    // The clean face under the entry line, for restoring single cells.
    const Rect entry = MoveRect(EntryRect(), -Left(), -Top());
    entryBackground_ = background_->CreateCompatible(RectWidth(entry), RectHeight(entry));
    CopyPart(entryBackground_.get(), 0, 0, background_.get(), entry, false);

    JigsawDlg::Init();
    (void)SortByBottom(1);
    for (int i = 0; i < kAtmCards; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, kLightFormat, kFirstLight + i);
        // A missing light is logged; DrawSlotLights then skips that card.
        lights_[static_cast<size_t>(i)] = LoadCanvas(info_->library, name);
        if (lights_[static_cast<size_t>(i)] == nullptr)
            DebugPrint(1, "AtmPuzzle: no slot light %s\n", name);
        else
            PuzzleKeyOn(lights_[static_cast<size_t>(i)].get());
    }
    // Draws into the canvases only; the screen is not touched yet.
    DrawSlotLights(0);
    // The pointer is hidden while the narration plays.
    if (!(onceFlags & kIntroDone)) {
        MouseMan* mouse = Mouse();
        if (mouse != nullptr) mouse->HideMouse(1);
        Show();
        PlayNarration(kIntroDir, kIntroFile, 1);
        onceFlags |= kIntroDone;
        if (mouse != nullptr) mouse->ShowMouse();
    }
    clock_->Start();
}

void AtmPuzzle::Paint() {
    JigsawDlg::Paint();
    if (clock_ != nullptr) clock_->Paint();
    // After a full repaint the screen shows blank cells, so the drawn copy is reset to blanks and
    // only letters are redrawn.
    drawnEntry_.cells.fill(' ');
    DrawEntry();
}

// Only lights whose state changed since the last draw are copied in. Example: a state of 5 with 3
// frames uses frame 2, at top = 2 * h. When 'show' is set and something changed, the strip from
// the first light to the last, sized by the last light, is copied to the screen.
void AtmPuzzle::DrawSlotLights(int show) {
    bool changed = false;
    for (int i = 0; i < kAtmCards; ++i) {
        const auto k = static_cast<size_t>(i);
        Canvas* light = lights_[k].get();
        if (slots_[k] == drawnSlots_[k] || light == nullptr) continue;
        const int h = light->height / kLightFrames;
        const int top = std::min<int>(slots_[k], kLightFrames - 1) * h;
        const Rect frame(0, top, light->width - 1, top + h - 1, 0);
        for (Canvas* c : {background_.get(), work_.get()})
            CopyPart(c, kAtmSlotLightPositions[k].x, kAtmSlotLightPositions[k].y, light, frame,
                     true);
        changed = true;
    }
    drawnSlots_ = slots_;
    const Canvas* last = lights_[kAtmCards - 1].get();
    if (!changed || !show || last == nullptr || pgWinMan == nullptr) return;
    const Rect all(kAtmSlotLightPositions[0].x, kAtmSlotLightPositions[0].y,
                   kAtmSlotLightPositions[kAtmCards - 1].x + last->width - 1,
                   kAtmSlotLightPositions[kAtmCards - 1].y + last->height / kLightFrames - 1, 0);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    PuzzleKeyOn(screen);
    CopyPart(screen, Left() + all.left, Top() + all.top, background_.get(), all, true);
    pgWinMan->EndPaint();
}

void AtmPuzzle::ClearEntry() {
    entry_.Clear();
}

void AtmPuzzle::DrawEntry() {
    if (pgWinMan == nullptr) return;
    const Rect e = EntryRect();
    AAFont* font = EntryFont();
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    AAFont* const savedFont = screen->aaFont;
    for (int i = 0; i < kAtmEntryCells; ++i) {
        const auto k = static_cast<size_t>(i);
        if (entry_.cells[k] == drawnEntry_.cells[k]) continue;
        // Cell i sits kTextInset + kAtmCellPitch * i from the entry's left. Each changed cell is
        // first restored from the saved face, then given its letter.
        const int c = kTextInset + kAtmCellPitch * i;
        if (entryBackground_ != nullptr) {
            // Black is the key here: black parts of the saved face are not copied.
            screen->SetColor(0);
            screen->keyColor = screen->color;
            CopyPart(screen, e.left + c, e.top, entryBackground_.get(),
                     Rect(c, 0, c + kCellRestoreWidth, kCellRestoreHeight, 0), true);
        }
        if (entry_.cells[k] != ' ' && font != nullptr) {
            const char text[2] = {entry_.cells[k], '\0'};
            screen->aaFont = font;
            screen->SetColor(kLetterRgb);
            screen->penX = e.left + c;
            screen->penY = e.top + kTextInset;
            screen->DrawText(text, 0);
        }
    }
    screen->aaFont = savedFont;
    PuzzleKeyOn(screen);
    pgWinMan->EndPaint();
    drawnEntry_ = entry_;
}

// ---- cards ----

void AtmPuzzle::TurnIntoSlot() {
    // An upright card near the slot is turned by the right-arrow handling, then moved so that its
    // left and top meet the slot. The turn may drop the held card, so it is checked again.
    const std::optional<Point> slot = Slot();
    if (held_ == nullptr || !slot) return;
    if (!AtmNearSlot(held_->rect, held_->orientation, *slot, tolerance_)) return;
    OnKeyDown(plat::VK_RIGHT);
    if (held_ == nullptr) return;
    OnMouseMove(last_.x + slot->x - held_->rect.left, last_.y + slot->y - held_->rect.top);
}

void AtmPuzzle::SnapHeldPiece() {
    // Only a sideways card within tolerance of its target is moved onto it. When inserting_ is
    // set, it is then inserted. OnLBUp calls this with inserting_ cleared, so only the move
    // happens there.
    if (held_ == nullptr || !Sideways(held_->orientation)) return;
    const Point ref = ReferencePoint(*held_);
    const int dx = held_->targetX - ref.x;
    const int dy = held_->targetY - ref.y;
    if (std::abs(dx) > tolerance_ || std::abs(dy) > tolerance_) return;
    OnMouseMove(last_.x + dx, last_.y + dy);
    if (inserting_ && held_ != nullptr) InsertCard(*held_);
}

void AtmPuzzle::InsertCard(JigsawPiece& card) {
    // The card is lifted off the work canvas and the other stacked pieces are redrawn, so the
    // saved area under the card no longer shows it.
    RestoreBackground(card);
    for (int i : stack_)
        if (i != card.index) DrawPiece(pieces_[static_cast<size_t>(i)], work_.get(), 0);
    SaveUnder(card.rect);
    const int height = card.rect.bottom - card.rect.top;
    // The card slides up into the slot, three rows a step.
    for (int offset = kAtmSlideStep;; offset += kAtmSlideStep) {
        RestoreUnder(card.rect);
        if (offset <= height && card.picture != nullptr)
            CopyPart(work_.get(), card.rect.left, card.rect.top, card.picture,
                     Rect(0, offset, card.picture->width - 1, card.picture->height - 1, 0), true);
        CopyToScreen(card.rect);
        Host().WaitWithMessages(kAtmSlideMs, 0);
        if (offset > height) break;
    }
    card.rect = MoveRect(card.rect, kOffScreen, kOffScreen);
    const int n = card.index;
    waiting_ = n;
    // Events come in pairs per card: 2n when the card is inserted, 2n + 1 when it is named.
    MarkEventDone(kAtmFirstInsertEvent + 2 * n);
    slots_[static_cast<size_t>(n)] = kAtmCardWaiting;
    DrawSlotLights(1);
    ClearEntry();
    DrawEntry();
    char password[16] = {};
    // The password is cut to 15 characters.
    if (pgRes != nullptr) pgRes->GetString(kStrAtmPasswordFirst + n, password, sizeof password);
    answer_ = AtmAnswer(password);
}

// An out-of-range card is ignored. The card is turned upright, sent home and marked out. With
// 'show' false nothing is drawn, as during saving and restoring.
void AtmPuzzle::EjectCard(int card, bool show) {
    if (card < 0 || card >= kAtmCards || card >= pieceCount_) return;
    JigsawPiece& p = pieces_[static_cast<size_t>(card)];
    SetOrientation(p, 0, 1);
    const AtmCorner home = kAtmCardHomePositions[static_cast<size_t>(card)];
    p.rect = MoveRect(p.rect, home.x - p.rect.left, home.y - p.rect.top);
    slots_[static_cast<size_t>(card)] = kAtmCardOut;
    if (waiting_ == card) waiting_ = -1;
    if (!show) return;
    DrawSlotLights(1);
    ClearEntry();
    DrawEntry();
}

void AtmPuzzle::CheckAnswer() {
    // Only a waiting card is checked, and only against an exact match of every cell.
    if (waiting_ < 0 || entry_.cells != answer_) return;
    const int n = waiting_;
    slots_[static_cast<size_t>(n)] = kAtmCardNamed;
    DrawSlotLights(1);
    ClearEntry();
    DrawEntry();
    MarkEventDone(kAtmFirstInsertEvent + 2 * n + 1);
    waiting_ = -1;
    // The puzzle is solved only when every card's state is named.
    if (std::all_of(slots_.begin(), slots_.end(), [](uint8_t s) { return s == kAtmCardNamed; })) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
    }
}

// ---- input ----

void AtmPuzzle::OnChar(int ch) {
    // Typing only changes the entry while a card waits. The base still receives every character.
    if (waiting_ >= 0 && entry_.Type(ch)) {
        DrawEntry();
        CheckAnswer();
    }
    JigsawDlg::OnChar(ch);
}

// Any click while a card waits ejects it to its home. The piece under the click is found first,
// before the card returns, and that piece is brought to the front. The base then handles the
// click.
void AtmPuzzle::OnLBDown(int x, int y) {
    if (waiting_ >= 0) {
        JigsawPiece* under = PieceAt(x - Left(), y - Top());
        const int card = waiting_;
        EjectCard(card, true);
        if (under != nullptr) PushFront(*under);
        DrawPiece(pieces_[static_cast<size_t>(card)], work_.get(), 1);
    }
    JigsawDlg::OnLBDown(x, y);
}

void AtmPuzzle::OnLBUp(int x, int y) {
    if (held_ == nullptr) {
        JigsawDlg::OnLBUp(x, y);
        return;
    }
    TurnIntoSlot();
    inserting_ = false;
    SnapHeldPiece();
    inserting_ = true;
    JigsawPiece* card = held_;
    if (card != nullptr) {
        const Point ref = ReferencePoint(*card);
        // A card not resting on its target is moved to its resting corner, and the release happens
        // at the moved pointer position.
        if (ref != Point(card->targetX, card->targetY)) {
            const Point to = AtmRestingCorner(card->rect);
            if (to.x != card->rect.left || to.y != card->rect.top) {
                OnMouseMove(last_.x + to.x - card->rect.left, last_.y + to.y - card->rect.top);
                JigsawDlg::OnLBUp(last_.x, last_.y);
                return;
            }
        }
    }
    // The base's release snaps again, now inserting.
    JigsawDlg::OnLBUp(x, y);
}

void AtmPuzzle::OnCommand(Window* sender, int /*code*/) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        EndDialog(0);
    } else if (id == kPuzzleClockId && sender == clock_) {
        clock_->DrawTime(0);
        if (clock_->secondsLeft <= 0) EndDialog(0);
    }
}

// ---- state ----

void AtmPuzzle::RestoreState() {
    JigsawDlg::RestoreState();
    AtmSaved saved;
    if (state_ != nullptr &&
        AtmReadSaved(std::span<const uint8_t>(state_, static_cast<size_t>(stateSize_)), pieceCount_,
                     &saved))
        slots_ = saved.slots;
    // Runs even when the read fails.
    clock_->secondsLeft = AtmSecondsLeft(PuzzleAtGamerLevel(), saved.used);
    // A card left in the slot unnamed (or a state that is no state) comes back out, as does a
    // card not named that lies off the play area: otherwise it could never be fetched again.
    for (int i = 0; i < kAtmCards && i < pieceCount_; ++i) {
        const uint8_t s = slots_[static_cast<size_t>(i)];
        if (s == kAtmCardNamed) continue;
        const Rect& r = pieces_[static_cast<size_t>(i)].rect;
        // A card that is not named goes home when it is waiting in the slot, has an unknown state,
        // or lies outside the play area.
        if (s != kAtmCardOut || !RectsOverlap(r, area_)) {
            DebugPrint(2, "AtmPuzzle: card %d (state %d) goes back to its place\n", i, s);
            EjectCard(i, false);
        }
    }
}

void AtmPuzzle::SaveState() {
    // A waiting card is ejected first, so it is saved as out and at its home.
    if (waiting_ >= 0) EjectCard(waiting_, false);
    JigsawDlg::SaveState();
    if (state_ == nullptr) return;
    AtmSaved saved;
    // Seconds used, floored at 0.
    saved.used = std::max(Period() - clock_->secondsLeft, 0);
    saved.slots = slots_;
    (void)AtmWriteSaved(std::span<uint8_t>(state_, static_cast<size_t>(stateSize_)), pieceCount_,
                        saved);
}

void AtmPuzzle::AfterModal() {
    // Stops the clock.
    clock_->Stop();
}
