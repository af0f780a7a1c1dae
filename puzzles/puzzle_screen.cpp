/*
 * Implements what every puzzle screen does the same way: building through Load with a fault note
 * when it fails, teardown of timers, sounds, panel, font and background, and the fixed step order
 * of RunDialog. State flows from the state buffer into the score panel's counts and the once-only
 * flags in RestoreState, and back out in SaveState. AwardPoints adds the panel's bonus and the
 * row's award to the game's 16-bit score and sets the row's solved bit. Sounds and narration go to
 * the sound set; keys feed the skip sequence and F1/F4 help, and the narration timer moves the
 * pending once-only flags in when the speech ends.
 */
#include "puzzles/puzzle_screen.h"

#include <span>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/font.h"
#include "platform/virtual_keys.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

bool PuzzleScreen::Create() {
    if (Load()) return true;
    // Without its row the screen knows no library; a member the library lacks was noted by name
    // when it was asked for, and that note stands.
    if (library_ != nullptr) {
        ReportFailure("PuzzleScreen: row %d did not open for want of its data in %s\n", row_,
                      library_);
        NoteFileFault(FileFault::kNotRead, library_, FaultReason::kDamaged);
    }
    return false;
}

// The outcome is reset here, so AwardPoints only ever sees a solved outcome that this screen set.
PuzzleScreen::PuzzleScreen(int dialogId, int solvedBase)
    : Dialog(dialogId, nullptr, nullptr), solvedBase_(solvedBase) {
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleOpen);
}

PuzzleScreen::~PuzzleScreen() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    sounds_.FreeAll();
    panel_.reset();
    if (font_ != nullptr && pgRes != nullptr) pgRes->FreeFont(font_);
    background_.reset();
}

void PuzzleScreen::CentreOnScreen() {
    const Canvas* screen = WinScreen();
    const int screenW = screen != nullptr ? screen->width : 640;
    const int screenH = screen != nullptr ? screen->height : 480;
    int y = (screenH - Height()) / 2;
    // Example: on a 480-high screen a 400-high dialog gets y = 40; if the panel's bottom is 60, y
    // becomes 61 and the dialog starts just below the panel. A dialog as tall as the screen (y =
    // 0) is not moved.
    if (panel_ && y != 0 && panel_->PanelRect().bottom >= y) y = panel_->PanelRect().bottom + 1;
    Move((screenW - Width()) / 2, y);
}

void PuzzleScreen::PaintSurround() {
    PaintPuzzleSurround(*this);
}

void PuzzleScreen::RunDialog() {
    BeforeModal();
    (void)DoModal();
    AfterModal();
    if (PaysPoints()) AwardPoints();
    AfterPoints();
    if (SavesState()) SaveState();
    AfterSave();
}

// ---- state and points ----

void PuzzleScreen::RestoreState() {
    if (state_ == nullptr) return;
    if (panel_) {
        panel_->LoadRecord(
            std::span<uint8_t, kScorePanelRecordSize>(state_, kScorePanelRecordSize));
        // Set after the record is loaded, so the completion points always come from this screen's
        // current award and extra.
        panel_->counts.completionPoints = award_ + extra_;
    }
    onceFlags = *OnceByte();
}

void PuzzleScreen::SaveState() {
    if (state_ == nullptr) return;
    if (panel_)
        panel_->SaveRecord(
            std::span<uint8_t, kScorePanelRecordSize>(state_, kScorePanelRecordSize));
    *OnceByte() = onceFlags;
}

void PuzzleScreen::AwardPoints() {
    // A screen with no row (row_ < 0) never pays, and neither does one whose outcome is anything
    // but solved.
    if (row_ < 0 || gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleSolved) return;
    const int solvedBit = solvedBase_ + row_;
    // The solved bit is what limits payment to once per game: a second solve of the same row finds
    // it set and returns.
    if (gGameState.IsPuzzleSolved(solvedBit)) return;
    if (panel_) panel_->AddToScore();
    // The panel has already added its bonus, so the award goes on top of it. The score is read as
    // signed and stored back as 16 bits, so it wraps: 32752 + 32 is stored as 0x8010.
    const auto score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(score + award_));
    gGameState.stateChanged = 1;
    gGameState.SetPuzzleSolved(solvedBit);
}

// ---- sounds and narration ----

void PuzzleScreen::LoadSoundMember(FileEntry* library, const char* member, int slot) {
    sounds_.LoadMember(library, member, slot);
}

void PuzzleScreen::LoadSound(const char* library, const char* member, int slot) {
    sounds_.Load(library, member, slot);
}

void PuzzleScreen::LoadSounds(const char* library, const char* format, int count, int first) {
    sounds_.LoadSeries(library, format, count, first);
}

void PuzzleScreen::PlaySound(int slot, int wait) {
    sounds_.Play(slot, wait);
}

void PuzzleScreen::PlayNarration(int directory, int file, int flags) {
    sounds_.Narrate(this, captionBorder_, directory, file, flags);
}

// ---- keys, timers and messages ----

void PuzzleScreen::CheckSkipKey(int ch) {
    if (FeedSkipKey(ch)) EndDialog(0);
}

bool PuzzleScreen::FeedSkipKey(int ch) {
    if (!PuzzleSkipKey(skip_, &skipPosition_, ch)) return false;
    // Clearing both means that a skipped screen carries no points for its row into the panel's
    // completion points.
    award_ = 0;
    extra_ = 0;
    return true;
}

void PuzzleScreen::OnChar(int ch) {
    CheckSkipKey(ch);
}

void PuzzleScreen::OnKeyDown(int key) {
    if (key != plat::VK_F1 && key != plat::VK_F4) {
        Dialog::OnKeyDown(key);
        return;
    }
    // F1 without a help topic does nothing, while F4 (hints) always runs.
    if (key == plat::VK_F1 && helpTopic_ == 0) return;
    PointerBeforeHelp();
    RunPuzzleHelpKey(this, key, helpTopic_);
    PointerAfterHelp();
}

void PuzzleScreen::OnTimer(int id) {
    switch (id) {
        case kPuzzleNarrationTimer:
            if (sounds_.NarrationEnded()) {
                // The pending flags become real only once the narration has ended, never while it
                // still plays.
                onceFlags |= pendingOnceFlags;
                pendingOnceFlags = 0;
            }
            return;
        case kPuzzleFirstTickTimer:
            // Killed the first time it fires, so this timer acts only once.
            if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kPuzzleFirstTickTimer);
            return;
        default:
            Dialog::OnTimer(id);
    }
}

void PuzzleScreen::HandleNetMessage(int type, const void* data, size_t size) {
    if (type == kPuzzleNetEnd) {
        EndDialog(0);
        return;
    }
    OnNetMessage(type, static_cast<const uint8_t*>(data), size);
}
