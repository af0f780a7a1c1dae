#include "testkit/puzzle_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/program_resources.h"
#include "platform/resource_module.h"
#include "puzzles/braille_puzzle.h"
#include "puzzles/circuit_board.h"
#include "puzzles/credo_grid.h"
#include "puzzles/jigsaw_dlg.h"
#include "puzzles/puzzle_dlg.h"
#include "testkit/label_painter.h"
#include "testkit/outline_font.h"
#include "testkit/puzzle_data.h"
#include "testkit/shipped_string.h"
#include "tests/testkit/member_pictures.h"
#include "windows/caption_attributes.h"
#include "windows/dialog_template.h"
#include "windows/string_ids.h"

namespace testkit {
namespace {

// The pixels of a picture's frame (of 'frames' stacked) that differ from its face colour at the
// centre's left edge: the label's ink.
int InkPixels(const Picture& p, int frames, int frame) {
    const int h = p.height / frames, top = frame * h;
    const uint32_t face = p.At(4, top + h / 2);
    int ink = 0;
    for (int y = top + 3; y < top + h - 3; ++y)
        for (int x = 3; x < p.width - 3; ++x)
            ink += p.At(x, y) != face;
    return ink;
}

class PuzzleLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (OutlineFaceFile(OutlineFace::kSansBold).empty())
            GTEST_SKIP() << "built without FreeType or the DejaVu fonts";
    }
};

TEST_F(PuzzleLabelsTest, LetterAndDigitKeysCarryTheirSignsAtTheButtonsSize) {
    std::vector<LibraryMember> members = PuzzleLibraryMembers();
    const auto plain = ByName(members);
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    struct Case {
        const char* name;
        int width, frameHeight;
    };
    for (const Case& c :
         {Case{"keyaz00.gif", 46, 46}, Case{"keyaz25.gif", 46, 46}, Case{"keyaz27.gif", 104, 47},
          Case{"keya07.gif", 24, 23}, Case{"keyw00.gif", 24, 23}, Case{"keyg05.gif", 28, 27}}) {
        SCOPED_TRACE(c.name);
        const Picture p = Decode(labelled.at(c.name));
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, 2 * c.frameHeight);
        EXPECT_GT(InkPixels(p, 2, 0), 8);
        EXPECT_GT(InkPixels(p, 2, 1), 8);
        EXPECT_EQ(InkPixels(Decode(plain.at(c.name)), 2, 0), 0);
    }
    // Each key its own sign.
    EXPECT_NE(Decode(labelled.at("keyaz00.gif")).rgb, Decode(labelled.at("keyaz01.gif")).rgb);
    EXPECT_NE(Decode(labelled.at("keya01.gif")).rgb, Decode(labelled.at("keya07.gif")).rgb);
    // The verse puzzle's labels name their passages.
    EXPECT_GT(InkPixels(Decode(labelled.at("bible00.gif")), 2, 0), 20);
    // What has no labelled form stays as it was.
    EXPECT_EQ(labelled.at("pass00.gif"), plain.at("pass00.gif"));
}

TEST_F(PuzzleLabelsTest, TheBoardsShowTheirWiringTracksAndSquares) {
    std::vector<LibraryMember> members = JigsawLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    // The circuit: a trace along a fixed link (row 3 from column 0), none in the open middle.
    const Picture circuit = Decode(labelled.at("circuit.gif"));
    ASSERT_EQ(circuit.width, kPuzzleBackgroundWidth);
    const Point linked = CircuitCellPoint(3 * kCircuitSide + 1);
    const Point open = CircuitCellPoint(7 * kCircuitSide + 7);
    const uint32_t trace = circuit.At(linked.x + kCircuitPitch / 2, linked.y);
    EXPECT_NE(trace, circuit.At(open.x + kCircuitPitch / 2, open.y));
    EXPECT_NE(trace, circuit.At(linked.x + kCircuitPitch / 2, linked.y + 5));
    // The cell door: each track darker than the plate beside it.
    const Picture door = Decode(labelled.at("clever.gif"));
    for (int x : kCellDoorTrackX)
        EXPECT_NE(door.At(x, 200), door.At(x - 20, 200)) << x;
    // The eight-brick board: the long diagonal's squares differ from their neighbours.
    const Picture board = Decode(labelled.at("brick.gif"));
    EXPECT_NE(board.At(80 + 24, 90 + 24), board.At(80 + 48 + 24, 90 + 24));
    // The dominoes carry their pips: piece i has i + 3, so piece 8 more dark pixels than piece 0.
    auto dark = [](const Picture& p) {
        int n = 0;
        for (int y = 2; y < p.height - 2; ++y)
            for (int x = 2; x < p.width - 2; ++x)
                n += (p.At(x, y) & 0xFF) < 0x40;
        return n;
    };
    EXPECT_GT(dark(Decode(labelled.at("domino08.gif"))), dark(Decode(labelled.at("domino00.gif"))));
    EXPECT_GT(dark(Decode(labelled.at("domino00.gif"))), 0);
    // The cash machine's cards carry their names: dark ink on the light band.
    const Picture card = Decode(labelled.at("atm07.gif"));
    ASSERT_EQ(card.width, kAtmCardWidth);
    int ink = 0;
    for (int y = 31; y < 52; ++y)
        for (int x = 2; x < card.width - 2; ++x)
            ink += (card.At(x, y) & 0xFF) < 0x60;
    EXPECT_GT(ink, 20);
    // The name grille's chart has letters: more than two colours in a cell.
    const Picture chart = Decode(labelled.at("templ.gif"));
    std::map<uint32_t, int> colours;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            ++colours[chart.At(72 + x, 89 + y)];
    EXPECT_GT(colours.size(), 2u);
}

// The domino square's slot mark and flash frame, as the plain sheet is sized: each frame drawn out
// to all four of its edges, so that its middle is a domino's middle when the domino lies on its
// slot; the domino's place see-through but for a line along its top and bottom, which the domino
// covers; the mark in the mark's colour, the flash frame in another.
TEST_F(PuzzleLabelsTest, TheDominoSlotMarkFramesADominoOnItsSlot) {
    std::vector<LibraryMember> members = JigsawLibraryMembers();
    const Picture plain = Decode(ByName(members).at("domino09.gif"));
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const Picture marks = Decode(ByName(members).at("domino09.gif"));
    ASSERT_EQ(marks.width, plain.width);
    ASSERT_EQ(marks.height, plain.height);
    ASSERT_EQ(marks.width, kPuzzlePieceSide + 2 * 15);  // the screen draws it 15 pixels left
    const int h = marks.height / 2;
    ASSERT_EQ(h, kPuzzlePieceSide);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const int top = frame * h;
        int left = marks.width, right = -1, upper = h, lower = -1, place = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < marks.width; ++x) {
                if (marks.At(x, top + y) == kPuzzleKeyColor) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                upper = std::min(upper, y);
                lower = std::max(lower, y);
                place += x >= 15 && x < 15 + kPuzzlePieceSide && y >= 2 && y < h - 2;
            }
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, marks.width - 1);
        EXPECT_EQ(upper, 0);
        EXPECT_EQ(lower, h - 1);
        EXPECT_EQ(place, 0);
    }
    EXPECT_EQ(marks.At(1, 1), kDominoMarkColour);
    EXPECT_NE(marks.At(1, h + 1), kDominoMarkColour);
    EXPECT_NE(marks.At(1, h + 1), kPuzzleKeyColor);
}

// Dark pixels (ink) in rows [top, bottom] and columns [left, right] of a picture.
int DarkPixels(const Picture& p, int top, int bottom, int left = 2, int right = -1) {
    if (right < 0) right = p.width - 3;
    int dark = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            dark += Luminance(p.At(x, y)) < 0.05;
    return dark;
}

TEST_F(PuzzleLabelsTest, BriefcaseWheelsShowDigitsAndClocksTheirHours) {
    std::vector<LibraryMember> members = SpecialLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    // Each frame fills the wheel's button (39 x 105), four frames of the roll; at rest (the last
    // frame) the digit read stands in the middle, dark on the light drum, and differs from wheel
    // to wheel.
    const Picture four = Decode(labelled.at("brief04.gif"));
    const Picture five = Decode(labelled.at("brief05.gif"));
    ASSERT_EQ(four.width, kBriefcaseWheelWidth);
    ASSERT_EQ(four.height, 4 * kBriefcaseWheelHeight);
    const int rest = 3 * kBriefcaseWheelHeight, middle = rest + kBriefcaseWheelHeight / 2;
    EXPECT_GT(DarkPixels(four, middle - 12, middle + 12), 20);
    EXPECT_GT(Luminance(four.At(4, middle)), 0.6);
    bool differs = false;
    for (int y = middle - 12; y <= middle + 12; ++y)
        for (int x = 0; x < four.width; ++x)
            differs = differs || four.At(x, y) != five.At(x, y);
    EXPECT_TRUE(differs);
    // Face 3 of a clock sheet has its hour hand pointing right, face 0 (12) not.
    const Picture clocks = Decode(labelled.at("plate00.gif"));
    const int cy = kClockFaceSheetHeight / 2, cx = kClockFaceSheetWidth / 2;
    const uint32_t hand = clocks.At(3 * kClockFaceSheetWidth + cx + 20, cy);
    const uint32_t noHand = clocks.At(cx + 20, cy);
    EXPECT_NE(hand, noHand);
}

// A control of a puzzle screen's shipped dialog template (its Exit has id 1): its place and
// picture from the control's caption attributes.
struct DialogControl {
    bool found = false;
    CaptionAttributes at;
};

DialogControl FindControl(const plat::ResourceModule& module, uint32_t dialog, int id) {
    DialogControl control;
    const plat::ResourceEntry* entry = module.Find(plat::RT_DIALOG, static_cast<int>(dialog));
    DialogTemplate parsed;
    if (entry == nullptr || !ParseDialogTemplate(entry->data, parsed)) return control;
    for (const DialogTemplateItem& item : parsed.items) {
        if (item.id != id) continue;
        char caption[kCaptionBufferSize];
        ParseCaption(item.title.c_str(), control.at, caption);
        control.found = true;
    }
    return control;
}

std::unique_ptr<plat::ResourceModule> ShippedResources() {
    return plat::ResourceModule::Deserialize(gProgramResourceData, gProgramResourceSize);
}

// The colour most pixels of the rectangle have.
uint32_t Ground(const Picture& p, int left, int top, int right, int bottom) {
    std::map<uint32_t, int> count;
    for (int y = std::max(top, 0); y <= std::min(bottom, p.height - 1); ++y)
        for (int x = std::max(left, 0); x <= std::min(right, p.width - 1); ++x)
            ++count[p.At(x, y)];
    uint32_t most = 0;
    int best = -1;
    for (const auto& [colour, n] : count)
        if (n > best) best = n, most = colour;
    return most;
}

uint32_t Rgb(const uint8_t (&c)[3]) {
    return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
}

// The puzzle screens that have an Exit control (their row's dialog holds one), each with the
// colour its row fixes for the label and the control's place and picture.
struct ExitLabel {
    const char* library;
    const char* background;
    uint32_t ink;
    bool intoPicture;  // the dialog puzzles print the label into the Exit picture
    CaptionAttributes at;
};

std::vector<ExitLabel> ExitLabels(const plat::ResourceModule& shipped) {
    std::vector<ExitLabel> screens;
    const auto add = [&](uint32_t dialog, const char* library, const char* background, uint32_t ink,
                         bool intoPicture) {
        const DialogControl exit = FindControl(shipped, dialog, 1);
        // A row whose dialog the program lacks is never shown.
        if (exit.found) screens.push_back({library, background, ink, intoPicture, exit.at});
    };
    for (const PuzzleInfo& row : kPuzzleInfo)
        add(row.dialog, row.library, row.background, Rgb(row.exitColor), true);
    for (const JigsawInfo& row : kJigsawInfo)
        add(row.dialog, row.library, row.background, Rgb(row.captionColor), false);
    return screens;
}

// The player's sample's labelled puzzle pictures, by library and name.
std::map<std::string, std::map<std::string, std::string>> LabelledLibraries() {
    std::map<std::string, std::map<std::string, std::string>> libraries;
    for (const auto& [name, members] : {std::pair{"puzzle.ls", PuzzleLibraryMembers()},
                                        std::pair{"special.ls", SpecialLibraryMembers()},
                                        std::pair{"jigsaw.ls", JigsawLibraryMembers()}}) {
        std::vector<LibraryMember> labelled = members;
        if (LabelPuzzlePictures(labelled)) libraries[name] = ByName(labelled);
    }
    return libraries;
}

// The colour most of the control's inside has on the background, clear of the edges of a plate.
uint32_t LabelGround(const Picture& background, const CaptionAttributes& at) {
    return Ground(background, at.x + 4, at.y + 4, at.x + at.w - 5, at.y + at.h - 5);
}

class ExitLabelsTest : public PuzzleLabelsTest {
protected:
    void SetUp() override {
        PuzzleLabelsTest::SetUp();
        if (IsSkipped()) return;
        const std::unique_ptr<plat::ResourceModule> shipped = ShippedResources();
        ASSERT_NE(shipped, nullptr);
        screens_ = ExitLabels(*shipped);
        libraries_ = LabelledLibraries();
        ASSERT_EQ(libraries_.size(), 3u);
    }

    std::vector<ExitLabel> screens_;
    std::map<std::string, std::map<std::string, std::string>> libraries_;
};

// Every puzzle screen that has an Exit control writes its label in the colour its row fixes,
// either into the control's picture (the dialog puzzles) or onto the background at the control
// (the rest): in the pictures the player's sample lays out, that ground lets the label be read.
TEST_F(ExitLabelsTest, EveryExitLabelReadsOnItsGround) {
    int checked = 0;
    for (const ExitLabel& screen : screens_) {
        SCOPED_TRACE(screen.background);
        const CaptionAttributes& at = screen.at;
        uint32_t ground = 0;
        if (at.sprite[0] != 0) {
            const auto& library = libraries_.at(at.library);
            ASSERT_TRUE(library.contains(at.sprite)) << at.sprite;
            const Picture picture = Decode(library.at(at.sprite));
            const int frames = std::max(at.frames, 1), height = picture.height / frames;
            if (!screen.intoPicture) {
                // The piece puzzles write the label under the picture, which carries its own.
                EXPECT_GT(InkPixels(picture, frames, frames - 1), 20) << at.sprite;
                continue;
            }
            // At rest a button shows its last frame.
            const int top = (frames - 1) * height;
            ground = Ground(picture, 3, top + 3, picture.width - 4, top + height - 4);
        } else {
            ground = LabelGround(Decode(libraries_.at(screen.library).at(screen.background)), at);
        }
        EXPECT_GE(Contrast(screen.ink, ground), kReadableContrast)
            << std::hex << "label " << screen.ink << " on " << ground;
        ++checked;
    }
    EXPECT_GE(checked, 25);
}

// Where a screen writes its Exit onto its background and the ground under the label is not the
// background's own colour, that ground is a plate and shows as one: its upper and left edges
// lighter than its face, and unlike the background beside the control. A plate whose edges are
// its face (a black one) reads as a hole cut in the picture.
TEST_F(ExitLabelsTest, EveryExitPlateShowsItsRaisedEdge) {
    int plates = 0;
    for (const ExitLabel& screen : screens_) {
        const CaptionAttributes& at = screen.at;
        if (at.sprite[0] != 0) continue;
        SCOPED_TRACE(screen.background);
        const Picture p = Decode(libraries_.at(screen.library).at(screen.background));
        ASSERT_GT(p.width, at.x + at.w - 1);
        const uint32_t face = LabelGround(p, at);
        const uint32_t beside = p.At(at.x - 3, at.y + at.h / 2);
        if (face == beside) continue;  // the label reads on the background itself
        ++plates;
        const uint32_t left = p.At(at.x, at.y + at.h / 2), top = p.At(at.x + at.w / 2, at.y);
        EXPECT_GT(Luminance(left), Luminance(face)) << std::hex << left << " by " << face;
        EXPECT_GT(Luminance(top), Luminance(face)) << std::hex << top << " over " << face;
        EXPECT_NE(left, beside) << std::hex << left;
    }
    EXPECT_GE(plates, 11);
}

// Pixels of the rectangle that differ from the colour most of it has: the ink written on it.
int Written(const Picture& p, int left, int top, int right, int bottom) {
    const uint32_t ground = Ground(p, left, top, right, bottom);
    int ink = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            ink += p.At(x, y) != ground;
    return ink;
}

// The screens that say what they ask: the domino square under its slots, the letter keypad above
// its keys, the fight game's title; and the fight game's Strength and Ammunition labels, in the
// screen's red, on a plate they read on.
TEST_F(PuzzleLabelsTest, ScreensTellWhatTheyAskAndTheFightLabelsRead) {
    std::vector<LibraryMember> jigsaw = JigsawLibraryMembers(), puzzle = PuzzleLibraryMembers(),
                               special = SpecialLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(jigsaw));
    ASSERT_TRUE(LabelPuzzlePictures(puzzle));
    ASSERT_TRUE(LabelPuzzlePictures(special));
    const Picture domino = Decode(ByName(jigsaw).at("dominos.gif"));
    const Picture keypad = Decode(ByName(puzzle).at("keyaz.gif"));
    const Picture title = Decode(ByName(special).at("meanttl.gif"));
    const Picture field = Decode(ByName(special).at("mean.gif"));
    ASSERT_EQ(domino.width, 640);
    EXPECT_GT(Written(domino, 120, 355, 520, 400), 500);  // two lines of instruction
    EXPECT_GT(Written(keypad, 140, 22, 500, 66), 400);    // the clue
    EXPECT_GT(Written(title, 120, 95, 520, 145), 2000);   // the name, large
    EXPECT_GT(Written(title, 100, 380, 540, 420), 500);   // how play begins
    constexpr uint32_t kFightLabelRed = 0xA00000;         // the screen's colour for its labels
    const uint32_t plate = Ground(field, 2, 320, 60, 370);
    EXPECT_GE(Contrast(kFightLabelRed, plate), kReadableContrast) << std::hex << plate;
    EXPECT_EQ(Ground(field, 200, 100, 600, 300), 0x201010u);  // the field itself stays dark
}

// The letter keypad writes the word typed, and a wrong word's "Incorrect", on a black band over
// its message line: the clue's card stands wholly above that line, so that the band hides none
// of it. The card is whatever differs from the ground and its white frame and grid dots.
TEST_F(PuzzleLabelsTest, TheLetterKeypadsClueStandsAboveItsMessageLine) {
    const std::unique_ptr<plat::ResourceModule> shipped = ShippedResources();
    ASSERT_NE(shipped, nullptr);
    const PuzzleInfo* row = nullptr;
    for (const PuzzleInfo& info : kPuzzleInfo)
        if (std::string(info.background) == "keyaz.gif") row = &info;
    ASSERT_NE(row, nullptr);
    const DialogControl line = FindControl(*shipped, row->dialog, kPuzzleMessageControl);
    ASSERT_TRUE(line.found);
    std::vector<LibraryMember> members = PuzzleLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const Picture keypad = Decode(ByName(members).at("keyaz.gif"));
    ASSERT_EQ(keypad.width, kPuzzleBackgroundWidth);
    const uint32_t ground = keypad.At(line.at.x + 2, line.at.y + line.at.h + 2);
    int cardBottom = -1;
    for (int y = 0; y < line.at.y + line.at.h; ++y)
        for (int x = line.at.x; x < line.at.x + line.at.w; ++x)
            if (keypad.At(x, y) != ground && keypad.At(x, y) != 0xFFFFFFu) cardBottom = y;
    EXPECT_GT(cardBottom, 0);
    EXPECT_LT(cardBottom, line.at.y);
}

// The braille screens raise the answer's letters in dots above the letter cells: L I G H T.
TEST_F(PuzzleLabelsTest, BrailleCellsSpellTheAnswerInRaisedDots) {
    std::vector<LibraryMember> members = PuzzleLibraryMembers();
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const auto labelled = ByName(members);
    const std::string answer =
        ShippedString(static_cast<int>(kPuzzleInfo[kBrailleFirstRow].answerId));
    ASSERT_EQ(answer, "LIGHT");
    // Braille's own dot numbers: 1-3 down the left column, 4-6 down the right.
    const std::map<char, std::string> braille = {
        {'L', "123"}, {'I', "24"}, {'G', "1245"}, {'H', "125"}, {'T', "2345"}};
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        const Picture p = Decode(labelled.at(variant == 0 ? "braille.gif" : "braille2.gif"));
        ASSERT_EQ(p.width, kPuzzleBackgroundWidth);
        const auto [firstX, firstY] = BrailleDotCentre(variant, 0, 1);
        const uint32_t card = p.At(firstX - 20, firstY);
        for (int cell = 0; cell < 5; ++cell) {
            std::string raised;
            for (int dot = 1; dot <= 6; ++dot) {
                const auto [cx, cy] = BrailleDotCentre(variant, cell, dot);
                int off = 0;
                for (int y = cy - 3; y <= cy + 3; ++y)
                    for (int x = cx - 3; x <= cx + 3; ++x)
                        off += p.At(x, y) != card;
                if (off > 25) raised += static_cast<char>('0' + dot);
            }
            EXPECT_EQ(raised, braille.at(answer[static_cast<size_t>(cell)])) << cell;
        }
        // Above the letter cells, clear of them (the cells start 289 and 380 down).
        EXPECT_LT(BrailleDotCentre(variant, 0, 3).second + 10, variant == 0 ? 289 : 380);
    }
}

// The letter grid: a light box in every letter cell of the hidden text, none in the gaps between
// words or past a row's end; the coded orders beside it.
TEST_F(PuzzleLabelsTest, LetterGridShowsItsCellsAndTheCodedOrders) {
    std::vector<LibraryMember> members = PuzzleLibraryMembers();
    const Picture plain = Decode(ByName(members).at("credo.gif"));
    ASSERT_TRUE(LabelPuzzlePictures(members));
    const Picture grid = Decode(ByName(members).at("credo.gif"));
    int boxes = 0;
    for (int r = 0; r < kCredoRows; ++r) {
        const std::string line = ShippedString(kStrCredoFirst + r);
        ASSERT_FALSE(line.empty()) << r;
        for (int c = 0; c < kCredoColumns; ++c) {
            const bool letter = c < static_cast<int>(line.size()) && line[c] != ' ';
            const int x = kCredoX + kCredoPitchX * c + kCredoCursorWidth / 2;
            const int y = kCredoBaseY + kCredoPitchY * r - 3;
            const uint32_t at = grid.At(x, y);
            if (letter) {
                EXPECT_GT(Luminance(at), 0.6) << r << " " << c;
                EXPECT_LT(Luminance(grid.At(kCredoX + kCredoPitchX * c - 1, y)), 0.05) << r << c;
                ++boxes;
            } else {
                EXPECT_EQ(at, plain.At(x, y)) << r << " " << c;
            }
        }
    }
    EXPECT_EQ(boxes, 8 - 1 + 15 - 2 + 12 - 1 + 19 - 3 + 7);
    // The clue at the left of the grid's area: dark writing on a light card.
    EXPECT_GT(DarkPixels(grid, 140, 370, 0, kCredoAreaLeft - 1), 400);
}

}  // namespace
}  // namespace testkit
