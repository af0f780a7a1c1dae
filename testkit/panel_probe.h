// Puts a panel in a state that its own run reaches only by a long way round, for the tests that
// start there: the panels keep these setters private.
#pragma once

#include "interface/slide_panel.h"
#include "interface/travel_panel.h"

struct PanelProbe {
    static void SetState(SlidePanel& panel, SlidePanel::PanelState state) { panel.SetState(state); }
    // Modal travel running (or not) without the travel panel's own wait.
    static void SetModalTravel(TravelPanel& panel, bool on) { panel.busy_ = on ? 1 : 0; }
    static bool ModalTravel(const TravelPanel& panel) { return panel.busy_ != 0; }
};
