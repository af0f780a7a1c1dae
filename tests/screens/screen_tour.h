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
//   - the controls where the next clicks go are there, each by a check of its own kind whose
//     expectation does not come from the paint under check (what the program draws wrongly or
//     leaves out, a second run of the same paint would too):
//       - a control's text (a Caption: a dialog's button, a label, a list's or a help's row, a
//         reply row, a notebook line, a puzzle's Exit or score panel) read off the dump in the
//         font the program draws it in (a member of the game folder's fonts.ls, or the program's
//         own bitmap font) inside the control's rectangle, every fully covered pixel in the ink
//         the test says it must be drawn in (kCaptionInk ...), the text taken from where the
//         program takes it: a dialog template in resources/*.rc (program_texts.h), the string
//         table, the sample's story;
//       - a picture control (a Face: a picture button, a configuration tab, a puzzle's key, or a
//         part of a puzzle's picture where the key is part of it) whole in its place, as its
//         library holds it;
//       - a check box or a radio button (a Mark) drawn, its mark shown in the state the step
//         expects; a sign a control draws of itself (a Sign: a list's arrow) as the test draws
//         it; an empty entry field (a Field) in its face's colour;
//     and the window it belongs to (an Owner: a template's button by its id, the reply menu, the
//     configuration page) shown and holding its rectangle, from the list of shown windows the
//     program writes beside the dump (WINDnnnn.TXT, WARDHALL_DUMP_WINDOWS, windows/check_dumps.h):
//     a control never made fails so. A picture control's owner (a panel's picture button, a
//     template's, the page that takes a tab's clicks) is instead the window that a click on the
//     picture reaches, shown or not, holding the picture: beside the dump the program runs its own
//     hit test, from the state of the dump, at the picture's drawn pixel nearest their middle or
//     where the face says a click goes (ClickPoint, WARDHALL_DUMP_CLICKS). The panels' buttons are
//     never marked shown, and the console's picture holds their faces too, so that a panel's button
//     never made fails by this alone. Beside the dump of a step that names a text, mark, sign or
//     field the program also writes the windows' faces (FACEnnnn.TGA, WARDHALL_DUMP_FACES: every
//     shown window painted again alone by its own Paint over magenta, the upper over the lower);
//     the faces must cover half of the rectangle at least and the dump may differ from them in
//     kFacesTolerance pixels at most (ControlMatch). That finds what changed the screen outside the
//     windows' paint (a control drawn over or erased afterwards, a leftover), and nothing the paint
//     itself gets wrong. A step whose name promises a box or a question reads its text (Reads) or
//     is refused. (A frame-only step, which has no dump, asks only for something other than one
//     colour in the frame, and names no owner.) tests/screens/planted_faults_test.cpp plants faults
//     in the program's own drawing and making of controls and sees each fail by its check;
//     control_check_test.cpp erases and draws over controls in the dump after the program drew
//     them.
//     A Target is a place where the next click goes that the game draws itself. Where that is
//     a picture of the sample's, the picture must be there whole: as a Face, from the library
//     that holds it (an item in its inventory slot, inv.ls; a destination in a travel slot,
//     travel.ls; the magnifier), or for a verb icon (an Icon: under the pointer its clip plays
//     there) its plate's edge and pictogram in their colours at one of its animation's frames
//     (the plate, a shadow over the view, left out). Such a place never drawn, drawn over or
//     erased fails so after its reference is retaken. An object of the 3-D view (a Target
//     rectangle with the object's id) against the view drawn again without it: beside the dump
//     the program writes that view (VIEWnnnn.TGA, the dumps and objects paired in
//     WARDHALL_DUMP_WITHOUT: in a copy of the process the object hidden and a frame rendered),
//     and the dump must differ from it in half of the rectangle at least (ObjectPixels). A
//     Target rectangle without an object is only asked for something other than one colour;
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
// next click goes by a typed check, so that every click lands where the dump before it shows the
// control), and ends with Walk. scripts/screens --update writes the new
// pictures; look at each. Dump a screen once it stands still (a panel that still slides differs
// between the dump and the frame shown 40 ms later; WaitUntilStill waits for it where the time it
// takes is the program's own), with the pointer whole on the screen (the arrow is found by its
// whole picture).
// A key press drops a carried item, the dump's Alt+F10 too: such a screen is a FrameOnly step.
// A step name may recur in other walks; its picture is then the same in each.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testkit/screen_text.h"
#include "tests/e2e/sample_run.h"
#include "tests/screens/png_file.h"
#include "tests/screens/program_texts.h"

namespace screens {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window a control belongs to, as the list written beside the dump names it (WINDnnnn.TXT,
// windows/check_dumps.h): its class (as the program's source names it) and its id (-1: any). A
// text's, a mark's, a sign's or a field's window must be shown and hold the control's
// rectangle. A picture control's must be the window that a click on the picture reaches (the
// program's own hit test, run beside the dump at ClickPoint), holding the picture, whether it is
// marked shown or not: the panels' picture buttons never are, and the console's picture holds
// their faces too. A control that no window makes, shows or lets a click reach fails so,
// however its place looks.
struct Owner {
    std::string kind;
    int id = -1;
};
// The classes of the panels' picture buttons: the console's, the inventory's and the travel
// panel's, and the movement panel's, which act while held.
inline constexpr const char* kPictureButton = "ImageButton";
inline constexpr const char* kHoldButton = "HoldButton";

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
    // Only this part of the frame (in the frame's own pixels), drawn with its top-left at (x, y):
    // a key that is part of a larger picture. Empty: the whole frame.
    Rect part{};
    // As a control, the window a click on it reaches (an empty kind: none asked).
    Owner owner{};
    // Where on it the click goes, in its own pixels from its top-left; -1: its drawn pixel
    // nearest the middle of them all (ClickPoint).
    int clickX = -1;
    int clickY = -1;
};
// The face, a click on it going to (x, y) of its own pixels: for a picture drawn beyond the
// shape that takes its clicks (the tests' plain travel buttons are whole rectangles, and Go's
// shape a slanting strip of it).
inline Face ClickedAt(Face face, int x, int y) {
    face.clickX = x;
    face.clickY = y;
    return face;
}
// The panels' two-frame buttons (pressed above, released below), each a picture button of class
// 'button' that a click on it reaches.
inline Face Released(std::string picture, int x, int y, std::string button = kPictureButton) {
    return {std::move(picture), 2, 1, x, y, {}, {}, {std::move(button)}};
}
inline Face Pressed(std::string picture, int x, int y, std::string button = kPictureButton) {
    return {std::move(picture), 2, 0, x, y, {}, {}, {std::move(button)}};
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
    // Where another window (a tip) stands over it, the part of the screen it is checked in;
    // empty: all of it.
    Rect visible{};
};

// The colours a control's text must be drawn in (0xRRGGBB), as a player sees them: a push
// button's caption white, or yellow while it has the focus; the reply menu's rows white.
inline constexpr uint32_t kCaptionInk = 0xFFFFFF;
inline constexpr uint32_t kFocusedCaptionInk = 0xFFFF00;
// The fonts of fonts.ls the program draws with: the dialogs' and the reply menu's.
inline constexpr const char* kDialogFont = "bed12W.mfa";
inline constexpr const char* kReplyFont = "attitude.mfa";
// The program's own bitmap font (its resource TARNFONT 30008), which the puzzle screens label
// their Exit buttons in, read as the kit's interface font made from it.
inline constexpr const char* kProgramFont = "TARNFONT 30008";

// A text read off the dump in the font it is drawn in (a member of the game folder's fonts.ls):
// every word of 'text' (split at blanks) in reading order inside 'area', each word's fully
// covered pixels in 'ink' (0xRRGGBB). With 'hotKeys' a '&' marks the letter drawn underlined.
// As a control (Step::Control) it is a control's caption, row or label where the next click
// goes, its owner named; as a text the screen shows (Step::Reads) a box's question or message.
struct Caption {
    Rect area;
    std::string text;
    uint32_t ink = kCaptionInk;
    std::string font = kDialogFont;
    bool hotKeys = false;
    Owner owner{};
    // The notebook's handwriting: 'text' is a line from its start (its leading blanks too),
    // written a letter at a time, the letters a third of the line's height nearer each other
    // than their advances and the line rising by 18 % of the advance made.
    bool handwriting = false;
};
// The notebook's line, label or tab in its handwriting (handwrit.mfa) and ink.
inline constexpr const char* kHandwritingFont = "handwrit.mfa";
inline constexpr uint32_t kNotebookInk = 0x282828;
inline constexpr uint32_t kNotebookLabelInk = 0xFF0000;
Caption Handwritten(Rect area, std::string line, uint32_t ink, Owner owner);

// The keeper's reply menu in scene 1 (three rows at the lower right, above the caption band): a
// point on row i (from 0), and the row's text (testkit::kStoryKeeperReplies) white in the reply
// font inside its box. In the tests' fonts at 640 x 480 or, 'wide', 800 x 600; in the player's
// sample (its outline reply font, rows 24 pixels apart) the same.
int KeeperReplyY(int row, bool wide = false);
Caption KeeperReply(int row, bool wide = false);
int PlayerReplyY(int row, bool wide = false);
Caption PlayerReply(int row, bool wide = false);

// A push button of dialog template 'dialog' (resources/*.rc) where the next click goes: its
// caption as the template gives it, read inside 'area' in the dialog font with its hot key
// underlined, in 'ink'; the button (the template's id) shown holding it.
Caption DialogButton(int dialog, int id, Rect area, uint32_t ink = kCaptionInk);
// The same where the template's caption attributes place it, the dialog's origin at (dx, dy).
Caption DialogButton(int dialog, int id, int dx = 0, int dy = 0, uint32_t ink = kCaptionInk);
// A picture button of a template, where its caption attributes place it (the dialog's origin at
// (dx, dy)): frame 'frame' (-1: the last, the released one) of its picture as its library holds
// it, the button (the template's id) what a click on it reaches.
Face TemplatePicture(int dialog, int id, int frame = -1, int dx = 0, int dy = 0);
// The configuration screen's tab n (0 Brightness ... 4 Drives) as its picture shows it (a strip
// of graphics.ls's cfgtab.gif, each tab's plain one then its lit one), the screen's top-left at
// (dx, dy).
Face ConfigTab(int n, bool current, int dx = 0, int dy = 0);
// The configuration screen's page n (0 Brightness ... 4 Drives, 5 the advanced preferences):
// the window that draws the tabs while it is shown.
Owner ConfigPage(int n);
// The money question (string kStrMoneyQuestion) asking for 'price' dollars, as the box says it.
std::string MoneyQuestion(int price);

// A check box or a radio button where the next click goes: its box (a square whose top and left
// edges are lit and bottom and right shaded when it is clear, the other way round when set) or
// diamond (its corners drawn) at 'box', and its mark in the middle, in the mark's colour, when
// 'set' and only then.
struct Mark {
    enum class Kind { kCheckBox, kRadio };
    Kind kind = Kind::kCheckBox;
    Rect box;
    bool set = false;
    Owner owner{};
    // A check box with the focus has all four edges black.
    bool focused = false;
};
// The sound page's Mute box of the master volume (2301), which has the focus when the page
// opens.
Mark MasterMute(bool set);

// A sign a control draws of itself, as the test draws it: its rows from (x, y), '#' a pixel in
// 'ink', '.' one in 'ground', anything else not looked at. The list boxes' and drop-down lists'
// arrows are drawn so (black on the controls' face).
struct Sign {
    int x = 0;
    int y = 0;
    std::vector<std::string> rows;
    uint32_t ink = 0x000000;
    uint32_t ground = 0x736B52;
    Owner owner{};
};
// A scroll bar's down arrow (up: turned over) and a drop-down list's arrow over its bar, their
// rows' top left at (x, y).
Sign DownArrow(int x, int y, Owner owner);
Sign UpArrow(int x, int y, Owner owner);
Sign DropDownArrow(int x, int y, Owner owner);

// An empty entry field where the next click goes: its face, every pixel inside its frame in the
// face's colour (a dialog's fields the controls' face, a puzzle's its own).
inline constexpr uint32_t kFieldFace = 0x756B55;
struct Field {
    Rect area;
    Owner owner{};
    uint32_t face = kFieldFace;
};
// A puzzle screen's Exit at the lower right ('area'), its label ("Exit", string kStrExit) in the
// program's font and 'ink', drawn onto the screen's picture or printed into its button's.
Caption PuzzleExit(uint32_t ink, Rect area = {574, 453, 66, 27});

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
    // A control's caption, row or label where the next click goes: its text read, its owner
    // shown holding its rectangle, and the windows' faces there as the dump shows them.
    Step& Control(const Caption& caption) {
        captions.push_back(caption);
        return *this;
    }
    Step& Control(const Mark& mark) {
        marks.push_back(mark);
        return *this;
    }
    Step& Control(const Sign& sign) {
        signs.push_back(sign);
        return *this;
    }
    Step& Control(const Field& field) {
        fields.push_back(field);
        return *this;
    }
    // A text the screen shows (a box's question): read whatever the reference says.
    Step& Reads(const Caption& text) {
        texts.push_back(text);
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
    // A picture control (a picture button, a tab, a puzzle's key) as its library holds it,
    // whole in its place; its owner (the face's own, or 'owner' where one is given) the window
    // a click at its middle reaches, holding it.
    Step& Control(Face face, const Owner& owner = {}) {
        if (!owner.kind.empty()) face.owner = owner;
        faces.push_back(std::move(face));
        return *this;
    }
    Step& Target(const Icon& icon) {
        icons.push_back(icon);
        return *this;
    }
    // A verb icon where the next click goes, not under the pointer: the verb menu's paint draws
    // it, checked as its picture as the Target is.
    Step& Control(const Icon& icon) { return Target(icon); }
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
    std::vector<Rect> cleared;      // all one colour
    std::vector<Rect> replaced;     // nothing the same as the previous step's dump
    std::vector<Caption> captions;  // where the next clicks go: their texts read
    std::vector<Mark> marks;        // check boxes and radio buttons where the next clicks go
    std::vector<Field> fields;      // empty entry fields where the next clicks go
    std::vector<Sign> signs;        // signs controls draw where the next clicks go
    std::vector<Caption> texts;     // a box's texts, read
    std::vector<Rect> targets;      // where the next clicks go, drawn by the game: not one colour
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
// Where a click on a picture control goes, as the check of its owner probes it: where the face
// says, else the drawn pixel of its face nearest the middle of them all (what is see-through is
// not the control's), on a screen of that width; the middle of its rectangle when it draws
// nothing.
std::pair<int, int> ClickPoint(const Face& face, const std::filesystem::path& game,
                               int screenWidth);
// How a screen shows a verb icon: its edge's and pictogram's pixels that lie on the screen, how
// many of them it shows otherwise (at the frame that fits best), and the first of those.
FaceMatch MatchIcon(const Screen& screen, const Icon& icon);
// The control check for a rectangle: something is drawn there (it is not all one colour).
bool SomethingDrawn(const Screen& screen, const Rect& r);
// How many pixels of the rectangle the dump shows otherwise than the view drawn again without
// the object there ('without', written beside the dump); the object is shown when they are at
// least half of the rectangle's.
int ObjectPixels(const Screen& dump, const Screen& without, const Rect& r);
// How a dump shows what the windows paint again of themselves in a rectangle ('faces', written
// beside the dump): the rectangle's pixels on the screen, those the windows draw, how many of
// these the dump shows otherwise, and the first of those. What differs was changed outside the
// windows' paint: drawn over, erased, or left from before. The control is shown so when the
// windows draw at least half of its rectangle and the dump differs in at most kFacesTolerance of
// their pixels: across the tour's checked rectangles none differs, and the smallest caption
// checked ("OK") has more than three times as many inked pixels, so that no caption can vanish
// inside the tolerance.
inline constexpr int kFacesTolerance = 8;
struct ControlMatch {
    int area = 0;
    int drawn = 0;
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    bool Shown() const { return drawn > 0 && 2 * drawn >= area && differing <= kFacesTolerance; }
};
ControlMatch MatchControl(const Screen& dump, const Screen& faces, const Rect& r);
// How many pixels of the rectangle have the colour (0xRRGGBB, as the dump's 5-5-5 pixels hold
// it).
int PixelsOfColour(const Screen& screen, const Rect& r, uint32_t rgb);

// The look of the check boxes and radio buttons a player sees (0xRRGGBB): a clear box's lit top
// and left edges and shaded bottom and right ones (a set box's the other way round; all four
// black while it has the focus), and the mark of a set box or radio button in its middle.
inline constexpr uint32_t kBoxLit = 0xA3AA97;
inline constexpr uint32_t kBoxShaded = 0x6A726B;
inline constexpr uint32_t kMarkColour = 0x010101;
// What is wrong with the check box or radio button in the dump; empty when it is drawn as the
// mark says.
std::string MarkProblem(const Screen& screen, const Mark& mark);

// A window of the list written beside a dump: its class, id and rectangle.
struct ShownWindow {
    std::string kind;
    int id = 0;
    Rect box;
};
// A click the program probed beside the dump: the point, and the window its hit test gives the
// click there, shown or not ('reached' false: none).
struct ProbedClick {
    int x = 0;
    int y = 0;
    bool reached = false;
    ShownWindow window;
};
struct WindowList {
    std::vector<ShownWindow> shown;
    std::vector<ProbedClick> clicks;
};
// The lines "class id left top right bottom" (a class may hold blanks) of the shown windows,
// and "click x y" followed by such a window's words or "-" of the clicks; a line that does not
// read so is left out.
WindowList ReadWindowList(const std::string& text);

// The rectangle a face covers on a screen of that width: its frame, or the part of it.
Rect FaceRect(const Face& face, const std::filesystem::path& game, int screenWidth);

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
    // A click on a picture control, where the check of its owner probes it (ClickPoint).
    void ClickFace(int ms, const Face& face);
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

    // The width of the screen the walk runs at (a walk in the wide display mode sets 800): the
    // pictures whose owners are asked are sized by it before the run, to know where to probe
    // their clicks.
    int screenWidth_ = 640;

    // For the tests of the checks themselves: a fault planted in each dump (and in the frame
    // shown with it) before it is checked, and the references taken as retaken from the
    // planted dumps (scripts/screens --update), so that only the checks that do not read them
    // can fail. Nothing is written.
    std::function<void(const std::string& step, Screen& dump)> plant_;
    bool retaken_ = false;

private:
    // The reader of the game folder's font of that name (fonts.ls); null when it has none.
    testkit::ScreenText* Reader(const std::string& font);
    static bool Owned(const Step& step);

    struct Taken {
        Step step;
        int ms = 0;
        bool pointerKnown = false;
        int pointerX = 0;
        int pointerY = 0;
    };
    void Check(const Taken& taken, const Screen& dump, const Screen& frame, const Screen* before,
               const Screen* faces, const Screen* without, const WindowList& windows);

    std::string script_;
    std::vector<Taken> shots_;
    std::map<std::string, std::unique_ptr<testkit::ScreenText>> readers_;
    bool pointerKnown_ = false;
    int pointerX_ = 0;
    int pointerY_ = 0;
};

}  // namespace screens
