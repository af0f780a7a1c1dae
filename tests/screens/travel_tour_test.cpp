// The screen tour of the travel panel: opened at the left edge of the box room, a destination
// picked, its lock and peek strip; and the forced choice of room 5, the panel held open until
// the player goes.
#include "tests/screens/screen_tour.h"

namespace {

using screens::Face;
using screens::Pointer;
using screens::Pressed;
using screens::Rect;
using screens::Released;
using screens::Step;

class TravelTour : public screens::ScreenTour {
protected:
    // At 640 x 480 the open panel is 321 wide: the strip's second slot, taking in a little of
    // the face around it, and destination 4's picture in it (after the home destination 1); the
    // lock and Go at the foot of the panel, each as its button draws itself.
    static constexpr Rect kSecondSlot{210, 190, 64, 64};
    static Face SecondSlot() { return screens::Destination(4, 215, 195); }
    static Face Lock() { return Released("travlk.gif", 255, 444); }
    static Face Go() { return screens::ClickedAt(Released("travgo.gif", 0, 401), 20, 39); }
    // The lock, pressed, in the peek strip: the panel's last 110 columns at the left edge.
    static Face PeekLock() { return Pressed("travlk.gif", 255 - (321 - 110), 444); }
};

// The pointer rests against the left edge until the panel slides in, then moves onto its face;
// a click picks the second destination; the lock, then the pointer taken away over the view.
TEST_F(TravelTour, TheBoxRoomsTravelPanel) {
    Move(3000, 320, 240);
    Move(3300, 0, 240);
    Move(4300, 150, 120);
    Shot(4600, Step("travel-open").Target(SecondSlot()).Control(Lock()));
    Click(5000, kSecondSlot.x + 28, kSecondSlot.y + 28);
    Shot(5600, Step("travel-destination-picked").Control(Lock()));
    Click(6000, Lock().x + 12, Lock().y + 22);
    Move(6500, 500, 240);
    Move(6600, 600, 120);
    // Of the panel only the strip is left: the view is back where the large picture stood.
    Shot(8000, Step("travel-peek").Control(PeekLock()).Replaced({112, 288, 72, 160}));
    Walk({"/D", "/R1", "/I"}, 9000);
}

// Room 5's set-up opens the panel locked: the player must pick a destination and press Go (or
// double-click it); the journey ends at the travel room, the panel gone. The window is active
// from the start, so the buttons are drawn by the choice itself; the pick repaints the strip,
// whose area reaches under Go and the lock, and both stay whole.
TEST_F(TravelTour, AForcedChoice) {
    Move(3000, 150, 120);
    Shot(3200, Step("travel-modal").Target(SecondSlot()).Control(Go()).Control(Lock()));
    Click(3500, kSecondSlot.x + 28, kSecondSlot.y + 28);
    Shot(4000, Step("travel-modal-picked").Control(Go()).Control(Lock()));
    ClickFace(4300, Go());
    Shot(5500, Step("travel-modal-arrived").Replaced({24, 288, 160, 160}));
    Walk({"/D", "/R5", "/I"}, 6500, {}, 0);
}

}  // namespace
