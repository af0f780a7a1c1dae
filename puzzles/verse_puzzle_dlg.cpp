/*
 * Runs the verse puzzle dialog, which has five entry fields, five owner-drawn labels and a clue
 * area. The fields are checked against answers read from string resources. Each label picture
 * switches between its plain and highlighted halves, and the clue area word-wraps the selected
 * label's passage onto the background. Every edit reaches CheckAnswer, which feeds newly typed
 * characters to the skip sequence and ends the dialog once all five fields match. RestoreState
 * reads the typed text and the last label from the state buffer for Init to show, and SaveState
 * writes them back after the state mark.
 */
#include "puzzles/verse_puzzle_dlg.h"

#include <cstring>

#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "graphics/word_wrap.h"
#include "platform/paths.h"
#include "windows/entry.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/string_runs.h"
#include "windows/win_man.h"

namespace {

// Chosen by variant: 0 passes 15 to PuzzleDlg, and any other variant, negative ones too, passes
// 16.
constexpr int kRows[2] = {15, 16};
constexpr int kFirstRowBonus = 2;
constexpr int kNarrationDirectory = 96;
constexpr int kNarrationFile = 15;
constexpr int kClicked = 100;
constexpr uint32_t kClueRgb = 0xFCE4BC;  // (252, 228, 188)
constexpr uint32_t kInkRgb = 0x080808;   // (8, 8, 8)
// A cap on drawn lines; fewer are drawn when the next line would pass the clue area's bottom.
constexpr int kClueLines = 12;
constexpr int kFirstLineGap = 6;
// Byte offsets in the state buffer: byte 0 holds kVerseStateMark, byte 1 the label, and the texts
// run from byte 4 through byte 133 (five slots of 26).
constexpr int kStateLabel = 1;
constexpr int kStateTexts = 4;
constexpr const char* kClueFontLibrary = "fonts.ls";
constexpr const char* kClueFontName = "bed16.mfa";

bool Inside(const Window* w, int x, int y) {
    const Rect r = w->WindowRect();
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace

// A blank only records that one space is owed. The space is written before the next non-blank
// character, and only if something came before it, so leading and trailing blanks vanish: "  to
// be " gives "to be". Null text gives an empty string.
void NormaliseVerseText(const char* text, char* out, int size) {
    if (out == nullptr || size < 1) return;
    int n = 0;
    bool blank = false;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p == ' ') {
            blank = n > 0;
            continue;
        }
        if (blank && n < size - 1) out[n++] = ' ';
        blank = false;
        if (n < size - 1) out[n++] = *p;
    }
    out[n] = '\0';
}

bool VerseAnswers::Matches(int field, const char* typed) const {
    if (field < 0 || field >= kVerseFields) return false;
    char normal[kVerseTextSize];
    NormaliseVerseText(typed, normal, sizeof normal);
    if (plat::EqualsNoCase(normal, answers[field])) return true;
    // Only the last field accepts the alternative. Answers and alternative are compared exactly as
    // read from resources, without normalising.
    return field == kVerseFields - 1 && plat::EqualsNoCase(normal, alternative);
}

bool VerseAnswers::IsSolved(const char typed[kVerseFields][kVerseTextSize]) const {
    for (int f = 0; f < kVerseFields; ++f)
        if (!Matches(f, typed[f])) return false;
    return true;
}

VersePuzzleDlg::VersePuzzleDlg(int variant)
    : PuzzleDlg(kRows[variant == 0 ? 0 : 1]), variant_(variant) {}

bool VersePuzzleDlg::Load() {
    if (!PuzzleDlg::Load()) return false;
    if (pgRes != nullptr) clueFont_ = pgRes->GetAAFont(kClueFontLibrary, kClueFontName);
    if (gCaptionFont != nullptr) Customize(nullptr, 0, gCaptionFont, 0, 0, -1, -1, 0, 0);
    if (pgRes != nullptr) {
        for (int f = 0; f < kVerseFields; ++f)
            pgRes->GetString(kStrVerseAnswerFirst + f, answers_.answers[f], kVerseTextSize);
        pgRes->GetString(kStrVerseAlternative, answers_.alternative, kVerseTextSize);
    }
    // Adds to whatever award_ the base Load left.
    if (variant_ == 0) award_ += kFirstRowBonus;
    return true;
}

VersePuzzleDlg::~VersePuzzleDlg() {
    if (clueFont_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(clueFont_);
        pgRes->Delete_Font(clueFont_);
    }
}

void VersePuzzleDlg::AfterSave() {
    if (skipUsed_) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSkipped);
}

void VersePuzzleDlg::Init() {
    PuzzleDlg::Init();
    for (int f = 0; f < kVerseFields; ++f) {
        auto* field = Item<Entry>(kVerseFieldFirst + f);
        if (field == nullptr) continue;
        field->LimitEntry(kVerseTextSize - 1);
        // The colours first: the field draws its text with them.
        SetFieldColors(field);
        field->SetEntry(typed_[f], 1);
        field->SetFocus();
    }
    SetFocus();
    for (int n = 0; n < kVerseFields; ++n) {
        if (Window* label = GetDlgItem(kVerseLabelFirst + n)) label->SetOwnerDraw();
        DrawLabel(n, false);
    }

    MouseMan* mouse = Mouse();
    // Bit 0 of onceFlags makes the mouse hiding and the narration happen only on an Init where the
    // bit is still clear.
    const bool first = (onceFlags & 1) == 0;
    if (first && mouse != nullptr) mouse->HideMouse(1);
    // Shown inside a paint bracket so the dialog is on screen before the highlight and clue are
    // drawn, since DrawLabel and ShowClue only reach the screen when it is visible.
    if (!IsVisible() && pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    HighlightLabel(restoredLabel_);
    ShowClue(restoredLabel_);
    if (first) {
        PlayNarration(kNarrationDirectory, kNarrationFile, 1);
        onceFlags |= 1;
        if (mouse != nullptr) mouse->ShowMouse();
    }
    // A restored set of correct answers sets the outcome at once but leaves the dialog open.
    if (IsSolved()) gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
}

void VersePuzzleDlg::SetFieldColors(Window* field) {
    ControlColor colors = field->GetControlColors();
    // Entries 0, 1, 2 and 11 take the clue background colour, and entries 4, 7 and 12 take the ink
    // colour, the same values as kClueRgb and kInkRgb.
    for (int i : {0, 1, 2, 11})
        colors.entry[i] = Color24::FromRgb(252, 228, 188);
    for (int i : {4, 7, 12})
        colors.entry[i] = Color24::FromRgb(8, 8, 8);
    field->SetControlColors(colors);
}

// ---- labels and clues ----

int VersePuzzleDlg::LabelAt(int x, int y) {
    for (int n = 0; n < kVerseFields; ++n) {
        const Window* label = GetDlgItem(kVerseLabelFirst + n);
        if (label != nullptr && Inside(label, x, y)) return n;
    }
    return -1;
}

void VersePuzzleDlg::DrawLabel(int n, bool highlighted) {
    Window* label = GetDlgItem(kVerseLabelFirst + n);
    Canvas* picture = Frame(n);
    if (label == nullptr || picture == nullptr || background_ == nullptr) return;
    // Each label picture stacks two states, plain on top and highlighted below: a 40-pixel-high
    // picture blits rows 0–19 or rows 20–39.
    const int half = picture->height / 2;
    const int sy = highlighted ? half : 0;
    const int x = label->Left() - Left();
    const int y = label->Top() - Top();
    // Drawn into the background first so later repaints keep it, then copied straight to the
    // screen.
    background_->SetInk(InkCopy, -1);
    (void)background_->BlitPart(x, y, picture, 0, sy, picture->width - 1, sy + half - 1);
    if (pgWinMan == nullptr || !IsVisible()) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    (void)screen->BlitPart(label->Left(), label->Top(), picture, 0, sy, picture->width - 1,
                           sy + half - 1);
    pgWinMan->EndPaint();
}

void VersePuzzleDlg::HighlightLabel(int n) {
    if (n == highlighted_) return;
    if (highlighted_ >= 0) DrawLabel(highlighted_, false);
    highlighted_ = n >= 0 && n < kVerseFields ? n : -1;
    if (highlighted_ >= 0) DrawLabel(highlighted_, true);
}

void VersePuzzleDlg::ShowClue(int n) {
    // An out-of-range n means no clue, and repeating the current selection returns before focus or
    // drawing changes.
    if (n < 0 || n >= kVerseFields) n = -1;
    if (n == selected_) return;
    if (Window* field = n >= 0 ? GetDlgItem(kVerseFieldFirst + n) : nullptr)
        field->SetFocus();
    else
        SetFocus();
    Window* area = GetDlgItem(kVerseClueArea);
    selected_ = n;
    if (area == nullptr || background_ == nullptr) return;
    Canvas* bg = background_.get();
    const int left = area->Left() - Left();
    const int top = area->Top() - Top();
    const int right = left + area->Width() - 1;
    const int bottom = top + area->Height() - 1;
    // Cleared even when n is -1 or there is no font, which is what erases the previous clue.
    FillCanvasRect(bg, Rect(left, top, right, bottom, 0), kClueRgb);
    bg->SetInk(InkCopy, -1);
    if (n >= 0 && clueFont_ != nullptr) {
        char text[kVerseClueBytes] = {};
        int length = 0;
        (void)JoinStrings(kStrVerseClueBase + 10 * n, -1, text, sizeof text, &length);
        // The canvas font is swapped for the clue font and restored afterwards, so other text
        // drawn on the background keeps its own font.
        AAFont* const savedFont = bg->aaFont;
        bg->aaFont = clueFont_;
        bg->SetColor(kInkRgb);
        const int pitch = clueFont_->LineHeight();
        int y = top + 3;
        const char* p = text;
        for (int line = 0; p != nullptr && *p != '\0' && line < kClueLines; ++line) {
            char row[kVerseClueBytes];
            int width = 0;
            p = WordWrap(p, area->Width() - 3, kWrapDropUnbroken, row, sizeof row, &width,
                         clueFont_, 1);
            if (y + pitch > bottom) break;
            bg->penX = left + 4;
            bg->penY = y;
            bg->DrawText(row, 0);
            // The extra gap follows only the first line: with a pitch of 16, lines start at top+3,
            // top+25, then top+41.
            y += pitch + (line == 0 ? kFirstLineGap : 0);
        }
        bg->aaFont = savedFont;
    }
    if (pgWinMan == nullptr || !IsVisible()) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    (void)screen->BlitPart(area->Left(), area->Top(), bg, left, top, right, bottom);
    pgWinMan->EndPaint();
}

// ---- input ----

void VersePuzzleDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if (code == kEntryChanged && id >= kVerseFieldFirst && id < kVerseFieldFirst + kVerseFields) {
        CheckAnswer(id - kVerseFieldFirst);
        return;
    }
    if (code == kClicked && (id == kIdOK || id == kIdCancel)) EndDialog(0);
}

void VersePuzzleDlg::CheckAnswer(int f) {
    auto* field = Item<Entry>(kVerseFieldFirst + f);
    if (field == nullptr) return;
    char text[kVerseTextSize] = {};
    field->GetEntry(text, sizeof text);
    // What was typed into a field feeds the skip sequence as typed keys do; a completed
    // sequence fills in the answers and leaves the puzzle open.
    bool skipped = false;
    // Finds the first position where the new text differs from the last one, and feeds only the
    // character typed there. Deletions therefore feed nothing, and going from "ab" to "abc" feeds
    // 'c'.
    for (int i = 0; i < kVerseTextSize; ++i) {
        if (text[i] == typed_[f][i]) {
            if (text[i] == '\0') break;
            continue;
        }
        if (text[i] != '\0') skipped = FeedSkipKey(static_cast<unsigned char>(text[i]));
        break;
    }
    std::memset(typed_[f], 0, kVerseTextSize);
    std::memcpy(typed_[f], text, kVerseTextSize - 1);
    // The skip check below still runs after solving, so if the same keystroke completed the skip,
    // the fields are filled anyway.
    if (IsSolved()) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
    }
    if (skipped) {
        skipUsed_ = 1;
        std::memcpy(typed_, answers_.answers, sizeof typed_);
        FillAnswers();
    }
}

void VersePuzzleDlg::FillAnswers() {
    for (int f = 0; f < kVerseFields; ++f) {
        auto* field = Item<Entry>(kVerseFieldFirst + f);
        if (field == nullptr) continue;
        field->FlushCursorLeft();
        field->SetEntry(typed_[f], 1);
    }
}

void VersePuzzleDlg::OnChar(int ch) {
    // Space and Return act as a click at the mouse position, which lets the keyboard pick a label;
    // with no mouse the click lands at (0, 0).
    if (ch == ' ' || ch == '\r') {
        int x = 0, y = 0;
        if (MouseMan* mouse = Mouse()) mouse->GetMousePos(&x, &y);
        OnLBDown(x, y);
    }
    if (!IsEnded()) PuzzleDlg::OnChar(ch);
}

void VersePuzzleDlg::OnLBDown(int x, int y) {
    const int n = LabelAt(x, y);
    if (n >= 0) {
        HighlightLabel(n);
        // Clicking the selected label again hides its clue and keeps the highlight.
        ShowClue(n == selected_ ? -1 : n);
        return;
    }
    if (highlighted_ >= 0) {
        HighlightLabel(-1);
        ShowClue(-1);
    }
}

void VersePuzzleDlg::OnMouseMove(int x, int y) {
    // While a clue is shown, the highlight follows the selection and not the mouse.
    if (selected_ >= 0) return;
    HighlightLabel(LabelAt(x, y));
}

// ---- state ----

void VersePuzzleDlg::RestoreState() {
    PuzzleDlg::RestoreState();
    const uint8_t* data = ScreenData();
    if (data == nullptr) return;
    // Read as signed, so a saved byte of 255 comes back as -1, meaning no label.
    restoredLabel_ = static_cast<int8_t>(data[kStateLabel]);
    for (int f = 0; f < kVerseFields; ++f) {
        std::memcpy(typed_[f], data + kStateTexts + f * kVerseTextSize, kVerseTextSize);
        typed_[f][kVerseTextSize - 1] = '\0';
    }
}

void VersePuzzleDlg::SaveState() {
    PuzzleDlg::SaveState();
    uint8_t* data = ScreenData();
    if (data == nullptr) return;
    data[0] = kVerseStateMark;
    // The highlighted label is saved, not the selected one, and -1 is stored as 255.
    data[kStateLabel] = static_cast<uint8_t>(static_cast<int8_t>(highlighted_));
    std::memcpy(data + kStateTexts, typed_, sizeof typed_);
}
