/*
 * Runs a puzzle of three meshed gears turned by three levers. A press on a lever animates the
 * lever's picture strip. It then has TurnGears call GearTrain::Step once for each position of that
 * lever's gear. After every step the three gears are redrawn into the background canvas and only
 * repaint_ is copied to the screen. busy_ holds off a second press while a turn is still running.
 * RestoreState puts the train back at kGearStart on every visit, and SaveState writes the
 * positions into the screen's own bytes. A train that ends a turn at all zeros records the solved
 * outcome and ends the dialog, and AfterSave then shows the board.
 */
#include "puzzles/gear_puzzle.h"

#include "core/debug_log.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

const std::array<std::array<uint8_t, 2>, 32> kGearDots32 = {
    {{90, 19},  {103, 21},  {115, 24},  {126, 31},  {140, 40},  {149, 51},  {156, 63},  {160, 76},
     {161, 90}, {160, 104}, {156, 117}, {149, 129}, {140, 140}, {129, 149}, {117, 156}, {104, 160},
     {90, 161}, {76, 160},  {63, 156},  {51, 149},  {40, 140},  {31, 129},  {24, 117},  {20, 104},
     {19, 90},  {20, 76},   {24, 63},   {31, 51},   {40, 40},   {51, 31},   {63, 24},   {76, 20}}};

const std::array<std::array<uint8_t, 2>, 34> kGearDots34 = {
    {{84, 22},   {95, 23},   {106, 26}, {117, 31},  {126, 38},  {133, 47},  {140, 56},
     {144, 67},  {146, 78},  {146, 90}, {144, 101}, {140, 112}, {133, 121}, {126, 130},
     {117, 137}, {106, 142}, {95, 145}, {84, 146},  {73, 145},  {62, 142},  {51, 137},
     {42, 130},  {35, 121},  {28, 112}, {24, 101},  {22, 90},   {22, 78},   {24, 67},
     {28, 56},   {35, 47},   {42, 38},  {51, 31},   {62, 26},   {73, 23}}};

const std::array<std::array<uint8_t, 2>, 34> kGearMarkerPlaces = {
    {{84, 26},  {90, 27},  {96, 29},  {101, 33}, {106, 35}, {110, 39}, {114, 44},
     {116, 50}, {117, 56}, {117, 62}, {116, 68}, {114, 74}, {110, 79}, {106, 83},
     {101, 87}, {96, 90},  {90, 91},  {84, 92},  {78, 91},  {72, 90},  {67, 87},
     {62, 83},  {58, 79},  {54, 74},  {52, 68},  {51, 62},  {51, 56},  {52, 50},
     {54, 44},  {58, 39},  {62, 35},  {67, 31},  {72, 28},  {78, 27}}};

namespace {

constexpr int kGearRow = 6;
constexpr int kClicked = 100;
constexpr int kLeverFrameMs = 160;
constexpr int kStepMs = 40;
constexpr int kSolvedWaitMs = 2000;
constexpr int kNarrationDirectory = 96;
constexpr int kNarrationFile = 16;
constexpr int kDotFrame = 8;
constexpr int kMarkerFrame = 9;
constexpr int kOpenedByte = 0;     // of the screen's own state: 1 once the screen opened
constexpr int kPositionsByte = 1;  // the three positions' low bytes
// Lever cell sequences, each ended by -1 and each coming back to cell 0 so the lever is drawn at
// rest afterwards. The cells index the strip's kGearLeverCells columns.
constexpr int8_t kCellsDown[] = {1, 2, 3, 2, 1, 0, -1};
constexpr int8_t kCellsUp[] = {4, 5, 6, 5, 4, 0, -1};

// Where each gear's picture sheet sits and how it is cut into cells. An overlayFrame of -1 means
// the gear has no overlay, so it also gets no dot.
struct GearLayout {
    int x, y, images, columns, rows, overlayFrame, overlayDx, overlayDy, overlayPositions,
        overlayColumns, overlayRows;
};
constexpr GearLayout kGearLayout[kGearCount] = {
    {21, 258, 4, 2, 2, 6, 53, 57, 32, 8, 4},
    {169, 220, 18, 5, 4, -1, 0, 0, 1, 1, 1},
    {246, 261, 4, 2, 2, 7, 61, 61, 34, 6, 6},
};
constexpr int kLeverX[kGearCount] = {72, 202, 326};
constexpr int kLeverY = 24;

// C++ % keeps the sign of the dividend, so a negative remainder is moved up by count. For example,
// Wrap(-1, 18) gives -1 % 18 = -1, which becomes 17.
int Wrap(int value, int count) {
    const int r = value % count;
    return r < 0 ? r + count : r;
}

}  // namespace

// Gear 1 meshes between gears 0 and 2, so it turns the opposite way. For example, with direction
// +1 and gear 1 at 0, it goes to Wrap(-1, 18) = 17.
void GearTrain::Step(int direction) {
    position[0] = Wrap(position[0] + direction, kGearPositions[0]);
    position[1] = Wrap(position[1] - direction, kGearPositions[1]);
    position[2] = Wrap(position[2] + direction, kGearPositions[2]);
}

// The net effect differs per gear. Lever 0 makes 32 steps, so gear 0 comes back to where it was,
// gear 1 moves by -32 ≡ +4 (mod 18), and gear 2 moves by +32 ≡ -2 (mod 34). An out-of-range lever
// does nothing.
void GearTrain::Turn(int lever, int direction) {
    if (lever < 0 || lever >= kGearCount) return;
    for (int n = 0; n < kGearPositions[lever]; ++n)
        Step(direction);
}

int GearLeverDirection(int lever, int dy) {
    // A press strictly below the split turns backwards. For example, dy = 120 on lever 1 gives -1,
    // which the middle-lever inversion turns into +1.
    const int direction = dy > kGearLeverSplit ? -1 : 1;
    return lever == 1 ? -direction : direction;
}

const int8_t* GearLeverCells(int dy) {
    return dy > kGearLeverSplit ? kCellsDown : kCellsUp;
}

GearPuzzle::GearPuzzle() : PuzzleDlg(kGearRow) {}

bool GearPuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    LoadSounds(Info()->library, "gear%02d.wv", 1, 0);
    return true;
}

void GearPuzzle::RestoreState() {
    PuzzleDlg::RestoreState();
    train_.position = kGearStart;
    // The positions are not read back from the saved bytes, so each visit restarts from
    // kGearStart. Only the opened flag is written here.
    if (uint8_t* own = ScreenData()) own[kOpenedByte] = 1;
}

void GearPuzzle::SaveState() {
    PuzzleDlg::SaveState();
    uint8_t* own = ScreenData();
    if (own == nullptr) return;
    // Positions are at most 33, so each one fits the uint8_t it is cut to.
    for (int g = 0; g < kGearCount; ++g)
        own[kPositionsByte + g] = static_cast<uint8_t>(train_.position[g]);
}

void GearPuzzle::Init() {
    PuzzleDlg::Init();
    for (int g = 0; g < kGearCount; ++g) {
        const GearLayout& l = kGearLayout[g];
        GearArt& art = gears_[g];
        art.sheet = Frame(g);
        art.x = l.x;
        art.y = l.y;
        art.images = l.images;
        art.columns = l.columns;
        art.rows = l.rows;
        art.overlay = l.overlayFrame >= 0 ? Frame(l.overlayFrame) : nullptr;
        art.overlayDx = l.overlayDx;
        art.overlayDy = l.overlayDy;
        art.overlayPositions = l.overlayPositions;
        art.overlayColumns = l.overlayColumns;
        art.overlayRows = l.overlayRows;
        // The lever strips are frames 3 to 5, one per lever, and each lever starts on cell 0, its
        // rest picture.
        levers_[g] = Lever{Frame(3 + g), kLeverX[g], kLeverY, 0};
    }
    const Canvas* last = gears_[2].sheet;
    const int cellW = last != nullptr ? last->width / gears_[2].columns : 1;
    const int cellH = last != nullptr ? last->height / gears_[2].rows : 1;
    // The repaint area starts at gear 0's x and at gear 1's y, which is the smallest of the three
    // y values. It ends at the bottom-right corner of one cell of gear 2's sheet, so each step
    // copies a single rectangle covering all three gears.
    repaint_ = Rect(gears_[0].x, gears_[1].y, gears_[2].x + cellW - 1, gears_[2].y + cellH - 1, 1);
    // The gears are drawn into the background canvas, so the first Show already includes them.
    DrawTrain(Background());
    // Bit 0 of onceFlags marks that the opening narration has played. The show-and-narrate block
    // runs only on the first Init that finds it clear.
    if (onceFlags & 1) return;
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    if (pgWinMan != nullptr) {
        // The dialog is shown inside a paint bracket before the narration starts, so it is on
        // screen while the narration plays.
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    PlayNarration(kNarrationDirectory, kNarrationFile, 1);
    onceFlags |= 1;
    if (mouse != nullptr) mouse->ShowMouse();
}

// Gear 1 is drawn last, so wherever its picture overlaps the outer gears it covers them.
void GearPuzzle::DrawTrain(Canvas* canvas) {
    DrawGear(canvas, 0);
    DrawGear(canvas, 2);
    DrawGear(canvas, 1);
}

void GearPuzzle::CopyCell(Canvas* canvas, Canvas* sheet, int columns, int rows, int image, int x,
                          int y) {
    // A missing picture leaves its part undrawn.
    if (canvas == nullptr || sheet == nullptr || columns <= 0 || rows <= 0) return;
    // Cells are cut row-major from the sheet. For example, gear 1's sheet of 5 columns by 4 rows
    // with image 7 gives sx = 2*w and sy = h.
    const int w = sheet->width / columns;
    const int h = sheet->height / rows;
    if (w <= 0 || h <= 0) return;
    const int sx = (image % columns) * w;
    const int sy = (image / columns) * h;
    // Coordinates are relative to the dialog. Only a target that is the window manager's screen
    // gets the dialog's Left/Top offset and a paint bracket; other canvases are drawn at the plain
    // x, y.
    const bool onScreen = pgWinMan != nullptr && canvas == pgWinMan->Screen();
    if (onScreen) pgWinMan->BeginPaint(nullptr);
    const int ox = onScreen ? Left() : 0;
    const int oy = onScreen ? Top() : 0;
    canvas->SetInk(InkCopy, -1);
    (void)canvas->BlitPart(ox + x, oy + y, sheet, sx, sy, sx + w - 1, sy + h - 1);
    if (onScreen) pgWinMan->EndPaint();
}

void GearPuzzle::DrawGear(Canvas* canvas, int gear) {
    if (gear < 0 || gear >= kGearCount) return;
    const GearArt& art = gears_[gear];
    const int position = train_.position[gear];
    // The sheet can hold fewer images than there are positions. Gear 0 has 4 images for 32
    // positions, so its picture repeats every 4 steps.
    CopyCell(canvas, art.sheet, art.columns, art.rows, position % art.images, art.x, art.y);
    // Only the 34-position gear, gear 2, carries markers. They are drawn before its overlay and
    // dot, so those two lie on top.
    if (kGearPositions[gear] == 34) DrawMarkers(canvas, gear);
    if (art.overlay == nullptr) return;
    CopyCell(canvas, art.overlay, art.overlayColumns, art.overlayRows,
             position % art.overlayPositions, art.x + art.overlayDx, art.y + art.overlayDy);
    Canvas* dot = Frame(kDotFrame);
    if (dot == nullptr) return;
    const auto& place =
        kGearPositions[gear] == 32 ? kGearDots32[position % 32] : kGearDots34[position % 34];
    CopyCell(canvas, dot, 1, 1, 0, art.x + place[0] - dot->width / 2,
             art.y + place[1] - dot->height / 2);
}

void GearPuzzle::DrawMarkers(Canvas* canvas, int gear) {
    Canvas* sheet = Frame(kMarkerFrame);
    if (sheet == nullptr) return;
    const GearArt& art = gears_[gear];
    const int columns = kGearMarkerColumns;
    const int rows = sheet->height / kGearMarkerCell;
    // The marker sheet must be at least 6 cells of 40 pixels wide, and its row count follows from
    // its height.
    if (rows <= 0 || sheet->width < columns * kGearMarkerCell) return;
    int k = train_.position[gear] % static_cast<int>(kGearMarkerPlaces.size());
    // The eight steps add up to 34, so the markers go once round the gear. For example, position
    // 22 places markers at 22, 26, 30, 1, 5, 9, 13 and 18. A marker whose cell row lies past the
    // sheet's rows is skipped, but k still advances.
    for (int t = 0; t < kGearMarkers; ++t) {
        if (k / columns < rows) {
            // Marker k also picks cell k of the sheet, laid out 6 per row. For example, k = 13
            // gives sx = 40 and sy = 80.
            const int sx = (k % columns) * kGearMarkerCell;
            const int sy = (k / columns) * kGearMarkerCell;
            const bool onScreen = pgWinMan != nullptr && canvas == pgWinMan->Screen();
            if (onScreen) pgWinMan->BeginPaint(nullptr);
            const int ox = onScreen ? Left() : 0;
            const int oy = onScreen ? Top() : 0;
            canvas->SetInk(InkCopy, -1);
            (void)canvas->BlitPart(ox + art.x + kGearMarkerPlaces[k][0],
                                   oy + art.y + kGearMarkerPlaces[k][1], sheet, sx, sy,
                                   sx + kGearMarkerCell - 1, sy + kGearMarkerCell - 1);
            if (onScreen) pgWinMan->EndPaint();
        }
        k += kGearMarkerSteps[t];
        if (k >= 34) k -= 34;
    }
}

void GearPuzzle::DrawLever(Canvas* canvas, int lever) {
    if (lever < 0 || lever >= kGearCount || canvas == nullptr) return;
    const Lever& l = levers_[lever];
    if (l.strip == nullptr) return;
    // The strip holds kGearLeverCells frames side by side, and the lever's cell picks one column.
    const int w = l.strip->width / kGearLeverCells;
    if (w <= 0) return;
    const bool onScreen = pgWinMan != nullptr && canvas == pgWinMan->Screen();
    if (onScreen) pgWinMan->BeginPaint(nullptr);
    canvas->SetInk(InkCopy, -1);
    (void)canvas->BlitPart(Left() + l.x, Top() + l.y, l.strip, l.cell * w, 0, l.cell * w + w - 1,
                           l.strip->height - 1);
    if (onScreen) pgWinMan->EndPaint();
}

void GearPuzzle::OnOwnerDraw(odstruct* od) {
    // Only the pressed phase of the owner-draw starts a turn. Control ids 2200 to 2202 map to
    // levers 0 to 2.
    if (od == nullptr || !(od->action & Button::kDrawPressed)) return;
    const int lever = od->controlId - kGearLeverFirst;
    if (lever < 0 || lever >= kGearCount) return;
    // WaitWithMessages pumps messages during the animation, so a second press can arrive mid-turn.
    // It is shown as released and ignored.
    if (busy_) {
        od->action = Button::kDrawReleased;
        return;
    }
    int px = 0, py = 0;
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->GetMousePos(&px, &py);
    // The pointer's y relative to the dialog's top decides both the turn direction and whether the
    // lever animates down or up.
    const int dy = py - Top();
    direction_ = GearLeverDirection(lever, dy);
    busy_ = 1;
    if (mouse != nullptr) mouse->HideMouse(1);
    Canvas* screen = WinScreen();
    for (const int8_t* cell = GearLeverCells(dy); *cell != -1; ++cell) {
        levers_[lever].cell = *cell;
        DrawLever(screen, lever);
        // Each lever cell stays up for 160 ms, so the 6-cell sequence takes about 960 ms before
        // the gears move.
        Host().WaitWithMessages(kLeverFrameMs, 2);
    }
    od->action = Button::kDrawReleased;
    if (mouse != nullptr) mouse->ShowMouse();
    // A lever's turn has as many steps as its own gear has positions. Lever 2, for example, makes
    // 34 steps of 40 ms, about 1.4 s.
    steps_ = kGearPositions[lever];
    TurnGears();
    busy_ = 0;
}

void GearPuzzle::TurnGears() {
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    Canvas* bg = Background();
    for (int n = 0; n < steps_; ++n) {
        train_.Step(direction_);
        DrawTrain(bg);
        PlaySound(0, 0);
        if (pgWinMan != nullptr && bg != nullptr) {
            Canvas* screen = pgWinMan->BeginPaint(nullptr);
            if (screen != nullptr)
                CopyCanvasRect(screen, Left() + repaint_.left, Top() + repaint_.top, bg, repaint_);
            pgWinMan->EndPaint();
        }
        Host().WaitWithMessages(kStepMs, 2);
    }
    if (mouse != nullptr) mouse->ShowMouse();
    // Solved is checked only once the whole turn has ended. The train passing through all zeros
    // midway does not count.
    if (train_.Solved()) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
    }
}

void GearPuzzle::OnCommand(Window* sender, int code) {
    if (sender != nullptr && sender->GetID() == kIdOK && code == kClicked) EndDialog(0);
}

void GearPuzzle::AfterSave() {
    // The solved board appears only when the outcome variable says solved. It stays for 2000 ms
    // with the pointer hidden, and then the dialog hides.
    if (gGameState.GetByteVar(kPuzzleOutcomeVar) != kPuzzleSolved) return;
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) mouse->HideMouse(1);
    ShowPuzzleBoard(*this);
    Host().WaitWithMessages(kSolvedWaitMs, 0);
    Hide(1);
    if (mouse != nullptr) mouse->ShowMouse();
}
