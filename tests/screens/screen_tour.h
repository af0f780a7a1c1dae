// The screen tour's harness: a walk through the sample game, headless, with an input script that
// dumps the screen (Alt+F10) at each step and writes the frame last shown beside it. Each dump
// is compared pixel for pixel with the step's reference picture, tests/screens/expected/<step>.png
// (expected-player/ for the player's sample, tests/screens/player_tour.h), and every dump is
// checked whatever its reference says:
//   - the pointer is drawn once: the frame shown differs from the dump (which leaves the pointer
//     out) in the pointer's picture at the pointer's place and nowhere else, and the dump itself
//     holds no picture of the arrow (one left behind);
//   - no pixel has the see-through colour, magenta;
//   - the rectangles the step names hold nothing of the screen before: a "cleared" one is all one
//     colour, a "replaced" one has no 8 x 8 block (of its own grid) the same as the previous
//     step's dump there;
//   - the controls where the next clicks go are drawn: a picture button (a Face) whole, every
//     pixel of the face it draws of itself in its place; any other control (a rectangle: a
//     dialog button, a tab, a reply row, a hint row, a puzzle key) as the program's windows
//     draw it themselves. Beside the dump of a step that names such controls the program writes
//     the windows' faces (FACEnnnn.TGA, the dumps listed in WARDHALL_DUMP_FACES;
//     WinMan::WriteFaces: every shown window painted alone by its own Paint over magenta, the
//     upper over the lower); the faces must cover the control's rectangle (half of it at
//     least) and the dump must show them there (all but an eighth, ControlMatch). A control
//     never drawn, drawn over or erased fails so after its reference is retaken. (A frame-only
//     step, which has no dump, asks only for something other than one colour in the frame.)
//     A Target is a place where the next click goes that the game draws itself. Where that is
//     a picture of the sample's, the picture must be there whole: as a Face, from the library
//     that holds it (an item in its inventory slot, inv.ls; a destination in a travel slot,
//     travel.ls; the magnifier), or for the verb icon under the pointer (an Icon: its clip plays
//     there, which the menu's paint in the faces does not show as the screen does) its plate's
//     edge and pictogram in their colours at one of its animation's frames (the plate, a shadow
//     over the view, left out). Such a place never drawn, drawn over or erased fails so after
//     its reference is retaken. (A verb icon not under the pointer is a control: the verb
//     menu's paint draws it.) An object of the 3-D view (a Target rectangle with the object's
//     id) against the view drawn again without it: beside the dump the program writes that view
//     (VIEWnnnn.TGA, the dumps and objects paired in WARDHALL_DUMP_WITHOUT;
//     WinMan::WriteViewWithout: in a copy of the process the object hidden and a frame
//     rendered), and the dump must differ from it in half of the rectangle at least
//     (ObjectPixels). A Target rectangle without an object is only asked for something other
//     than one colour;
//   - the marks a step names are there: a picture (a Face) whole in its place, a colour (text
//     drawn in it) somewhere in its rectangle. These hold whatever the reference says, so that a
//     reference rewritten over a fault (scripts/screens --update) still fails the step.
// A mismatch names the step and writes the dump and a difference picture (differing pixels red
// over the dump, dimmed) into the build tree's screens-actual/. With WARDHALL_SCREENS_UPDATE=1 the
// references are rewritten from the dumps instead (scripts/screens --update).
//
// Every step is listed, with one line on what it shows, in tests/screens/steps.txt, which
// scripts/screens turns into docs/screens.md.
//
// Adding steps: a test of a ScreenTour fixture writes its input with Move, Click, Drag, Key and
// Add, calls Shot at each screen to keep (its name listed in steps.txt; Control names where the
// next click goes, a picture button by its Face, so that every click lands where the dump before
// it shows the control whole), and ends with Walk. scripts/screens --update writes the new
// pictures; look at each. Dump a screen once it stands still (a panel that still slides differs
// between the dump and the frame shown 40 ms later; WaitUntilStill waits for it where the time it
// takes is the program's own), with the pointer whole on the screen (the arrow is found by its
// whole picture).
// A key press drops a carried item, the dump's Alt+F10 too: such a screen is a FrameOnly step.
// A step name may recur in other walks; its picture is then the same in each.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/sample_run.h"
#include "tests/screens/png_file.h"

namespace screens {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A picture control's face as its window draws it: frame 'frame' of the 'frames' frames stacked
// downwards in the sample game's picture 'picture' (a member of its main picture library for the
// screen's width, GRAPHICS.LS or GRAPHIC8.LS, or of the game folder's 'library' when one is
// named), with the see-through colour (252, 0, 252) left out (and 255, 0, 255, the pointer
// pictures'), its top-left at (x, y) on the screen.
struct Face {
    std::string picture;
    int frames = 1;
    int frame = 0;
    int x = 0;
    int y = 0;
    std::string library;
};
// The panels' two-frame buttons: pressed above, released below.
inline Face Released(std::string picture, int x, int y) {
    return {std::move(picture), 2, 1, x, y, {}};
}
inline Face Pressed(std::string picture, int x, int y) {
    return {std::move(picture), 2, 0, x, y, {}};
}
// An item's picture as an inventory slot shows it (inv.ls's "inv%03d.gif"), its top-left at
// (x, y).
Face Item(int item, int x, int y);
// A travel destination's picture as the strip's slot shows it (travel.ls's "trav%03d.gif").
Face Destination(int id, int x, int y);

// A verb icon of the sample's ("LOOK.FLC" ...) as the verb menu shows it, its top-left at (x, y):
// its plate's edge and its pictogram drawn whole, the pictogram in its colour at one of the
// animation's frames (the icon under the pointer brightens). The plate itself is left out: the
// menu draws it as a shadow over the view.
struct Icon {
    std::string animation;
    int x = 0;
    int y = 0;
};

// What the pointer is at a step. The arrow is found by its picture; another picture (the
// crosshair, a carried item) is whatever differs from the dump, within a 64-pixel square about
// the pointer's place; None: no pointer is shown.
enum class Pointer { Arrow, Other, None };

struct Step {
    explicit Step(std::string stepName) : name(std::move(stepName)) {}
    Step& With(Pointer shown) {
        pointer = shown;
        return *this;
    }
    Step& Cleared(Rect r) {
        cleared.push_back(r);
        return *this;
    }
    Step& Replaced(Rect r) {
        replaced.push_back(r);
        return *this;
    }
    Step& Control(Rect r) {
        controls.push_back(r);
        return *this;
    }
    // A place where the next click goes that the game draws outside any window's paint, and
    // whose picture no library holds whole: not one colour.
    Step& Target(Rect r) {
        targets.push_back(r);
        return *this;
    }
    // An object of the 3-D view (its id in the room's world) where the next click goes: the
    // rectangle differs from the view drawn again without it (one such object a step).
    Step& Target(Rect r, int object) {
        objects.emplace_back(r, object);
        return *this;
    }
    // The same where the game draws a library's picture there (an item in its slot, a
    // destination in the travel strip's): the picture whole in its place.
    Step& Target(const Face& face) {
        faces.push_back(face);
        return *this;
    }
    Step& Control(const Face& face) {
        faces.push_back(face);
        return *this;
    }
    Step& Target(const Icon& icon) {
        icons.push_back(icon);
        return *this;
    }
    // A picture the screen shows whole, as a control's face is checked.
    Step& Shows(const Face& face) {
        pictures.push_back(face);
        return *this;
    }
    // Something in the rectangle drawn in the colour (0xRRGGBB).
    Step& Shows(Rect r, uint32_t rgb) {
        colours.emplace_back(r, rgb);
        return *this;
    }
    // The frame shown is the step's picture, pointer and all, and no dump is taken: for a screen
    // that a key press would change (any key drops a carried item, the dump's among them), or
    // one that never stands still (the brain maze's marker, core and enemies move on every tick:
    // a dump and the frame shown 40 ms later differ). With Pointer::None the frame holds no arrow.
    Step& FrameOnly() {
        frameOnly = true;
        return *this;
    }

    std::string name;
    Pointer pointer = Pointer::Arrow;
    std::vector<Rect> cleared;   // all one colour
    std::vector<Rect> replaced;  // nothing the same as the previous step's dump
    std::vector<Rect> controls;  // where the next clicks go: shown as the windows draw them
    std::vector<Rect> targets;   // where the next clicks go, drawn by the game: not one colour
    std::vector<std::pair<Rect, int>> objects;  // objects of the 3-D view: not as without them
    std::vector<Face> faces;     // picture buttons and pictures the game draws: drawn whole
    std::vector<Icon> icons;     // verb icons the player may click next: drawn whole
    std::vector<Face> pictures;  // marks drawn whole
    std::vector<std::pair<Rect, uint32_t>> colours;  // a colour somewhere in a rectangle
    bool frameOnly = false;
};

// A screen of 640 x 480 or 800 x 600 in the dump's 16-bit 5-5-5 pixels; empty when the file is
// not one.
struct Screen {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    bool Valid() const { return width > 0 && pixels.size() == static_cast<size_t>(width) * height; }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Screen ReadScreen(const std::string& tga);
RgbPicture ToPicture(const Screen& screen);
// A picture of 640 x 480 or 800 x 600 in the dump's pixels; empty when it is of another size.
Screen FromPicture(const RgbPicture& picture);

// How a screen shows a face: the face's drawn pixels that lie on the screen, how many of them
// the screen shows otherwise, and the first of those.
struct FaceMatch {
    int drawn = 0;
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
};
// A face of a library other than the main one is read from the game folder 'game'.
FaceMatch MatchFace(const Screen& screen, const Face& face, const std::filesystem::path& game = {});
// How a screen shows a verb icon: its edge's and pictogram's pixels that lie on the screen, how
// many of them it shows otherwise (at the frame that fits best), and the first of those.
FaceMatch MatchIcon(const Screen& screen, const Icon& icon);
// The control check for a rectangle: something is drawn there (it is not all one colour).
bool SomethingDrawn(const Screen& screen, const Rect& r);
// How many pixels of the rectangle the dump shows otherwise than the view drawn again without
// the object there ('without', written beside the dump); the object is shown when they are at
// least half of the rectangle's.
int ObjectPixels(const Screen& dump, const Screen& without, const Rect& r);
// How a dump shows what the windows draw of themselves in a rectangle ('faces', written beside
// the dump): the rectangle's pixels on the screen, those the windows draw, how many of these the
// dump shows otherwise, and the first of those. The control is shown when the windows draw at
// least half of its rectangle and the dump shows all but at most an eighth of what they draw
// (a caret, a cursor or a selection outline drawn over a control outside its paint).
struct ControlMatch {
    int area = 0;
    int drawn = 0;
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    bool Shown() const { return drawn > 0 && 2 * drawn >= area && 8 * differing <= drawn; }
};
ControlMatch MatchControl(const Screen& dump, const Screen& faces, const Rect& r);
// How many pixels of the rectangle have the colour (0xRRGGBB, as the dump's 5-5-5 pixels hold
// it).
int PixelsOfColour(const Screen& screen, const Rect& r, uint32_t rgb);

// The steps listed in tests/screens/steps.txt, in its order: name and description.
std::vector<std::pair<std::string, std::string>> ListedSteps();

// A step's reference picture: tests/screens/expected/<name>.png, or for a step of the player's
// sample (its name begins "player-") tests/screens/expected-player/<name>.png.
std::filesystem::path ReferencePicture(const std::string& name);

// How a dump differs from its reference: the pixels that differ and the rectangle about them
// (all of the screen when the sizes differ); 'diff', when given, gets the differing pixels red
// over the dump, dimmed.
struct Difference {
    int differing = 0;
    Rect box;
};
Difference Compare(const RgbPicture& actual, const RgbPicture& expected,
                   RgbPicture* diff = nullptr);

class ScreenTour : public e2e::SampleRunTest {
protected:
    void SetUp() override;
    // Where a step that differs from its reference leaves its dump and the difference (the build
    // tree's screens-actual/).
    std::filesystem::path actualDir_;
    // Writes the game into game_ and sets drives_: the test kit's sample with its tests' plain
    // fonts and pictures and the stand-in speech.
    virtual void LayOutSample();

    // The script being written, in ms from the program's start.
    void Add(const std::string& events) { script_ += events; }
    void Move(int ms, int x, int y);
    void Click(int ms, int x, int y);
    // Pressed at one place, moved in a few steps and released at another.
    void Drag(int ms, int fromX, int fromY, int toX, int toY);
    void Key(int ms, const std::string& key) { script_ += e2e::KeyAt(ms, key); }
    // Presses the keys named by the characters of 'keys' (letters in capitals, digits), 'gap' ms
    // apart from 'ms'; returns the time after the last.
    int TypeKeys(int ms, const std::string& keys, int gap = 100);
    // Writes a file of the game folder.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes);
    // Makes 'name' at play level 'level' (1: Gamer) the last player, whom a run started in a room
    // or scene plays: the player's file, with a new player's keys, and the settings naming it.
    void PutLastPlayer(const std::string& name, int level);
    // The player's file alone: a player begun earlier, whom the player dialogs list.
    void PutPlayer(const std::string& name, int level);
    // Ann Lee at 'level' as the last player, with one saved game (slot 1, at the Gamer level,
    // score 7, in the gatehouse, "By the gate").
    void PutAnnLeeWithAGatehouseSave(int level);
    // Dumps the screen at 'ms' (the frame shown is written 40 ms later, the dump's keys up).
    void Shot(int ms, const Step& step);
    // From 'ms' on, everything written after this waits until the frames shown have stayed the
    // same for 'quietMs' (at most 'limitMs'), and comes as much later as that took: a Shot at
    // 'ms' then takes the screen once it stands still. The times written stay the script's own.
    void WaitUntilStill(int ms, int quietMs = 300, int limitMs = 10000);
    // Runs the script (the window made active at 'activate' ms, closed at 'end') and checks every
    // step; 'environment' is added to the program's. A window active from the start, as a
    // player's is, gets no activation's repaint to draw what a screen left out.
    void Walk(const std::vector<std::string>& args, int end,
              const std::vector<std::pair<std::string, std::string>>& environment = {},
              int activate = 0);

    // For the tests of the checks themselves: a fault planted in each dump (and in the frame
    // shown with it) before it is checked, and the references taken as retaken from the
    // planted dumps (scripts/screens --update), so that only the checks that do not read them
    // can fail. Nothing is written.
    std::function<void(const std::string& step, Screen& dump)> plant_;
    bool retaken_ = false;

private:
    struct Taken {
        Step step;
        int ms = 0;
        bool pointerKnown = false;
        int pointerX = 0;
        int pointerY = 0;
    };
    void Check(const Taken& taken, const Screen& dump, const Screen& frame, const Screen* before,
               const Screen* faces, const Screen* without);

    std::string script_;
    std::vector<Taken> shots_;
    bool pointerKnown_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

}  // namespace screens
