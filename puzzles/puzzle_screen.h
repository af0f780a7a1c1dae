// The base of both puzzle families, the dialog puzzles (PuzzleDlg) and the piece puzzles
// (JigsawDlg): what every puzzle screen does the same way. It keeps the row, the background,
// the font and the puzzle's state buffer; restores and saves the score panel's record and the
// once-only flags; pays the points once per game; loads and plays the fifteen sounds and the
// narration with captions; ends on the hidden skip sequence; runs help (F1) and hints (F4);
// and ends when the other player's screen ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/rect.h"
#include "puzzles/puzzle_score_panel.h"
#include "puzzles/puzzle_shared.h"
#include "puzzles/screen_factory.h"
#include "windows/dialog.h"

class Canvas;
struct FileEntry;
class Font;

// Timers every puzzle screen runs.
inline constexpr int kPuzzleNarrationTimer = 101;
inline constexpr int kPuzzleFirstTickTimer = 231;

// The multiplayer messages both families know: the other screen ended; the outcome it left.
inline constexpr int kPuzzleNetEnd = 36903;
inline constexpr int kPuzzleNetOutcome = 36904;

// Made by ScreenFactory::Open, which gives no screen when Load fails.
class PuzzleScreen : public Dialog {
public:
    ~PuzzleScreen() override;

    // One run of the screen: BeforeModal, the modal loop, then in this order AfterModal, the
    // points (AwardPoints, when PaysPoints), AfterPoints, the state (SaveState, when SavesState)
    // and AfterSave. A screen writes only what it adds or leaves out; one that may not run at all
    // wraps this one.
    virtual void RunDialog();

    virtual void PaintSurround();
    // The score panel's record and the once-only flags, from and to the state buffer.
    virtual void RestoreState();
    virtual void SaveState();
    // Pays once per game: when the outcome is solved and the row's solved bit is clear, the
    // panel's bonus and the award go to the score and the bit is set.
    void AwardPoints();

    void LoadSounds(const char* library, const char* format, int count, int first);
    void LoadSound(const char* library, const char* member, int slot);
    void LoadSoundMember(FileEntry* library, const char* member, int slot);
    void PlaySound(int slot, int wait);
    // flags bit 0: captions, waiting until the speech ends; bit 1: captions without waiting.
    void PlayNarration(int directory, int file, int flags);

    // The skip sequence, ending the screen when the character completes it.
    void CheckSkipKey(int ch);
    // The skip sequence without ending the screen: true when the character completed it (the
    // outcome is then 3 and the points are gone); for screens that go on after a skip.
    bool FeedSkipKey(int ch);

    // Not called by the game: the other player's screen, reached through the message dispatcher
    // alone. 36903 ends this one; the family reads the rest.
    void HandleNetMessage(int type, const void* data, size_t size);

    void OnChar(int ch) override;
    // F1 (when the screen has a help topic) and F4; other keys go to the dialog.
    void OnKeyDown(int key) override;
    void OnTimer(int id) override;

    int Row() const { return row_; }
    Canvas* Background() const { return background_.get(); }
    PuzzleScorePanel* Panel() { return panel_ ? &*panel_ : nullptr; }
    int Award() const { return award_; }
    int Extra() const { return extra_; }
    int SkipPosition() const { return skipPosition_; }
    uint8_t* StateBuffer() const { return state_; }
    uint32_t ChannelMask() const { return sounds_.Mask(); }
    int NarrationChannel() const { return sounds_.NarrationChannel(); }

    uint8_t onceFlags = 0;
    uint8_t pendingOnceFlags = 0;  // become once-only flags when the narration ends

protected:
    // The row's solved bit is solvedBase + row. Sets the outcome to 0, opened or not.
    PuzzleScreen(int dialogId, int solvedBase);

    // Reads what the screen needs, each class after its base; false when the screen cannot be
    // built (a row outside its table, a missing background or state buffer, a picture or map it
    // cannot do without).
    virtual bool Load() { return true; }

    // What a screen adds to its run (RunDialog).
    virtual void BeforeModal() {}
    virtual void AfterModal() {}
    virtual bool PaysPoints() const { return true; }
    virtual void AfterPoints() {}
    virtual bool SavesState() const { return true; }
    virtual void AfterSave() {}

    // Centred on the screen, below the score panel when they would overlap.
    void CentreOnScreen();
    // The state buffer's once-only byte.
    virtual uint8_t* OnceByte() const = 0;
    // Around the help and hint screens: the pointer shown for them and put back after.
    virtual void PointerBeforeHelp() {}
    virtual void PointerAfterHelp() {}
    // A multiplayer message other than the end.
    virtual void OnNetMessage(int type, const uint8_t* bytes, size_t size) = 0;

    int row_ = -1;
    int solvedBase_ = 0;
    std::unique_ptr<Canvas> background_;
    Font* font_ = nullptr;
    int helpTopic_ = 0;
    uint8_t* state_ = nullptr;
    std::optional<PuzzleScorePanel> panel_;
    int award_ = 0;
    int extra_ = 0;
    const char* skip_ = nullptr;
    int skipPosition_ = 0;
    PuzzleSoundSet sounds_;
    Color24 captionBorder_;
    Point helpPointer_;              // where the pointer was when help opened
    const char* library_ = nullptr;  // where the screen's pictures and data lie, once known

private:
    friend class ScreenFactory;
    // Load, and when it fails the screen's library noted for the player, which lacks what the
    // screen needs.
    bool Create();
};
