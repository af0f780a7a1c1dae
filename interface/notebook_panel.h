// The notebook panel, as the interpreter and the game screen use it so far: redrawing its
// entries when a choice is answered from it, closing and clearing it. Its page and entries join
// this class later.
#pragma once

#include "interface/slide_panel.h"

class NotebookPanel : public SlidePanel {
public:
    // On the game screen (null: the root).
    explicit NotebookPanel(Window* parent = nullptr)
        : SlidePanel(parent, kDockBottom, "notebook.gif", 0, 0, 0) {}
    ~NotebookPanel() override = default;
    // Redraws the entries, rebuilding them from the notes first when 'rebuild' is set.
    virtual void DrawEntries(int rebuild);
    // Closed without animation and emptied of its entries.
    virtual void CloseAndClear();
};
