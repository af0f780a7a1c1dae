/*
 * The fight screen: it loads the field picture, title picture, eight figure strips and two
 * effects, shows the title with its tune, then drives the FightField on a 50 ms timer and draws
 * what it reports. Drawing goes to a work canvas: figures are copied from their strips, each
 * change is collected as a dirty rectangle and copied to the screen once per tick, while shots are
 * single pixels plotted on both the work canvas and the screen. The field calls back through the
 * FightView methods to restore the background under a figure, play an effect, erase shots and
 * report the end. Create must run before Init, and StartPlay moves from the title to play exactly
 * once.
 */
#include "puzzles/fight_game.h"

#include <algorithm>
#include <cstdio>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "game/game_state.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "platform/virtual_keys.h"
#include "puzzles/puzzle_dlg.h"
#include "puzzles/puzzle_sound.h"
#include "windows/button.h"
#include "windows/interface_fonts.h"
#include "windows/mouse_man.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr char kLibrary[] = "special.ls";
constexpr char kBackgroundName[] = "mean.gif";
constexpr char kTitleName[] = "meanttl.gif";
// Strip n is loaded under the two-digit form of n, so strip 3 is mean03.gif.
constexpr char kStripFormat[] = "mean%02d.gif";
constexpr char kEffectFormat[] = "mean%02d.wv";
constexpr int kEffectCount = 2;

constexpr uint32_t kRed = 0xA00000;  // labels, digits and the full bar
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kExitGrey = 0xC8C8C8;
constexpr uint32_t kShotWhite = 0xFFFFFF;
constexpr uint32_t kBoxGrey = 0xE0E0E0;

// The strength that fills the whole bar; DrawStrength scales the hero's strength against it.
constexpr int kFullStrength = 50;
constexpr int kAmmunitionBoxWidth = 30;
constexpr int kAmmunitionBoxHeight = 20;
constexpr int kBarHeight = 20;
// Last column of the 640-pixel field: shots past it are not drawn, and the strength bar ends here.
constexpr int kFieldRight = 639;

// Places of the player's keys in the key bindings.
constexpr int kBoundUp = 2;
// Both of these bound keys make the hero stand up.
constexpr int kBoundEyeLevel = 3;
constexpr int kBoundDown = 4;

// The pointer's place on the dialog while the game runs.
constexpr int kPointerX = 320;
constexpr int kPointerY = 400;

// Gives an empty string when there is no resource manager or no string for the id, so callers can
// measure and draw without checking for null.
const char* String(int id) {
    const char* text = pgRes != nullptr ? pgRes->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

int TextWidth(AAFont* font, const char* text) {
    return font != nullptr ? font->TextWidth(text) : 0;
}

// Converts an RGB colour to the canvas's own pixel value through SetColor, then puts the pen
// colour back; the value can later be plotted without conversion.
uint32_t PixelOf(Canvas* canvas, uint32_t rgb) {
    const uint32_t saved = canvas->color;
    const uint32_t value = canvas->SetColor(rgb);
    canvas->color = saved;
    return value;
}

// The value is already in the canvas's pixel form, from PixelOf or GetPixel, so it goes straight
// into the colour field; the colour is left changed.
void PlotValue(Canvas* canvas, int x, int y, uint32_t value) {
    canvas->color = value;
    canvas->Plot(x, y);
}

}  // namespace

// The outcome variable stays open until GameOver writes the field's outcome, so leaving early
// keeps it.
FightGame::FightGame(FightField::Random random)
    : Dialog(kFightTemplate, nullptr, nullptr), field_(std::move(random)) {
    gGameState.SetByteVar(kPuzzleOutcomeVar, kPuzzleOpen);
    field_.SetView(this);
}

bool FightGame::Create() {
    // The work canvas starts as the title picture; StartPlay later copies the field picture over
    // it.
    background_ = LoadCanvas(kLibrary, kBackgroundName);
    work_ = LoadCanvas(kLibrary, kTitleName);
    if (background_ == nullptr || work_ == nullptr) {
        DebugPrint(1, "FightGame: %s or %s missing in %s; the game does not open\n",
                   kBackgroundName, kTitleName, kLibrary);
        NoteFileFault(FileFault::kNotRead, kLibrary, FaultReason::kDamaged);
        return false;
    }
    // A figure without its strip could be neither drawn nor hit: without all eight the game does
    // not open.
    if (!LoadStrips()) {
        NoteFileFault(FileFault::kNotRead, kLibrary, FaultReason::kDamaged);
        return false;
    }
    // Set before any drawing, so DrawAmmo and DrawStrength do nothing while the title shows.
    titleShowing_ = true;
    PuzzleKeyOn(background_.get());
    PuzzleKeyOn(work_.get());
    // The fonts must be set before DrawLabels, which measures and draws with the large one.
    dialogFont_ = gDialogFont;
    largeFont_ = gCaptionFont;
    DrawLabels();
    skipPosition_ = 0;
    // The hidden skip sequence; an empty string when the puzzle table gives none.
    skip_ = kPuzzleInfo[0].skip != nullptr ? kPuzzleInfo[0].skip : "";
    Customize(background_.get(), 0, dialogFont_, 8, 16, 0, 0, 640, 480);
    gGameState.GetKeyBindings(keyBindings_);
    sounds_.LoadSeries(kLibrary, kEffectFormat, kEffectCount, 0);
    return true;
}

FightGame::~FightGame() {
    if (pgWinMan != nullptr) {
        pgWinMan->KillTimer(this, -1);
        // Still holding the input (the modal loop did not end normally): let go of it.
        if (pgWinMan->FocusCapture() == this) pgWinMan->ReleaseFocusCapture(this);
    }
    // The pointer is shown again only if Init hid it and StartPlay did not already show it.
    if (pointerHidden_) {
        if (MouseMan* mouse = Mouse()) mouse->ShowMouse();
    }
}

// Strip n belongs to side n / 4 and state n % 4, matching the animation table; for example n = 5
// is the enemy's crouching row. A strip narrower than its column count would give frames under one
// pixel wide, so it fails like a missing one. The field receives the strips only once all eight
// have loaded.
bool FightGame::LoadStrips() {
    std::array<Canvas*, kFightStripCount> lent{};
    for (int n = 0; n < kFightStripCount; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, kStripFormat, n);
        strips_[n] = LoadCanvas(kLibrary, name);
        const int columns = kFighterAnimRows[n / 4][n % 4].columns;
        if (strips_[n] == nullptr || strips_[n]->width < columns || strips_[n]->height < 1) {
            DebugPrint(1, "FightGame: strip %s missing or smaller than its %d frames\n", name,
                       columns);
            return false;
        }
        lent[n] = strips_[n].get();
    }
    field_.SetStrips(lent);
    return true;
}

void FightGame::RunDialog() {
    // The pointer is put at (320, 400) inside the dialog before the modal loop starts.
    if (MouseMan* mouse = Mouse()) mouse->SetMousePos(Left() + kPointerX, Top() + kPointerY);
    (void)DoModal();
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kFightTickTimer);
}

// Centring comes first, since the caption and later copies are placed from the dialog's Left and
// Top. The title timer fires every second so that play can begin once the narration ends.
void FightGame::Init() {
    Center();
    DrawExitCaption();
    Capture();
    field_.Start();
    sounds_.Narrate(this, Color24{}, kFightTuneDirectory, kFightTuneFile, 0);
    if (MouseMan* mouse = Mouse()) {
        mouse->HideMouse(1);
        pointerHidden_ = true;
    }
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kFightTitleTimer, kFightTitleMs);
}

void FightGame::Capture() {
    if (pgWinMan == nullptr) return;
    pgWinMan->SetFocusCapture(this, 1);
    SetFocus();
}

void FightGame::StartPlay() {
    // Returns when play has already begun, so the title timer, keys and clicks may all call it.
    if (!titleShowing_) return;
    PuzzleSound().FreeAll();
    if (pgWinMan != nullptr) pgWinMan->KillTimer(this, kFightTitleTimer);
    work_->SetInk(InkCopy, -1);
    // Replaces the title with the field picture, labels included.
    work_->Blit(0, 0, background_.get());
    titleShowing_ = false;
    // Both counters are still at -1 here, so each is drawn in full for the first time.
    DrawAmmo(true);
    DrawStrength(true);
    Paint();
    if (MouseMan* mouse = Mouse(); mouse != nullptr && pointerHidden_) mouse->ShowMouse();
    pointerHidden_ = false;
    if (pgWinMan != nullptr) pgWinMan->SetTimer(this, kFightTickTimer, kFightTickMs);
}

// ---- text ----

void FightGame::DrawText(Canvas* canvas, AAFont* font, int x, int y, const char* text,
                         uint32_t rgb) {
    // The canvas's font and colour are saved and put back, so callers find it as it was.
    if (canvas == nullptr || font == nullptr || text == nullptr) return;
    AAFont* const savedFont = canvas->aaFont;
    const uint32_t savedColor = canvas->color;
    canvas->aaFont = font;
    canvas->SetColor(rgb);
    canvas->penX = x;
    canvas->penY = y;
    canvas->DrawText(text, 0);
    canvas->aaFont = savedFont;
    canvas->color = savedColor;
}

// The labels go onto the field picture, so restoring the background under a figure keeps them. The
// counters start 10 pixels past each label; a label 90 pixels wide puts its value at x 100.
void FightGame::DrawLabels() {
    const char* strength = String(kStrStrength);
    const char* ammunition = String(kStrAmmunition);
    DrawText(background_.get(), largeFont_, 0, kFightStrengthY, strength, kRed);
    DrawText(background_.get(), largeFont_, 0, kFightAmmunitionY, ammunition, kRed);
    strengthX_ = TextWidth(largeFont_, strength) + 10;
    ammunitionX_ = TextWidth(largeFont_, ammunition) + 10;
}

void FightGame::DrawExitCaption() {
    Window* exit = GetDlgItem(kIdOK);
    if (exit == nullptr) return;
    // The shared template's Exit button may carry no text of its own; the puzzles' Exit label
    // stands in for it then.
    const char* text = exit->GetText();
    if (text == nullptr || text[0] == '\0') text = String(kStrExit);
    // Centres the text in the button in dialog coordinates: with a button 100 wide and text 40
    // wide it starts 30 pixels in.
    const int x = exit->Left() - Left() + (exit->Width() - TextWidth(dialogFont_, text)) / 2;
    const int height = dialogFont_ != nullptr ? dialogFont_->LineHeight() : 0;
    const int y = exit->Top() - Top() + (exit->Height() - height) / 2;
    DrawText(background_.get(), dialogFont_, x, y, text, kExitGrey);
}

// ---- drawing ----

void FightGame::AddDirtyRect(const Rect& r) {
    // Until the list is full each rectangle gets its own slot.
    if (dirtyCount_ < kFightDirtyRects) {
        dirty_[dirtyCount_++] = r;
        return;
    }
    // Otherwise the slot whose area grows least on joining r takes it, the first on a tie; a
    // rectangle already inside a slot grows it by 0. The areas are 64-bit so the products cannot
    // overflow.
    int best = 0;
    int64_t bestGrowth = -1;
    for (int i = 0; i < kFightDirtyRects; ++i) {
        const Rect u = dirty_[i].Union(r.left, r.top, r.right, r.bottom);
        const int64_t growth =
            int64_t{u.Width()} * u.Height() - int64_t{dirty_[i].Width()} * dirty_[i].Height();
        if (bestGrowth < 0 || growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    dirty_[best] = dirty_[best].Union(r.left, r.top, r.right, r.bottom);
}

void FightGame::CopyToScreen(const Rect& r) {
    if (pgWinMan == nullptr || work_ == nullptr) return;
    // Clipped to the work canvas, then shifted by the dialog's place on the screen. EndPaint is
    // called even when BeginPaint gave no canvas.
    const Rect clipped = r.Intersect(0, 0, work_->width - 1, work_->height - 1);
    if (clipped.IsEmpty()) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        PuzzleKeyOn(screen);
        screen->BlitPart(Left() + clipped.left, Top() + clipped.top, work_.get(), clipped.left,
                         clipped.top, clipped.right, clipped.bottom);
    }
    pgWinMan->EndPaint();
}

void FightGame::FlushDirtyRects() {
    for (int i = 0; i < dirtyCount_; ++i)
        CopyToScreen(dirty_[i]);
    dirtyCount_ = 0;
}

void FightGame::RestoreUnder(const Fighter& f) {
    // Copies the field picture at the figure's place over the area of its frame, wiping the frame
    // that was drawn there.
    work_->SetInk(InkCopy, -1);
    work_->BlitPart(f.x, f.y, background_.get(), f.x + f.frameRect.left, f.y + f.frameRect.top,
                    f.x + f.frameRect.right, f.y + f.frameRect.bottom);
}

void FightGame::DrawFighters() {
    work_->SetInk(InkCopy, -1);
    // The oldest figures are drawn first, so newer ones cover them.
    field_.ForEachFighter([this](Fighter& f) {
        if (f.strip == nullptr) return;
        const int width = f.Reach() + 1;
        // Frames sit side by side in the strip: with Reach 39 each is 40 wide, and frame 2 covers
        // columns 80 to 119.
        const int left = f.frame * width;
        work_->BlitPart(f.x, f.y, f.strip, left, 0, left + width - 1, f.frameRect.bottom);
        const Rect now = Rect::FromSize(f.x, f.y, width, f.frameRect.bottom + 1);
        // A figure's first drawing marks only where it is now; later drawings mark the union of
        // its old and new places, so the place it left is updated too.
        if (f.flags & kFighterNotDrawn) {
            AddDirtyRect(now);
            f.flags &= ~kFighterNotDrawn;
        } else {
            AddDirtyRect(f.lastDrawn.Union(now.left, now.top, now.right, now.bottom));
        }
        f.lastDrawn = now;
    });
    // Shots go on after the figures so they stay visible, and before the flush so the flushed
    // rectangles include them.
    DrawShots();
    FlushDirtyRects();
    DrawAmmo(true);
    DrawStrength(true);
}

void FightGame::DrawShots() {
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
    const uint32_t white = PixelOf(work_.get(), kShotWhite);
    work_->SetInk(InkCopy, -1);
    for (Shot& s : field_.Shots()) {
        // A shot that is unused or off the field loses its drawn flag, so EraseShots leaves its
        // pixel alone.
        if (!(s.flags & kShotInUse) || s.x < 0 || s.x > kFieldRight) {
            s.flags &= static_cast<uint8_t>(~kShotDrawn);
            continue;
        }
        // The pixel under the shot is kept so EraseShots can put it back. Shots are plotted on the
        // screen directly, outside the dirty list.
        s.savedPixel = work_->GetPixel(s.x, s.y);
        s.flags |= kShotDrawn;
        PlotValue(work_.get(), s.x, s.y, white);
        if (screen != nullptr) PlotValue(screen, Left() + s.x, Top() + s.y, white);
    }
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

void FightGame::EraseShots() {
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->BeginPaint(nullptr) : nullptr;
    work_->SetInk(InkCopy, -1);
    auto& shots = field_.Shots();
    // Erasing in reverse drawing order means that where two shots share a pixel, the earlier
    // shot's saved value, the true background, is written last.
    for (int i = kShotCount - 1; i >= 0; --i) {
        Shot& s = shots[i];
        if (!(s.flags & kShotDrawn)) continue;
        PlotValue(work_.get(), s.x, s.y, s.savedPixel);
        if (screen != nullptr) PlotValue(screen, Left() + s.x, Top() + s.y, s.savedPixel);
        s.flags &= static_cast<uint8_t>(~kShotDrawn);
    }
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
}

void FightGame::DrawAmmo(bool copy) {
    const Fighter* hero = field_.Hero();
    // Redraws only when the count has changed; lastAmmunition_ of -1 forces the first drawing.
    if (titleShowing_ || hero == nullptr || hero->ammunition == lastAmmunition_) return;
    const Rect box(ammunitionX_, kFightAmmunitionY, ammunitionX_ + kAmmunitionBoxWidth,
                   kFightAmmunitionY + kAmmunitionBoxHeight, 0);
    FillCanvasRect(work_.get(), box, kBlack);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", hero->ammunition);
    // The digits are right-aligned against the box's right edge.
    DrawText(work_.get(), largeFont_, box.right - TextWidth(largeFont_, digits), box.top, digits,
             kRed);
    if (copy) CopyToScreen(box);
    lastAmmunition_ = hero->ammunition;
}

void FightGame::DrawStrength(bool copy) {
    const Fighter* hero = field_.Hero();
    if (titleShowing_ || hero == nullptr) return;
    // A negative strength shows as an empty bar.
    const int value = std::max(hero->strength, 0);
    if (value == lastStrength_) return;
    const int bottom = kFightStrengthY + kBarHeight - 1;
    // The first drawing fills the whole bar red. Afterwards black is only added from the new end
    // to the old, so the bar never grows back.
    if (lastStrength_ == -1) {
        FillCanvasRect(work_.get(), Rect(strengthX_, kFightStrengthY, kFieldRight, bottom, 0),
                       kRed);
        barEnd_ = kFieldRight;
        if (copy) CopyToScreen(Rect(strengthX_, kFightStrengthY, kFieldRight, bottom, 0));
    }
    // With strengthX_ at 100 and strength 25, end is 540 * 25 / 50 + 100 - 1 = 369; at full
    // strength it is 639, and nothing is blackened.
    const int end = (640 - strengthX_) * value / kFullStrength + strengthX_ - 1;
    if (end < barEnd_) {
        FillCanvasRect(work_.get(), Rect(end, kFightStrengthY, barEnd_, bottom, 0), kBlack);
        if (copy) CopyToScreen(Rect(end, kFightStrengthY, barEnd_, bottom, 0));
        barEnd_ = end;
    }
    lastStrength_ = value;
}

void FightGame::DrawGameOverBox() {
    const char* text = String(kStrGameOver);
    const int w = TextWidth(largeFont_, text) / 2;
    // The box is centred on x 320: it reaches half the text's width past 280 and 360, and the text
    // starts at 320 minus that half.
    const Rect box(280 - w, 145, 360 + w, 195, 0);
    FillCanvasRect(work_.get(), box, kBoxGrey);
    {
        // The saver puts the canvas's fill flag and colour back when the block ends.
        CanvasStateSaver saved(work_.get());
        work_->fillFlag = 0;
        work_->SetColor(kBlack);
        work_->Rectangle(box.left + 10, box.top + 10, box.right - 10, box.bottom - 10);
    }
    DrawText(work_.get(), largeFont_, 320 - w, 160, text, kBlack);
    CopyToScreen(box);
}

void FightGame::Paint() {
    if (!visible_ || pgWinMan == nullptr || work_ == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        PuzzleKeyOn(screen);
        screen->Blit(Left(), Top(), work_.get());
    }
    pgWinMan->EndPaint();
    // The whole work canvas is now on the screen, so the pending rectangles are dropped.
    dirtyCount_ = 0;
    PaintPuzzleSurround(*this);
}

// ---- the figures' requests ----

void FightGame::PlayEffect(int n) {
    sounds_.Play(n, 0);
}

void FightGame::GameOver() {
    // The field has already recorded its outcome, 1 or 5, before it calls here.
    gGameState.SetByteVar(kPuzzleOutcomeVar, field_.Outcome());
    // The box goes on once this tick's figures are drawn, so that none is drawn over it.
    boxPending_ = true;
}

// ---- input ----

void FightGame::OnKeyDown(int key) {
    // Escape always leaves; during the title any other key starts play, and F1 and F4 open help.
    if (key == plat::VK_ESCAPE) {
        EndDialog(0);
    } else if (titleShowing_) {
        StartPlay();
    } else if (key == plat::VK_F1 || key == plat::VK_F4) {
        RunPuzzleHelpKey(this, key, kFightHelpTopic);
    } else if (!field_.IsOver()) {
        PlayKey(key);
    }
}

void FightGame::PlayKey(int key) {
    Fighter* hero = field_.Hero();
    if (hero == nullptr) return;
    switch (key) {
        case plat::VK_SPACE:
            field_.Fire(*hero);
            return;
        case plat::VK_LEFT:
            field_.StartWalk(*hero, -1);
            return;
        case plat::VK_RIGHT:
            field_.StartWalk(*hero, 1);
            return;
        case plat::VK_UP:
        case plat::VK_DOWN:
            ToggleCrouch();
            return;
        default:
            break;
    }
    // The player's own keys count only when they are none of the keys above.
    if (key == keyBindings_[kBoundUp] || key == keyBindings_[kBoundEyeLevel])
        field_.StandUp(*hero);
    else if (key == keyBindings_[kBoundDown])
        field_.Crouch(*hero);
}

void FightGame::ToggleCrouch() {
    Fighter* hero = field_.Hero();
    if (hero == nullptr) return;
    // Falling and fallen figures ignore the toggle.
    if (hero->state == kFighterStanding)
        field_.Crouch(*hero);
    else if (hero->state == kFighterCrouching)
        field_.StandUp(*hero);
}

void FightGame::OnKeyUp(int key) {
    Fighter* hero = field_.Hero();
    if (titleShowing_ || field_.IsOver() || hero == nullptr) return;
    // Releasing an arrow stops the walk only for a standing hero; the state is left as it is.
    if ((key == plat::VK_LEFT || key == plat::VK_RIGHT) && hero->state == kFighterStanding)
        hero->flags &= ~kFighterWalking;
}

void FightGame::OnChar(int ch) {
    if (ch == plat::VK_ESCAPE) {
        EndDialog(0);
    } else if (titleShowing_) {
        StartPlay();
    } else if (!field_.IsOver() && PuzzleSkipKey(skip_.c_str(), &skipPosition_, ch)) {
        EndDialog(0);
    }
}

template <typename Event>
bool FightGame::PassOn(int x, int y, Event event) {
    if (pgWinMan == nullptr) return false;
    // The capture is released so the window search can find a control under the pointer. It is
    // taken back unless the event ended the dialog, for example a click on Exit.
    pgWinMan->ReleaseFocusCapture(this);
    Window* under = pgWinMan->InWindow(this, x, y);
    const bool taken = under != nullptr && under != this;
    if (taken) event(under);
    if (!IsEnded()) Capture();
    return taken;
}

void FightGame::OnLBDown(int x, int y) {
    if (titleShowing_) {
        StartPlay();
        return;
    }
    const bool taken = PassOn(x, y, [x, y](Window* w) { w->OnLBDown(x, y); });
    Fighter* hero = field_.Hero();
    // A left click no control took fires the hero's gun.
    if (!taken && !field_.IsOver() && hero != nullptr) field_.Fire(*hero);
}

void FightGame::OnLBUp(int x, int y) {
    (void)PassOn(x, y, [x, y](Window* w) { w->OnLBUp(x, y); });
}

void FightGame::OnRBDown(int /*x*/, int /*y*/) {
    if (titleShowing_)
        StartPlay();
    else
        ToggleCrouch();
}

void FightGame::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    const int id = sender->GetID();
    if ((id == kIdOK || id == kIdCancel) && code == Button::kClicked) EndDialog(0);
}

void FightGame::OnTimer(int id) {
    if (id == kFightTitleTimer) {
        // Play begins on the first title tick after the tune has finished.
        if (titleShowing_ && sounds_.NarrationEnded()) StartPlay();
    } else if (id == kFightTickTimer) {
        // Once the game is over ticks do nothing, so the game-over box stays on top.
        if (titleShowing_ || field_.IsOver()) return;
        field_.Tick();
        DrawFighters();
        // The box is drawn after this tick's figures, so none is drawn over it.
        if (boxPending_) {
            boxPending_ = false;
            DrawGameOverBox();
        }
    } else {
        Dialog::OnTimer(id);
    }
}
