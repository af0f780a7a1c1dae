// The progress window (dialog 1020): a small modeless dialog with a title, a percentage and a
// bar, shown while the 3-D world loads or reloads. It keeps the screen under it and puts it back
// when it ends. The caller makes it, begins it, advances it any number of times, ends it and
// deletes it; between those calls the caller keeps running and pumping messages.
#pragma once

#include "graphics/rect.h"
#include "windows/dialog.h"

inline constexpr int kProgressTemplate = 1020;
// The controls of the template.
inline constexpr int kProgressTitleId = 2071;
inline constexpr int kProgressBarId = 2072;  // only its rectangle is used
inline constexpr int kProgressPercentId = 2073;
inline constexpr int kProgressCaptionId = 2074;  // shown only at debug level 1 and above
// The texts are kept in buffers of this size (longer ones are cut).
inline constexpr int kProgressTextSize = 128;
// The block size of CopyWithProgress.
inline constexpr int kProgressCopyBlock = 8192;

class ProgressDlg : public Dialog {
public:
    // Not shown yet. 'total' is the amount that means 100 percent; null texts are empty.
    ProgressDlg(Window* parent, float total, const char* title, const char* caption);

    // Shows the dialog modelessly with nothing done and draws the bar's frame.
    void Begin();
    // Adds to the amount done (never beyond the total), writes the percentage, fills the bar.
    void Advance(float amount);
    // Hides the dialog, putting back the screen under it.
    void End();
    // Both texts, used the next time the dialog is shown.
    void SetTexts(const char* title, const char* caption);

    float Total() const { return total_; }
    float Done() const { return done_; }
    // The percentage shown: done x 100 / total, truncated.
    int Percent() const;
    // The bar's rectangle in screen coordinates (inclusive); empty before Begin.
    Rect BarRect() const { return bar_; }
    // The x of the bar's right end at a percentage.
    int BarEnd(int percent) const;
    const char* Title() const { return title_; }
    const char* Caption() const { return caption_; }

    // The dialog, the bar's sunken frame and the bar as far as it has come.
    void Paint() override;

    static constexpr Color24 kFillColor{37, 200, 254};  // blue, green, red
    static constexpr Color24 kLightColor{122, 221, 254};
    static constexpr Color24 kDarkColor{1, 176, 235};

protected:
    void Init() override;

private:
    void DrawBar(Canvas* screen, int percent);
    // The bar's sunken frame and the bar as far as it has come.
    void DrawBarAndFrame();

    float total_;
    float done_ = 0;
    char title_[kProgressTextSize] = {};
    char caption_[kProgressTextSize] = {};
    Color24 fill_ = kFillColor;
    Color24 light_ = kLightColor;
    Color24 dark_ = kDarkColor;
    Rect bar_ = Rect::Empty();
    int begun_ = 0;
};

// Copies the source file into the destination (which must exist; none: the source is only read)
// in blocks of 8,192 bytes, advancing the dialog (when given) by each block's length. 1 on
// success, 0 on failure. The destination is replaced whole once every block has been read, so a
// copy that fails leaves it as it was.
int CopyWithProgress(ProgressDlg* dialog, const char* source, const char* destination);
