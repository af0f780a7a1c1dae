/*
 * Implements the drawing-free puzzle rules of jigsaw_model.h as free functions that keep no state,
 * working on inclusive rectangles, piece flags, target lists and little-endian state bytes.
 * Callers pass the values in and apply the results themselves. A Stored answer from
 * JigsawCheckState means the buffer holds all n records, so JigsawReadRecords can read them after
 * that check.
 */
#include "puzzles/jigsaw_model.h"

#include <algorithm>
#include <cstdlib>

#include "core/byte_reader.h"

// Inclusive edges add one, so left 0 and right 639 give 640; abs keeps a rectangle with swapped
// edges positive.
int RectWidth(const Rect& r) {
    return std::abs(r.right - r.left) + 1;
}

int RectHeight(const Rect& r) {
    return std::abs(r.bottom - r.top) + 1;
}

bool RectsOverlap(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

Rect MoveRect(const Rect& r, int dx, int dy) {
    Rect m = r;
    m.left += dx;
    m.right += dx;
    m.top += dy;
    m.bottom += dy;
    return m;
}

Point JigsawReferencePoint(const Rect& r, uint8_t flags) {
    Point p(r.left, r.top);
    if (flags & kPieceRefCentre) p.x = r.left + (std::abs(r.right - r.left) + 1) / 2;
    if (flags & kPieceRefBottom)
        p.y = r.bottom;
    else if (flags & kPieceRefMiddle)
        p.y = r.top + (std::abs(r.bottom - r.top) + 1) / 2;
    return p;
}

// Only whole 4-byte pairs count, so 10 bytes give 2 targets and the last 2 bytes are ignored.
std::vector<Point> JigsawReadTargets(std::span<const uint8_t> bytes) {
    const size_t count = std::min<size_t>(bytes.size() / 4, kJigsawMaxTargets);
    std::vector<Point> targets;
    targets.reserve(count);
    for (size_t t = 0; t < count; ++t)
        targets.emplace_back(static_cast<int16_t>(LeU16At(bytes, 4 * t)),
                             static_cast<int16_t>(LeU16At(bytes, 4 * t + 2)));
    return targets;
}

// Nothing is skipped here; since the search starts at 9999, a target that far away or farther is
// never chosen.
int JigsawNearestTarget(Point ref, std::span<const Point> targets) {
    return JigsawNearestTargetIf(ref, targets, [](int) { return false; });
}

bool JigsawSnapStep(const Rect& r, uint8_t flags, uint8_t orientation, Point target, int tolerance,
                    int* dx, int* dy) {
    if (orientation != 0 && !(flags & kPieceAnyTurn)) return false;
    const Point ref = JigsawReferencePoint(r, flags);
    // The step puts the reference point exactly on the target: with tolerance 4, ref (100, 50) and
    // target (103, 48), the piece snaps by (3, -2); a target at x 105 fails and leaves dx and dy
    // untouched.
    const int sx = target.x - ref.x;
    const int sy = target.y - ref.y;
    if (std::abs(sx) > tolerance || std::abs(sy) > tolerance) return false;
    *dx = sx;
    *dy = sy;
    return true;
}

// Tests top-left corners, not reference points. With no pieces the loop finds no misplaced piece,
// so the result is true.
bool JigsawAllPlaced(std::span<const JigsawPlacement> pieces, int tolerance,
                     std::span<const Point> targets, int targetCount, bool secondSet) {
    bool first = true;
    for (const JigsawPlacement& p : pieces)
        if (p.orientation != 0 || std::abs(p.rect.left - p.target.x) > tolerance ||
            std::abs(p.rect.top - p.target.y) > tolerance) {
            first = false;
            break;
        }
    if (first) return true;
    if (!secondSet) return false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Piece i uses targets[targetCount + i]; a target index past the end of the list fails the
        // test.
        const size_t t = static_cast<size_t>(targetCount) + i;
        if (t >= targets.size() || pieces[i].orientation != 4 ||
            std::abs(pieces[i].rect.left - targets[t].x) > tolerance + 2 ||
            std::abs(pieces[i].rect.top - targets[t].y) > tolerance + 2)
            return false;
    }
    return !pieces.empty();
}

// Orientations run mod 8, two steps to a quarter. From 1 to 7: forward 6, backward 2, so one
// quarter backward. From 6 to 2 both ways are 4, and the tie goes forward two quarters.
JigsawTurn JigsawTurnPlan(int from, int to) {
    const int diff = to - from;
    const int forward = diff < 0 ? diff + 8 : diff;
    const int backward = diff < 0 ? -diff : (diff == 0 ? 0 : 8 - diff);
    JigsawTurn turn;
    if (backward < forward) {
        turn.direction = -1;
        turn.quarters = backward / 2;
    } else {
        turn.quarters = forward / 2;
    }
    return turn;
}

Rect JigsawKeepInside(const Rect& r, const Rect& area, const Rect* panel, Point origin, int screenW,
                      int screenH) {
    // Only an overshoot past the right or bottom edge is undone.
    Rect m = MoveRect(r, -std::max(0, r.right - area.right), -std::max(0, r.bottom - area.bottom));
    if (panel == nullptr) return m;
    const Rect s = MoveRect(m, origin.x, origin.y);
    if (!RectsOverlap(s, *panel)) return m;
    // A panel in the left or upper half pushes the piece past its right or bottom edge, otherwise
    // before its other edge; the smaller push wins. Panel x 0..99, y 400..479 and s x 90..149, y
    // 380..419 on 640x480: right by 10, not up by 20.
    const int dx =
        panel->left < screenW / 2 ? panel->right - s.left + 1 : panel->left - s.right - 1;
    const int dy = panel->top < screenH / 2 ? panel->bottom - s.top + 1 : panel->top - s.bottom - 1;
    return std::abs(dy) < std::abs(dx) ? MoveRect(m, 0, dy) : MoveRect(m, dx, 0);
}

Point JigsawKeepOffPanel(Point last, const Rect& r, const Rect& panel, Point to) {
    const int dx = to.x - last.x;
    const int dy = to.y - last.y;
    const Rect moved = MoveRect(r, dx, dy);
    if (!RectsOverlap(moved, panel)) return to;
    // A purely horizontal step is pulled back to the left of the panel, and a purely vertical one
    // is pushed below it.
    if (dy == 0) return Point(to.x - (moved.right - panel.left + 1), to.y);
    if (dx == 0) return Point(to.x, to.y + (panel.bottom - moved.top + 1));
    // A diagonal step backs off along itself in 16.16 fixed point: for (8, 4) the back-offs are
    // (1, 0), (2, 1), (3, 1), and so on. If none of them clears the panel, the last pointer is
    // kept.
    const int n = std::max(std::abs(dx), std::abs(dy));
    const int64_t stepX = int64_t{dx} * 65536 / n;
    const int64_t stepY = int64_t{dy} * 65536 / n;
    for (int k = 1; k <= n; ++k) {
        const int bx = static_cast<int>((k * stepX) >> 16);
        const int by = static_cast<int>((k * stepY) >> 16);
        if (!RectsOverlap(MoveRect(moved, -bx, -by), panel)) return Point(to.x - bx, to.y - by);
    }
    return last;
}

// Pointer (50, 40), piece x 30..79, y 20..59 and area 0..639 x 0..479 give 20..610 x 20..460.
Rect JigsawGrabConfinement(Point pointer, const Rect& piece, const Rect& area) {
    Rect c;
    c.left = pointer.x + area.left - piece.left;
    c.top = area.top + pointer.y - piece.top;
    c.right = area.right - (piece.right - pointer.x);
    c.bottom = area.bottom - (piece.bottom - pointer.y);
    return c;
}

bool JigsawSortByBottom(std::vector<int>& order, std::span<const Rect> rects, int direction) {
    const int n = static_cast<int>(order.size());
    bool changed = false;
    if (n < 2) return false;
    // Gaps halve, rounding up, so 5 entries give gaps 3, 2 and 1. Each gap gets one pass, so one
    // call need not sort the order fully.
    int gap = (n + 1) / 2;
    for (;;) {
        for (int j = 0; j + gap < n; ++j) {
            const int a = rects[static_cast<size_t>(order[j])].bottom;
            const int b = rects[static_cast<size_t>(order[j + gap])].bottom;
            // With direction 1, bottoms [300, 200] become [200, 300].
            if (direction == 1 ? b < a : b > a) {
                std::swap(order[j], order[j + gap]);
                changed = true;
            }
        }
        if (gap == 1) break;
        gap = (gap + 1) / 2;
    }
    return changed;
}

JigsawStateKind JigsawCheckState(const uint8_t* buffer, int size, int n) {
    // A count of 0 means fresh before the record-size check. For n 20, a stored state needs 19 +
    // 120 + 8 = 147 bytes.
    if (buffer == nullptr || size < kJigsawRecordsOffset) return JigsawStateKind::Foreign;
    const int stored = static_cast<int16_t>(ReadLe16(buffer + kJigsawCountOffset));
    if (stored == 0) return JigsawStateKind::Fresh;
    if (stored != n || JigsawStateSize(n) > size) return JigsawStateKind::Foreign;
    return JigsawStateKind::Stored;
}

std::vector<JigsawStored> JigsawReadRecords(const uint8_t* records, int n) {
    std::vector<JigsawStored> out(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = records + kJigsawRecordSize * i;
        out[i].left = static_cast<int16_t>(ReadLe16(p));
        out[i].top = static_cast<int16_t>(ReadLe16(p + 2));
        out[i].orientation = p[4];
        out[i].z = p[5];
    }
    return out;
}

void JigsawWriteRecords(uint8_t* records, std::span<const JigsawStored> pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        uint8_t* p = records + kJigsawRecordSize * i;
        PutLe16(p, static_cast<uint16_t>(pieces[i].left));
        PutLe16(p + 2, static_cast<uint16_t>(pieces[i].top));
        p[4] = pieces[i].orientation;
        p[5] = pieces[i].z;
    }
}

// z values {1, 0, 0} give piece 1, then piece 0, then the unplaced piece 2, so the order is [1, 0,
// 2].
std::vector<int> JigsawStackFromZ(std::span<const JigsawStored> pieces) {
    const int n = static_cast<int>(pieces.size());
    std::vector<int> order;
    std::vector<bool> used(pieces.size(), false);
    for (int z = 0; z < n; ++z)
        for (int i = 0; i < n; ++i)
            if (!used[i] && pieces[i].z == z) {
                used[i] = true;
                order.push_back(i);
                break;
            }
    for (int i = 0; i < n; ++i)
        if (!used[i]) order.push_back(i);
    return order;
}
