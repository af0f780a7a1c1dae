#include "interface/travel_strip.h"

#include "core/not_built.h"

TravelStrip* pgTravelStrip = nullptr;

int TravelStrip::IsDestinationOpen(int destination) const {
    if (destination < 0 || destination >= kTravelDestinations) return 1;
    return closed_[destination] ? 0 : 1;
}

void TravelStrip::SetDestinationClosed(int destination, bool closed) {
    if (destination >= 0 && destination < kTravelDestinations) closed_[destination] = closed;
}

void TravelStrip::Refresh(int /*repaint*/, int selection) {
    if (selection >= 0) selection_ = selection;
    NotBuiltYet("travel strip pictures");
}
