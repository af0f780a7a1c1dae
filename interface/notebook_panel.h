// The notebook panel, as the interpreter uses it so far: redrawing its entries when a choice
// is answered from it. Its page and entries join this class later.
#pragma once

#include "interface/slide_panel.h"

class NotebookPanel : public SlidePanel {
public:
    NotebookPanel() : SlidePanel(nullptr, kDockBottom, "notebook.gif", 0, 0, 0) {}
    ~NotebookPanel() override = default;
    // Redraws the entries, rebuilding them from the notes first when 'rebuild' is set.
    virtual void DrawEntries(int rebuild);
};
