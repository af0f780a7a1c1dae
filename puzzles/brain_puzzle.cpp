/*
 * Runs the BrainMaze rules inside a puzzle dialog and draws them. Load reads the three level maps
 * and paints the power bar and its label onto the background. Init grabs a clean copy of that
 * background, confines the pointer, plays the opening and starts the tick and drain timers. Mouse
 * moves walk the player through MovePlayer and then test catches; each tick animates, counts down
 * the intro, moves the enemies and redraws every mover through DrawAll. Movers are erased by
 * copying the clean picture over the rectangle they last covered, and reaching the goal or losing
 * all power ends the dialog.
 */
#include "puzzles/brain_puzzle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/ink_key.h"
#include "windows/button.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kPointerStrip = 0;
constexpr int kMarkerStrip = 1;
constexpr int kCoreStrip = 2;
constexpr int kEnemyStrip = 3;
constexpr int kPointerStep = 49;
constexpr int kEnemyFrames = 10;
constexpr int kAnimFrames = 7;
constexpr int kCoreX = 221;
constexpr int kCoreY = 178;
constexpr int kBarLeft = 32;
constexpr int kBarTop = 314;
constexpr int kBarRight = 76;
constexpr int kBarBottom = 458;
constexpr int kLabelX = 54;
constexpr int kLabelY = 462;
constexpr int kConfineLeft = 15;
constexpr int kConfineTop = 15;
constexpr int kConfineRight = 625;
constexpr int kConfineBottom = 465;
constexpr int kSpeechDirectory = 73;
constexpr int kOpeningFile = 36;
constexpr int kIntroFile = 37;
constexpr int kSettleMs = 100;
constexpr int kEntertainmentPeriod = 1710;
constexpr int kGamerPeriod = 1140;
constexpr int kClicked = 100;

// Keeps 15 bits, so the range is 0-32767 whatever RAND_MAX is, as BrainMaze::Random expects.
int CRandom() {
    return std::rand() & 0x7FFF;
}

}  // namespace

// An empty generator falls back to the C runtime's rand; a seeded one passed in makes a run
// repeatable.
BrainPuzzle::BrainPuzzle(BrainMaze::Random random)
    : PuzzleDlg(kBrainRow), maze_(random ? std::move(random) : BrainMaze::Random(CRandom)) {}

bool BrainPuzzle::Load() {
    if (!PuzzleDlg::Load()) return false;
    // Empty rectangles tell DrawEnemy that nothing of that slot is on screen, so its first erase
    // restores nothing.
    for (Rect& r : enemyRects_)
        r = Rect::Empty();
    // LoadLevels answers false if any of the three maps fails, even when the others loaded.
    if (!LoadLevels()) {
        // Without its maps the maze cannot be walked.
        return false;
    }
    maze_.power = kBrainStartPower;
    lastPower_ = maze_.power;
    maze_.spawnCount = 3;
    // Gamer level takes the shorter period, so enemies spawn more often; the countdown starts full
    // either way.
    maze_.spawnPeriod = PuzzleAtGamerLevel() ? kGamerPeriod : kEntertainmentPeriod;
    maze_.spawnCountdown = maze_.spawnPeriod;
    // clean_ is still null here, so the bar goes onto the background only; Init's Grab later
    // carries it into the clean picture.
    DrawPowerBar();
    // The label.
    const char* label = pgRes != nullptr ? pgRes->GetString(kStrPower) : nullptr;
    if (label != nullptr && font_ != nullptr) {
        Canvas* bg = background_.get();
        // The background's own font is swapped out for the label and put back afterwards. The
        // label is centred on kLabelX: a 40-pixel-wide label starts at x 34.
        Font* const saved = bg->font;
        bg->font = font_;
        bg->SetInk(InkCopy, -1);
        bg->SetColor(0xFFFF00);
        bg->DrawFontText(kLabelX - font_->TextWidth(label) / 2, kLabelY, label);
        bg->font = saved;
    }
    return true;
}

BrainPuzzle::~BrainPuzzle() {
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, -1);
    // Releases the confinement Init set, so the pointer can leave the maze area once the dialog is
    // gone.
    if (MouseMan* mouse = Mouse()) mouse->ConfineToScreen();
}

bool BrainPuzzle::LoadLevels() {
    if (pgFileManager == nullptr || info_ == nullptr) return false;
    FileEntry* library = pgFileManager->Open(info_->library, 0);
    if (library == nullptr) return false;
    // A failed level is logged and the loop goes on, so every missing map is reported in one pass.
    bool all = true;
    for (int level = 0; level < kBrainLevels; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "brainlv%d.dat", level + 1);
        uint8_t* bytes = nullptr;
        const int32_t size = pgFileManager->ReadMember(library, name, &bytes);
        // owned frees the member's bytes when the iteration ends, on success and failure alike.
        std::unique_ptr<uint8_t[]> owned(bytes);
        // size is tested before the cast, so a negative count never becomes a huge span length.
        if (bytes == nullptr || size <= 0 ||
            !maze_.LoadLevel(level, {bytes, static_cast<size_t>(size)})) {
            DebugPrint(1, "BrainPuzzle: no maze map %s in %s\n", name, info_->library);
            all = false;
        }
    }
    // The library is closed even when a level failed.
    pgFileManager->Close(library);
    return all;
}

void BrainPuzzle::BeforeModal() {
    if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
}

void BrainPuzzle::AfterModal() {
    if (MouseMan* mouse = Mouse()) mouse->ShowMouse();
}

void BrainPuzzle::Init() {
    PuzzleDlg::Init();
    Canvas* bg = background_.get();
    if (auto* button = Item<Button>(kIdOK)) {
        Canvas* picture = button->FrameGraphic();
        if (picture != nullptr) {
            // The face the button shows at rest, its last frame (the first is the pressed
            // one): the marker is erased from this picture when it passes over the button.
            button->SetFrame(button->NumFrames() - 1);
            const Rect face = button->FrameRect();
            (void)bg->BlitPart(button->Left() - Left(), button->Top() - Top(), picture, face.left,
                               face.top, face.right, face.bottom);
        }
    }
    // The dialog draws a black outline over its background's edge; the movers are erased from
    // this picture, so it carries the outline too, or a sprite crossing the edge leaves a trail.
    {
        CanvasStateSaver saved(bg);
        bg->SetInk(InkCopy, -1);
        bg->fillFlag = 0;
        bg->SetColor(0);
        bg->Rectangle(0, 0, Right() - Left(), Bottom() - Top());
    }
    // The grab comes after the button face, the outline and the power bar are on the background
    // and before any mover is drawn. Restoring from it therefore erases sprites and nothing else.
    clean_ = bg->Grab(0, 0, bg->width - 1, bg->height - 1);
    MouseMan* mouse = Mouse();
    if (mouse != nullptr) {
        // Confines the pointer to dialog coordinates 15-625 by 15-465, 15 pixels in from the edges
        // of the 640 x 480 maze area.
        mouse->ConfineMouse(Left() + kConfineLeft, Top() + kConfineTop, Left() + kConfineRight,
                            Top() + kConfineBottom);
        // The pointer starts on the player, so the first mouse move is measured from where the
        // player stands.
        mouse->SetMousePos(Left() + maze_.player.x, Top() + maze_.player.y);
    }
    // Both countdowns restart on each Init, so a visit begins with the full intro wait and spawn
    // period.
    maze_.introCountdown = kBrainIntroTicks;
    maze_.spawnCountdown = maze_.spawnPeriod;
    DrawCore();
    DrawPlayer(false, true);
    // Skipped once bit 1 of onceFlags is set.
    if (!(onceFlags & 1)) PlayOpening();
    // The maze runs only after the opening: a missing speech raises its error box as it
    // opens, and nothing may drain or come behind it.
    if (pgWinMan != nullptr) {
        pgWinMan->SetTimer(this, kBrainTickTimer, kBrainTickMs);
        pgWinMan->SetTimer(this, kBrainDrainTimer, kBrainDrainMs);
    }
}

void BrainPuzzle::PlayOpening() {
    MouseMan* mouse = Mouse();
    // The dialog is shown inside a paint bracket first, so it is on screen while the speech plays.
    if (!IsVisible() && pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    // The pointer's position is saved and put back after the settle wait, undoing any move made
    // while messages ran.
    int px = 0, py = 0;
    if (mouse != nullptr) mouse->GetMousePos(&px, &py);
    PlayNarration(kSpeechDirectory, kOpeningFile, 1);
    // Only a speech that played holds the intro and the drain back until it is over.
    if (NarrationChannel() >= 0) pendingOnceFlags |= 1;
    Host().WaitWithMessages(kSettleMs, 0);
    if (mouse != nullptr) mouse->SetMousePos(px, py);
}

// ---- drawing ----

void BrainPuzzle::Restore(int left, int top, int right, int bottom) {
    // Before Init grabs clean_ there is nothing to restore from.
    if (clean_ == nullptr) return;
    CopyCanvasRect(background_.get(), clean_.get(), Rect(left, top, right, bottom, 0));
    AddDirtyRect(left, top, right, bottom);
}

Rect BrainPuzzle::DrawSprite(int strip, int frame, int frameHeight, int x, int y) {
    Canvas* picture = Frame(strip);
    if (picture == nullptr || frameHeight <= 0) return Rect::Empty();  // a missing strip
    // Frame n occupies rows from n*frameHeight: with 10-pixel frames, frame 3 is rows 30-39. A
    // frame past the strip's end draws nothing and returns an empty rectangle, which later erases
    // nothing.
    const int top = frame * frameHeight;
    if (top + frameHeight > picture->height) return Rect::Empty();
    Canvas* bg = background_.get();
    PuzzleKeyOn(bg);
    bg->SetInk(InkCopy, -1);
    (void)bg->BlitPart(x, y, picture, 0, top, picture->width - 1, top + frameHeight - 1);
    // The inclusive rectangle returned is what DrawPlayer and DrawEnemy keep, so they erase
    // exactly this sprite later.
    const Rect r(x, y, x + picture->width - 1, y + frameHeight - 1, 1);
    AddDirtyRect(r.left, r.top, r.right, r.bottom);
    return r;
}

void BrainPuzzle::DrawPlayer(bool erase, bool draw) {
    if (erase && !playerRect_.IsEmpty()) {
        Restore(playerRect_.left, playerRect_.top, playerRect_.right, playerRect_.bottom);
        playerRect_ = Rect::Empty();
    }
    if (!draw) return;
    const int x = maze_.player.x;
    const int y = maze_.player.y;
    if (!maze_.PlayerInside()) {
        // The pointer strip's frame and its hot spot come from the same sector index, so the
        // hot-spot pixel lands on the player.
        const int sector = BrainMaze::Sector(x, y);
        playerRect_ =
            DrawSprite(kPointerStrip, sector, kPointerStep, x - kBrainPointerHotSpots[sector][0],
                       y - kBrainPointerHotSpots[sector][1]);
    } else {
        // Inside the maze the marker strip holds seven frames, and the fixed 4-pixel offset places
        // the marker around the player's pixel.
        const Canvas* marker = Frame(kMarkerStrip);
        playerRect_ =
            DrawSprite(kMarkerStrip, maze_.markerFrame,
                       marker != nullptr ? marker->height / kAnimFrames : 0, x - 4, y - 4);
    }
    // The goal is tested on every draw; IsEnded keeps EndDialog to one call when several draws
    // follow.
    if (BrainMaze::InGoal(x, y) && !IsEnded()) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleSolved);
        EndDialog(0);
    }
}

void BrainPuzzle::DrawEnemy(BrainEnemy& e, bool erase, bool draw) {
    // The slot is the element's offset within maze_.enemies, so e must be one of its elements.
    const int slot = static_cast<int>(&e - maze_.enemies.data());
    Rect& r = enemyRects_[slot];
    if (erase && !r.IsEmpty()) {
        Restore(r.left, r.top, r.right, r.bottom);
        r = Rect::Empty();
    }
    // Expiring enemies are erased but never drawn again, which lets ReleaseExpired free their
    // slots in DrawAll.
    if (!draw || !(e.flags & kEnemyActive) || (e.flags & kEnemyExpiring)) return;
    const Canvas* strip = Frame(kEnemyStrip);
    r = DrawSprite(kEnemyStrip, e.frame, strip != nullptr ? strip->height / kEnemyFrames : 0,
                   e.at.x - 4, e.at.y - 4);
}

void BrainPuzzle::DrawCore() {
    const Canvas* core = Frame(kCoreStrip);
    const int h = core != nullptr ? core->height / kAnimFrames : 0;
    // The core's rectangle is restored first, so the previous frame is cleared before the next one
    // is drawn over it.
    if (core != nullptr) Restore(kCoreX, kCoreY, kCoreX + core->width - 1, kCoreY + h - 1);
    (void)DrawSprite(kCoreStrip, maze_.coreFrame, h, kCoreX, kCoreY);
}

void BrainPuzzle::DrawPowerBar() {
    // The bar is 145 rows high (314 to 458), one row per unit of power. For power 100 the split is
    // 359: rows 314-358 go black and 359-458 green. Above 90 is green, 51-90 yellow, 50 and below
    // red.
    const int power = std::clamp(maze_.power, 0, kBrainStartPower);
    const uint32_t colour = power > 90 ? 0x00C000 : power > 50 ? 0xFFFF00 : 0xFF0000;
    const int split = kBarBottom - power + 1;  // the first row of the power
    // Both canvases get the bar, so a mover erased over it restores the current bar and not an old
    // one.
    for (Canvas* canvas : {background_.get(), clean_.get()}) {
        if (canvas == nullptr) continue;
        if (split > kBarTop)
            FillCanvasRect(canvas, Rect(kBarLeft, kBarTop, kBarRight, split - 1, 0), 0);
        if (power > 0)
            FillCanvasRect(canvas, Rect(kBarLeft, split, kBarRight, kBarBottom, 0), colour);
    }
    AddDirtyRect(kBarLeft, kBarTop, kBarRight, kBarBottom);
    // A marker over the bar is drawn again on top of it.
    if (!playerRect_.IsEmpty() && playerRect_.left <= kBarRight && playerRect_.bottom >= kBarTop)
        DrawPlayer(false, true);
    // Callers compare power with lastPower_ so they redraw only on a change.
    lastPower_ = maze_.power;
}

void BrainPuzzle::DrawScorePanel(bool flush) {
    PuzzleScorePanel* panel = Panel();
    if (panel == nullptr) return;
    const Canvas* screen = WinScreen();
    if (screen != nullptr && screen->width >= 800) {
        panel->Draw(WinScreen(), 1);
        return;
    }
    // The background never held the box and the labels, which the first paint put on the screen
    // alone: the flush of this rectangle would leave the values on the maze, so all is drawn.
    panel->Draw(background_.get(), 3);
    const Rect r = panel->PanelRect();
    // The panel's rectangle is in screen coordinates and is shifted into dialog coordinates for
    // the dirty list.
    AddDirtyRect(r.left - Left(), r.top - Top(), r.right - Left(), r.bottom - Top());
    if (flush) FlushDirtyRects();
}

void BrainPuzzle::DrawAll() {
    // Every mover is erased before any is drawn, so no restore wipes a sprite drawn in this pass.
    // The player is drawn last and so lies on top.
    DrawPlayer(true, false);
    for (int i = kBrainEnemySlots - 1; i >= 0; --i)
        DrawEnemy(maze_.enemies[i], true, false);
    maze_.ReleaseExpired();
    DrawCore();
    for (BrainEnemy& e : maze_.enemies)
        DrawEnemy(e, false, true);
    DrawPlayer(false, true);
    FlushDirtyRects();
}

void BrainPuzzle::FlushDirtyRects() {
    PuzzleDlg::FlushDirtyRects();
    // Every flush checks power, so the dialog ends at the first flush after power reaches 0,
    // wherever the loss came from.
    if (maze_.power <= 0 && !IsEnded()) EndDialog(0);
}

// ---- input and clock ----

void BrainPuzzle::OnCommand(Window* sender, int code) {
    if (sender == nullptr || code != kClicked) return;
    // Clicks on OK and Cancel both end the dialog, with no outcome set here.
    if (sender->GetID() == kIdOK || sender->GetID() == kIdCancel) EndDialog(0);
}

void BrainPuzzle::OnOwnerDraw(odstruct* od) {
    if (od != nullptr && Panel() != nullptr && od->window == Panel()) DrawScorePanel(true);
}

void BrainPuzzle::OnMouseMove(int x, int y) {
    if (IsEnded()) return;
    // Targets are converted to dialog coordinates. After each pixel step the player is redrawn and
    // flushed. Answering false once the dialog has ended, for example on reaching the goal, stops
    // the walk.
    const bool reached = maze_.MovePlayer(x - Left(), y - Top(), [this] {
        DrawPlayer(true, true);
        FlushDirtyRects();
        return !IsEnded();
    });
    // Power can change during the walk and again in CheckCatches, so the bar is checked after
    // each.
    if (maze_.power != lastPower_) DrawPowerBar();
    maze_.CheckCatches();
    if (maze_.power != lastPower_) DrawPowerBar();
    FlushDirtyRects();
    if (reached || IsEnded()) return;
    // When the walk stopped short, the pointer is put back on the player and queued mouse messages
    // are dropped. Pointer and marker then agree, and no stale position is replayed.
    if (MouseMan* mouse = Mouse())
        mouse->SetMousePos(Left() + maze_.player.x, Top() + maze_.player.y);
    if (pgWinMan != nullptr) pgWinMan->ClearMouseMessages(this);
}

void BrainPuzzle::OnTimer(int id) {
    PuzzleDlg::OnTimer(id);
    // Nothing runs while the intro speech opens, since an error box's message loop would otherwise
    // run these handlers beneath it.
    if (IsEnded() || openingSpeech_) return;
    switch (id) {
        case kBrainTickTimer: {
            maze_.Tick();
            // The intro countdown waits while the opening (bit 1) is pending. 'first' holds until
            // bit 2 is set or pending, so only the first IntroTick that succeeds gets it.
            if (!(pendingOnceFlags & 1)) {
                const bool first = !((onceFlags | pendingOnceFlags) & 2);
                if (maze_.IntroTick(first)) {
                    // A missing speech raises its error box here, whose loop runs the timers:
                    // the maze holds still and draws nothing over the box until it is gone.
                    openingSpeech_ = true;
                    PlayNarration(kSpeechDirectory, kIntroFile, 0);
                    openingSpeech_ = false;
                    pendingOnceFlags |= 2;
                }
            }
            maze_.MoveEnemies();
            if (maze_.power != lastPower_) DrawPowerBar();
            DrawAll();
            break;
        }
        case kBrainDrainTimer:
            // The drain is held back only while the opening bit alone is pending. The player is
            // redrawn either way, which also tests the goal again.
            if (pendingOnceFlags != 1) {
                maze_.Drain();
                DrawPowerBar();
            }
            DrawPlayer(true, true);
            break;
        case kPuzzleNarrationTimer:
            if (PuzzleScorePanel* panel = Panel()) {
                // A frozen panel stops its seconds counter.
                if (!(panel->counts.flags & kPanelFrozen)) {
                    ++panel->counts.secondsCounter;
                    DrawScorePanel(false);
                }
            }
            break;
        default:
            break;
    }
    FlushDirtyRects();
}
