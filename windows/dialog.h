// A window built from a dialog template of the program's resources: sized and placed in dialog
// units (or by Customize), one control per template item (their texts read with the caption
// attribute language), run modally (DoModal) or modelessly (DoModeless). It paints a texture or a
// shaded fill, a bevelled border and a caption bar with a centred title, can be dragged by the
// caption, presses its default button on Enter and turns F1 into a click of control 9. Every game
// dialog and screen derives from it; a derived class sets up its controls in Init.
#pragma once

#include <cstdint>

#include "graphics/rect.h"
#include "windows/caption_attributes.h"
#include "windows/mouse_cursor.h"
#include "windows/window.h"

class AAFont;
class Canvas;
class Resource32;
struct DialogTemplateItem;

class Dialog : public Window {
public:
    // The caption of the template item parsed last.
    static char szCaption[kCaptionBufferSize];

    // Not opened yet: the template is read by DoModal or DoModeless. A null source means pgRes.
    Dialog(int templateId, Resource32* source, Window* parent);
    ~Dialog() override;

    // Look and geometry, before the template is loaded: texture and font when not null; tile
    // always (border 5 when tiled, 0 when not); units, width and height when above 0; x and y
    // when 0 or more.
    void Customize(Canvas* texture, int tile, AAFont* font, int xUnit, int yUnit, int x, int y,
                   int width, int height);
    void BorderWidth(int n) { border_ = n < 0 ? 0 : n; }
    void SetOpaque() {
        if (!visible_) transparent_ = 0;
    }
    void SetTransparent() {
        if (!visible_) transparent_ = 1;
    }
    void MakeNonMoveable() { notMoveable_ = 1; }

    // Reads the template, opens the dialog and makes its controls: 1, or 0 when the template is
    // missing (an error box is shown) or damaged (a debug line is written).
    int LoadTemplate();
    // Runs until the dialog ends; the EndDialog result (-1 when the user exit ended the loop),
    // 0 when the template could not be loaded.
    int DoModal();
    // wait != 0: as DoModal without the focus capture. wait 0: shown and left open; 0.
    int DoModeless(int wait);
    void EndDialog(int result);
    // Takes back an end not yet acted on: the modal loop runs on.
    void WithdrawEnd() {
        ended_ = 0;
        result_ = -1;
    }
    int GetResult() const { return result_; }
    int IsEnded() const { return ended_; }
    // Clears the ended mark, so that a loop of the dialog's own can run until EndDialog again.
    void ClearEnded() { ended_ = 0; }
    // The first direct child with that id.
    Window* GetDlgItem(int id);
    // That child as a T (Button, Entry, ListBox, ...); null when there is none or it is of another
    // type. The type test is exact: a Radio is not a Button here.
    template <class T>
    T* Item(int id) {
        Window* w = GetDlgItem(id);
        return w != nullptr && w->Type() == T::kType ? static_cast<T*>(w) : nullptr;
    }

    int GetTemplateId() const { return templateId_; }
    int GetBorder() const { return border_; }
    int GetCaptionHeight() const { return captionHeight_; }
    Rect GetCaptionBar() const { return captionBar_; }
    int IsDragging() const { return dragging_; }
    Rect GetDragBand() const { return dragBand_; }

    void OnSetText() override;
    void OnCancel() override { EndDialog(2); }
    void OnHelp() override;
    void OnKeyDown(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void SetEnterKeyToDefault() override;
    void ClearEnterKeyDefault() override;
    // What Type() answers; Dialog::Item looks a control up by it.
    static constexpr int kType = kTypeDialog;
    int Type() override { return kType; }
    void Show() override;
    void Paint() override;

protected:
    // Called after the controls exist and before the dialog is shown.
    virtual void Init() {}
    // One control from a template item whose position and size are already in screen pixels.
    virtual void CreateControl(const DialogTemplateItem& item);
    // Draws (or, drawn again, erases) the dotted drag band.
    void DrawSelRect(const Rect& band);
    // Shifts w and all its descendants without drawing.
    static void MovePosition(Window* w, int dx, int dy);

private:
    AAFont* CaptionFont() const;
    void SaveLook();
    void RestoreLook();
    void MoveBandTo(int x, int y);

    int ended_ = 0;
    int result_ = -1;
    int templateId_;
    int transparent_ = 0;
    Resource32* source_;
    Rect captionBar_;
    Rect dragBand_;
    int dragging_ = 0;
    int grabX_ = 0;
    int grabY_ = 0;
    int captionHeight_ = 0;
    uint8_t notMoveable_ = 0;
    int heldCapture_ = 0;
    Canvas* texture_ = nullptr;  // not owned
    int tile_ = 1;
    AAFont* font_ = nullptr;       // not owned
    AAFont* savedFont_ = nullptr;  // not owned
    MouseCursor savedCursor_;      // the pointer before the dialog took it; kind 0 when none
    int xUnit_;
    int yUnit_;
    int x_ = -1;
    int y_ = -1;
    int width_ = 0;
    int height_ = 0;
    int border_ = 5;
    int inHelp_ = 0;
};
