// The verb menu: a click on an object in the 3-D view asks the object's script entry which verbs
// it offers, shows up to four animated verb icons around the click, and runs the entry again
// with the verb the player picks. The icons animate while the pointer rests on them and then name
// their verb in a tip. They are drawn straight onto the screen (nothing is saved under them; the
// next 3-D frame paints over them), in a row above or below the click, a column beside it near
// the left or right edge, or an arc in a corner.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/rect.h"
#include "windows/dialog.h"

class AnimClip;
class TipWindow;

inline constexpr int kVerbMenuTemplate = 1018;
inline constexpr int kVerbMenuTimer = 31;
inline constexpr int kVerbMenuTimerMs = 55;
inline constexpr int kVerbMenuHelpTopic = 100;
inline constexpr int kMaxMenuVerbs = 4;
inline constexpr int kVerbRows = 9;
// The release of the click that opened the menu comes within these ticks: a release over no
// icon before then is ignored.
inline constexpr int kVerbReleaseGraceTicks = 3;
inline constexpr const char* kVerbLibrary = "GRAPHICS.LS";

// One verb: its bit in a verb mask, the string that names it, its animation in GRAPHICS.LS and
// the icon's size in pixels.
struct VerbInfo {
    int32_t bit;
    int32_t tipId;
    const char* animation;
    int32_t width;
    int32_t height;
};
extern const VerbInfo kVerbInfo[kVerbRows];
// The order in which a mask's bits become icons; only the first four set are shown.
extern const uint16_t kVerbMenuOrder[kVerbRows];
// The row of kVerbInfo that carries the bit; -1 for none.
int VerbRow(int bit);

// Where the icons go. Cells are the ellipses behind the icons, pictures the icons themselves;
// each rectangle's right and bottom are its left and top plus its size, and a point on any of
// its edges is inside.
struct VerbLayout {
    Rect menu;
    Rect cells[kMaxMenuVerbs];
    Rect pictures[kMaxMenuVerbs];
};
// Lays out 'count' (1-4) icons of the kVerbInfo rows 'rows' around the click (x, y) on a screen
// of screenW x screenH.
VerbLayout PlaceVerbIcons(const int* rows, int count, int screenW, int screenH, int x, int y);

class VerbMenu : public Dialog {
public:
    static constexpr int kHelpTopic = 100;

    // Made on 'parent' (null: the root) with no verbs.
    explicit VerbMenu(Window* parent);
    ~VerbMenu() override;

    // Takes the verb into the first free slot: 1, or 0 when four are held or the bit is no
    // verb of the table.
    int AddVerb(int bit);
    // Shows the menu at the click and runs it modally: the chosen verb's bit, or -1 when the
    // menu closed without a choice. With releaseChooses a button release chooses too.
    int Run(int x, int y, int releaseChooses);
    // Ends the menu with icon 'index' (its bit), or with no verb for a negative index.
    void Choose(int index);
    // Stops the timer, takes the tip down, puts back what each icon covered and frees the clips.
    void Close();
    // The first icon whose picture holds the point, edges included; -1 for none.
    int HitTest(int x, int y) const;
    void ClearVerbs();

    void OnHelp() override;
    void OnKeyDown(int key) override;
    void OnLBUp(int x, int y) override;
    void OnRefresh(int repaint) override;
    void OnLoseAppFocus() override;
    void OnAcquireAppFocus() override {}
    void OnTimer(int id) override;
    void Paint() override;

    int VerbCount() const { return verbCount_; }
    int VerbBit(int i) const { return verbBits_[i]; }
    int Result() const { return verbResult_; }
    int Chosen() const { return chosen_; }
    int Hovered() const { return hovered_; }
    int ClipFinished() const { return clipFinished_; }
    int Ticks() const { return ticks_; }
    TipWindow* Tip() const { return tip_.get(); }
    const AnimClip* Clip(int i) const { return clips_[i].get(); }
    const Rect& MenuRect() const { return menuRect_; }
    const Rect& CellRect(int i) const { return cellRects_[i]; }
    const Rect& PictureRect(int i) const { return pictureRects_[i]; }

protected:
    void Init() override;

private:
    void LayOut();
    void StopHover();
    void DropTip();

    Rect menuRect_;
    int chosen_ = 0;
    int verbResult_ = -1;
    int verbBits_[kMaxMenuVerbs] = {};
    int rows_[kMaxMenuVerbs] = {};
    // A slot whose animation did not open keeps its icon without a clip.
    std::unique_ptr<AnimClip> clips_[kMaxMenuVerbs];
    Rect pictureRects_[kMaxMenuVerbs];
    Rect cellRects_[kMaxMenuVerbs];
    int hovered_ = -1;
    int clipFinished_ = 0;
    int releaseChooses_ = 0;
    int clickX_ = 0;
    int clickY_ = 0;
    int ticks_ = 0;
    std::unique_ptr<TipWindow> tip_;
    int verbCount_ = 0;
};

// Asks the region's entry for its verbs and, when it offers any, lets the player choose one
// and runs the entry with it: 1 when the entry ran with a chosen verb, else 0. The menu opens on
// 'screen', the game screen (without one, on the root).
int ShowVerbMenu(Window* screen, int region, int x, int y, int releaseChooses);
// Not called by the game: reached through the message dispatcher alone. It would choose icon n
// of the open verb menu; no open menu is ever recorded, so it does nothing.
void EndVerbMenu(int n);
