/*
 * Runs one dialog puzzle picked by its row in kPuzzleInfo. Load checks the row and gathers what
 * the row names: the font, colours, background and frame pictures, the answer string and the
 * puzzle's saved state. At gamer level it also builds a score panel from the start of that state.
 * Init then centres the dialog, labels Exit, restores the state and starts the timers, and Paint
 * draws the dialog, its surround and the panel. Later, single rectangles are refreshed by copying
 * them back from the background picture, messages are wrapped and centred into controls, and two
 * network message layouts are decoded.
 */
#include "puzzles/puzzle_dlg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/not_built.h"
#include "game/game_events.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "graphics/word_wrap.h"
#include "media/caption_box.h"
#include "platform/clock.h"
#include "platform/virtual_keys.h"
#include "puzzles/puzzle_sound.h"
#include "windows/button.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// The same resource font id that the score panels in puzzle_info ask for; it is used for the Exit
// label.
constexpr int kFontId = 30008;
// A message and each of its wrapped lines hold at most 100 characters plus the terminator, so
// longer strings are cut by GetString.
constexpr int kMessageMax = 100;
// The vertical step between message lines is fixed and does not follow the font's own height.
constexpr int kLinePitch = 14;
constexpr int kNetSolution = 36908;

}  // namespace

// Called from the constructor's initializer before Load has checked anything, so it bounds-checks
// the row itself; a bad row gets template 0 and Load refuses it later.
int PuzzleDlg::TemplateOf(int row) {
    return row >= 0 && row < kPuzzleRows ? static_cast<int>(kPuzzleInfo[row].dialog) : 0;
}

PuzzleDlg::PuzzleDlg(int row) : PuzzleScreen(TemplateOf(row), 0), askedRow_(row) {}

bool PuzzleDlg::Load() {
    const int row = askedRow_;
    // The row is checked before the table is touched.
    if (row < 0 || row >= kPuzzleRows) {
        DebugPrint(1, "PuzzleDlg: row %d is not in the table\n", row);
        return false;
    }
    // The row and table pointer are stored only after the check, so an out-of-range row never
    // reaches kPuzzleInfo.
    row_ = row;
    info_ = &kPuzzleInfo[row];
    library_ = info_->library;
    // Without resources font_ stays null; LabelExit's background path and the messages drawn with
    // this font then do nothing.
    if (pgRes != nullptr) font_ = pgRes->GetFont(kFontId);
    aaFont_ = gDialogFont;
    exitColor_ = PuzzleRgb(info_->exitColor);
    exitDx_ = info_->exitOffset[0];
    exitDy_ = info_->exitOffset[1];
    captionBorder_ = PuzzleRgb(info_->captionBorder);

    background_ = LoadCanvas(info_->library, info_->background);
    if (background_ == nullptr) {
        DebugPrint(1, "PuzzleDlg: row %d: no background %s in %s\n", row, info_->background,
                   info_->library);
        return false;
    }
    PuzzleKeyOn(background_.get());
    PuzzleKeyOn(WinScreen());
    Customize(background_.get(), 0, aaFont_, 8, 16, 0, 0, 640, 480);

    // Clamped so frames_ and frameCells_ are never overrun: briefcase asks for 10 and keeps 10,
    // and rows with a count of 0 load no frames at all.
    frameCount_ = std::min<int>(info_->frameCount, kPuzzleFrames);
    for (int n = 0; n < frameCount_; ++n) {
        char name[32];
        // A format with no conversion, like the alarm keypad's single name, yields that same name
        // for every n.
        std::snprintf(name, sizeof name, info_->frameFormat, n);
        frames_[n] = LoadCanvas(info_->library, name);
        // A missing frame is only logged; its slot stays null, and Frame hands that null to the
        // screens.
        if (frames_[n] == nullptr)
            DebugPrint(2, "PuzzleDlg: row %d: frame picture %s missing\n", row, name);
        PuzzleKeyOn(frames_[n].get());
        frameCells_[n] = info_->cellsPerFrame;
    }
    flags_ = info_->flags;
    animFrame_ = info_->animFrame;
    // Starting at 1 makes the first animation tick wrap to 0 when there are 2 cells, so cell 0 is
    // shown first.
    animCounter_ = 1;
    skipPosition_ = 0;
    // The answer is fetched only for a nonzero id; otherwise answer_ stays the empty string it was
    // initialised to.
    if (info_->answerId != 0 && pgRes != nullptr)
        pgRes->GetString(static_cast<int>(info_->answerId), answer_, sizeof answer_);
    skip_ = info_->skip;
    helpTopic_ = static_cast<int>(info_->helpTopic);
    int size = 0;
    // The panel record sits at the start of this buffer, with the once byte at 17 and the screen
    // data at 21 after it.
    state_ = gGameState.PuzzleState(static_cast<int>(info_->stateIndex), 0, &size);
    // LoadRecord either restores the counts stored for this panel id or wipes the record and
    // starts from the base bonus.
    if (PuzzleAtGamerLevel() && info_->panel.id != 0) {
        panel_.emplace(this, info_->panel);
        panel_->LoadRecord(
            std::span<uint8_t, kScorePanelRecordSize>(state_, kScorePanelRecordSize));
    }
    // Index 0 is Entertainment and 1 is Gamer, so the briefcase row's award {15, 25} gives 25 at
    // gamer level.
    const int level = PuzzleAtGamerLevel() ? 1 : 0;
    award_ = info_->award[level];
    extra_ = info_->extra[level];
    return true;
}

PuzzleDlg::~PuzzleDlg() {
    for (auto& frame : frames_)
        frame.reset();
}

uint8_t* PuzzleDlg::OnceByte() const {
    return state_ + kPuzzleOnceOffset;
}

// Checked against the loaded count, not the array size, so slots past frameCount_ read as null.
Canvas* PuzzleDlg::Frame(int n) const {
    return n >= 0 && n < frameCount_ ? frames_[n].get() : nullptr;
}

// An out-of-range frame gives 0 cells, which makes the animation timer return before drawing.
int PuzzleDlg::FrameCells(int n) const {
    return n >= 0 && n < frameCount_ ? frameCells_[n] : 0;
}

// ---- opening and painting ----

void PuzzleDlg::Init() {
    CentreOnScreen();
    messageControl_ = GetDlgItem(kPuzzleMessageControl);
    LabelExit();
    RestoreState();
    if (pgWinMan != nullptr) {
        // Only rows with flag bit 0 animate; in the table that is the alarm keypad alone. The
        // other two timers go to PuzzleScreen::OnTimer.
        if (flags_ & 1) pgWinMan->SetTimer(this, kPuzzleAnimTimer, 500);
        pgWinMan->SetTimer(this, kPuzzleNarrationTimer, 1000);
        pgWinMan->SetTimer(this, kPuzzleFirstTickTimer, 100);
    }
}

// There are two paths. A button with its own frame picture gets the text printed into it.
// Otherwise the text is drawn into the background picture at the button's offset within the
// dialog, so it shows wherever the background is copied.
void PuzzleDlg::LabelExit() {
    const char* text = pgRes != nullptr ? pgRes->GetString(kStrExit) : nullptr;
    Window* exit = GetDlgItem(kIdOK);
    if (text == nullptr || exit == nullptr) return;
    auto* button = Item<Button>(kIdOK);
    if (button != nullptr && button->FrameGraphic() != nullptr) {
        Canvas* strip = button->FrameGraphic();
        PuzzleKeyOn(strip);
        strip->font = font_;
        button->PrintBtnText(text, exitColor_, exitDx_, exitDy_);
        return;
    }
    if (background_ == nullptr || font_ == nullptr) return;
    // The text is centred in the button: for a button 80 wide at dialog offset 300 and a text 30
    // wide, x = 300 + 25 = 325.
    const int x = exit->Left() - Left() + (exit->Width() - font_->TextWidth(text)) / 2;
    const int y = exit->Top() - Top() + (exit->Height() - font_->height) / 2;
    Canvas* bg = background_.get();
    Font* const savedFont = bg->font;
    const uint32_t savedColour = bg->color;
    bg->font = font_;
    bg->SetColor(exitColor_.Rgb());
    bg->DrawFontText(x, y, text);
    // The background's font and colour are put back so that later drawing on the picture does not
    // inherit the Exit label's settings.
    bg->font = savedFont;
    bg->color = savedColour;
}

void PuzzleDlg::Paint() {
    PuzzleKeyOn(WinScreen());
    Dialog::Paint();
    PaintSurround();
    if (!panel_) return;
    // The panel starts on the first paint, so its clock begins once the dialog is on screen.
    if (!panel_->counts.Started()) panel_->Start();
    if (panel_->IsOwnerDraw()) {
        // The dialog owns its one panel and draws it itself: no type or state bits.
        odstruct od = panel_->OwnerDrawRequest(0, panel_->PanelRect(), 0);
        OnOwnerDraw(&od);
    } else {
        // Mode 3 asks for both the frame with its labels (bit 2) and the values (bit 1).
        panel_->Draw(WinScreen(), 3);
    }
}

// ---- keys and pointer ----

// A hidden pointer is shown over the help and hidden again where it was.
void PuzzleDlg::PointerBeforeHelp() {
    // A show count below 1 means the pointer is hidden. Its position is kept and it is forced
    // visible; without a mouse the count is taken as 1, so nothing changes.
    MouseMan* mouse = Mouse();
    helpShowCount_ = mouse != nullptr ? mouse->ShowCount() : 1;
    helpPointer_ = Point(0, 0);
    if (mouse != nullptr && helpShowCount_ < 1) {
        mouse->GetMousePos(&helpPointer_.x, &helpPointer_.y);
        mouse->ForceShow(1);
    }
}

void PuzzleDlg::PointerAfterHelp() {
    MouseMan* mouse = Mouse();
    // This undoes PointerBeforeHelp only when the pointer had been hidden, returning the saved
    // count and position.
    if (mouse != nullptr && helpShowCount_ < 1) {
        mouse->ForceHide(helpShowCount_, 1);
        mouse->SetMousePos(helpPointer_.x, helpPointer_.y);
    }
}

void PuzzleDlg::OnChar(int ch) {
    if (ch == '\t') {
        // The base moves the focus, and then the pointer jumps to the centre of the newly focused
        // child, rounding up: a width of 41 puts it 21 pixels in.
        Dialog::OnChar(ch);
        Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
        MouseMan* mouse = Mouse();
        if (focus != nullptr && focus != this && focus->Parent() == this && mouse != nullptr)
            mouse->SetMousePos(focus->Left() + (focus->Width() + 1) / 2,
                               focus->Top() + (focus->Height() + 1) / 2);
        return;
    }
    // Escape closes the dialog with result 0.
    if (ch == 27) {
        EndDialog(0);
        return;
    }
    // Every other key is offered to the skip check first; if that ended the dialog, the key goes
    // no further, and only digits reach the base dialog.
    CheckSkipKey(ch);
    if (IsEnded()) return;
    if (ch >= '0' && ch <= '9') Dialog::OnChar(ch);
}

void PuzzleDlg::OnMouseMove(int x, int y) {
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    // While the pointer stays over the focused control, focus does not move.
    if (focus != nullptr && focus != this && focus->OnHitTest(x, y)) return;
    for (Window* c = FirstChild(); c != nullptr; c = c->NextSibling()) {
        const Rect r = c->WindowRect();
        // The edges count as inside. The first child in sibling order whose rectangle holds the
        // point takes focus; if none does, the dialog itself takes it.
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
            c->SetFocus();
            return;
        }
    }
    SetFocus();
}

// ---- timers ----

void PuzzleDlg::OnTimer(int id) {
    switch (id) {
        case kPuzzleAnimTimer: {
            const int cells = FrameCells(animFrame_);
            // The counter cycles from 0 to cells - 1.
            if (++animCounter_ >= cells) animCounter_ = 0;
            Window* control = GetDlgItem(kPuzzleAnimControl);
            Canvas* strip = Frame(animFrame_);
            if (control == nullptr || strip == nullptr || cells <= 0 || pgWinMan == nullptr) return;
            // For a strip 40 high with 2 cells, cell is 20. Counter 0 copies rows 0 to 19; counter
            // 1 copies rows 20 to 79, clipped to 20 to 39. Either block lands at the control's
            // top.
            const int cell = strip->height / cells;
            const int top = animCounter_ == 0 ? 0 : cell;
            const int bottom = animCounter_ == 0 ? cell - 1 : 4 * cell - 1;
            Canvas* screen = pgWinMan->BeginPaint(nullptr);
            for (int y = top; y <= std::min(bottom, strip->height - 1); ++y)
                for (int x = 0; x < strip->width; ++x) {
                    screen->color = strip->GetPixel(x, y);
                    screen->Plot(control->Left() + x, control->Top() + y - top);
                }
            pgWinMan->EndPaint();
            return;
        }
        default:
            PuzzleScreen::OnTimer(id);
    }
}

// ---- dirty rectangles ----

void PuzzleDlg::AddDirtyRect(int left, int top, int right, int bottom) {
    const Rect r(left, top, right, bottom, 1);
    // Once all 40 slots are used, the 41st rectangle and every one after it is merged into slot
    // 39.
    if (dirtyCount_ < kPuzzleDirtyRects) {
        dirty_[dirtyCount_++] = r;
        return;
    }
    Rect& last = dirty_[kPuzzleDirtyRects - 1];
    last = last.Union(r.left, r.top, r.right, r.bottom);
}

void PuzzleDlg::FlushDirtyRects() {
    // Without a background or window manager nothing is drawn, and the list is kept for a later
    // flush.
    if (dirtyCount_ == 0 || background_ == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    PuzzleKeyOn(screen);
    Canvas* bg = background_.get();
    for (int i = 0; i < dirtyCount_; ++i) {
        // Each rectangle is clipped to the background before use, so a rectangle wholly outside it
        // is skipped.
        const Rect r = dirty_[i].Intersect(0, 0, bg->width - 1, bg->height - 1);
        if (r.IsEmpty()) continue;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                screen->color = bg->GetPixel(x, y);
                screen->Plot(Left() + x, Top() + y);
            }
    }
    pgWinMan->EndPaint();
    // The list is emptied only after every rectangle has been copied.
    dirtyCount_ = 0;
}

// ---- messages ----

void PuzzleDlg::ClearControl(int control) {
    Window* w = GetDlgItem(control);
    if (w == nullptr || pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    // The control's area is filled with colour 0.
    FillCanvasRect(screen, Rect(w->Left(), w->Top(), w->Right(), w->Bottom(), 0), 0);
    pgWinMan->EndPaint();
}

namespace {

// Centred, word-wrapped lines in the control, every line of the text; the block is centred
// too, so each line past the first raises the first by half a pitch.
void DrawMessage(Window* w, const char* text, const void* font, int antiAliased, int fontHeight,
                 uint32_t rgb) {
    std::vector<std::string> lines;
    std::vector<int> widths;
    const char* p = text;
    while (p != nullptr && *p != '\0') {
        char line[kMessageMax + 1] = {};
        int width = 0;
        const char* next = WordWrap(p, w->Width(), 0, line, sizeof line, &width, font, antiAliased);
        // This stops when WordWrap makes no progress, so a word it cannot place cannot loop
        // forever.
        if (next == nullptr || next <= p) break;
        lines.emplace_back(line);
        widths.push_back(width);
        p = next;
    }
    const int count = static_cast<int>(lines.size());
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    screen->SetColor(rgb);
    int y = w->Top() + (w->Height() - fontHeight) / 2;
    // Half the pitch is 7 by integer division, so with 3 lines the first rises by 14 and the block
    // stays centred.
    if (count > 1) y -= (count - 1) * (kLinePitch / 2);
    for (int i = 0; i < count; ++i) {
        // Each line is centred on its own width as measured by WordWrap.
        const int x = w->Left() + (w->Width() - widths[i]) / 2;
        if (antiAliased) {
            screen->penX = x;
            screen->penY = y;
            screen->DrawText(lines[i].c_str(), 0);
        } else {
            screen->DrawFontText(x, y, lines[i].c_str());
        }
        y += kLinePitch;
    }
    pgWinMan->EndPaint();
}

}  // namespace

void PuzzleDlg::ShowMessage(int control, int stringId, Font* font, uint32_t rgb, int flags) {
    Window* w = GetDlgItem(control);
    if (w == nullptr || font == nullptr || pgRes == nullptr || pgWinMan == nullptr) return;
    // Flag bit 0 draws over what the control already shows instead of clearing it first.
    if (!(flags & 1)) ClearControl(control);
    char text[kMessageMax + 1];
    pgRes->GetString(stringId, text, sizeof text);
    Canvas* screen = WinScreen();
    Font* const saved = screen->font;
    // DrawFontText draws with the screen's current font, so this font is swapped in for the
    // drawing and put back afterwards.
    screen->font = font;
    DrawMessage(w, text, font, 0, font->height, rgb);
    screen->font = saved;
}

void PuzzleDlg::ShowMessageAA(int control, int stringId, AAFont* font, uint32_t rgb, int flags) {
    Window* w = GetDlgItem(control);
    if (w == nullptr || font == nullptr || pgRes == nullptr || pgWinMan == nullptr) return;
    if (!(flags & 1)) ClearControl(control);
    char text[kMessageMax + 1];
    pgRes->GetString(stringId, text, sizeof text);
    Canvas* screen = WinScreen();
    AAFont* const saved = screen->aaFont;
    screen->aaFont = font;
    // The anti-aliased path draws from the pen position with the screen's aaFont, and lines are
    // measured by LineHeight.
    DrawMessage(w, text, font, 1, font->LineHeight(), rgb);
    screen->aaFont = saved;
}

void PuzzleDlg::DisplaySolution(const char* /*text*/, int /*data*/) {
    Message_Box("PuzzleDlg: DisplaySolution", "DEBUG", 2);
}

// No transport delivers these; the layout is: byte 0 the outcome for 36904; for 36908 a text
// ended by its terminator and a 32-bit little-endian value after it.
void PuzzleDlg::OnNetMessage(int message, const uint8_t* bytes, size_t size) {
    switch (message) {
        case kPuzzleNetOutcome:
            if (bytes != nullptr && size >= 1) gGameState.SetByteVar(kPuzzleOutcomeVar, bytes[0]);
            break;
        case kNetSolution: {
            if (bytes == nullptr) break;
            const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, size));
            // The text must be followed by its terminator and four more bytes: "ab", its
            // terminator and four bytes make 7 bytes, with end - bytes = 2 and 2 + 5 = 7, which
            // passes. Text with no terminator inside size is rejected.
            if (end == nullptr || static_cast<size_t>(end - bytes) + 5 > size) {
                DebugPrint(1, "PuzzleDlg: a solution message of %zu bytes is damaged\n", size);
                break;
            }
            DisplaySolution(reinterpret_cast<const char*>(bytes), ReadLe32(end + 1));
            break;
        }
        default:
            break;
    }
}
