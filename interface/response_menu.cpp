/*
 * Lays out, paints and takes clicks for the conversation reply menu. Clear, then AddResponse once
 * per reply, then PlaceAndShow: each added row widens the box and resizes the window, and
 * PlaceAndShow moves it clear of captions or back home. Paint builds the box in a canvas the
 * menu's size over the save-under and copies it to the screen. It also keeps a snapshot of the
 * whole screen, put back after the application regains focus. A click maps to a row through RowAt,
 * and ChooseResponse writes the pick into the script VM, asking the host for the notebook or
 * inventory when the reply's kind needs one.
 */
#include "interface/response_menu.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/script_vm.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/ink_key.h"
#include "graphics/picture_helpers.h"
#include "interface/panel_host.h"
#include "media/movie_player.h"
#include "platform/virtual_keys.h"
#include "windows/resource32.h"
#include "windows/scroll_picture.h"
#include "windows/win_man.h"

#ifdef WARDHALL_PLANTED
#include "core/planted_faults.h"
#endif

namespace {

// The movie overlay with its own window: bit 0 on, bit 7 off.
constexpr int32_t kMciOwnWindowBit = 0x01;
constexpr int32_t kMciNotOwnWindowBit = 0x80;
// The translucent black of the box.
constexpr int kBoxBlendLevel = 64;
// Without the font the rows still get a height that can be hit.
constexpr int kFallbackFontHeight = 16;
// Added to the needed width beside the bullet, the margins and the text.
constexpr int kWidthSlack = 13;

ResponseMargins gMargins;

// True only with bit 0 set and bit 7 clear: 0x01 gives true, 0x81 and 0x80 give false.
bool MciDisplayMode() {
    if (pgUserSettings == nullptr) return false;
    const int32_t bits = pgUserSettings->mciDisplay;
    return (bits & kMciOwnWindowBit) != 0 && (bits & kMciNotOwnWindowBit) == 0;
}

bool CaptionsOn() {
    return pgUserSettings != nullptr && pgUserSettings->captioning != 0;
}

// A plain copy of the picture onto the screen at (x, y).
void CopyToScreen(int x, int y, Canvas* picture) {
    if (pgWinMan == nullptr || picture == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetKeySkip(0);  // the paint bracket puts it back
        screen->Blit(x, y, picture);
    }
    pgWinMan->EndPaint();
}

}  // namespace

ResponseMargins GetResponseMargins() {
    return gMargins;
}

ResponseMenu::ResponseMenu(Window* parent) : Window(0, 0, kResponseMenuWidth, 1, parent, -1, 0) {
    MakeHidden();
    // The smaller margins are written into the shared gMargins, and nothing here sets them back
    // for later menus.
    if (MciDisplayMode()) gMargins = ResponseMargins{2, 3};
    if (pgRes != nullptr) font_ = pgRes->GetAAFont(kResponseFontLibrary, kResponseFont);
    if (font_ == nullptr) DebugPrint(1, "ResponseMenu: font %s not read\n", kResponseFont);
    bullet_ = LoadPicture(nullptr, kResponseBullet);
    if (bullet_ == nullptr) DebugPrint(1, "ResponseMenu: bullet %s not read\n", kResponseBullet);
    int fontHeight = font_ != nullptr ? font_->LineHeight() : 0;
    if (fontHeight <= 0) fontHeight = kFallbackFontHeight;
    // With a 16-pixel font the inset is 2 and a row is 20 high; on a 640x480 screen the home
    // corner is x 640 - 252 = 388 and y 480 - (5*20 + 10) = 370, room for all five rows.
    textInset_ = fontHeight / 8;
    lineHeight_ = fontHeight + 2 * textInset_;
    homeX_ = ScreenWidth() - (kResponseMenuWidth + kResponseRightGap);
    homeY_ = ScreenHeight() - (kMaxResponses * lineHeight_ + 2 * gMargins.outer);
    // One pixel tall at home until replies are added.
    WindowRect(Rect(homeX_, homeY_, homeX_ + kResponseMenuWidth - 1, homeY_, 0));
    SetRestore();
}

ResponseMenu::~ResponseMenu() {
    if (font_ != nullptr && pgRes != nullptr) {
        pgRes->FreeFont(font_);
        pgRes->Delete_Font(font_);
    }
    font_ = nullptr;
}

std::string ResponseMenu::Reply(int i) const {
    if (i < 0 || i >= rowCount_) return {};
    return rows_[i];
}

int ResponseMenu::Kind(int i) const {
    if (i < 0 || i >= rowCount_) return 0;
    // The kind sits in byte 81, past the longest text's terminator at byte 80, so it never
    // overwrites text.
    return rows_[i][kResponseLength - 1];
}

int ResponseMenu::TextWidth(const char* text) const {
    return font_ != nullptr ? font_->TextWidth(text) : 0;
}

void ResponseMenu::Clear() {
    MakeHidden();
    rowCount_ = 0;
    width_ = kResponseMenuWidth;
    restoreSnapshot_ = 0;
}

void ResponseMenu::AddResponse(const char* text, int kind) {
    if (rowCount_ >= kMaxResponses || text == nullptr || text[0] == '\0') return;
    const int n = rowCount_;
    char* row = rows_[n];
    const size_t length = strnlen(text, kResponseTextMax);
    std::memcpy(row, text, length);
    row[length] = '\0';
    row[kResponseLength - 1] = static_cast<char>(kind);

    const ResponseMargins m = gMargins;
    const int bulletW = bullet_ != nullptr ? bullet_->width : 0;
    // The width only grows: a 16-pixel bullet, margins 5 and a 180-pixel text need 219 and 250
    // stays; a 230-pixel text makes it 269.
    width_ = std::max(width_, bulletW + 2 * m.outer + TextWidth(row) + kWidthSlack);
    rowCount_ = n + 1;
    // Three rows of 20 with margins 5 give a height of 70.
    const int h = rowCount_ * lineHeight_ + 2 * m.outer;
    const int right = ScreenWidth() - kResponseRightGap;
    const int left = right - width_;
    int top = Top();
    int bottom = top + h;
    // In this mode the box is pinned with its bottom at y 480 whatever the screen height, and
    // rowRects_ keep each row's screen rectangle for RowAt.
    if (MciDisplayMode()) {
        top = 480 - h;
        bottom = 480;
        for (int i = 0; i < rowCount_; ++i)
            rowRects_[i] = Rect(left + m.outer, top + m.outer + i * lineHeight_, right - m.outer,
                                top + m.outer + (i + 1) * lineHeight_, 0);
        // Four or five rows reach into the movie overlay, which then has to go.
        if (rowCount_ >= 4 && pgMoviePlayer != nullptr) (void)pgMoviePlayer->CloseMciDevice(1);
    }
    WindowRect(Rect(left, top, right, bottom, 0));
}

void ResponseMenu::PlaceAndShow() {
    if (!MciDisplayMode()) {
        if (CaptionsOn()) {
            // The bottom follows from the current top. With top 370, five rows of 20 and margin 5
            // it is 479; against limit 420 the menu moves up 63, so its bottom lands 4 pixels
            // above the line.
            const int bottom = rowCount_ * lineHeight_ + Top() + 2 * gMargins.outer - 1;
            const int limit = ScreenWidth() == 640 ? kCaptionLimitNarrow : kCaptionLimitWide;
            if (bottom >= limit) {
                const int up = bottom - limit + 4;
                WindowRect(Rect(Left(), Top() - up, Right(), Bottom() - up, 0));
            }
        } else {
            // Without captions the menu goes back to homeY_, its bottom moved by the same amount
            // so its height is kept.
            const int dy = homeY_ - Top();
            WindowRect(Rect(Left(), homeY_, Right(), Bottom() + dy, 0));
        }
    }
    ShowHidden();
}

void ResponseMenu::ChooseResponse(int i) {
    if (pgScriptVM == nullptr || i < 0 || i >= rowCount_) return;
    // The script counts replies from 1.
    pgScriptVM->chosenResponse = i + 1;
    const int kind = Kind(i);
    if (kind == kReplyAsksTopic) {
        if (host_ != nullptr) host_->OpenNotebookForPick();
        pgScriptVM->choicesInNotebook = 1;
    } else if (kind == kReplyAsksItem) {
        if (host_ != nullptr) host_->OpenInventoryForPick();
        pgScriptVM->waitingForItem = 1;
    } else {
        pgScriptVM->choiceMade = 1;
    }
}

void ResponseMenu::Reset(int keepVisible) {
    Clear();
    // The screen under the menu goes back first: Hide restores only a window still visible, and
    // a menu left on the screen stays beside the next one when that one is placed elsewhere.
    Hide(1);
    // Cleared only after Hide has had its chance to restore the screen, which needs the window
    // still counted as shown.
    if (keepVisible == 0) visible_ = 0;
    // Hide frees the save-under only while the application is active; the save-under is ours.
    saveUnder_.reset();
    snapshot_.reset();
}

void ResponseMenu::SaveScreen() {
    if (pgWinMan == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        // A new grab only when there is no snapshot or the screen size changed; otherwise the
        // screen is copied into the existing canvas.
        if (snapshot_ == nullptr || snapshot_->width != screen->width ||
            snapshot_->height != screen->height) {
            // Grab gives nothing while the application is inactive: keep what we had.
            std::unique_ptr<Canvas> grabbed =
                screen->Grab(0, 0, screen->width - 1, screen->height - 1);
            if (grabbed != nullptr) snapshot_ = std::move(grabbed);
        } else {
            CanvasStateSaver saved(snapshot_.get());
            snapshot_->SetInk(InkCopy, -1);
            snapshot_->SetKeySkip(0);
            snapshot_->Blit(0, 0, screen);
        }
    }
    pgWinMan->EndPaint();
}

Rect ResponseMenu::RowBox(int i) const {
    const ResponseMargins m = gMargins;
    // In the menu's own pixels: row 1 with rows of 20, margin 5 and width 250 gives the box (8,
    // 28, 242, 42).
    const int top = i * lineHeight_ + m.outer;
    return Rect(m.outer + kResponseRowBorder, top + kResponseRowBorder,
                width_ - m.outer - kResponseRowBorder, top + lineHeight_ - kResponseRowBorder, 0);
}

int ResponseMenu::RowAt(int x, int y) const {
    if (rowCount_ == 0) return -1;
    const bool mci = MciDisplayMode();
    for (int i = 0; i < rowCount_; ++i) {
        if (mci) {
            const Rect& r = rowRects_[i];
            // In this mode the rows were stored in screen coordinates, so no shift is needed.
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return i;
            continue;
        }
        // The box as drawn, edges included: a click lands on the row the player sees there.
        const Rect r = RowBox(i);
        // Screen coordinates turned into the menu's own, the space RowBox uses.
        const int lx = x - Left();
        const int ly = y - Top();
        if (lx >= r.left && lx <= r.right && ly >= r.top && ly <= r.bottom) return i;
    }
    return -1;
}

void ResponseMenu::OnLBDown(int x, int y) {
    const int i = RowAt(x, y);
    if (i < 0) return;
    // A click between rows does nothing; a hit hides the menu before the choice is passed on.
    MakeHidden();
    ChooseResponse(i);
}

void ResponseMenu::OnHelp() {
    (void)Host().ShowHelpTopic(this, kSceneHelpTopic);
}

void ResponseMenu::OnKeyDown(int key) {
    if (key == plat::VK_F1) {
        OnHelp();
        return;
    }
    if (Parent() != nullptr) Parent()->OnKeyDown(key);
}

void ResponseMenu::OnAcquireAppFocus() {
    // Only marks the snapshot for the next Paint or hidden refresh to put back.
    restoreSnapshot_ = 1;
}

void ResponseMenu::OnRefresh(int /*repaint*/) {
    if (IsVisible() && !IsHidden()) {
        Paint();
        return;
    }
    // The snapshot goes back only while the menu is hidden and the script is waiting on a notebook
    // pick.
    if (IsHidden() && !IsVisible() && pgScriptVM != nullptr && pgScriptVM->choicesInNotebook != 0 &&
        snapshot_ != nullptr && restoreSnapshot_ != 0) {
        CopyToScreen(0, 0, snapshot_.get());
        restoreSnapshot_ = 0;
    }
}

void ResponseMenu::DrawRows(Canvas* canvas) {
    const ResponseMargins m = gMargins;
    const int w = canvas->width;
    const int h = canvas->height;
    {
        CanvasStateSaver saved(canvas);
        canvas->fillFlag = 1;
        // Black blended at level 64 over the save-under darkens what is behind the box rather than
        // covering it.
        canvas->SetInk(InkBlend, kBoxBlendLevel);
        canvas->color = gBlackPixel;
        canvas->Rectangle(0, 0, w - 1, h - 1);
        ShadeRect(canvas, Rect(0, 0, w - 1, h - 1, 0), m.bevel, 1);
    }
    AAFont* const savedFont = canvas->aaFont;
    canvas->aaFont = font_;
    for (int i = 0; i < rowCount_; ++i) {
#ifdef WARDHALL_PLANTED
        if (PlantedFault("undrawn-second-reply") && i == 1) continue;
#endif
        // The row's top in the menu's own pixels, used for the bullet and the text.
        const int r = i * lineHeight_ + m.outer;
        {
            CanvasStateSaver saved(canvas);
            ShadeRect(canvas, RowBox(i), 1, 0);
        }
        const int bulletW = bullet_ != nullptr ? bullet_->width : 0;
        if (bullet_ != nullptr)
            BlitKeyed(canvas, m.bevel + m.outer, r + (lineHeight_ - bullet_->height) / 2,
                      bullet_.get(), Rect(0, 0, bullet_->width - 1, bullet_->height - 1, 0), 252, 0,
                      252);
        if (font_ == nullptr) continue;
        // Each text is drawn twice: a black copy one pixel right and down as its shadow, then
        // white on top.
        canvas->color = gBlackPixel;
        canvas->penX = bulletW + m.outer + 9;
        canvas->penY = r + textInset_ + 1;
        font_->DrawText(canvas, rows_[i], 0);
        canvas->color = gWhitePixel;
        canvas->penX = bulletW + m.outer + 8;
        canvas->penY = r + textInset_;
        font_->DrawText(canvas, rows_[i], 0);
    }
    // The canvas's previous font is put back so the menu's font does not stay on it.
    canvas->aaFont = savedFont;
}

void ResponseMenu::Paint() {
    if (!IsVisible() || IsHidden() || pgWinMan == nullptr) return;
    // The screen from before focus was lost goes back before the box is drawn over it.
    if (snapshot_ != nullptr && restoreSnapshot_ != 0) {
        CopyToScreen(0, 0, snapshot_.get());
        restoreSnapshot_ = 0;
    }
    Canvas* model = WinScreen();
    if (model == nullptr) return;
    // The box is built off-screen so the screen receives it in one finished copy.
    std::unique_ptr<Canvas> work = model->CreateCompatible(Width(), Height());
    if (work == nullptr) return;
    work->SetInk(InkCopy, -1);
    // Without a save-under (none is taken while the application is inactive) the box is drawn
    // over black.
    if (saveUnder_ != nullptr) {
        CanvasStateSaver saved(work.get());
        work->SetKeySkip(0);
        work->Blit(0, 0, saveUnder_.get());
    } else {
        work->Clear();
    }
    DrawRows(work.get());
    // Taken before the new box reaches the screen, so this paint's box is not in the snapshot.
    SaveScreen();
    CopyToScreen(Left(), Top(), work.get());
}
