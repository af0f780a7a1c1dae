/*
 * Runs a 26-letter keypad on which the player spells a word by clicking keys or typing letters.
 * LetterWord stores up to kLetterWordMax letters and compares them with the answer, ignoring case.
 * LetterKeyPuzzle appends one letter per key and draws the first kLetterLineShown letters itself,
 * as owner-draw on the message line. It uses its own anti-aliased font, or the dialog's font when
 * that one fails to load. Enter either closes the screen solved or flashes a wrong message and
 * clears the word.
 */
#include "puzzles/letter_key_puzzle.h"

#include <algorithm>
#include <cctype>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "puzzles/puzzle_shared.h"
#include "windows/button.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr uint32_t kMessageRgb = 0xFF0000;
constexpr int kOkMs = 2000;

}  // namespace

bool LetterWord::Press(char letter) {
    if (static_cast<int>(word.size()) >= kLetterWordMax) return false;
    word.push_back(letter);
    return true;
}

bool LetterWord::Matches() const {
    // Requires the same length and a non-empty answer: "Door" matches "DOOR", but "DOORS" does
    // not.
    if (word.size() != answer.size() || answer.empty()) return false;
    return std::equal(word.begin(), word.end(), answer.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

LetterKeyPuzzle::LetterKeyPuzzle() : PointerKeypad(kLetterKeyRow) {}

bool LetterKeyPuzzle::Load() {
    if (!PointerKeypad::Load()) return false;
    canvas_ = LoadCanvas(Info()->library, Info()->background);
    // Without its background canvas the screen fails to load.
    if (canvas_ == nullptr) {
        DebugPrint(1, "LetterKeyPuzzle: no %s in %s\n", Info()->background, Info()->library);
        return false;
    }
    PuzzleKeyOn(canvas_.get());
    if (pgRes != nullptr) lineFont_ = pgRes->GetAAFont("fonts.ls", kLetterKeyFont);
    // The load failure is only logged; LineFont then falls back to the dialog's aaFont_.
    if (lineFont_ == nullptr)
        DebugPrint(1, "LetterKeyPuzzle: no %s, letters in the dialog font\n", kLetterKeyFont);
    Customize(canvas_.get(), 0, LineFont(), 8, 16, 0, 0, 640, 480);
    word_.answer = Answer();
    return true;
}

LetterKeyPuzzle::~LetterKeyPuzzle() {
    // Frees only the font that Load obtained; the fallback font belongs to the dialog.
    if (lineFont_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(lineFont_);
        pgRes->Delete_Font(lineFont_);
    }
}

void LetterKeyPuzzle::Init() {
    PuzzleDlg::Init();
    // Making the line owner-drawn routes its drawing to OnOwnerDraw, which draws the letters.
    if (Window* line = GetDlgItem(kPuzzleMessageControl)) line->SetOwnerDraw();
    Capture();
}

void LetterKeyPuzzle::OnOwnerDraw(odstruct* request) {
    if (request == nullptr || request->controlId != kPuzzleMessageControl) return;
    AAFont* font = LineFont();
    if (font == nullptr || pgWinMan == nullptr) return;
    // When the request carries no canvas, the method opens and closes its own paint bracket.
    const bool ownBracket = request->canvas == nullptr;
    Canvas* screen = ownBracket ? pgWinMan->BeginPaint(nullptr) : request->canvas;
    AAFont* const saved = screen->aaFont;
    screen->aaFont = font;
    screen->SetColor(kMessageRgb);
    // At most 15 letters are drawn; the letter at i = 2 goes at left + 8 + 40 and 3 pixels below
    // the top. Letters 16 to 19 are stored but never shown.
    for (int i = 0; i < word_.Shown(); ++i) {
        const char text[2] = {word_.word[i], '\0'};
        screen->penX = request->left + kLetterLineX + kLetterLinePitch * i;
        screen->penY = request->top + kLetterLineY;
        screen->DrawText(text, 0);
    }
    screen->aaFont = saved;
    if (ownBracket) pgWinMan->EndPaint();
}

void LetterKeyPuzzle::Reset() {
    word_.word.clear();
    ClearControl(kPuzzleMessageControl);
}

void LetterKeyPuzzle::Wrong() {
    FlashMessage(kPuzzleMessageControl, [this] {
        ShowMessageAA(kPuzzleMessageControl, kStrIncorrect, LineFont(), kMessageRgb, 0);
    });
    // The word is cleared after the flash, so the next key starts a new word.
    Reset();
}

void LetterKeyPuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr || code != Button::kClicked) return;
    const int id = sender->GetID();
    if (id == kIdOK || id == kIdCancel) {
        EndDialog(0);
    } else if (id >= kLetterKeyFirst && id < kLetterKeyFirst + 26) {
        // The key's offset gives the letter, so 2202 becomes 'C'; once the word is full, further
        // letters are dropped and the line is not repainted.
        if (!word_.Press(static_cast<char>('A' + id - kLetterKeyFirst))) return;
        if (Window* line = GetDlgItem(kPuzzleMessageControl)) line->Paint();
    } else if (id == kLetterKeyReset) {
        Reset();
    } else if (id == kLetterKeyEnter) {
        if (!word_.Matches()) {
            Wrong();
            return;
        }
        ShowMessageAA(kPuzzleMessageControl, kStrOk, LineFont(), kMessageRgb, 0);
        Host().WaitWithMessages(kOkMs, 2);
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
    }
}

void LetterKeyPuzzle::OnChar(int ch) {
    ReleaseCapture();
    switch (ch) {
        case '\t':
            TabToNextKey();
            break;
        case '\r':
            // Enter on the keyboard acts as a click on the Enter button.
            if (Window* enter = GetDlgItem(kLetterKeyEnter)) OnCommand(enter, Button::kClicked);
            break;
        case 27:
            EndDialog(0);
            break;
        case ' ':
            PressKeyUnderPointer();
            break;
        default:
            // Only letters reach the dialog's own character handling; other characters are
            // ignored.
            if (std::isalpha(static_cast<unsigned char>(ch))) Dialog::OnChar(ch);
            break;
    }
    if (!IsEnded()) CheckSkipKey(ch);
    if (!IsEnded()) Capture();
}
