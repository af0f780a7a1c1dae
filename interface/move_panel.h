// The movement panel, as the game core uses it so far: stopping the viewer's motion. Its
// buttons and drags join this class later.
#pragma once

#include "interface/slide_panel.h"

class MovePanel : public SlidePanel {
public:
    // On the game screen (null: the root).
    explicit MovePanel(Window* parent = nullptr)
        : SlidePanel(parent, kDockBottom, "vpanel.gif", 0, 0, 0) {}
    ~MovePanel() override = default;
    // Ends a drag of the panel and stops the viewer's motion.
    virtual void StopMotion();
};
