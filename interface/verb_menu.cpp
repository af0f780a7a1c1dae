/*
 * Shows a pop-up menu of verb icons around a click and hands the chosen verb to the script VM.
 * ShowVerbMenu asks the VM which verbs a region accepts, adds them to a VerbMenu in kVerbMenuOrder
 * and runs it modally. Run lays the icons out with PlaceVerbIcons before DoModal, and Init opens
 * each icon's animation and starts the menu timer. On each tick the icon under the mouse plays its
 * animation and then shows a tip. A release over an icon, or anywhere once the grace ticks have
 * passed, closes the menu with the verb's bit, and ShowVerbMenu then runs the region's script
 * entry with that verb.
 */
#include "interface/verb_menu.h"

#include <algorithm>
#include <cmath>

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "media/anim_clip.h"
#include "media/movie_player.h"
#include "media/sound_3d.h"
#include "platform/virtual_keys.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/tip_window.h"
#include "windows/win_man.h"

// Rows are found by their verb bit through VerbRow, so their order here is not the order of the
// menu; kVerbMenuOrder gives that, with Close before Talk.
const VerbInfo kVerbInfo[kVerbRows] = {
    {kVerbLook, 40, "LOOK.FLC", 45, 30},   {kVerbGet, 44, "GET.FLC", 37, 39},
    {kVerbMove, 41, "MOVE.FLC", 28, 39},   {kVerbOpen, 1, "OPEN.FLC", 40, 35},
    {kVerbTalk, 42, "TALK.FLC", 18, 41},   {kVerbOn, 3, "ON.FLC", 42, 40},
    {kVerbOff, 4, "OFF.FLC", 42, 40},      {kVerbClose, 2, "CLOSE.FLC", 40, 35},
    {kVerbTimer, 43, "TIMER.FLC", 40, 33},
};

// ShowVerbMenu walks this array, so it decides both the order of the icons and which verbs are
// dropped when the mask has more than kMaxMenuVerbs.
const uint16_t kVerbMenuOrder[kVerbRows] = {kVerbLook, kVerbGet, kVerbMove, kVerbOpen, kVerbClose,
                                            kVerbTalk, kVerbOn,  kVerbOff,  kVerbTimer};

// A linear search; a bit with no row gives -1, which AddVerb treats as a refusal.
int VerbRow(int bit) {
    for (int i = 0; i < kVerbRows; ++i)
        if (kVerbInfo[i].bit == bit) return i;
    return -1;
}

namespace {

// Bits for the screen edges the menu would run into; PlaceVerbIcons picks a row, a column or a
// corner arc from them.
constexpr int kEdgeTop = 1;
constexpr int kEdgeBottom = 2;
constexpr int kEdgeLeft = 4;
constexpr int kEdgeRight = 8;
// Room added around the largest icon to make each cell, so the ellipse drawn in the cell frames
// the icon.
constexpr int kCellExtraW = 40;
constexpr int kCellExtraH = 10;
constexpr int kRowOverlap = 15;  // row cells overlap by this much
constexpr int kGap = 25;         // from the click to the row or column
constexpr int kEndNudge = 15;
constexpr int kEndInset = 10;
constexpr int kCornerPin = 5;

// A per-icon shift from its place in the row or column. Both fields start at zero, so icons that
// BendEnds leaves alone stay in line.
struct Offset {
    int x = 0;
    int y = 0;
};

Rect Cell(int x, int y, int w, int h) {
    return Rect(x, y, x + w, y + h, 0);
}

void MoveCells(Rect* cells, int count, int dx, int dy) {
    for (int i = 0; i < count; ++i)
        cells[i] = Cell(cells[i].left + dx, cells[i].top + dy, cells[i].right - cells[i].left,
                        cells[i].bottom - cells[i].top);
}

// The ends of three or four icons bend by 'end' towards (row) or beside (column) the click.
void BendEnds(Offset* offsets, int count, Offset first, Offset last) {
    // Only menus of three or four icons bend. With one, two or more than four icons the offsets
    // stay zero.
    if (count == 3) {
        offsets[0] = first;
        offsets[2] = last;
    } else if (count == 4) {
        offsets[0] = first;
        offsets[3] = last;
    }
}

// The offsets of the corner arc in a frame where the corner is the top-left one.
void CornerOffsets(Offset* offsets, int count, int cw, int ch) {
    // q(f) is sqrt(f) * cw, so the offsets trace a quarter circle of radius cw. For example, with
    // cw = 85, q(0.25) = 42, q(0.5) = 60, q(0.75) = 73 and q(1) = 85. Any count of four or more
    // takes the default case.
    const double r = cw;
    const auto q = [r](double f) { return static_cast<int>(std::sqrt(f * r * r)); };
    switch (count) {
        case 1:
            offsets[0] = {q(0.25) - ch / 2, q(0.75) - cw / 2};
            break;
        case 2:
            offsets[0] = {q(0.5), q(0.5) - cw / 2};
            offsets[1] = {q(0), q(1) - cw / 2};
            break;
        case 3:
            offsets[0] = {q(1) + cw / 2, q(0)};
            offsets[1] = {q(0.5) + cw / 2, q(0.5)};
            offsets[2] = {q(0) + cw / 2, q(1)};
            break;
        default:
            offsets[0] = {q(1) + cw / 2, q(0)};
            offsets[1] = {q(0.75) + cw / 2, q(0.25)};
            offsets[2] = {q(0.25) + cw / 4, q(0.75)};
            offsets[3] = {q(0), q(1)};
            break;
    }
}

}  // namespace

// Returns cells for the ellipses, centred picture rects for the icons and a menu rect. Every rect
// depends on the largest icon, not on each icon's own size.
VerbLayout PlaceVerbIcons(const int* rows, int count, int screenW, int screenH, int x, int y) {
    VerbLayout layout;
    // A null rows pointer or no verbs gives the layout as default-built, with nothing placed.
    count = std::clamp(count, 0, kMaxMenuVerbs);
    if (count == 0 || rows == nullptr) return layout;
    int maxW = 0;
    int maxH = 0;
    for (int i = 0; i < count; ++i) {
        // Row indices outside the table are clamped to its first or last row, not rejected.
        const VerbInfo& info = kVerbInfo[std::clamp(rows[i], 0, kVerbRows - 1)];
        maxW = std::max(maxW, info.width);
        maxH = std::max(maxH, info.height);
    }
    const int cw = maxW + kCellExtraW;
    const int ch = maxH + kCellExtraH;
    // Example: with Look, Get and Move, cw = 45 + 40 = 85 and ch = 39 + 10 = 49. That gives a row
    // of 3 * 85 - 2 * 15 = 225 and a column of 147.
    const int rw = count * cw - kRowOverlap * (count - 1);
    const int colh = count * ch;
    int edges = 0;
    // The tests are lopsided: the left edge is tested against the whole row width, the right edge
    // only against one cell width.
    if (y < colh) {
        edges |= kEdgeTop;
    } else if (screenH - colh < y) {
        edges |= kEdgeBottom;
    }
    if (x < rw) {
        edges |= kEdgeLeft;
    } else if (screenW - cw < x) {
        edges |= kEdgeRight;
    }

    Offset offsets[kMaxMenuVerbs];
    Rect* cells = layout.cells;
    int x0 = 0;
    int y0 = 0;
    if ((edges & (kEdgeLeft | kEdgeRight)) == 0) {
        // A row above the click, or below it near the top; then moved onto the screen.
        x0 = x - rw / 2;
        // Only a click near the top puts the row below it; a click near the bottom or in the
        // middle puts it above.
        const bool below = edges == kEdgeTop;
        y0 = below ? y + kGap : y - (ch + kGap);
        const int t = below ? -kEndNudge : kEndNudge;
        BendEnds(offsets, count, {kEndInset, t}, {-kEndInset, t});
        for (int i = 0; i < count; ++i)
            cells[i] = Cell(x0 + offsets[i].x + i * (cw - kRowOverlap), y0 + offsets[i].y, cw, ch);
        const Rect& last = cells[count - 1];
        int dx = 0;
        // Only the first cell's left and top and the last cell's right and bottom are checked when
        // the row is moved back onto the screen.
        if (cells[0].left < 0) {
            dx = -cells[0].left;
        } else if (last.right > screenW) {
            dx = screenW - last.right;
        }
        int dy = 0;
        if (cells[0].top < 0) {
            dy = -cells[0].top;
        } else if (last.bottom > screenH) {
            dy = screenH - last.bottom;
        }
        MoveCells(cells, count, dx, dy);
    } else if ((edges & (kEdgeTop | kEdgeBottom)) == 0) {
        // A column beside the click, centred on it.
        const bool right = edges == kEdgeLeft;
        // A click near the left edge puts the column to its right, one near the right edge puts it
        // to its left. The ends move 15 towards the click, and the column is not moved back onto
        // the screen.
        x0 = right ? x + kGap : x - (cw + kGap);
        const int s = right ? -kEndNudge : kEndNudge;
        y0 = y - colh / 2;
        BendEnds(offsets, count, {s, kEndInset}, {s, -kEndInset});
        for (int i = 0; i < count; ++i)
            cells[i] = Cell(x0 + offsets[i].x, y0 + offsets[i].y + i * ch, cw, ch);
    } else {
        // An arc in the corner, laid out as if in the top-left corner and mirrored back.
        const bool mirrorX = (edges & kEdgeRight) != 0;
        // Mirroring turns any corner into the top-left one, so CornerOffsets needs only one set of
        // offsets.
        const bool mirrorY = (edges & kEdgeBottom) != 0;
        const int fx = mirrorX ? screenW - x : x;
        const int fy = mirrorY ? screenH - y : y;
        CornerOffsets(offsets, count, cw, ch);
        for (int i = 0; i < count; ++i)
            cells[i] = Cell(fx + offsets[i].x, fy + offsets[i].y, cw, ch);
        // Three or four icons hug the corner whatever the click.
        if (count >= 3)
            MoveCells(cells, count, kCornerPin - cells[count - 1].left, kCornerPin - cells[0].top);
        // The mirror is applied after the pin, so a pinned arc ends 5 pixels from the real
        // corner's edges.
        for (int i = 0; i < count; ++i) {
            Rect& c = cells[i];
            if (mirrorY) c = Rect(c.left, screenH - c.bottom, c.right, screenH - c.top, 0);
            if (mirrorX) c = Rect(screenW - c.right, c.top, screenW - c.left, c.bottom, 0);
        }
    }
    for (int i = 0; i < count; ++i) {
        const VerbInfo& info = kVerbInfo[std::clamp(rows[i], 0, kVerbRows - 1)];
        // Example: the Look icon, 45 wide in an 85-wide cell, starts 20 pixels in from the cell's
        // left.
        const int left = cells[i].left + (cw - info.width) / 2;
        const int top = cells[i].top + (ch - info.height) / 2;
        layout.pictures[i] = Rect(left, top, left + info.width, top + info.height, 0);
    }
    // A corner leaves the origin at (0, 0).
    layout.menu = Rect(x0, y0, x0 + rw, y0 + ch, 0);
    return layout;
}

// ---- the menu ----------------------------------------------------------------------------------

VerbMenu::VerbMenu(Window* parent) : Dialog(kVerbMenuTemplate, nullptr, parent) {
    // Every slot starts free, with a zero bit, which AddVerb relies on.
    ClearVerbs();
}

VerbMenu::~VerbMenu() {
    // The timer is killed before the clips and tip go, so no late tick touches them.
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    tip_.reset();
    ClearVerbs();
}

void VerbMenu::ClearVerbs() {
    for (int i = 0; i < kMaxMenuVerbs; ++i) {
        clips_[i].reset();
        verbBits_[i] = 0;
        rows_[i] = 0;
    }
    verbCount_ = 0;
}

// Fills the first free slot, a zero bit; the bit itself must be non-zero to keep it taken. Returns
// 0 for an unknown bit or a full menu.
int VerbMenu::AddVerb(int bit) {
    const int row = VerbRow(bit);
    if (row < 0) return 0;
    for (int i = 0; i < kMaxMenuVerbs; ++i) {
        if (verbBits_[i] != 0) continue;
        verbBits_[i] = bit;
        rows_[i] = row;
        verbCount_ = i + 1;
        return 1;
    }
    return 0;
}

int VerbMenu::Run(int x, int y, int releaseChooses) {
    releaseChooses_ = releaseChooses;
    if (pgWinMan != nullptr) pgWinMan->SetCursor(5);
    clickX_ = x;
    clickY_ = y;
    // The rects must be filled before the dialog runs, because Init moves and sizes the window
    // from menuRect_ and places the clips at pictureRects_.
    LayOut();
    (void)DoModal();
    return verbResult_;
}

void VerbMenu::LayOut() {
    const Canvas* screen = WinScreen();
    const int w = screen != nullptr ? screen->width : 0;
    const int h = screen != nullptr ? screen->height : 0;
    const VerbLayout layout = PlaceVerbIcons(rows_, verbCount_, w, h, clickX_, clickY_);
    menuRect_ = layout.menu;
    for (int i = 0; i < kMaxMenuVerbs; ++i) {
        cellRects_[i] = layout.cells[i];
        pictureRects_[i] = layout.pictures[i];
    }
}

void VerbMenu::Init() {
    Move(menuRect_.left, menuRect_.top);
    Size(menuRect_.right, menuRect_.bottom, 1);
    Canvas* screen = WinScreen();
    for (int i = 0; i < verbCount_; ++i) {
        clips_[i] = std::make_unique<AnimClip>();
        const Rect& at = pictureRects_[i];
        // A verb whose animation is missing keeps its place and its ellipse, without an icon.
        if (screen == nullptr || clips_[i]->Open(kVerbLibrary, kVerbInfo[rows_[i]].animation,
                                                 screen, at.left, at.top, 256, 1) == 0) {
            DebugPrint(1, "VerbMenu: no animation %s\n", kVerbInfo[rows_[i]].animation);
            clips_[i].reset();
        }
    }
    if (pgWinMan != nullptr) pgWinMan->BeginPaint(nullptr);
    Show();
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
    // The hover and tick state is reset here rather than in Run, so ticks_ counts from the moment
    // the menu is shown.
    chosen_ = 0;
    clipFinished_ = 0;
    ticks_ = 0;
    tip_.reset();
    hovered_ = -1;
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kVerbMenuTimer, kVerbMenuTimerMs);
}

void VerbMenu::Paint() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->keyColor = screen->SetColorRGB(255, 0, 255);
        (void)screen->SetKeySkip(1);
        {
            // The blend ink and colour are set inside the saver's scope, so they are restored
            // before the clips draw.
            CanvasStateSaver saved(screen);
            screen->SetInk(InkBlend, 64);
            (void)screen->SetColorRGB(170, 170, 100);
            screen->fillFlag = 1;
            for (int i = 0; i < verbCount_; ++i) {
                const Rect& c = cellRects_[i];
                screen->Ellipse(c.left, c.top, c.right, c.bottom);
            }
        }
        for (int i = 0; i < verbCount_; ++i) {
            AnimClip* clip = clips_[i].get();
            if (clip == nullptr) continue;
            (void)clip->Draw();
            (void)clip->Step(0);
            (void)clip->Rewind();
        }
    }
    pgWinMan->EndPaint();
}

void VerbMenu::OnRefresh(int repaint) {
    if (repaint) Paint();
}

// Only the icon's picture rect counts, not its larger ellipse; the first match wins where rects
// overlap.
int VerbMenu::HitTest(int x, int y) const {
    for (int i = 0; i < verbCount_; ++i)
        if (pictureRects_[i].Contains(x, y)) return i;
    return -1;
}

void VerbMenu::DropTip() {
    tip_.reset();
}

// Clearing clipFinished_ lets the next hover play the animation again from the start.
void VerbMenu::StopHover() {
    if (hovered_ >= 0 && hovered_ < verbCount_) {
        if (AnimClip* clip = clips_[hovered_].get()) {
            Canvas* screen = pgWinMan != nullptr ? pgWinMan->StartPaint(nullptr) : nullptr;
            if (screen != nullptr) {
                (void)clip->Draw();
                (void)clip->Rewind();
                (void)clip->Step(0);
            }
            if (pgWinMan != nullptr) pgWinMan->StopPaint();
        }
    }
    hovered_ = -1;
    clipFinished_ = 0;
}

void VerbMenu::OnTimer(int id) {
    if (id != kVerbMenuTimer) return;
    MouseMan* mouse = Mouse();
    // The cursor is hidden while clips draw into the screen and shown again at the end of the
    // tick.
    if (mouse != nullptr) mouse->HideMouse(1);
    ++ticks_;
    int px = -1;
    int py = -1;
    if (mouse != nullptr) mouse->GetMousePos(&px, &py);
    // With no mouse the point stays at (-1, -1).
    const int idx = HitTest(px, py);
    if (idx != hovered_) {
        DropTip();
        StopHover();
    }
    if (idx >= 0 && clipFinished_ == 0) {
        AnimClip* clip = clips_[idx].get();
        int more = 0;
        if (clip != nullptr && pgWinMan != nullptr) {
            (void)pgWinMan->StartPaint(nullptr);
            more = clip->Step(0);
            pgWinMan->StopPaint();
        }
        // An icon without a clip counts as finished on its first tick, so its tip appears at once.
        if (more == 0) {
            clipFinished_ = 1;
            const char* text =
                pgRes != nullptr ? pgRes->GetString(kVerbInfo[rows_[idx]].tipId) : "";
            const Rect& r = pictureRects_[idx];
            tip_ = std::make_unique<TipWindow>(this, r.left, r.top, r.right, r.bottom,
                                               text != nullptr ? text : "");
        }
        hovered_ = idx;
    }
    if (mouse != nullptr) mouse->ShowMouse();
}

void VerbMenu::OnLBUp(int x, int y) {
    if (releaseChooses_ == 0) return;
    const int idx = HitTest(x, y);
    // A release away from the icons is ignored for the first kVerbReleaseGraceTicks timer ticks;
    // after that it closes the menu with -1.
    if (idx >= 0 || ticks_ >= kVerbReleaseGraceTicks) Choose(idx);
}

void VerbMenu::Choose(int index) {
    // An index outside the menu, such as -1 from a miss, gives -1, which ShowVerbMenu treats as no
    // choice.
    verbResult_ = index >= 0 && index < verbCount_ ? verbBits_[index] : -1;
    chosen_ = 1;
    Close();
    EndDialog(verbResult_);
}

void VerbMenu::Close() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kVerbMenuTimer);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    DropTip();
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->StartPaint(nullptr) : nullptr;
    for (int i = 0; i < kMaxMenuVerbs; ++i) {
        if (clips_[i] == nullptr) continue;
        // Each clip is drawn once more before it is freed.
        if (screen != nullptr) (void)clips_[i]->Draw();
        clips_[i].reset();
    }
    if (pgWinMan != nullptr) pgWinMan->StopPaint();
    // A zero count empties HitTest and Paint, and a later Init opens no clips.
    verbCount_ = 0;
    if (mouse != nullptr) mouse->ShowMouse();
}

void VerbMenu::OnHelp() {
    (void)Host().ShowHelpTopic(this, kHelpTopic);
}

void VerbMenu::OnKeyDown(int key) {
    // The menu has no help button for the dialog's own F1 to press.
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    Dialog::OnKeyDown(key);
}

void VerbMenu::OnLoseAppFocus() {
    // Close is not run on this path, so the tip and clips stay until the destructor.
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kVerbMenuTimer);
    EndDialog(-1);
}

// ---- asking the object and running the verb ----------------------------------------------------

int ShowVerbMenu(Window* screen, int region, int x, int y, int releaseChooses) {
    ScriptVM* vm = pgScriptVM;
    if (vm == nullptr) return 0;
    // A region that accepts no verb opens no menu and returns 0.
    const uint16_t mask = vm->AskVerbs(region);
    if (mask == 0) return 0;
    // Without a game screen the menu opens on the root.
    VerbMenu menu(screen);
    int taken = 0;
    for (const uint16_t bit : kVerbMenuOrder) {
        if ((mask & bit) == 0) continue;
        // The post-increment lets the first kMaxMenuVerbs set bits through and stops at the next
        // one.
        if (taken++ == kMaxMenuVerbs) break;
        (void)menu.AddVerb(bit);
    }
    // A mask of verbs no icon stands for (the held-item verb alone) opens no menu.
    if (menu.VerbCount() == 0) return 0;
    const int chosen = menu.Run(x, y, releaseChooses);
    int result = 0;
    // Only a chosen verb bit is positive; -1 and 0 run nothing and return 0.
    if (chosen > 0) {
        // Any speech still playing is stopped before the verb's entry runs, and the channel is
        // marked free.
        if (pgSound3D != nullptr) pgSound3D->Stop(vm->speechChannel);
        vm->speechChannel = -1;
        vm->currentVerb = static_cast<uint16_t>(chosen);
        result = vm->RunEntry(region);
        // The result of the region's entry is returned after the MCI device is closed.
        if (pgMoviePlayer != nullptr) (void)pgMoviePlayer->CloseMciDevice(0);
    }
    return result;
}

// Does nothing; the argument is ignored.
void EndVerbMenu(int /*n*/) {}
