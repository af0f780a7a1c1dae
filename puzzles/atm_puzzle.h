// The cash machine: eight cards lie on the screen; a card dragged sideways onto the machine's slot
// slides in, and the screen asks for its password on a nine-letter entry line. A right name
// lights the card's lamp for good; a click anywhere while a card waits ejects it. All eight named
// solve the screen. A countdown limits each visit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "graphics/rect.h"
#include "puzzles/jigsaw_dlg.h"
#include "windows/string_ids.h"

class AAFont;
class Canvas;
class PuzzleClock;

inline constexpr int kAtmRow = 7;
inline constexpr int kAtmCards = 8;
inline constexpr int kAtmEntryControl = 2702;
inline constexpr int kAtmEntryCells = 9;
inline constexpr int kAtmCellPitch = 40;
inline constexpr int kAtmFirstInsertEvent = 654;  // 654 + 2n inserted, 655 + 2n named
inline constexpr int kAtmSlideStep = 3;
inline constexpr int kAtmSlideMs = 40;
inline constexpr int kAtmEntertainmentSeconds = 180;
inline constexpr int kAtmGamerSeconds = 120;
inline constexpr const char* kAtmEntryFont = "bed24.mfa";

// Slot states.
inline constexpr uint8_t kAtmCardOut = 0;
inline constexpr uint8_t kAtmCardNamed = 1;
inline constexpr uint8_t kAtmCardWaiting = 2;

// Top-left corners in dialog coordinates.
struct AtmCorner {
    int x;
    int y;
};
inline constexpr std::array<AtmCorner, kAtmCards> kAtmSlotLightPositions = {
    {{97, 28}, {144, 28}, {193, 28}, {237, 28}, {121, 85}, {168, 85}, {216, 85}, {262, 85}}};
// Where an ejected card lies.
inline constexpr std::array<AtmCorner, kAtmCards> kAtmCardHomePositions = {
    {{25, 268}, {39, 297}, {53, 326}, {67, 355}, {232, 268}, {246, 297}, {260, 326}, {274, 355}}};

// An upright card (orientation neither 2 nor 6) whose quarter-turned shape, kept centred
// horizontally, would lie within the tolerance of the slot's corner.
bool AtmNearSlot(const Rect& card, int orientation, Point slot, int tolerance);
// Where a dropped card that is not on its target comes to rest (its top-left corner): never
// above y 240, and never with its top above 300 while its right edge lies beyond x 455.
Point AtmRestingCorner(const Rect& card);
// The clock's seconds on opening: the level's period less the seconds used; a period used up to
// its last second starts afresh. A negative stored count counts as 0.
int AtmSecondsLeft(bool gamer, int used);

// What the screen keeps behind the pieces' state: the seconds used (a 32-bit word after the
// once-only byte's word) and the eight slot states. False, and nothing read, when the buffer is
// too short for them.
struct AtmSaved {
    int used = 0;
    std::array<uint8_t, kAtmCards> slots{};
};
inline constexpr int AtmSavedOffset(int pieces) {
    return kJigsawRecordsOffset + kJigsawRecordSize * pieces + 4;
}
bool AtmReadSaved(std::span<const uint8_t> buffer, int pieces, AtmSaved* saved);
bool AtmWriteSaved(std::span<uint8_t> buffer, int pieces, const AtmSaved& saved);

// The nine cells of the entry line and its cursor.
struct AtmEntry {
    std::array<char, kAtmEntryCells> cells{};
    int cursor = 0;

    AtmEntry() { Clear(); }
    void Clear();
    // A letter or a space is stored upper-cased, Backspace or '.' deletes: true when the entry
    // was edited, false for any other character.
    bool Type(int ch);
    bool operator==(const AtmEntry& other) const { return cells == other.cells; }
};

// A card's password as the entry must read: upper-cased, padded with spaces to nine cells; a
// longer text is cut.
std::array<char, kAtmEntryCells> AtmAnswer(const char* password);

class AtmPuzzle : public JigsawDlg {
public:
    AtmPuzzle();
    ~AtmPuzzle() override;

    void InsertCard(JigsawPiece& card);
    void TurnIntoSlot();
    void CheckAnswer();
    void ClearEntry();
    void DrawEntry();
    void DrawEntryMarks(Canvas* canvas);
    void DrawSlotLights(int show);
    // Upright at its home place with state 0 and no card waiting; drawn when asked.
    void EjectCard(int card, bool draw);

    int IsSolved() override { return 0; }
    void RestoreState() override;
    void SaveState() override;
    void SnapHeldPiece() override;
    void OnCommand(Window* sender, int code) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void Paint() override;

    uint8_t SlotState(int card) const { return slots_[static_cast<size_t>(card)]; }
    int WaitingCard() const { return waiting_; }
    const AtmEntry& Entry() const { return entry_; }
    const std::array<char, kAtmEntryCells>& Answer() const { return answer_; }
    PuzzleClock* Clock() const { return clock_; }
    // The first target: the slot's corner for a sideways card.
    std::optional<Point> Slot() const;

protected:
    bool Load() override;
    void AfterModal() override;
    void Init() override;

private:
    AAFont* EntryFont() const;
    Rect EntryRect();  // the entry control in screen coordinates

    std::array<uint8_t, kAtmCards> slots_{};
    std::array<uint8_t, kAtmCards> drawnSlots_{};
    std::array<std::unique_ptr<Canvas>, kAtmCards> lights_;
    int waiting_ = -1;
    AtmEntry entry_;
    AtmEntry drawnEntry_;
    std::array<char, kAtmEntryCells> answer_{};
    bool inserting_ = true;
    AAFont* entryFont_ = nullptr;  // the screen's own, freed with it
    std::unique_ptr<Canvas> entryBackground_;
    PuzzleClock* clock_ = nullptr;
};
