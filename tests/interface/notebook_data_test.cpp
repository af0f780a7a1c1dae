// The notebook over its own data: the close label written into the picture, the asked marks in
// the handwriting font, and the scene's still under the notebook when the video device kept a
// movie frame on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../windows/window_fixture.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/program_resources.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "interface/game_screen_host.h"
#include "interface/notebook_panel.h"
#include "media/movie_player.h"
#include "testkit/font_writer.h"
#include "testkit/gif_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "testkit/tga_writer.h"
#include "windows/resource32.h"

namespace {

// The notebook picture is 227 by 253 and all white; the still is 100 by 50 and green.
constexpr int kPageWidth = 227;
constexpr int kPageHeight = 253;
constexpr int kStillWidth = 100;
constexpr int kStillHeight = 50;

// Library and drive writers take file contents as strings.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A picture of one colour at palette index 0.
std::string SolidGif(int width, int height, uint32_t rgb) {
    testkit::IndexedImage image(width, height, 0);
    image.palette = {rgb};
    return Text(testkit::WriteGif(image));
}

// Every printable character a full block 5 wide and 20 high, so that a label drawn above the
// picture's top still shows its lower rows. The handwriting narrows each advance by a third of
// the line height (6): the blocks stand 6 apart.
std::string BlockFont() {
    testkit::AaFontGlyphs font;
    font.SetLineHeight(20);
    const std::vector<std::string> block(20, "#####");
    // Characters 33 to 126, all printable ASCII but the space, get the solid block.
    for (int c = 33; c < 127; ++c)
        font.glyphs[c] = testkit::AaGlyph::FromArt(12, block);
    // The space has empty art, so it draws nothing.
    font.glyphs[' '] = testkit::AaGlyph::FromArt(12, {});
    return Text(testkit::WriteAaFont(font));
}

// Reports 1 for topics placed in "asked", 0 for all others.
struct TopicHost : GameScreenHost {
    int TopicAsked(int topic) override { return asked.count(topic) ? 1 : 0; }
    std::set<int> asked;
};

// The video device's kept movie: how many times it was asked to close, and what closing says.
int gCloseAsked = 0;
// The value each close request returns. The show cases set it to 1, or to 0 for the case where
// nothing was kept.
int gCloseResult = 0;

int CloseKept(int) {
    ++gCloseAsked;
    return gCloseResult;
}

// Only the close entry is filled; both dialog entries stay null.
const MoviePlayerCalls kCalls = {nullptr, nullptr, &CloseKept};

class NotebookDataTest : public WindowFixture {
protected:
    void SetUp() override {
        // Program resources are installed before the resource reader opens the module.
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        installRes_.emplace(pgRes, program_.get());
        screenCanvas_.emplace(pgScreenCanvas, Screen());
        ComputeColorKey();
        testkit::IndexedImage page(kPageWidth, kPageHeight, 0);
        page.palette = {0xFFFFFF};
        // The blue 40 by 20 "WARDHALL.GIF" is the picture the title cases expect at the screen's
        // centre.
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("graphics.ls"),
                                              {{"WARDHALL.GIF", SolidGif(40, 20, 0x0000FF)}}));
        // The notebook picture is a plain file, not a library entry.
        drive_.Put("notebook.gif", Text(testkit::WriteGif(page)));
        ASSERT_TRUE(
            testkit::WriteLibraryFile(drive_.Host("fonts.ls"), {{"handwrit.mfa", BlockFont()}}));
        testkit::RgbImage still(kStillWidth, kStillHeight, 0xFF00FF00u);
        // Only scenes 3 and 11 have stills here, so scenes 5 and 10 in the show cases find none.
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("Stills.ls"),
            {{"C03.TGA", Text(testkit::WriteTga(still, testkit::TgaOptions{}))},
             {"C11.TGA", Text(testkit::WriteTga(still, testkit::TgaOptions{}))}}));
        std::memcpy(saved_, gGameState.Record(), kGameStateSize);
        // The close call is swapped in before the player is built; both player members are
        // optional so this order can hold. The counters are reset for each test.
        SetMoviePlayerCalls(&kCalls);
        gCloseAsked = 0;
        gCloseResult = 0;
        player_.emplace();
        installPlayer_.emplace(pgMoviePlayer, &*player_);
        screen_ = std::make_unique<GameScreen>();
    }
    void TearDown() override {
        // Torn down in reverse of SetUp: screen, player install, calls, game state, resources,
        // then files.
        screen_.reset();
        installPlayer_.reset();
        SetMoviePlayerCalls(nullptr);
        std::memcpy(gGameState.Record(), saved_, kGameStateSize);
        installRes_.reset();
        files_.CloseAll();
    }
    // Fills the whole 640 by 480 screen; the rectangle's bounds are inclusive.
    void Fill(uint8_t r, uint8_t g, uint8_t b) {
        Canvas* screen = Screen();
        screen->color = screen->SetColorRGB(r, g, b);
        screen->fillFlag = 1;
        screen->SetInk(InkCopy, -1);
        screen->Rectangle(0, 0, 639, 479);
    }
    // Converts a colour to the screen's pixel value for comparing with GetPixel, leaving the
    // screen's current colour as it was.
    uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
        const uint32_t saved = Screen()->color;
        const uint32_t value = Screen()->SetColorRGB(r, g, b);
        Screen()->color = saved;
        return value;
    }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
    std::optional<testkit::ScopedInstall<Canvas>> screenCanvas_;
    GameSettings settings_{"notebook_data_test.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    ScriptVM vm_;
    testkit::ScopedInstall<ScriptVM> installVm_{pgScriptVM, &vm_};
    std::optional<MoviePlayer> player_;
    std::optional<testkit::ScopedInstall<MoviePlayer>> installPlayer_;
    std::unique_ptr<GameScreen> screen_;
    TopicHost host_;
    ScopedGameScreenHost installHost_{host_};
    uint8_t saved_[kGameStateSize] = {};
};

TEST_F(NotebookDataTest, TheCloseLabelIsWrittenInRedThenThePictureKeysOutMagentaAgain) {
    NotebookPanel notebook;
    Canvas* bg = notebook.Background();
    ASSERT_NE(bg, nullptr);
    // After the label is drawn the picture is left with a magenta key, black colour and copy ink.
    EXPECT_EQ(bg->keyColor, Rgb(252, 0, 252));
    EXPECT_EQ(bg->color, Rgb(0, 0, 0));
    EXPECT_EQ(bg->InkMode(), InkCopy);
    // "Done" from (132, -7): the glyphs' lower rows show at the top of the picture.
    const uint32_t red = Rgb(255, 0, 0);
    int reds = 0;
    // Only the top 20 rows are scanned, the most a 20-high glyph can reach.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < kPageWidth; ++x)
            if (bg->GetPixel(x, y) == red) {
                ++reds;
                EXPECT_GE(x, 132);
            }
    EXPECT_GT(reds, 0);
    EXPECT_EQ(bg->GetPixel(132, 0), red);
    EXPECT_EQ(bg->GetPixel(131, 0), Rgb(255, 255, 255));
    // The glyphs run from y=-7 through y=12, so row 13 is past the label and stays white.
    EXPECT_EQ(bg->GetPixel(132, 13), Rgb(255, 255, 255));
}

TEST_F(NotebookDataTest, TheAskedMarkFollowsTheCurrentCharacter) {
    // The newest topic stands first: topic 2 on line 0, topic 1 on line 1.
    gGameState.SetTopicState(1, kStateInList);
    gGameState.SetTopicState(2, kStateInList);
    host_.asked = {1};
    NotebookPanel notebook;
    notebook.Open(1, 0);
    Canvas* page = notebook.PageCanvas();
    ASSERT_NE(page, nullptr);
    ASSERT_GE(notebook.Lines().count, 2);
    EXPECT_EQ(notebook.Lines().topic[0], 2);
    // A topic may take several lines, so topic 1's first line is searched for among the 12 lines.
    int line1 = 1;
    while (line1 < 12 && notebook.Lines().topic[line1] != 1)
        ++line1;
    ASSERT_LT(line1, 12);
    // Asked topics start in dark red; others start in grey ink.
    const uint32_t mark = Rgb(128, 0, 0);
    const uint32_t ink = Rgb(40, 40, 40);
    // The mark's first column at each line's start point.
    constexpr int kStart[12][2] = {{20, 51},  {22, 64},  {24, 78},  {26, 92},
                                   {28, 106}, {30, 121}, {32, 136}, {35, 151},
                                   {37, 166}, {39, 182}, {42, 198}, {44, 214}};
    EXPECT_EQ(page->GetPixel(kStart[0][0], kStart[0][1] + 5), ink);
    EXPECT_EQ(page->GetPixel(kStart[line1][0], kStart[line1][1] + 5), mark);
    // A topic's later lines carry no mark.
    EXPECT_EQ(page->GetPixel(kStart[1][0], kStart[1][1] + 15), Rgb(255, 255, 255));
}

// What lands on the screen under the notebook.
enum class Shown { kNothing, kStill, kTitle };

// display goes to the settings' mciDisplay, closes is the close result, scene is the scene byte,
// and closeAsked is the expected number of close requests.
struct ShowCase {
    const char* name;
    int32_t display;
    int closes;
    int scene;
    Shown shown;
    int closeAsked;
};

// Reuses the data fixture with a table of cases as its parameter.
class NotebookShowTest : public NotebookDataTest, public testing::WithParamInterface<ShowCase> {};

TEST_P(NotebookShowTest, TheScenesStillGoesUnderTheNotebookAfterADeviceMovie) {
    const ShowCase& c = GetParam();
    settings_.mciDisplay = c.display;
    gCloseResult = c.closes;
    gGameState.SetByte(kSceneOffset, static_cast<uint8_t>(c.scene));
    NotebookPanel notebook;
    notebook.SetHost(screen_.get());
    // The screen is filled white first, so any pixel Show does not draw stays white.
    Fill(255, 255, 255);
    // Zeroed after construction so only requests made by Show are counted.
    gCloseAsked = 0;
    notebook.Show();
    EXPECT_EQ(gCloseAsked, c.closeAsked);
    const uint32_t white = Rgb(255, 255, 255), green = Rgb(0, 255, 0), blue = Rgb(0, 0, 255);
    // (640 - 100) / 2 = 270, so the still spans x 270 to 369 and y 94 to 143.
    const int left = (640 - kStillWidth) / 2;
    switch (c.shown) {
        case Shown::kStill:
            EXPECT_EQ(Pixel(left, 94), green);
            EXPECT_EQ(Pixel(left + kStillWidth - 1, 94 + kStillHeight - 1), green);
            // One pixel left of and one above the still must stay white.
            EXPECT_EQ(Pixel(left - 1, 94), white);
            EXPECT_EQ(Pixel(left, 93), white);
            break;
        case Shown::kTitle:
            EXPECT_EQ(Pixel(320, 240), blue);
            // The still's place is black when the title is shown instead.
            EXPECT_EQ(Pixel(left, 94), Rgb(0, 0, 0));
            break;
        case Shown::kNothing:
            EXPECT_EQ(Pixel(left, 94), white);
            EXPECT_EQ(Pixel(320, 240), white);
            break;
    }
}

// With display 0x1 and a close result of 1 a still or the title appears. A result of 0 shows
// nothing although close was asked once. Displays 0x0 and 0x81 never ask for a close.
const ShowCase kShowCases[] = {
    {"StillOfScene3", 0x1, 1, 3, Shown::kStill, 1},
    {"StillOfScene11", 0x1, 1, 11, Shown::kStill, 1},
    {"SceneWithoutStill", 0x1, 1, 10, Shown::kTitle, 1},
    {"StillMissingFromTheLibrary", 0x1, 1, 5, Shown::kTitle, 1},
    {"NothingWasKept", 0x1, 0, 3, Shown::kNothing, 1},
    {"NotOnTheDevice", 0x0, 1, 3, Shown::kNothing, 0},
    {"DeviceSwitchedOff", 0x81, 1, 3, Shown::kNothing, 0},
};

// Each case is named after its "name" field.
INSTANTIATE_TEST_SUITE_P(Cases, NotebookShowTest, testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
