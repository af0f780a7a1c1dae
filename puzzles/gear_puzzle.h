// The gear puzzle (special screen 9): a train of three meshing gears driven by three levers. A
// lever turns its own gear one full turn and the train with it, each gear opposite to its
// neighbour; the puzzle is solved when all three gears stand at 0 at the end of a turn. Every
// visit starts from the same positions; the narration flag and the panel survive visits.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/rect.h"
#include "puzzles/puzzle_dlg.h"

class Canvas;

inline constexpr int kGearLeverFirst = 2200;  // 2200-2202
inline constexpr int kGearCount = 3;
inline constexpr int kGearLeverCells = 7;
inline constexpr int kGearPositions[kGearCount] = {32, 18, 34};
inline constexpr std::array<int, kGearCount> kGearStart = {22, 14, 22};
// Below this many pixels under the dialog's top a lever turns the train backwards.
inline constexpr int kGearLeverSplit = 105;
inline constexpr int kGearMarkerCell = 40;
inline constexpr int kGearMarkerColumns = 6;
inline constexpr int kGearMarkers = 8;

// Dot places (x, y from the gear's position) of the 32- and 34-position gears, and the marker
// places of gear 2: circles round the gears' centres.
extern const std::array<std::array<uint8_t, 2>, 32> kGearDots32;
extern const std::array<std::array<uint8_t, 2>, 34> kGearDots34;
extern const std::array<std::array<uint8_t, 2>, 34> kGearMarkerPlaces;
// The steps between the eight markers of gear 2.
inline constexpr int kGearMarkerSteps[kGearMarkers] = {4, 4, 5, 4, 4, 4, 5, 4};

// The train's arithmetic without drawing.
struct GearTrain {
    std::array<int, kGearCount> position = kGearStart;

    // One step: gears 0 and 2 by the direction, gear 1 the other way, each within its turn.
    void Step(int direction);
    // A lever's whole turn: as many steps as its own gear has positions.
    void Turn(int lever, int direction);
    bool Solved() const { return position == std::array<int, kGearCount>{0, 0, 0}; }
};

// The turning direction of a lever pressed dy pixels below the dialog's top: +1 above the split,
// -1 below it, the middle lever the other way round.
int GearLeverDirection(int lever, int dy);
// The lever's cells while it moves (ended by -1).
const int8_t* GearLeverCells(int dy);

class GearPuzzle : public PuzzleDlg {
public:
    GearPuzzle();

    void OnCommand(Window* sender, int code) override;
    void OnOwnerDraw(odstruct* od) override;
    void RestoreState() override;
    void SaveState() override;

    void DrawGear(Canvas* canvas, int gear);
    void DrawMarkers(Canvas* canvas, int gear);
    void DrawLever(Canvas* canvas, int lever);
    void TurnGears();

    GearTrain& Train() { return train_; }
    int LeverBusy() const { return busy_; }
    const Rect& RepaintRect() const { return repaint_; }

protected:
    bool Load() override;
    // Solved: the board shown a while after the state.
    void AfterSave() override;
    void Init() override;

private:
    struct GearArt {
        Canvas* sheet = nullptr;  // lent by the base: a frame picture
        int x = 0;
        int y = 0;
        int images = 1;
        int columns = 1;
        int rows = 1;
        Canvas* overlay = nullptr;
        int overlayDx = 0;
        int overlayDy = 0;
        int overlayPositions = 1;
        int overlayColumns = 1;
        int overlayRows = 1;
    };
    struct Lever {
        Canvas* strip = nullptr;
        int x = 0;
        int y = 0;
        int cell = 0;
    };
    // Copies cell 'image' of a sheet of columns x rows to (x, y) of the canvas.
    void CopyCell(Canvas* canvas, Canvas* sheet, int columns, int rows, int image, int x, int y);
    void DrawTrain(Canvas* canvas);

    GearTrain train_;
    std::array<GearArt, kGearCount> gears_{};
    std::array<Lever, kGearCount> levers_{};
    int direction_ = 1;
    int steps_ = 0;
    Rect repaint_;
    int busy_ = 0;
};
