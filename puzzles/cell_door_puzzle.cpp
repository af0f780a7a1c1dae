/*
 * Confines each handle's drag to tracks drawn in a mask picture and turns the handles' rest
 * positions into a code. OnLBDown records the grab point and the offset from it to a probe inset
 * into the handle. OnMouseMove passes each pointer move through WalkTrack, which accepts one-pixel
 * steps only while the probe lies on a track-coloured mask pixel, and hands every accepted point
 * to the jigsaw base. Combination reads the targets through CellDoorCode; OnLBUp clicks on a
 * non-zero code, and AfterSave stores the code as the outcome.
 */
#include "puzzles/cell_door_puzzle.h"

#include <cstdlib>

#include "core/debug_log.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_shared.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

namespace {

constexpr int kNarrationDir = 96;
constexpr int kIntroFile = 3;
constexpr uint8_t kIntroDone = 0x01;
constexpr int kClickSlot = 0;

}  // namespace

TrackWalk WalkTrack(Point p, Point offset, Point to, const std::function<bool(Point)>& onTrack) {
    TrackWalk walk;
    const int dx = to.x - p.x;
    const int dy = to.y - p.y;
    // No movement gives an empty, complete walk.
    if (dx == 0 && dy == 0) return walk;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const bool vertical = std::abs(dy) > std::abs(dx);
    // The walk takes n steps of one pixel along the longer axis, while the other axis advances in
    // fixed point (times 256) and is rounded. From (0, 0) to (4, 2) the steps are 256 and 128,
    // giving the points (1, 1), (2, 1), (3, 2), (4, 2).
    const int n = std::max(std::abs(dx), std::abs(dy));
    const int stepX = dx * 256 / n;
    const int stepY = dy * 256 / n;
    int accX = p.x * 256;
    int accY = p.y * 256;
    auto fits = [&](Point c) { return onTrack(Point(c.x + offset.x, c.y + offset.y)); };
    for (int i = 0; i < n; ++i) {
        accX += stepX;
        accY += stepY;
        Point c((accX + 128) / 256, (accY + 128) / 256);
        // Each rounded point is clamped to a neighbour of the last accepted point, so a step moves
        // at most one pixel per axis.
        if (std::abs(c.x - p.x) > 1) c.x = p.x + sx;
        if (std::abs(c.y - p.y) > 1) c.y = p.y + sy;
        // An off-track step tries a detour. A straight step tries the side cell toward the travel
        // direction on the other axis, then the opposite side. A diagonal step tries the straight
        // step along the main axis, then the cell on the far side of it.
        if (!fits(c)) {
            Point primary, alternative;
            if (vertical) {
                if (c.x == p.x) {
                    primary = Point(p.x + sx, c.y);
                    alternative = Point(p.x - sx, c.y);
                } else {
                    primary = Point(p.x, c.y);
                    alternative = Point(p.x > c.x ? p.x + 1 : p.x - 1, c.y);
                }
            } else if (c.y == p.y) {
                primary = Point(c.x, p.y + sy);
                alternative = Point(c.x, p.y - sy);
            } else {
                primary = Point(c.x, p.y);
                alternative = Point(c.x, p.y > c.y ? p.y + 1 : p.y - 1);
            }
            if (fits(primary)) {
                c = primary;
            } else if (fits(alternative)) {
                c = alternative;
            } else {
                // With no detour on the track the walk stops incomplete, keeping the points
                // already accepted.
                walk.complete = false;
                return walk;
            }
        }
        // The next step is clamped and detoured from this point, while the fixed-point
        // accumulators keep following the straight line.
        p = c;
        walk.accepted.push_back(c);
    }
    return walk;
}

int CellDoorCode(const std::array<int, kCellDoorHandles>& t,
                 const std::array<bool, kCellDoorHandles>& onTarget) {
    for (bool on : onTarget)
        if (!on) return 0;
    // A handle off its target, handle 0 on target 0 or handle 1 on target 3 each give 0.
    if (t[0] == 0 || t[1] == 3) return 0;
    // For targets (2, 5, 8): (8 - 6) + 16 + (5 - 3) x 64 = 146; the & 0xFF keeps the code within 0
    // to 255.
    return ((t[2] - 6) + (t[0] == 2 ? 16 : 0) + (t[1] - 3) * 64) & 0xFF;
}

CellDoorPuzzle::CellDoorPuzzle() : JigsawDlg(kRow) {}

bool CellDoorPuzzle::Load() {
    if (!JigsawDlg::Load()) return false;
    mask_ = LoadCanvas(info_->library, "clever03.gif");
    if (mask_ == nullptr) {
        // Without the tracks no handle could move.
        DebugPrint(1, "CellDoorPuzzle: no track mask clever03.gif\n");
        return false;
    }
    const uint32_t saved = mask_->color;
    // The value SetColor leaves in 'color' for the track colour becomes the value GetPixel must
    // return on a track pixel, and the mask's earlier colour is put back.
    mask_->SetColor(kCellDoorTrack);
    trackValue_ = mask_->color;
    mask_->color = saved;
    return true;
}

CellDoorPuzzle::~CellDoorPuzzle() = default;

void CellDoorPuzzle::Init() {
    JigsawDlg::Init();
    // The click sound is loaded into slot 0 on every Init. The narration plays only on the first
    // visit, and the pointer is hidden either way.
    LoadSounds(info_->library, "celdoor.wv", 1, kClickSlot);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    if (!(onceFlags & kIntroDone)) {
        Show();
        PlayNarration(kNarrationDir, kIntroFile, 1);
        onceFlags |= kIntroDone;
    }
    if (mouse != nullptr) mouse->ShowMouse();
}

bool CellDoorPuzzle::OnTrack(int x, int y) const {
    if (mask_ == nullptr) return false;
    // Points are in dialog coordinates with the mask placed at (257, 43); anything outside the
    // mask is off the track.
    const int mx = x - kCellDoorMaskX;
    const int my = y - kCellDoorMaskY;
    if (mx < 0 || my < 0 || mx >= mask_->width || my >= mask_->height) return false;
    return mask_->GetPixel(mx, my) == trackValue_;
}

void CellDoorPuzzle::OnLBDown(int x, int y) {
    // moved_ starts false on each press, so OnLBUp clicks only after a real move.
    moved_ = false;
    JigsawDlg::OnLBDown(x, y);
    if (held_ == nullptr) return;
    grab_ = Point(x - Left(), y - Top());
    // The probe sits 8 pixels inside the handle's top-left corner and is stored relative to the
    // grab point. A handle at (300, 60) grabbed at (310, 70) gives offset (-2, -2), placing the
    // probe at (308, 68).
    offset_ = Point(held_->rect.left + kCellDoorProbeInset - grab_.x,
                    held_->rect.top + kCellDoorProbeInset - grab_.y);
}

void CellDoorPuzzle::OnMouseMove(int x, int y) {
    if (held_ == nullptr) {
        JigsawDlg::OnMouseMove(x, y);
        return;
    }
    const Point to(x - Left(), y - Top());
    // A move counts once the pointer is 9 pixels or more from the handle's target on either axis.
    if (std::abs(held_->targetX - to.x) >= kCellDoorMovedPixels ||
        std::abs(held_->targetY - to.y) >= kCellDoorMovedPixels)
        moved_ = true;
    const TrackWalk walk =
        WalkTrack(grab_, offset_, to, [this](Point q) { return OnTrack(q.x, q.y); });
    // Each accepted point goes to the base as a screen position, so the handle follows the track
    // pixel by pixel.
    for (const Point& c : walk.accepted) {
        grab_ = c;
        JigsawDlg::OnMouseMove(c.x + Left(), c.y + Top());
    }
    if (!walk.complete) {
        // Where the track ends, the pointer is put back on the last accepted point.
        if (MouseMan* mouse = Mouse()) mouse->SetMousePos(grab_.x + Left(), grab_.y + Top());
    }
}

void CellDoorPuzzle::OnLBUp(int x, int y) {
    // The held handle is saved before the base handles the release.
    JigsawPiece* held = held_;
    JigsawDlg::OnLBUp(x, y);
    // A click needs a held handle, a real move and a non-zero combination. Even then it sounds
    // only when the handle's reference point sits exactly on its target.
    if (held == nullptr || !moved_ || Combination() == 0) return;
    if (ReferencePoint(*held) == Point(held->targetX, held->targetY)) PlaySound(kClickSlot, 0);
}

int CellDoorPuzzle::Combination() {
    std::array<int, kCellDoorHandles> targets{};
    std::array<bool, kCellDoorHandles> on{};
    // A handle is on target when its reference point lies within tolerance of the target on both
    // axes. Absent handles count as off, which gives 0.
    for (int h = 0; h < kCellDoorHandles && h < pieceCount_; ++h) {
        const JigsawPiece& p = pieces_[h];
        const Point ref = ReferencePoint(p);
        targets[h] = p.targetIndex;
        on[h] =
            std::abs(ref.x - p.targetX) <= tolerance_ && std::abs(ref.y - p.targetY) <= tolerance_;
    }
    return CellDoorCode(targets, on);
}

void CellDoorPuzzle::AfterSave() {
    // A skipped screen keeps its outcome; otherwise the code, 0 to 255, becomes the outcome even
    // when it is 0.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleSkipped)
        gGameState.SetByteVar(kPuzzleOutcomeVar, static_cast<uint8_t>(Combination()));
}
