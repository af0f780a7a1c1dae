// The reply menu of conversations: a translucent dark box at the lower right of the screen with
// one row per reply (a bullet picture and the text). A click on a row hands its number to the
// script; a reply may instead ask for a notebook topic or an inventory item, and then the
// notebook or the inventory panel opens and the answer comes from there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/rect.h"
#include "windows/window.h"

class AAFont;
class Canvas;
class PanelHost;

inline constexpr int kMaxResponses = 5;
// A row: the text (80 characters and its zero) and the kind in the last byte.
inline constexpr int kResponseLength = 82;
inline constexpr int kResponseTextMax = 80;
// The help topics of the game screen: the contents, and conversations (a character scene and the
// reply menu).
inline constexpr int kContentsHelpTopic = 30;
inline constexpr int kSceneHelpTopic = 150;

// Reply kinds; any other value is a plain reply.
inline constexpr int kReplyAsksTopic = 1;
inline constexpr int kReplyAsksItem = 2;

inline constexpr const char* kResponseFontLibrary = "fonts.ls";
inline constexpr const char* kResponseFont = "attitude.mfa";
inline constexpr const char* kResponseBullet = "BUTTON16.TGA";

inline constexpr int kResponseMenuWidth = 250;
// The menu's right edge lies this far inside the screen's.
inline constexpr int kResponseRightGap = 2;
// With captions on, the menu's bottom stays above this line (640 and 800 wide screens).
inline constexpr int kCaptionLimitNarrow = 420;
inline constexpr int kCaptionLimitWide = 500;
// A row's sunken box lies this far inside its line; the box is what takes the row's clicks.
inline constexpr int kResponseRowBorder = 3;

// The margins of every reply menu, for the life of the process: set when a menu is made, the
// smaller pair when the movie overlay has its own window.
struct ResponseMargins {
    int outer = 5;
    int bevel = 4;
};
ResponseMargins GetResponseMargins();

class ResponseMenu : public Window {
public:
    // Hidden on the parent, at its home place, with its save-under on.
    explicit ResponseMenu(Window* parent);
    ~ResponseMenu() override;

    // Hides the menu and removes all replies; the width goes back to 250.
    void Clear();
    // Adds a reply row (at most 5, each cut to 80 characters) with its kind and lays the menu
    // out. A sixth row, a null or an empty text is ignored.
    void AddResponse(const char* text, int kind);
    // Clear of the caption band when captions are on, then shown.
    void PlaceAndShow();
    // The player picked reply i (from 0): kind 1 answers from the notebook, kind 2 with an
    // inventory item, any other kind is the answer itself.
    void ChooseResponse(int i);
    // Everything cleared and freed, for a new or loaded game; without 'keepVisible' the window
    // first counts as not shown.
    void Reset(int keepVisible);
    // The screen the menu lies on (not owned; null for a menu on its own).
    void SetHost(PanelHost* host) { host_ = host; }
    // Copies the whole screen into the menu's snapshot (made on first use).
    void SaveScreen();
    const Canvas* Snapshot() const { return snapshot_.get(); }

    // The row under (x, y), or -1.
    int RowAt(int x, int y) const;
    // Row i's sunken box, in the menu's own pixels: where the row is drawn and clicked.
    Rect RowBox(int i) const;

    int ReplyCount() const { return rowCount_; }
    bool Visible() const { return IsVisible() != 0; }
    std::string Reply(int i) const;
    int Kind(int i) const;
    int MenuWidth() const { return width_; }
    int LineHeight() const { return lineHeight_; }
    int HomeX() const { return homeX_; }
    int HomeY() const { return homeY_; }
    int RestorePending() const { return restoreSnapshot_; }

    void OnHelp() override;
    void OnKeyDown(int key) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int, int) override {}
    void OnRefresh(int repaint) override;
    void OnLoseAppFocus() override {}
    void OnAcquireAppFocus() override;
    void Paint() override;

protected:
    // The text's pixel width in the menu's font.
    virtual int TextWidth(const char* text) const;

private:
    void DrawRows(Canvas* canvas);

    PanelHost* host_ = nullptr;
    char rows_[kMaxResponses][kResponseLength] = {};
    std::unique_ptr<Canvas> snapshot_;
    std::unique_ptr<Canvas> bullet_;
    AAFont* font_ = nullptr;
    Rect rowRects_[kMaxResponses];
    int rowCount_ = 0;
    int width_ = kResponseMenuWidth;
    int lineHeight_ = 0;
    int textInset_ = 0;
    int restoreSnapshot_ = 0;
    int homeX_ = 0;
    int homeY_ = 0;
};
