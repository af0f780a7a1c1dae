// The screen tour of the console and a new game: the console over the title picture, the name
// asked for, the play level chosen, and the first scene that follows with its replies; and a new
// game begun from the console during a conversation.
#include "tests/screens/screen_tour.h"

namespace {

using screens::Pointer;
using screens::Rect;
using screens::Step;

class MenuTour : public screens::ScreenTour {
protected:
    // The console (the narrow one, at x 69, y 0, over a 640 x 480 screen): New Game, as its
    // button draws itself.
    static screens::Face NewGame() { return screens::Released("connew.gif", 69 + 51, 0); }
    // The play level dialog (1005): the Gamer radio button, clear or set, and OK (its caption
    // yellow while it has the focus, white once the radio button has it).
    static screens::Mark Gamer(bool set) {
        return {screens::Mark::Kind::kRadio, kGamerBox, set, {"Radio", 2402}};
    }
    static constexpr Rect kGamerBox{210, 90, 15, 15};
    static constexpr Rect kOk{462, 50, 64, 28};
    static screens::Caption Ok(uint32_t ink) { return screens::DialogButton(1005, 1, kOk, ink); }

    // The console over the title, its New Game clicked, the name typed (dumped at 'nameShot'
    // ms) and taken with Enter.
    void UpToThePlayLevel(int nameShot) {
        Move(3500, 300, 200);
        Shot(4000, Step("console-over-title").Control(NewGame()));
        Click(4500, 180, 19);
        TypeKeys(5000, "ANN");
        Shot(nameShot, Step("new-game-name"));
        Key(6000, "RETURN");
    }
};

// From the console's New Game the name is typed and taken with Enter; the play level is left
// at Entertainment and taken with OK; the keeper's scene offers its three replies.
TEST_F(MenuTour, ANewGameAtTheEntertainmentLevel) {
    UpToThePlayLevel(5500);
    Shot(6500, Step("play-level"));
    Key(7000, "RETURN");
    // The console has gone from the top; the title picture is the scene's.
    Shot(8000, Step("scene-first-replies").Cleared({0, 0, 640, 88}));
    Walk({"/D"}, 9000);
}

// The same at the Gamer level: its radio button clicked where the dialog shows it, then OK.
// The scene that follows looks as it does at the Entertainment level (the same picture). Here
// the window is made active only after the logo, so the console opened while the program was
// not active and saved nothing under it: New Game still takes it away before its dialog.
TEST_F(MenuTour, ANewGameAtTheGamerLevel) {
    // The name dumped where its field's caret blinks as in the other walk's dump.
    UpToThePlayLevel(5700);
    Shot(6500, Step("play-level").Control(Gamer(false)).Control(Ok(screens::kFocusedCaptionInk)));
    Click(7000, kGamerBox.x + 8, kGamerBox.y + 8);
    Shot(7500, Step("play-level-gamer").Control(Gamer(true)).Control(Ok(screens::kCaptionInk)));
    Click(8000, kOk.x + 30, kOk.y + 12);
    Shot(9000, Step("scene-first-replies").Cleared({0, 0, 640, 88}));
    Walk({"/D"}, 10000, {}, 2900);
}

// New Game from the console while the keeper's replies are offered: the scene begins again and
// looks as it does after the title (the same picture). The new game's dialog was off the screen
// before the old conversation was cleared; put back after, it brought back the part of the old
// replies it had covered, under the new ones.
TEST_F(MenuTour, ANewGameDuringAConversation) {
    Move(3000, 320, 300);
    Move(3300, 320, 0);
    Shot(4500, Step("console-over-scene").Control(NewGame()));
    Click(5000, 180, 19);
    TypeKeys(5500, "ANN");
    Key(6000, "RETURN");
    Key(7000, "RETURN");
    Shot(8000, Step("scene-first-replies").Cleared({0, 0, 640, 88}));
    Walk({"/D", "/C1", "/I"}, 9000);
}

}  // namespace
