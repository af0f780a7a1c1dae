/*
 * Runs a colour keypad whose keys are found by point-in-region tests on quadrilaterals taken from
 * kColourKeyCorners. A pointer press plays that key's sound and draws its button pressed. Commands
 * from the key buttons feed ColourKeys, which after each key keeps only the trailing keys that
 * begin the answer, so the lock opens on the key that completes it. Only the first keyCount_ keys,
 * four to six by variant, have regions and are accepted.
 */
#include "puzzles/keypad_puzzle.h"

#include "game/game_state.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr int kKeyCounts[3] = {4, 5, 6};
constexpr int kNarrationDirectory = 66;
constexpr int kNarrationFile = 32;
constexpr uint8_t kNarratedFlag = 1;

// Variants beyond the three the game knows are treated as the unseen first one.
int KnownVariant(int variant) {
    return variant >= 0 && variant <= 2 ? variant : 0;
}

}  // namespace

bool ColourKeys::Press(int key) {
    if (static_cast<int>(entered.size()) >= kColourKeysMaxStored) return false;
    entered.push_back(static_cast<char>('0' + key));
    return true;
}

// Drops leading keys until what remains equals the answer's start of the same length: for answer
// "0123" and entered "0101", "0101" and "101" fail and "01" matches, leaving "01". When nothing
// matches, every key is erased.
void ColourKeys::TrimToAnswerPrefix() {
    size_t from = 0;
    while (from < entered.size() && answer.compare(0, entered.size() - from, entered, from) != 0)
        ++from;
    entered.erase(0, from);
}

KeypadPuzzle::KeypadPuzzle(int variant)
    : PuzzleDlg(kColourKeypadFirstRow + KnownVariant(variant)), variant_(KnownVariant(variant)) {}

bool KeypadPuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    keyCount_ = kKeyCounts[variant_];
    for (int k = 0; k < keyCount_; ++k) {
        HotQuad& region = regions_.emplace_back(kColourKeyCorners[k]);
        region.PlaceAt(0, 0);
    }
    keys_.answer = Answer();
    // Sounds are loaded for all six keys, whatever the variant.
    LoadSounds("puzzle.ls", "kp%d.wv", kColourKeyCount, 0);
    return true;
}

void KeypadPuzzle::RunDialog() {
    if (variant_ != kColourKeypadShownVariant) return;
    PuzzleDlg::RunDialog();
}

void KeypadPuzzle::Init() {
    PuzzleDlg::Init();
    for (int k = 0; k < kColourKeyCount; ++k)
        if (Window* key = GetDlgItem(kColourKeyFirst + k))
            key->SetStyle(key->GetStyle() | kStyleNoHitTest);
    // The narration plays only while the flag is unset in onceFlags, and setting it afterwards
    // stops it from playing again.
    if (onceFlags & kNarratedFlag) return;
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    if (!IsVisible() && pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    PlayNarration(kNarrationDirectory, kNarrationFile, 1);
    onceFlags |= kNarratedFlag;
    if (mouse != nullptr) mouse->ShowMouse();
}

int KeypadPuzzle::KeyAt(int x, int y) const {
    for (int k = 0; k < static_cast<int>(regions_.size()); ++k)
        if (regions_[k].Contains(x, y)) return k;
    return -1;
}

void KeypadPuzzle::OnLBDown(int x, int y) {
    // Converts screen coordinates to dialog coordinates, in which the regions are placed.
    const int k = KeyAt(x - Left(), y - Top());
    if (k < 0) return;
    PlaySound(k, 0);
    auto* key = Item<Button>(kColourKeyFirst + k);
    if (key == nullptr) return;
    int action = Button::kDrawPressed;
    key->DrawBtn(action);
}

void KeypadPuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        if (code == Button::kClicked) EndDialog(0);
        return;
    }
    // Keys past this variant's count are ignored.
    if (id < kColourKeyFirst || id >= kColourKeyFirst + keyCount_) return;
    if (!keys_.Press(id - kColourKeyFirst)) return;
    // Since entered was trimmed to an answer prefix after the previous key, equality here means
    // the last keys spell the answer.
    if (keys_.Opens()) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
    }
    TrimToAnswerPrefix();
}
