// The screen tour of the puzzle screens of the lock room (/R9), the study (/R30), the phone room
// (/R2) and the wall room (/R16): each screen as it opens, played or solved, and what is left once
// it is solved or left. The screens that keep a score show its panel at the Gamer level, so those
// rooms are walked by a player of that level.

#include "game/game_state.h"
#include "testkit/save_game_writer.h"
#include "tests/screens/screen_tour.h"
#include "windows/string_ids.h"

namespace {

using screens::Caption;
using screens::DialogButton;
using screens::Face;
using screens::Owner;
using screens::Pointer;
using screens::PuzzleExit;
using screens::Rect;
using screens::Step;

class PuzzleTour : public screens::ScreenTour {
protected:
    // The run's player, "GAMER", plays at the Gamer level.
    void AtTheGamerLevel() { PutLastPlayer("GAMER", 1); }
    // Clicks at (x, y) 'count' times, 'gap' ms apart from 'ms'; the time after the last.
    int Clicks(int ms, int gap, int x, int y, int count) {
        for (int n = 0; n < count; ++n, ms += gap)
            Click(ms, x, y);
        return ms;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The lock room: the colour keypad, the letter keypad, the telephone's two variants and the
// set-time clocks, each opening when the one before closes. None keeps a score, so the run is
// at the Entertainment level.

namespace {

class LockRoomTour : public PuzzleTour {
protected:
    // The colour keys' pictures (each over its shape's middle, where a press is taken): the
    // answer 2504153 is yellow, white, red, black, blue, white, green.
    static constexpr Rect kRed{300, 140, 60, 60};
    static constexpr Rect kBlue{400, 150, 60, 60};
    static constexpr Rect kYellow{200, 150, 60, 60};
    static constexpr Rect kGreen{300, 320, 60, 60};
    static constexpr Rect kBlack{400, 270, 60, 60};
    static constexpr Rect kWhite{200, 270, 60, 60};
    // The clocks' faces (a press on a face's left 70 pixels turns it back an hour, elsewhere
    // forward) and Set Time.
    static Rect ClockFace(int clock) { return {kFaceLeft[clock], 170, 140, 139}; }
    static constexpr int kFaceLeft[3] = {52, 250, 449};
    static constexpr Rect kSetTime{350, 321, 142, 19};
    // The yellow key (dialog 1038's button 2202), released, as its picture shows it. The keys
    // take no clicks themselves: a click on one reaches the keypad, which finds the key under it.
    static Face YellowKey() {
        Face key = screens::TemplatePicture(1038, 2202);
        key.owner = {"KeypadPuzzle", 1038};
        return key;
    }
    // A clock's face at 12 o'clock: the first face of its sheet (plate0n.gif of special.ls,
    // faces 140 x 139 four to a row), drawn onto the screen's picture.
    static Face ClockAtTwelve(int clock) {
        Face face{
            "plate0" + std::to_string(clock) + ".gif", 1, 0, kFaceLeft[clock], 170, "special.ls"};
        face.part = {0, 0, 140, 139};
        return face;
    }
    // Set Time, its label printed into its picture in the program's font.
    static Caption SetTime() {
        return {kSetTime, screens::ShippedText(kStrSetTime),
                0xA87C54, screens::kProgramFont,
                false,    {"Button", 2200}};
    }
};

TEST_F(LockRoomTour, TheKeypadsTheTelephoneAndTheClocks) {
    Move(3000, 600, 240);
    Shot(3500, Step("puzzle-colour-keypad").Control(YellowKey()));
    // A key's press waits for its tone, so the keys are a second apart.
    int ms = 4000;
    for (const Rect& key : {kYellow, kWhite, kRed, kBlack, kBlue, kWhite, kGreen}) {
        Click(ms, key.x + 30, key.y + 30);
        ms += 1000;
    }
    Move(ms, 600, 240);
    Shot(ms + 1500, Step("puzzle-letter-keypad"));
    TypeKeys(ms + 2000, "LANTERN", 300);
    Shot(ms + 4500, Step("puzzle-letter-keypad-typed"));
    Key(ms + 5000, "RETURN");
    Shot(ms + 5600, Step("puzzle-letter-keypad-solved"));
    ms += 9000;
    Shot(ms, Step("puzzle-telephone"));
    ms = TypeKeys(ms + 500, "20175553104", 300);
    Shot(ms + 1000, Step("puzzle-telephone-first-number"));
    ms = TypeKeys(ms + 1500, "9085551234", 300);
    Shot(ms + 1000, Step("puzzle-telephone-solved").Control(PuzzleExit(0x9C9C9C)));
    Click(ms + 1500, 600, 465);
    // The second variant looks as the first until dialled: pictured waiting for the last digit
    // of its short number.
    ms = TypeKeys(ms + 3000, "31", 300);
    Shot(ms + 300, Step("puzzle-telephone-second-variant"));
    Key(ms + 500, "4");
    Shot(ms + 700, Step("puzzle-telephone-rings").With(Pointer::None));
    ms += 4000;
    const Owner clocks{"ClockPuzzle"};
    Shot(ms, Step("puzzle-set-time-clocks")
                 .Control(ClockAtTwelve(0), clocks)
                 .Control(ClockAtTwelve(1), clocks)
                 .Control(ClockAtTwelve(2), clocks));
    // The first stage's hours: 7, 16 and 1 o'clock, from 12 a.m.
    ms = Clicks(ms + 500, 600, ClockFace(0).x + 105, 240, 7);
    ms = Clicks(ms, 600, ClockFace(1).x + 35, 240, 8);
    ms = Clicks(ms, 600, ClockFace(2).x + 105, 240, 1);
    Shot(ms + 500, Step("puzzle-set-time-clocks-turned").Control(SetTime()));
    Click(ms + 1000, kSetTime.x + 71, kSetTime.y + 9);
    Shot(ms + 2000, Step("puzzle-set-time-clocks-stage").Control(PuzzleExit(0xC45C04)));
    Click(ms + 2500, 600, 465);
    Shot(ms + 4000, Step("puzzle-set-time-clocks-left"));
    Walk({"/D", "/R9", "/I"}, ms + 5000);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The study: the briefcase lock, the gears, both braille screens and the letter grid, each
// keeping a score, walked at the Gamer level: each shows its score panel at the top right.

namespace {

class StudyTour : public PuzzleTour {
protected:
    // The briefcase's three wheels: a click rolls a wheel on by one digit.
    static Rect Wheel(int w) { return {kWheelLeft[w], 252, 39, 105}; }
    static constexpr int kWheelLeft[3] = {356, 412, 470};
    // The gears' levers: a click on a lever's upper half turns its gear forward.
    static constexpr Rect kLeftLever{73, 68, 52, 130};
    static constexpr Rect kMiddleLever{203, 68, 37, 130};
    // The first braille screen's first letter cell.
    static constexpr Rect kBrailleCell{185, 289, 45, 64};
    // A wheel at 0: the last of its roll's four pictures (brief00.gif of special.ls), drawn by
    // its button.
    static Face WheelAtZero(int w) {
        return {"brief00.gif", 4, 3, kWheelLeft[w], 252, "special.ls"};
    }
    // A lever at rest, part of the screen's picture (gear.gif).
    static Face Lever(const Rect& r) {
        Face face{"gear.gif", 1, 0, r.x, r.y, "special.ls"};
        face.part = r;
        return face;
    }
    // The first braille cell, empty, part of the screen's picture (braille.gif), above the
    // yellow bar that marks the cell typed next.
    static Face EmptyCell() {
        Face face{"braille.gif", 1, 0, kBrailleCell.x, kBrailleCell.y, "puzzle.ls"};
        face.part = {kBrailleCell.x, kBrailleCell.y, kBrailleCell.width, kBrailleCell.height - 3};
        return face;
    }

    // Sets the wheels to the three digits, one click 600 ms apart (a roll takes 200 ms);
    // the time after the last.
    int SetWheels(int ms, const char* digits) {
        for (int w = 0; w < 3; ++w)
            ms = Clicks(ms, 600, Wheel(w).x + 19, 270, digits[w] - '0');
        return ms;
    }
};

TEST_F(StudyTour, TheBriefcaseTheGearsTheBrailleAndTheLetterGrid) {
    AtTheGamerLevel();
    Move(3000, 600, 240);
    Shot(3500, Step("puzzle-briefcase")
                   .Control(WheelAtZero(0), Owner{"Button", 2200})
                   .Control(WheelAtZero(1), Owner{"Button", 2201})
                   .Control(WheelAtZero(2), Owner{"Button", 2202}));
    // 271 828 182: a right group flashes the lamp (1.5 s) and rolls the wheels back to 000.
    SetWheels(4000, "271");
    SetWheels(12000, "828");
    int ms = SetWheels(26000, "182");
    Shot(ms - 200, Step("puzzle-briefcase-solved"));
    ms += 2000;
    Shot(ms, Step("puzzle-gears")
                 .Control(Lever(kLeftLever), Owner{"Button", 2200})
                 .Control(Lever(kMiddleLever), Owner{"Button", 2201}));
    // The left lever once, then the middle one three times, each turn 2.5 s.
    ms = Clicks(ms + 500, 2500, kLeftLever.x + 26, 100, 1);
    ms = Clicks(ms, 2500, kMiddleLever.x + 18, 100, 3);
    Shot(ms - 500, Step("puzzle-gears-solved").With(Pointer::None));
    ms += 3500;
    Shot(ms, Step("puzzle-braille").Control(EmptyCell(), Owner{"StaticText", 2200}));
    ms = TypeKeys(ms + 500, "LIG", 300);
    Shot(ms + 500, Step("puzzle-braille-typed"));
    Key(ms + 1000, "ESCAPE");
    ms += 2500;
    Shot(ms, Step("puzzle-braille-second"));
    ms = TypeKeys(ms + 500, "LIGHT", 300);
    Shot(ms - 100, Step("puzzle-braille-second-solved").FrameOnly());
    ms += 5000;
    Shot(ms, Step("puzzle-letter-grid"));
    ms = TypeKeys(ms + 500, "IDABERGTRUSTTHENIGHTOTTOLINDAHLWALKBYTHEHARBOURMORNIN", 150);
    Shot(ms + 500, Step("puzzle-letter-grid-typed"));
    Key(ms + 1000, "G");
    Shot(ms + 2500, Step("puzzle-letter-grid-solved"));
    Walk({"/D", "/R30", "/I"}, ms + 3500);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The phone room: the video phone, which keeps no score: a call, then (the room loaded again from
// a saved game) a message played, then (loaded once more) Exit with a message seen before.

namespace {

class PhoneRoomTour : public PuzzleTour {
protected:
    // The first row's contact: contact 3 (string 6003; the room's set-up lists 3, 7, 15, 16 and
    // 17), in the list's green.
    static Caption FirstContact() {
        return {
            {48, 41, 332, 23}, screens::ShippedText(6003), 0x00C600, screens::kDialogFont, false,
            {"ListBox", 2501}};
    }
    // The phone's buttons (dialog 1014), released; Dial below its lamp, which the phone lights.
    static Face PhoneButton(int id) { return screens::TemplatePicture(1014, id); }
    static Face DialBelowItsLamp() {
        Face face = PhoneButton(2202);
        face.part = {0, 22, 83, 19};
        face.y += 22;
        return face;
    }
    // The load dialog's Load.
    static constexpr Rect kLoad{486, 62, 120, 28};
    // The Yes of the question whether to delete the messages seen, and the question.
    static constexpr Rect kYes{244, 262, 62, 24};

    // The player "CALLER" and a saved game of theirs in the phone room in which contact 2's
    // message has been seen (the room's set-up marks only contacts 0 and 1 unseen).
    void PutCaller() {
        PutLastPlayer("CALLER", 0);
        testkit::SaveGameContents save;
        save.name = "CALLER";
        save.yearsSince1900 = 126;
        save.month = 2;
        save.day = 9;
        save.hour = 20;
        save.minute = 15;
        save.comment = "At the phone";
        save.room = testkit::kSamplePhoneRoom;
        testkit::PutStateWord(save, kRoomOffset, testkit::kSamplePhoneRoom);
        testkit::PutStateByte(save, kContactFlagsOffset + 2, 5);
        Put("games/CALLER.001", testkit::SaveGameBytes(save));
    }
    // F3 and the saved game loaded: the phone room's set-up opens the phone again. 'ms' is the
    // time of F3; the time after.
    int LoadAgain(int ms) {
        Key(ms, "F3");
        Shot(ms + 1000, Step("puzzle-video-phone-load").Control(DialogButton(1000, 1, kLoad)));
        Click(ms + 1500, kLoad.x + 60, kLoad.y + 14);
        // The Message lamp blinks: taken while it shows the count.
        Shot(ms + 4500,
             Step("puzzle-video-phone-again").Control(PhoneButton(1), Owner{"Button", 1}));
        return ms + 5000;
    }
};

TEST_F(PhoneRoomTour, TheVideoPhone) {
    PutCaller();
    Move(3000, 600, 240);
    // The Message lamp blinks (400 ms on, 400 off): taken while it shows the count.
    Shot(3900, Step("puzzle-video-phone").Control(FirstContact()));
    Click(4000, 90, 52);
    Shot(4500,
         Step("puzzle-video-phone-contact").Control(DialBelowItsLamp(), Owner{"Button", 2202}));
    // Contact 3 has no call: Dial leaves the phone open. Contact 7 is called.
    Click(4700, 310, 340);
    Click(5200, 90, 75);
    Click(5700, 310, 340);
    Shot(7000, Step("puzzle-video-phone-calling"));
    int ms = LoadAgain(7500);
    Click(ms, 140, 340);
    Shot(ms + 1500, Step("puzzle-video-phone-message"));
    ms = LoadAgain(ms + 2000);
    Click(ms, 79, 345);
    Shot(ms + 1000, Step("puzzle-video-phone-delete-question")
                        .Control(DialogButton(4, 6, kYes, screens::kFocusedCaptionInk))
                        .Reads({{100, 190, 440, 80},
                                screens::ShippedText(kStrDeleteViewed),
                                screens::kCaptionInk,
                                screens::kDialogFont,
                                false,
                                {}}));
    Click(ms + 1500, 275, 274);
    Shot(ms + 3500, Step("puzzle-video-phone-left"));
    Walk({"/D", "/R2", "/I"}, ms + 4500);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The wall room: the magnetic key, the brick wall, the cell door lock and the circuit board, each
// opening when the one before is left; walked at the Gamer level, where the key, the wall and the
// board show their score panels (the cell door keeps none). On the wall a brick is dropped where
// nothing holds it.

namespace {

class WallRoomTour : public PuzzleTour {
protected:
    // The brick lying lowest beside the wall, and the gap in the wall's bottom row it fills.
    static constexpr Rect kLooseBrick{20, 270, 60, 60};
    static constexpr Rect kBottomGap{230, 350, 60, 60};
    // A brick's picture (cbrick%02d.gif of jigsaw.ls): the one lying lowest is brick 11, the
    // upper two 5 and 6.
    static Face Brick(int n, const Rect& at) {
        char name[16];
        std::snprintf(name, sizeof name, "cbrick%02d.gif", n);
        return {name, 1, 0, at.x, at.y, "jigsaw.ls"};
    }
    // The other two loose bricks, and the doorway's first cell in the row under the lintel.
    static constexpr Rect kUpperBrick{20, 130, 60, 60};
    static constexpr Rect kMiddleBrick{20, 200, 60, 60};
    static constexpr Rect kDoorway{290, 170, 60, 60};

    // Drags with the left button from (x0, y0) to (x1, y1) in four moves from 'ms'.
    void Drag(int ms, int x0, int y0, int x1, int y1) {
        Move(ms, x0, y0);
        Add(std::to_string(ms + 20) + " down left " + std::to_string(x0) + " " +
            std::to_string(y0) + "\n");
        for (int k = 1; k <= 4; ++k)
            Move(ms + 20 + 60 * k, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
        Add(std::to_string(ms + 340) + " up left " + std::to_string(x1) + " " + std::to_string(y1) +
            "\n");
    }
};

TEST_F(WallRoomTour, TheMagneticKeyTheBrickWallTheCellDoorAndTheCircuitBoard) {
    AtTheGamerLevel();
    Move(3000, 600, 240);
    // The opening shows the key's three patterns a second each, the pointer hidden.
    Shot(3200, Step("puzzle-magnetic-key-opening").With(Pointer::None));
    Shot(5000, Step("puzzle-magnetic-key").Control(PuzzleExit(0xFFFFFF)));
    Click(6000, 600, 465);
    Shot(8000, Step("puzzle-brick-wall")
                   .Control(Brick(11, kLooseBrick), Owner{"BrickPuzzle"})
                   .Control(PuzzleExit(0xF7F7F7)));
    Drag(8500, kLooseBrick.x + 30, kLooseBrick.y + 30, kBottomGap.x + 30, kBottomGap.y + 30);
    Shot(9500, Step("puzzle-brick-wall-placed")
                   .Control(Brick(5, kUpperBrick), Owner{"BrickPuzzle"})
                   .Control(PuzzleExit(0xF7F7F7)));
    // The upper loose brick dropped into the doorway with nothing under it: outlined in red and
    // explained by speech the first time. While it would fall no other brick can be taken: a
    // press on one outlines it again, now without speech, for half a second.
    Drag(10000, kUpperBrick.x + 30, kUpperBrick.y + 30, kDoorway.x + 30, kDoorway.y + 30);
    Shot(10700, Step("puzzle-brick-wall-unstable"));
    Shot(12500,
         Step("puzzle-brick-wall-explained").Control(Brick(6, kMiddleBrick), Owner{"BrickPuzzle"}));
    Click(13000, kMiddleBrick.x + 30, kMiddleBrick.y + 30);
    Shot(13200, Step("puzzle-brick-wall-unstable-again"));
    Shot(14000, Step("puzzle-brick-wall-outline-gone").Control(PuzzleExit(0xF7F7F7)));
    Click(14500, 600, 465);
    Shot(16500, Step("puzzle-cell-door").Control(PuzzleExit(0xF7F7F7)));
    Click(17000, 600, 465);
    Shot(19000, Step("puzzle-circuit-board").Control(PuzzleExit(0x0094FF)));
    Click(19500, 600, 465);
    Shot(21000, Step("puzzle-circuit-board-left"));
    Walk({"/D", "/R16", "/I"}, 22000);
}

}  // namespace
