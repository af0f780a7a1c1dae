// The travel panel, as the game core uses it so far: its sliding state, busy flag and
// opened-by-script flag. The modal travel choice joins this class later.
#pragma once

#include "interface/slide_panel.h"

class TravelPanel : public SlidePanel {
public:
    int busy = 0;
    int openedByScript = 0;
};
