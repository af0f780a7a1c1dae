// The rules of the piece puzzles without drawing: reference points, nearest targets, snapping,
// the solved test, turning, keeping pieces inside the play area and off the score panel, the
// pointer's confinement while a piece is held, stacking by bottom edge and the stored state.
// JigsawDlg drives them; the tests call them with tables.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/rect.h"

inline constexpr int kJigsawMaxPieces = 50;
inline constexpr int kJigsawMaxPictures = 40;
inline constexpr int kJigsawMaxTargets = 256;

// Piece flags.
inline constexpr uint8_t kPieceNearest = 0x02;
inline constexpr uint8_t kPieceAnyTurn = 0x04;
inline constexpr uint8_t kPieceRefBottom = 0x08;
inline constexpr uint8_t kPieceRefMiddle = 0x10;
inline constexpr uint8_t kPieceRefCentre = 0x20;
inline constexpr uint8_t kPieceFixed = 0x40;

// Puzzle-state buffer layout after the panel record.
inline constexpr int kJigsawCountOffset = 17;
inline constexpr int kJigsawRecordsOffset = 19;
inline constexpr int kJigsawRecordSize = 6;

// Rectangles are inclusive.
int RectWidth(const Rect& r);
int RectHeight(const Rect& r);
bool RectsOverlap(const Rect& a, const Rect& b);
Rect MoveRect(const Rect& r, int dx, int dy);

// The point snapping and the nearest-target search compare with targets: the top-left corner, or
// the horizontal centre (0x20), the bottom edge (0x08) or the vertical centre (0x10).
Point JigsawReferencePoint(const Rect& r, uint8_t flags);

// The first target nearest to the point by max + min / 4; -1 without targets. Targets for which
// 'skip' says true are passed over.
template <typename Skip>
int JigsawNearestTargetIf(Point ref, std::span<const Point> targets, Skip skip) {
    int best = 9999;
    int found = -1;
    for (size_t t = 0; t < targets.size(); ++t) {
        if (skip(static_cast<int>(t))) continue;
        int ax = targets[t].x - ref.x;
        int ay = targets[t].y - ref.y;
        ax = ax < 0 ? -ax : ax;
        ay = ay < 0 ? -ay : ay;
        const int d = (ax > ay ? ax : ay) + ((ax < ay ? ax : ay) >> 2);
        if (d < best) {
            best = d;
            found = static_cast<int>(t);
        }
    }
    return found;
}
int JigsawNearestTarget(Point ref, std::span<const Point> targets);

// The targets of a target file: signed 16-bit little-endian x and y pairs, as many whole pairs
// as the bytes hold up to kJigsawMaxTargets; the rest is ignored.
std::vector<Point> JigsawReadTargets(std::span<const uint8_t> bytes);

// The step a drop snaps the piece by: false when it keeps its place (turned without 0x04, or
// farther than the tolerance on either axis).
bool JigsawSnapStep(const Rect& r, uint8_t flags, uint8_t orientation, Point target, int tolerance,
                    int* dx, int* dy);

// The base solved test: every piece at orientation 0 with its top-left corner within tolerance
// of its target; with 'secondSet' also every piece i at orientation 4 within tolerance + 2 of
// target (count + i).
struct JigsawPlacement {
    Rect rect;
    uint8_t orientation = 0;
    Point target;
};
bool JigsawAllPlaced(std::span<const JigsawPlacement> pieces, int tolerance,
                     std::span<const Point> targets, int targetCount, bool secondSet);

// Turning a face from orientation 'from' to 'to': quarter turns and direction (+1 clockwise,
// forward; -1 backward); the shorter way, ties forward.
struct JigsawTurn {
    int quarters = 0;
    int direction = 1;
};
JigsawTurn JigsawTurnPlan(int from, int to);

// Moves r back inside the area's right and bottom edges; then, when a panel is given (screen
// coordinates, with the dialog's origin at 'origin' on a screen of screenW x screenH), off it by
// the shorter of the two pushes.
Rect JigsawKeepInside(const Rect& r, const Rect& area, const Rect* panel, Point origin, int screenW,
                      int screenH);

// The pointer (x, y) for a held piece whose rectangle in screen coordinates is r at the last
// pointer position: moved so that the piece does not cover the panel.
Point JigsawKeepOffPanel(Point last, const Rect& r, const Rect& panel, Point to);

// Where the pointer may go while the piece is held at the pointer (x, y), so that the piece stays
// in the play area (all in the same coordinates).
Rect JigsawGrabConfinement(Point pointer, const Rect& piece, const Rect& area);

// Shell-sort-like passes over the pieces listed bottom to top by their bottom edges; direction
// 1 puts lower pieces (larger bottom) above. True when the order changed.
bool JigsawSortByBottom(std::vector<int>& order, std::span<const Rect> rects, int direction);

// One piece's stored record.
struct JigsawStored {
    int16_t left = 0;
    int16_t top = 0;
    uint8_t orientation = 0;
    uint8_t z = 0;
};

// Whether a puzzle-state buffer of 'size' bytes holds a state of n pieces that can be read: the
// stored count is n and the records, the once-only byte and the subclass word fit.
enum class JigsawStateKind { Fresh, Stored, Foreign };
JigsawStateKind JigsawCheckState(const uint8_t* buffer, int size, int n);
// The once-only byte's offset for n pieces; the subclass word is 4 bytes after it.
inline constexpr int JigsawOnceOffset(int n) {
    return kJigsawRecordsOffset + kJigsawRecordSize * n;
}
inline constexpr int JigsawStateSize(int n) {
    return JigsawOnceOffset(n) + 8;
}
std::vector<JigsawStored> JigsawReadRecords(const uint8_t* records, int n);
void JigsawWriteRecords(uint8_t* records, std::span<const JigsawStored> pieces);

// The stacking order, bottom first, from the stored z values: for z = 0 to n - 1 the first piece
// with that z; pieces whose z is missing or repeated follow in index order, so every piece is in
// the order once.
std::vector<int> JigsawStackFromZ(std::span<const JigsawStored> pieces);
