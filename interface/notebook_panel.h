// The notebook panel, as the interpreter uses it so far: redrawing its entries when a choice
// is answered from it. Its page and entries join this class later.
#pragma once

#include "interface/slide_panel.h"

class NotebookPanel : public SlidePanel {
public:
    void DrawEntries(int rebuild) {
        ++drawCount_;
        lastRebuild_ = rebuild;
    }
    int DrawCount() const { return drawCount_; }
    int LastRebuild() const { return lastRebuild_; }

private:
    int drawCount_ = 0;
    int lastRebuild_ = 0;
};
