// The travel panel, as the game core uses it so far: its sliding state, busy flag and
// opened-by-script flag. The modal travel choice stands in until the panel is built.
#pragma once

#include "interface/slide_panel.h"

class TravelPanel : public SlidePanel {
public:
    // On the game screen (null: the root).
    explicit TravelPanel(Window* parent = nullptr)
        : SlidePanel(parent, kDockLeft, "trav.gif", 0, 0, 0) {}
    ~TravelPanel() override = default;
    // Modal travel: the panel opened locked until a destination is chosen or it is closed.
    virtual void RunTravel(int n);
    // Modal travel is running.
    int busy = 0;
    int openedByScript = 0;
};
