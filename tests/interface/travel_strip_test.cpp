// The travel strip: the table, the slots filled from the travel list, sub-destinations, the info
// area and score, the picture cache, and the journey with its veto and disc check.
#include "interface/travel_strip.h"

#include <gtest/gtest.h>

#include <map>

#include "core/game_settings.h"
#include "game/data_files.h"
#include "game/script_vm.h"
#include "graphics/image_file.h"
#include "testkit/gif_writer.h"
#include "testkit/panel_probe.h"
#include "testkit/script_assembler.h"
#include "travel_fixture.h"

namespace {

using travel_test::TravelFixture;

// Frame outlines and a freshly painted score box read as this colour.
constexpr uint32_t kBlack = 0x000000;
// 0xFC00FC is the same colour as SetColorRGB(252, 0, 252), which the tests plot as a mark; reading
// it back later shows that the strip did not paint over that pixel.
constexpr uint32_t kMagenta = 0xFC00FC;

// Ids 0 to 26 map to the row of the same number, but ids 51, 58 and 57 map to rows 27, 37 and 40,
// so rows are not in id order. Ids 27, 50 and 60, and the extremes of the 16-bit range, all fall
// back to row 0.
TEST(TravelTableTest, IdsMapToTheirRowsAndUnknownOrOutOfRangeIdsToRowZero) {
    const struct {
        int id, row;
    } cases[] = {{0, 0},  {1, 1},  {3, 3},  {26, 26}, {51, 27},    {58, 37},  {57, 40},
                 {27, 0}, {50, 0}, {60, 0}, {-1, 0},  {-32768, 0}, {32767, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TravelStrip::RowOf(c.id), c.row) << c.id;
    // Every table row uses its own id as both its info and its strip picture, and RowOf of that id
    // leads back to the same row.
    for (int row = 0; row < kTravelRows; ++row) {
        const TravelDestination& d = kTravelDestinations[row];
        EXPECT_EQ(d.infoPicture, d.id);
        EXPECT_EQ(d.stripPicture, d.id);
        EXPECT_EQ(TravelStrip::RowOf(d.id), row);
    }
}

// Of the ids from -5 to 69, only 3 and 23 report closed; negative and unknown ids report open.
TEST(TravelTableTest, OnlyTheSubDestinationsAreClosed) {
    TravelStrip strip;
    for (int id = -5; id < 70; ++id)
        EXPECT_EQ(strip.IsDestinationOpen(id), id == 3 || id == 23 ? 0 : 1) << id;
}

// The fixture adds pixel reads of the composition and a settings object, installed as
// pgUserSettings for each test, so a test can change videoType.
class TravelStripTest : public TravelFixture {
protected:
    uint32_t CompositionAt(int x, int y) { return Composition()->GetPixel(x, y); }
    // The offsets are taken from the slot's top-left corner, so a negative dx or dy reads the
    // frame or the lamp drawn just outside the slot.
    uint32_t SlotPixel(int slot, int dx, int dy) {
        const Rect& r = Strip().Layout().slots[slot];
        return CompositionAt(r.left + dx, r.top + dy);
    }
    GameSettings settings_{"travel_strip_test.ini"};
    // Members are initialised in declaration order, so settings_ already exists when its address
    // is installed here.
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
};

TEST_F(TravelStripTest, ALongListFillsTheStripFromTheFirstShownEntryAndMinusOneIsAnEmptyFrame) {
    // The second argument is the first shown entry. With 1, the six slots show list entries 1 to 6
    // (4, -1, 5, 6, 7, 8), and the -1 reads back as content 0.
    SetList({1, 4, -1, 5, 6, 7, 8, 9}, 1);
    Strip().Refresh(0, -1);
    const int expected[] = {4, 0, 5, 6, 7, 8};
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(Strip().SlotContent(slot), expected[slot]) << slot;
    // Destination 4's picture, but for its magenta corner, which lets the panel show through.
    EXPECT_EQ(SlotPixel(0, 20, 20), Value(testkit::TravelColour(4)));
    // The picture's magenta corner is not copied, so the slot's top-left pixel is the panel face.
    EXPECT_EQ(SlotPixel(0, 0, 0), Value(testkit::kTravelPanelFace));
    // The -1 entry: framed (two black outlines), empty inside.
    EXPECT_EQ(SlotPixel(1, 20, 20), Value(testkit::kTravelPanelFace));
    // The two pixels just left of the slot are both black: the double outline.
    EXPECT_EQ(SlotPixel(1, -2, 20), Value(kBlack));
    EXPECT_EQ(SlotPixel(1, -1, 20), Value(kBlack));
    // Scrolling on leaves the last slot empty once the list ends.
    SetList({1, 4, -1, 5, 6, 7, 8, 9}, 3);
    Strip().Refresh(0, -1);
    EXPECT_EQ(Strip().SlotContent(4), 9);
    EXPECT_EQ(Strip().SlotContent(5), -1);
    EXPECT_EQ(SlotPixel(5, 20, 20), Value(testkit::kTravelPanelFace));
    EXPECT_EQ(SlotPixel(5, -2, 20), Value(testkit::kTravelPanelFace));
}

TEST_F(TravelStripTest, SavedIdsOutsideTheTableShowNoPictureAndNeverIndexPastIt) {
    // -300, 60 and 32767 all map to row 0, so their slots hold 0 and draw nothing; the 1 after
    // them still lands in slot 3.
    SetList({-300, 60, 32767, 1});
    Strip().Refresh(0, -1);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(Strip().SlotContent(slot), 0) << slot;
    EXPECT_EQ(Strip().SlotContent(3), 1);
}

TEST_F(TravelStripTest, ASubDestinationShowsOnlyWhileItsStateByteIsOne) {
    SetList({2, 1});
    // Slot 6 holds the sub-destination. Byte 3 of kDestinationStates set to 1 shows destination 3
    // there, and never in any of the six list slots. The 2 passed to Refresh is the selection.
    gGameState.SetState(kDestinationStates, 3, 1);
    Strip().Refresh(0, 2);
    EXPECT_EQ(Strip().SlotContent(6), 3);
    EXPECT_EQ(SlotPixel(6, 20, 20), Value(testkit::TravelColour(3)));
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_NE(Strip().SlotContent(slot), 3) << slot;
    gGameState.SetState(kDestinationStates, 3, 0);
    Strip().Refresh(0, -1);
    // With the byte back at 0, slot 6 reads -1 and shows only the panel face.
    EXPECT_EQ(Strip().SlotContent(6), -1);
    EXPECT_EQ(SlotPixel(6, 20, 20), Value(testkit::kTravelPanelFace));
}

TEST_F(TravelStripTest, TheInfoAreaShowsTheSelectionOrTheInvitationAndAnswersForTheSelection) {
    SetList({1, 4});
    Strip().Refresh(0, -1);
    // With no selection the info slot holds kInfoText, and SlotAt on its centre answers -1.
    EXPECT_EQ(Strip().SlotContent(TravelStrip::kInfoSlot), TravelStrip::kInfoText);
    const Rect& info = Strip().Layout().slots[TravelStrip::kInfoSlot];
    // Layout rects are relative to the panel, while SlotAt takes screen coordinates, so the centre
    // adds the panel's left and top.
    const Point centre(Panel().Left() + (info.left + info.right) / 2,
                       Panel().Top() + (info.top + info.bottom) / 2);
    EXPECT_EQ(Strip().SlotAt(centre.x, centre.y), -1);
    // Selecting destination 4 fills the area with its picture, makes SlotAt answer 4 there, and
    // moves the hover to the info slot.
    Strip().Refresh(0, 4);
    EXPECT_EQ(CompositionAt(info.left + 100, info.top + 100), Value(testkit::TravelColour(4)));
    EXPECT_EQ(Strip().SlotAt(centre.x, centre.y), 4);
    EXPECT_EQ(Strip().HoverSlot(), TravelStrip::kInfoSlot);
    Strip().ClearSelection();
    EXPECT_EQ(Strip().Selection(), TravelStrip::kNoSelection);
    // No Refresh follows ClearSelection, yet the area already shows the panel face again, so
    // clearing the selection redraws the info area itself.
    EXPECT_EQ(CompositionAt(info.left + 100, info.top + 20), Value(testkit::kTravelPanelFace));
    // The invitation's text, light on the panel's face, about the middle of the area.
    int light = 0;
    // This counts the pixels of the text colour over the area's inclusive bounds.
    for (int y = info.top; y <= info.bottom; ++y)
        for (int x = info.left; x <= info.right; ++x)
            light += CompositionAt(x, y) == Value(0xE0E0E0) ? 1 : 0;
    EXPECT_GT(light, 20);
}

TEST_F(TravelStripTest, TheScoreIsRedrawnOnlyWhenItChanged) {
    const Rect& box = Strip().Layout().scoreBox;
    // The score is a word in the game state; LastScore keeps the value that was last drawn.
    gGameState.SetWord(kScoreOffset, 42);
    Strip().Refresh(0, -1);
    EXPECT_EQ(Strip().LastScore(), 42);
    EXPECT_EQ(CompositionAt(box.left, box.top), Value(kBlack));
    // Marked: an unchanged score leaves the mark, a changed one paints the box again.
    Composition()->SetColorRGB(252, 0, 252);
    Composition()->Plot(box.left, box.top);
    // The score is still 42, so this refresh leaves the magenta mark on the box in place.
    Strip().Refresh(0, -1);
    EXPECT_EQ(CompositionAt(box.left, box.top), Value(kMagenta));
    // The word is stored as 65529, and LastScore reads back -7, so the score is taken as signed.
    gGameState.SetWord(kScoreOffset, static_cast<uint16_t>(-7));
    Strip().Refresh(0, -1);
    EXPECT_EQ(Strip().LastScore(), -7);
    EXPECT_EQ(CompositionAt(box.left, box.top), Value(kBlack));
}

TEST_F(TravelStripTest, WithSmackerMoviesTheLampsFollowTheDiscAndUnchangedSlotsAreRedrawn) {
    // gHardDiscs is global and is put back at the end of the test.
    const uint8_t savedHard = gHardDiscs;
    settings_.videoType = 1;
    SetList({1, 4});
    gHardDiscs = 0;
    Strip().Refresh(0, -1);
    // The lamp pixel sits 4 left of and 2 above a slot's corner. It is 0x080808 while gHardDiscs
    // is 0 and 0x008C00 once it is 1.
    const auto lamp = [&](int slot) { return SlotPixel(slot, -4, -2); };
    EXPECT_EQ(lamp(0), Value(0x080808));
    EXPECT_EQ(lamp(1), Value(0x080808));
    // Painted over: only a redraw of the slot brings the lamp back.
    Composition()->SetColorRGB(252, 0, 252);
    Composition()->Plot(Strip().Layout().slots[0].left - 4, Strip().Layout().slots[0].top - 2);
    gHardDiscs = 1;  // the disc is there now
    // The list is unchanged, yet slot 0's lamp comes back over the mark: with videoType 1 every
    // slot is redrawn on each refresh.
    Strip().Refresh(0, -1);
    EXPECT_EQ(lamp(0), Value(0x008C00));
    EXPECT_EQ(lamp(1), Value(0x008C00));
    // Without Smacker movies there are no lamps, and an unchanged slot is left alone.
    settings_.videoType = 0;
    Composition()->SetColorRGB(252, 0, 252);
    Composition()->Plot(Strip().Layout().slots[0].left - 4, Strip().Layout().slots[0].top - 2);
    gHardDiscs = 0;
    // With videoType 0 the mark survives, because an unchanged slot is not redrawn.
    Strip().Refresh(0, -1);
    EXPECT_EQ(lamp(0), Value(kMagenta));
    gHardDiscs = savedHard;
}

TEST_F(TravelStripTest, TheCacheHoldsFifteenPicturesAndReplacesThemInRotation) {
    // Sixteen destinations whose pictures exist, scrolled through the strip.
    const std::vector<int> ids = {1, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19};
    // Windows of six over sixteen ids, starting at 0 through 10, give eleven refreshes, and each
    // slot must show the right picture.
    for (size_t first = 0; first + 6 <= ids.size(); ++first) {
        SetList(ids, static_cast<int>(first));
        Strip().Refresh(0, -1);
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(SlotPixel(slot, 30, 30), Value(testkit::TravelColour(ids[first + slot])))
                << first << " " << slot;
    }
    std::vector<int> held;
    for (int i = 0; i < TravelStrip::kCacheEntries; ++i)
        held.push_back(Strip().Cache(i).picture);
    // The first picture went when the sixteenth came; the shown ones are all held.
    EXPECT_EQ(std::count(held.begin(), held.end(), 1), 0);
    // The last window, ids 13 to 19, must each be held exactly once.
    for (size_t i = ids.size() - 6; i < ids.size(); ++i)
        EXPECT_EQ(std::count(held.begin(), held.end(), ids[i]), 1) << ids[i];
    // After FreeCached(19) no entry holds picture 19.
    Strip().FreeCached(19);
    for (int i = 0; i < TravelStrip::kCacheEntries; ++i)
        EXPECT_NE(Strip().Cache(i).picture, 19);
}

TEST_F(TravelStripTest, AStripPictureOfTheWrongSizeOrDepthLeavesTheSlotFramedAndEmpty) {
    struct Case {
        int width, height;
    };
    // CopyStripPicture refuses each of these one-bit pictures and returns false.
    for (const Case& c : {Case{55, 56}, Case{56, 80}, Case{200, 200}, Case{1, 1}}) {
        testkit::IndexedImage picture(c.width, c.height, 1);
        picture.palette = {kMagenta, 0x00FF00};
        const std::vector<uint8_t> bytes = testkit::WriteGif(picture);
        ImageFile file(bytes.data(), bytes.size(), kImageGif);
        TravelStrip::CacheEntry entry;
        EXPECT_FALSE(TravelStrip::CopyStripPicture(file, 16, entry)) << c.width << "x" << c.height;
    }
    // Destination 5's picture replaced by a larger one in the library.
    std::vector<testkit::LibraryMember> members = testkit::TravelLibraryMembers({4});
    testkit::IndexedImage big(64, 64, 1);
    big.palette = {kMagenta, 0x00FF00};
    const std::vector<uint8_t> bytes = testkit::WriteGif(big);
    members.push_back({"trav005.gif", std::string(bytes.begin(), bytes.end())});
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("travel.ls"), members));
    SetList({4, 5});
    Strip().Refresh(0, -1);
    EXPECT_EQ(SlotPixel(0, 20, 20), Value(testkit::TravelColour(4)));
    // Slot 1 keeps its black frame at -2 but is empty inside.
    EXPECT_EQ(SlotPixel(1, 20, 20), Value(testkit::kTravelPanelFace));
    EXPECT_EQ(SlotPixel(1, -2, 20), Value(kBlack));
}

// A strip that counts the reads of each strip picture.
class CountingStrip : public TravelStrip {
public:
    // Reads are counted per picture number, and the call is then passed on to the base class.
    std::map<int, int> reads;

protected:
    bool ReadStripPicture(void* library, int n, CacheEntry& entry) override {
        ++reads[n];
        return TravelStrip::ReadStripPicture(library, n, entry);
    }
};

class TravelStripReadsTest : public TravelStripTest {
protected:
    // The fixture builds its strip through MakeStrip, which is what makes the static_cast in
    // Counting valid.
    std::unique_ptr<TravelStrip> MakeStrip() override { return std::make_unique<CountingStrip>(); }
    CountingStrip& Counting() { return static_cast<CountingStrip&>(Strip()); }
};

// A picture that cannot be used is read once, not again on every refresh: each read decodes the
// whole picture, whatever size its header claims.
TEST_F(TravelStripReadsTest, AnUnusablePictureIsReadOnce) {
    std::vector<testkit::LibraryMember> members = testkit::TravelLibraryMembers({4});
    testkit::IndexedImage big(64, 64, 1);
    big.palette = {kMagenta, 0x00FF00};
    const std::vector<uint8_t> bytes = testkit::WriteGif(big);
    members.push_back({"trav005.gif", std::string(bytes.begin(), bytes.end())});
    ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("travel.ls"), members));
    SetList({4, 5, 6});  // 6 has no picture in the library
    // Seven refreshes with changing selections. Picture 5, which is too large, and picture 6,
    // which is absent, are each still read just once, so a failed read is remembered.
    for (int selection : {-1, 0, 1, 2, -1, 3, 0})
        Strip().Refresh(0, selection);
    for (int picture : {4, 5, 6})
        EXPECT_EQ(Counting().reads[picture], 1) << picture;
    EXPECT_EQ(SlotPixel(0, 20, 20), Value(testkit::TravelColour(4)));
    EXPECT_EQ(SlotPixel(1, 20, 20), Value(testkit::kTravelPanelFace));
    EXPECT_EQ(SlotPixel(2, 20, 20), Value(testkit::kTravelPanelFace));
}

// ---- journeys ----------------------------------------------------------------------------------

TEST_F(TravelStripTest, AJourneyEntersTheRowsRoomOrScene) {
    // Travel(0) returns 1 and logs exactly one entry, then clears the selection. Rows 1, 9 and 19
    // enter rooms, with second numbers 1, 2 and 3. Rows 2, 27 and 34 enter scenes 19, 40 and 8.
    const struct {
        int row;
        const char* entered;
    } cases[] = {{1, "room 1 1"},   {9, "room 9 2"},    {19, "room 19 3"},
                 {2, "scene 19 0"}, {27, "scene 40 0"}, {34, "scene 8 0"}};
    for (const auto& c : cases) {
        host_.log.clear();
        Strip().SetSelection(c.row);
        EXPECT_EQ(Strip().Travel(0), 1);
        ASSERT_EQ(host_.log.size(), 1u) << c.row;
        EXPECT_EQ(host_.log[0], c.entered);
        EXPECT_EQ(Strip().Selection(), TravelStrip::kNoSelection);
    }
    // Row 0 leads nowhere: the panel closes, nothing is entered.
    host_.log.clear();
    Strip().SetSelection(0);
    // Row 0 still returns 1 but logs nothing.
    EXPECT_EQ(Strip().Travel(0), 1);
    EXPECT_TRUE(host_.log.empty());
}

TEST_F(TravelStripTest, CarryingItem220SendsDestination58ToScene34) {
    // RowOf(58) is row 37 in the table. Its scene is 10, except while kCarriedItem's state is 1.
    const int row = TravelStrip::RowOf(58);
    EXPECT_EQ(TravelStrip::Scene(row), 10);
    gGameState.SetItemState(TravelStrip::kCarriedItem, 1);
    EXPECT_EQ(TravelStrip::Scene(row), 34);
    Strip().SetSelection(row);
    ASSERT_EQ(Strip().Travel(0), 1);
    EXPECT_EQ(host_.log, std::vector<std::string>{"scene 34 0"});
    gGameState.SetItemState(TravelStrip::kCarriedItem, 0);
    EXPECT_EQ(TravelStrip::Scene(row), 10);
}

TEST_F(TravelStripTest, TravelToTheCurrentPlaceFindsItsRowOrKeepsTheSelection) {
    // Travel(1) finds the row of the current room word: room 9 enters as "room 9 2", as selecting
    // row 9 does.
    gGameState.SetWord(kRoomOffset, 9);
    EXPECT_EQ(Strip().Travel(1), 1);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 9 2"});
    // In a scene, the scene's row.
    host_.log.clear();
    // While the scene-active byte is set, the scene byte is used instead, so scene 21 is entered.
    gGameState.SetByte(kSceneActiveOffset, 1);
    gGameState.SetByte(kSceneOffset, 21);
    EXPECT_EQ(Strip().Travel(1), 1);
    EXPECT_EQ(host_.log, std::vector<std::string>{"scene 21 0"});
    gGameState.SetByte(kSceneActiveOffset, 0);
    // No row for room 77: the selection stands, or nothing happens without one.
    gGameState.SetWord(kRoomOffset, 77);
    host_.log.clear();
    Strip().SetSelection(4);
    // Room 77 has no row, so the selection of 4 is used.
    EXPECT_EQ(Strip().Travel(1), 1);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 4 1"});
    host_.log.clear();
    // That journey cleared the selection, so this time nothing is entered and Travel returns 0.
    EXPECT_EQ(Strip().Travel(1), 0);
    EXPECT_TRUE(host_.log.empty());
}

TEST_F(TravelStripTest, TheRoomScriptsEntry175MayRefuseTheJourney) {
    ScriptVM vm;
    testkit::ScopedInstall installVm(pgScriptVM, &vm);
    const struct {
        int outcome;
        int travels;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}};
    for (const auto& c : cases) {
        // A program of 176 entries whose entry 175 stores the outcome in byte 0. Outcome 0 refuses
        // the journey; both 1 and 5 let it go ahead.
        const ScriptAssembly program = AssembleScript("entries 176\nentry 175\nSETB 0 " +
                                                      std::to_string(c.outcome) + "\nSTOP\n");
        ASSERT_TRUE(program.ok) << program.error;
        ASSERT_TRUE(vm.LoadProgramBytes(program.program.data(), program.program.size()));
        host_.log.clear();
        SetList({1, 4});
        Open();
        // The panel is locked open in modal travel, as during a forced journey.
        PanelProbe::SetState(Panel(), SlidePanel::kLockedOpen);
        PanelProbe::SetModalTravel(Panel(), true);
        Strip().SetSelection(4);
        EXPECT_EQ(Strip().Travel(0), c.travels) << c.outcome;
        EXPECT_EQ(host_.log.size(), static_cast<size_t>(c.travels));
        // Refused: the panel, the selection and modal travel stay.
        EXPECT_EQ(Panel().InModalTravel(), c.travels == 0);
        EXPECT_EQ(Strip().Selection(), c.travels ? TravelStrip::kNoSelection : 4);
        // An accepted journey closes the panel and ends modal travel; a refused one keeps both,
        // along with the selection.
        EXPECT_EQ(Panel().State(), c.travels ? SlidePanel::kClosed : SlidePanel::kLockedOpen);
        PanelProbe::SetModalTravel(Panel(), false);
        // Each case ends by unlocking and closing the panel, so the next case can open it again.
        PanelProbe::SetState(Panel(), SlidePanel::kOpen);
        Panel().Close(0);
    }
}

// Answer 2 is Cancel. Answer 1 also sets gHardDiscs, so the disc counts as inserted.
int gPromptAnswer = 2;
int gPrompts = 0;
int AnswerPrompt(const char*, int) {
    ++gPrompts;
    if (gPromptAnswer == 1) gHardDiscs = 1;  // the player put the disc in
    return gPromptAnswer;
}

// No disc reachable and every prompt answered by AnswerPrompt with Cancel, for one test.
class NoDiscAndCancel {
public:
    // savedHard_ is declared before savedRunner_, so it captures gHardDiscs before the constructor
    // body sets it to 0.
    NoDiscAndCancel() : savedRunner_(SetChangeCdRunner(AnswerPrompt)) {
        gHardDiscs = 0;
        gReachableDiscs = 0;
        gPrompts = 0;
        gPromptAnswer = 2;
    }
    ~NoDiscAndCancel() {
        // The previous runner and gHardDiscs are put back.
        SetChangeCdRunner(savedRunner_);
        gHardDiscs = savedHard_;
    }

private:
    uint8_t savedHard_ = gHardDiscs;
    ChangeCdRunner savedRunner_;
};

TEST_F(TravelStripTest, AMissingDiscIsAskedForAndCancellingRefusesTheJourney) {
    NoDiscAndCancel cancel;
    Strip().SetSelection(4);
    // The first try prompts once; Cancel makes Travel return 0, logs nothing and keeps the
    // selection.
    EXPECT_EQ(Strip().Travel(0), 0);
    EXPECT_EQ(gPrompts, 1);
    EXPECT_TRUE(host_.log.empty());
    EXPECT_EQ(Strip().Selection(), 4);
    // With the disc now reachable the journey goes ahead, and gPrompts stays at 1.
    gReachableDiscs = 1;
    EXPECT_EQ(Strip().Travel(0), 1);
    EXPECT_EQ(gPrompts, 1);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 4 1"});
}

// Esc in modal travel leads back to the place the player is at: no disc is asked for, even with
// none reachable.
TEST_F(TravelStripTest, GoingBackToTheCurrentPlaceAsksForNoDisc) {
    NoDiscAndCancel cancel;
    gGameState.SetWord(kRoomOffset, 9);
    // Travel(1) to current room 9 enters it without a single prompt, although no disc is
    // reachable.
    EXPECT_EQ(Strip().Travel(1), 1);
    EXPECT_EQ(gPrompts, 0);
    EXPECT_EQ(host_.log, std::vector<std::string>{"room 9 2"});
}

TEST_F(TravelStripTest, FilteringDropsClosedDestinationsInOrder) {
    SetList({1, 3, 4, 23, 9});
    // Closed destinations 3 and 23 are removed from the stored list in place, and the rest keep
    // their order: 1, 4, 9.
    Strip().FilterDestinations(kDestinationList);
    ASSERT_EQ(gGameState.ListCount(kDestinationList), 3);
    EXPECT_EQ(gGameState.ListId(kDestinationList, 0), 1);
    EXPECT_EQ(gGameState.ListId(kDestinationList, 1), 4);
    EXPECT_EQ(gGameState.ListId(kDestinationList, 2), 9);
}

}  // namespace
