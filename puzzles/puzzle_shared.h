// The pieces every puzzle screen uses, the two families' base (PuzzleScreen) and the screens
// outside them alike: the outcomes, the play level, the key colour, the surround on wide screens,
// the hidden skip sequence, the F1/F4 wrapper, and the fifteen sound slots with the narration and
// the channel mask. Each piece is small and tested once, through the dialog puzzle base.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/sound_source.h"
#include "graphics/rect.h"
#include "windows/window.h"

class Canvas;
class MouseMan;
class CaptionBox;
struct FileEntry;

inline constexpr int kPuzzleSlotCount = 15;
inline constexpr uint32_t kPuzzleKeyRgb = 0xFC00FC;  // (252, 0, 252)

// The outcome a screen leaves in PuzzleOutcome.
inline constexpr uint8_t kPuzzleOpen = 0;
inline constexpr uint8_t kPuzzleSolved = 1;
inline constexpr uint8_t kPuzzleSkipped = 3;
inline constexpr uint8_t kPuzzleLost = 5;

// The longest time a wait on a sound or a narration lasts when its channel never stops.
inline constexpr uint32_t kPuzzleWaitCapMs = 120000;

bool PuzzleAtGamerLevel();
Color24 PuzzleRgb(const uint8_t c[3]);
// Makes (252, 0, 252) the canvas's key colour and skips it when drawing.
void PuzzleKeyOn(Canvas* canvas);
// Shows a puzzle's dialog with its board, also after its modal run ended: the run takes the
// board off the screen, and a closing step (a clip, a pause, a message) puts it back first;
// Hide(1) after the step gives the screen beneath back.
void ShowPuzzleBoard(Window& dialog);
// On a screen 800 or more wide: black bands round the dialog and a (32,32,32) frame.
void PaintPuzzleSurround(const Window& dialog);
// One typed character against the skip sequence (not at the Gamer level); true when it completed
// the sequence, which sets the outcome 3.
bool PuzzleSkipKey(const char* skip, int* position, int ch);
// Pauses the timers, shows the help topic (F1) or the hint screen (F4), unpauses them and gives
// the focus back. The pointer is the caller's business.
void RunPuzzleHelpKey(Window* dialog, int key, int topic);

// Fifteen sound slots, the narration channel and the mask of channels to free at the end.
class PuzzleSoundSet {
public:
    PuzzleSoundSet() = default;
    ~PuzzleSoundSet();
    PuzzleSoundSet(const PuzzleSoundSet&) = delete;
    PuzzleSoundSet& operator=(const PuzzleSoundSet&) = delete;

    void LoadMember(FileEntry* library, const char* member, int slot);
    void Load(const char* library, const char* member, int slot);
    void LoadSeries(const char* library, const char* format, int count, int first);
    void Play(int slot, int wait);
    // flags bit 0: captions, waiting until the speech ends; bit 1: captions without waiting.
    void Narrate(Window* parent, const Color24& border, int directory, int file, int flags);
    // The narration timer: true once when the speech has ended.
    bool NarrationEnded();
    void FreeAll();

    uint32_t Mask() const { return mask_; }
    int NarrationChannel() const { return narrating_ ? narrationChannel_ : -1; }
    bool HasSlot(int slot) const {
        return slot >= 0 && slot < kPuzzleSlotCount && slots_[slot].source.has_value();
    }

private:
    void Note(int channel);

    struct Slot {
        std::string data;
        std::optional<SoundSource> source;
    };
    std::array<Slot, kPuzzleSlotCount> slots_;
    uint32_t mask_ = 0;
    int narrating_ = 0;
    int narrationChannel_ = -1;
};

// Waits until the channel stops, the sound manager is not ready or the cap passes; the caption
// box, when given, gets its tick meanwhile.
void WaitForPuzzleChannel(int channel, CaptionBox* captions);
