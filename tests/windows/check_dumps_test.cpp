// What the screen dump writes beside it for the screen tour's checks: the windows' faces, the
// view without an object and the window list, each for the dumps its environment list names;
// the two drawn in a copy of the process only under the headless back end.
#include "windows/check_dumps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "dump_fixture.h"
#include "graphics/picture_helpers.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "window_fixture.h"

namespace {

// With the dump's number listed in WARDHALL_DUMP_FACES the windows' faces go beside it: each
// shown window as its own Paint draws it, the upper over the lower, magenta where none draws. A
// window whose pixels on the screen were drawn over still shows whole there.
TEST_F(DumpTest, TheWindowsFacesGoBesideAListedDump) {
    ComputeColorKey();
    std::vector<Call> log;
    auto* root = new RecordingWindow(&log, "root", nullptr, 0, 0, 4, 3, nullptr, 0, 0);
    auto* lower = new RecordingWindow(&log, "lower", nullptr, 0, 0, 3, 2, root, 0, 0);
    auto* upper = new RecordingWindow(&log, "upper", nullptr, 1, 1, 2, 1, root, 0, 0);
    auto* hidden = new RecordingWindow(&log, "hidden", nullptr, 0, 2, 4, 1, root, 0, kStyleHidden);
    lower->fill = 0x0000FF;
    upper->fill = 0x00FF00;
    hidden->fill = 0xFF0000;
    root->Show();
    // The upper window's left pixel drawn over, as though it had never been drawn there.
    Canvas* s = winMan_->Screen();
    s->color = 0;
    s->Plot(1, 1);
    ASSERT_EQ(setenv("WARDHALL_DUMP_FACES", "7,0", 1), 0);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_FACES"), 0);
    EXPECT_FALSE(drive.Exists("FACE0001.TGA"));
    ASSERT_TRUE(drive.Exists("FACE0000.TGA"));
    const std::string tga = drive.Get("FACE0000.TGA");
    ASSERT_EQ(tga.size(), 18u + 4 * 3 * 2);
    const auto at = [&](int x, int y) {
        const size_t i = 18 + 2 * static_cast<size_t>((2 - y) * 4 + x);
        return static_cast<uint8_t>(tga[i]) | static_cast<uint8_t>(tga[i + 1]) << 8;
    };
    constexpr int kBlue = 0x001F, kGreen = 0x03E0, kMagenta = 0x7C1F;
    const int expected[3][4] = {{kBlue, kBlue, kBlue, kMagenta},
                                {kBlue, kGreen, kGreen, kMagenta},
                                {kMagenta, kMagenta, kMagenta, kMagenta}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(x, y), expected[y][x]) << x << ", " << y;
    // The screen itself as it was: the copy that painted the faces changed nothing here.
    EXPECT_EQ(s->GetPixel(1, 1), 0u);
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
}

// With the dump's number listed in WARDHALL_DUMP_WITHOUT with an object, the screen as the redraw
// the game screen gives leaves it goes beside the dump, drawn in a copy of the process: the
// screen here stays as it was. With no redraw given nothing is written.
TEST_F(DumpTest, TheViewWithoutAnObjectGoesBesideAListedDump) {
    auto* root = new RecordingWindow(nullptr, "root", nullptr, 0, 0, 4, 3, nullptr, 0, 0);
    root->Show();
    Canvas* s = winMan_->Screen();
    s->color = 0;
    s->fillFlag = 1;
    s->Rectangle(0, 0, 3, 2);
    static int redrawn = -1;
    CheckDumps::SetViewRedraw([](int object) {
        redrawn = object;
        Canvas* screen = pgWinMan->Screen();
        screen->color = screen->SetColorRGB(0, 255, 0);
        screen->Plot(object, 1);
        return true;
    });
    ASSERT_EQ(setenv("WARDHALL_DUMP_WITHOUT", "1:2", 1), 0);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    CheckDumps::SetViewRedraw(nullptr);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WITHOUT"), 0);
    EXPECT_FALSE(drive.Exists("VIEW0000.TGA"));
    EXPECT_FALSE(drive.Exists("VIEW0002.TGA"));
    ASSERT_TRUE(drive.Exists("VIEW0001.TGA"));
    EXPECT_EQ(redrawn, -1);  // drawn in the copy
    const std::string tga = drive.Get("VIEW0001.TGA");
    ASSERT_EQ(tga.size(), 18u + 4 * 3 * 2);
    const auto at = [&](int x, int y) {
        const size_t i = 18 + 2 * static_cast<size_t>((2 - y) * 4 + x);
        return static_cast<uint8_t>(tga[i]) | static_cast<uint8_t>(tga[i + 1]) << 8;
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(at(x, y), x == 2 && y == 1 ? 0x03E0 : 0) << x << ", " << y;
    EXPECT_EQ(s->GetPixel(2, 1), 0u);
    EXPECT_EQ(Canvas::SavedStateCount(), 0);
}

TEST(DumpFacesTest, TheListNamesDumpsByNumber) {
    struct Case {
        const char* list;
        int dump;
        bool wanted;
    } const cases[] = {
        {"0", 0, true},     {"3,4", 4, true},     {"3,4", 3, true},       {"3,4", 5, false},
        {"", 0, false},     {"9999", 9999, true}, {"12345", 1234, false}, {"1,,2", 2, false},
        {"1, 2", 2, false}, {"x,1", 1, false},    {"1,", 1, true},        {"2,", 3, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("WARDHALL_DUMP_FACES", c.list, 1), 0);
        EXPECT_EQ(CheckDumps::FacesWanted(c.dump), c.wanted) << "\"" << c.list << "\" " << c.dump;
    }
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_FACES"), 0);
    EXPECT_FALSE(CheckDumps::FacesWanted(0));
}

// WARDHALL_DUMP_WITHOUT pairs a dump's number with the object its view is drawn again without.
TEST(DumpFacesTest, TheViewsListPairsDumpsWithObjects) {
    struct Case {
        const char* list;
        int dump;
        int object;
    } const cases[] = {
        {"0:1", 0, 1},
        {"3:1,5:2", 5, 2},
        {"3:1,5:2", 3, 1},
        {"3:1,5:2", 4, -1},
        {"", 0, -1},
        {"3", 3, -1},
        {"3:", 3, -1},
        {"12345:1", 1234, -1},
        {"1:2,,3:4", 3, -1},
        {"x,1:2", 1, -1},
        {"9999:9999", 9999, 9999},
        {"1:2 ", 1, -1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("WARDHALL_DUMP_WITHOUT", c.list, 1), 0);
        EXPECT_EQ(CheckDumps::ObjectWithout(c.dump), c.object) << "\"" << c.list << "\" " << c.dump;
    }
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WITHOUT"), 0);
    EXPECT_EQ(CheckDumps::ObjectWithout(0), -1);
}

// WARDHALL_DUMP_WINDOWS lists the dumps the shown windows go beside, one line each, parents
// first: class, id and rectangle (the window manager's root first). A hidden window and its
// children are left out.
TEST_F(DumpTest, TheShownWindowsAreListedBesideAListedDump) {
    auto* root = new RecordingWindow(nullptr, "root", nullptr, 0, 0, 4, 3, nullptr, 7, 0);
    auto* lower = new RecordingWindow(nullptr, "lower", nullptr, 0, 0, 3, 2, root, 2004, 0);
    auto* hidden =
        new RecordingWindow(nullptr, "hidden", nullptr, 0, 2, 4, 1, root, 9, kStyleHidden);
    (void)new RecordingWindow(nullptr, "under", nullptr, 0, 2, 1, 1, hidden, 10, 0);
    (void)lower;
    root->Show();
    ASSERT_EQ(setenv("WARDHALL_DUMP_WINDOWS", "1", 1), 0);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WINDOWS"), 0);
    EXPECT_FALSE(drive.Exists("WIND0000.TXT"));
    ASSERT_TRUE(drive.Exists("WIND0001.TXT"));
    EXPECT_EQ(drive.Get("WIND0001.TXT"),
              "Window -1 0 0 3 2\n"
              "RecordingWindow 7 0 0 3 2\n"
              "RecordingWindow 2004 0 0 2 1\n");
}

// A window that takes the first click it is asked about and none after: a hit test that changes
// what the next one answers, as a panel's does (a miss starts its close).
class TakesOneClick : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    int OnHitTest(int x, int y) override {
        if (asked++ > 0) return 0;
        return Window::OnHitTest(x, y);
    }
    int asked = 0;
};

// WARDHALL_DUMP_CLICKS names points of a dump whose window list then says, for each, the window
// a click there reaches by the window manager's hit test: one never shown too (as the panels'
// picture buttons are), and "-" where none takes it. Each click is probed in a copy of its own
// from the state of the dump: the second click on the window that takes only one reaches it
// too, and the process itself was never asked.
TEST_F(DumpTest, TheWindowAClickReachesIsListedForEachPointNamed) {
    auto* root = new RecordingWindow(nullptr, "root", nullptr, 0, 0, 4, 3, nullptr, 7, 0);
    root->Show();
    // Made after its parent was shown: a child never marked shown.
    auto* button = new TakesOneClick(nullptr, "button", nullptr, 1, 1, 2, 1, root, 5, 0);
    ASSERT_EQ(button->IsVisible(), 0);
    ASSERT_EQ(setenv("WARDHALL_DUMP_WINDOWS", "0", 1), 0);
    ASSERT_EQ(setenv("WARDHALL_DUMP_CLICKS", "0:1:1,1:3:2,0:2:1,0:3:2,0:9:9", 1), 0);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WINDOWS"), 0);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_CLICKS"), 0);
    ASSERT_TRUE(drive.Exists("WIND0000.TXT"));
    EXPECT_EQ(drive.Get("WIND0000.TXT"),
              "Window -1 0 0 3 2\n"
              "RecordingWindow 7 0 0 3 2\n"
              "click 1 1 (anonymous namespace)::TakesOneClick 5 1 1 2 1\n"
              "click 2 1 (anonymous namespace)::TakesOneClick 5 1 1 2 1\n"
              "click 3 2 RecordingWindow 7 0 0 3 2\n"
              "click 9 9 -\n");
    EXPECT_EQ(button->asked, 0);
}

// WARDHALL_DUMP_CLICKS names a dump's points as "dump:x:y" triples.
TEST(DumpFacesTest, TheClicksListNamesPointsOfDumps) {
    struct Case {
        const char* list;
        int dump;
        std::vector<Point> points;
    } const cases[] = {
        {"0:1:2", 0, {{1, 2}}},
        {"3:10:20,5:1:2,3:30:40", 3, {{10, 20}, {30, 40}}},
        {"3:10:20,5:1:2", 4, {}},
        {"", 0, {}},
        {"3:1", 3, {}},
        {"3:1:", 3, {}},
        {"3:1:2,x,3:5:6", 3, {{1, 2}}},
        {"3:1:2 ", 3, {}},
        {"12345:1:2", 1234, {}},
        {"9999:799:599", 9999, {{799, 599}}},
        {"1:2:3,", 1, {{2, 3}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("WARDHALL_DUMP_CLICKS", c.list, 1), 0);
        EXPECT_EQ(CheckDumps::ClicksProbed(c.dump), c.points) << "\"" << c.list << "\" " << c.dump;
    }
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_CLICKS"), 0);
    EXPECT_TRUE(CheckDumps::ClicksProbed(0).empty());
}

// A back end that talks to a display (as SDL's does): the screen dump makes no copy of the
// process under it.
class DisplayBackend final : public plat::Backend {
public:
    plat::BackendKind Kind() const override { return plat::BackendKind::Sdl; }
    plat::Clock& GetClock() override { return clock_; }
    bool Present(const plat::FrameView&) override { return true; }
    bool PollInput(plat::InputEvent&) override { return false; }

private:
    plat::VirtualClock clock_;
};

// Under a back end that is not headless the faces, the view and the clicks are refused with a
// debug line (a copy of the process would talk to its display); the dump and the shown windows,
// listed in the process itself, are still written.
TEST_F(DumpTest, NoCopyIsMadeUnderABackEndThatTalksToADisplay) {
    ComputeColorKey();
    auto* root = new RecordingWindow(nullptr, "root", nullptr, 0, 0, 4, 3, nullptr, 0, 0);
    root->Show();
    static int redrawn = 0;
    CheckDumps::SetViewRedraw([](int) {
        ++redrawn;
        return true;
    });
    plat::ScopedBackend display(std::make_unique<DisplayBackend>());
    const int level = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture lines;
    ASSERT_EQ(setenv("WARDHALL_DUMP_FACES", "0", 1), 0);
    ASSERT_EQ(setenv("WARDHALL_DUMP_WITHOUT", "0:1", 1), 0);
    ASSERT_EQ(setenv("WARDHALL_DUMP_WINDOWS", "0", 1), 0);
    ASSERT_EQ(setenv("WARDHALL_DUMP_CLICKS", "0:1:1", 1), 0);
    EXPECT_EQ(winMan_->DumpScreen(), 1);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_FACES"), 0);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WITHOUT"), 0);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WINDOWS"), 0);
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_CLICKS"), 0);
    CheckDumps::SetViewRedraw(nullptr);
    gnDebugLevel = level;
    EXPECT_TRUE(drive.Exists("SCRN0000.TGA"));
    EXPECT_EQ(drive.Get("WIND0000.TXT"), "Window -1 0 0 3 2\nRecordingWindow 0 0 0 3 2\n");
    EXPECT_FALSE(drive.Exists("FACE0000.TGA"));
    EXPECT_FALSE(drive.Exists("VIEW0000.TGA"));
    EXPECT_EQ(redrawn, 0);
    EXPECT_NE(lines.Text().find("under the headless back end only"), std::string::npos)
        << lines.Text();
}

// The windows' list names dumps as the faces' list does.
TEST(DumpFacesTest, TheWindowsListNamesDumpsByNumber) {
    ASSERT_EQ(setenv("WARDHALL_DUMP_WINDOWS", "3,4", 1), 0);
    EXPECT_TRUE(CheckDumps::WindowsWanted(4));
    EXPECT_FALSE(CheckDumps::WindowsWanted(5));
    EXPECT_FALSE(CheckDumps::FacesWanted(4));
    ASSERT_EQ(unsetenv("WARDHALL_DUMP_WINDOWS"), 0);
    EXPECT_FALSE(CheckDumps::WindowsWanted(4));
}

}  // namespace
