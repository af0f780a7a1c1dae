// The screen tour of the console and a new game: the console over the title picture, the name
// asked for, the play level chosen, and the first scene that follows.
#include "tests/screens/screen_tour.h"

namespace {

using screens::Pointer;
using screens::Rect;
using screens::Step;

class MenuTour : public screens::ScreenTour {};

TEST_F(MenuTour, TheConsoleOverTheTitle) {
    Move(3500, 300, 200);
    Shot(4000, Step("console-over-title"));
    Walk({"/D"}, 5000);
}

}  // namespace
