// The developers' updater between two mapped directories: which files it compares, how it
// replaces them, what it shows and for how long, and the picture library it reopens.
#include "app/self_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "core/app_active.h"
#include "core/file_manager.h"
#include "graphics/canvas16.h"
#include "graphics/screen_canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "windows/interface_fonts.h"
#include "windows/win_man.h"

namespace {

// Each test gets a 640 x 480 16-bit memory screen under a window manager, a caption font, an
// update drive L: mapped to the host directory "UPDATES", and GRAPHICS.LS opened as the graphics
// library, so a test can see whether the updater swaps that entry.
class SelfUpdateTest : public testing::Test {
protected:
    // The canvas is made before the window manager that takes it, and the update directory is set
    // to "L:" before any test calls the updater.
    SelfUpdateTest() {
        plat::ResetMessageSystem();
        gAppActive.store(1);
        screen_ = new Canvas16(&surface_);
        installScreen_.emplace(pgScreenCanvas, screen_);
        winMan_ = std::make_unique<WinMan>(screen_, nullptr);
        font_ = aa_test::Attach(testkit::WriteAaFont(aa_test::BasicSpec()));
        installFont_.emplace(gCaptionFont, font_.get());
        updateHost_ = drive_.AddDrive('L', plat::DRIVE_FIXED, "UPDATES");
        SetUpdateDirectory("L:");
        EXPECT_TRUE(testkit::WriteLibraryFile(drive_.Host("GRAPHICS.LS"), {{"A.GIF", "x"}}));
        gGraphicsLibrary = files_.Open("GRAPHICS.LS", plat::OF_READ);
    }
    // The library global is cleared before the file manager closes the entry it was opened from.
    // The update directory is emptied because it is global and UpdateDirectoryTest reads it too.
    ~SelfUpdateTest() override {
        gGraphicsLibrary = nullptr;
        files_.CloseAll();
        gUpdateDirectory.clear();
        winMan_.reset();
        installScreen_.reset();
        plat::ResetMessageSystem();
    }
    // The bytes go straight into the host directory behind drive L:, so the updater sees them as
    // "L:\name".
    void PutUpdate(const std::string& name, const std::string& bytes) {
        drive_.Put(updateHost_ + "/" + name, bytes);
    }
    // The local file as a copy of the update: same size and time.
    void Same(const std::string& name, const std::string& bytes) {
        PutUpdate(name, bytes);
        // CopyFile from L: onto the local name gives both copies the same size and time, which the
        // updater treats as unchanged.
        ASSERT_TRUE(plat::CopyFile(("L:\\" + name).c_str(), name.c_str(), false));
    }
    // The update's program file as the program running now: same size and time.
    void UpdateProgramIsTheRunningOne() {
        const std::string running = plat::ExecutablePath();
        ASSERT_FALSE(running.empty());
        // A symbolic link makes the update's program file resolve to the test executable itself,
        // the case where the updater finds no new program.
        std::filesystem::create_symlink(running, drive_.Host(updateHost_ + "/" + kProgramFileName));
    }
    // Samples the top-left 320 x 40 pixels, which covers the updater's message area;
    // ClearingKeepsTheCanvasState shows that area ends at (310, 30).
    std::vector<uint32_t> Screen() {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 320; ++x)
                pixels.push_back(screen_->GetPixel(x, y));
        return pixels;
    }
    // The fill flag is put back to 0 afterwards, so later drawing is not filled.
    void Paint(uint32_t rgb) {
        screen_->SetColor(rgb);
        screen_->fillFlag = 1;
        screen_->Rectangle(0, 0, 639, 479);
        screen_->fillFlag = 0;
    }

    // Every clock read moves time on, so the updater's waits end.
    static plat::HeadlessBackend::Options Ticking() {
        plat::HeadlessBackend::Options options;
        // At 1 ms per read, a wait of 500 ms ends after about 500 clock reads rather than real
        // time, and elapsed time can be checked exactly.
        options.stepPerReadMs = 1;
        return options;
    }
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>(Ticking())};
    plat::MemorySurface surface_{640, 480, 16};
    Canvas16* screen_ = nullptr;
    std::optional<testkit::ScopedInstall<Canvas>> installScreen_;
    std::unique_ptr<WinMan> winMan_;
    std::unique_ptr<AAFont> font_;
    std::optional<testkit::ScopedInstall<AAFont>> installFont_;
    testkit::TempDrive drive_{'C'};
    std::string updateHost_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
};

// No program file is placed in the update, so the updater copies nothing and leaves the library
// pointer as it was.
TEST_F(SelfUpdateTest, WithoutTheProgramFileThereNothingHappens) {
    PutUpdate("exam.dat", "new");
    FileEntry* library = gGraphicsLibrary;
    SelfUpdate(0);
    EXPECT_EQ(gGraphicsLibrary, library);
    EXPECT_FALSE(drive_.Exists("exam.dat"));
}

// With every compared file identical, the screen stays untouched, no wait is spent (under 100
// ticks), and the library is still open as GRAPHICS.LS.
TEST_F(SelfUpdateTest, NoDifferingFileDrawsNothingAndReopensTheLibrary) {
    UpdateProgramIsTheRunningOne();
    Same("exam.dat", "same");
    Same("fonts.ls", "fonts");
    Paint(0x123456);
    const std::vector<uint32_t> before = Screen();
    const uint32_t start = plat::GetTickCount();
    SelfUpdate(0);
    EXPECT_EQ(Screen(), before);
    EXPECT_LT(plat::GetTickCount() - start, 100u);
    ASSERT_NE(gGraphicsLibrary, nullptr);
    EXPECT_EQ(gGraphicsLibrary->name, "GRAPHICS.LS");
}

// Mask 2 skips the four script libraries but still copies exam.dat. A second run with mask 0 then
// copies room.ls too.
TEST_F(SelfUpdateTest, TheMaskLeavesTheScriptLibrariesAlone) {
    UpdateProgramIsTheRunningOne();
    for (const char* name : {"char.ls", "cmap.ls", "rmap.ls", "room.ls", "exam.dat"}) {
        drive_.Put(name, "old");
        PutUpdate(name, std::string("new ") + name);
    }
    SelfUpdate(2);
    for (const char* name : {"char.ls", "cmap.ls", "rmap.ls", "room.ls"})
        EXPECT_EQ(drive_.Get(name), "old") << name;
    EXPECT_EQ(drive_.Get("exam.dat"), "new exam.dat");
    SelfUpdate(0);
    EXPECT_EQ(drive_.Get("room.ls"), "new room.ls");
}

TEST_F(SelfUpdateTest, ReadOnlyFilesAreReplacedAndLeftWritable) {
    UpdateProgramIsTheRunningOne();
    drive_.Put("inv.ls", "old inventory");
    ASSERT_TRUE(plat::SetFileAttributes("inv.ls", plat::FILE_ATTRIBUTE_READONLY));
    PutUpdate("inv.ls", "new inventory pictures");
    SelfUpdate(0);
    EXPECT_EQ(drive_.Get("inv.ls"), "new inventory pictures");
    EXPECT_EQ(plat::GetFileAttributes("inv.ls") & plat::FILE_ATTRIBUTE_READONLY, 0u);
    // The replacement leaves no temporary "inv.ls.upd~" behind, and afterwards the local file no
    // longer differs from the update.
    EXPECT_FALSE(drive_.Exists("inv.ls.upd~"));
    EXPECT_FALSE(UpdateDiffers("inv.ls", "L:\\inv.ls"));
}

TEST_F(SelfUpdateTest, EachCopyShowsForHalfASecondThenTheCount) {
    UpdateProgramIsTheRunningOne();
    PutUpdate("exam.dat", "a");
    PutUpdate("mci.dat", "b");
    PutUpdate("travel.ls", "c");
    const uint32_t start = plat::GetTickCount();
    SelfUpdate(0);
    // Three copies at 500 ms each plus a final 1500 ms gives at least 3000 ticks. The extra 200
    // ticks allow for the clock reads the updater makes on its own.
    EXPECT_GE(plat::GetTickCount() - start, 3u * 500u + 1500u);
    EXPECT_LT(plat::GetTickCount() - start, 3u * 500u + 1500u + 200u);
    // The message area was cleared at the end.
    EXPECT_EQ(screen_->GetPixel(5, 5), gBlackPixel);
    EXPECT_EQ(screen_->GetPixel(310, 30), gBlackPixel);
}

// Here the update's program file differs from the running one. Mask 1 returns at once; mask 0
// spends at least 3000 ms on the warning but never overwrites the local program file.
TEST_F(SelfUpdateTest, TheProgramFileIsOnlyWarnedAbout) {
    drive_.Put(kProgramFileName, "old program");
    PutUpdate(kProgramFileName, "new program, longer");
    uint32_t start = plat::GetTickCount();
    SelfUpdate(1);
    EXPECT_LT(plat::GetTickCount() - start, 100u);
    start = plat::GetTickCount();
    SelfUpdate(0);
    EXPECT_GE(plat::GetTickCount() - start, 3000u);
    EXPECT_EQ(drive_.Get(kProgramFileName), "old program");
}

TEST_F(SelfUpdateTest, TheProgramFileComparedIsTheRunningOne) {
    const struct {
        const char* name;
        bool updateIsRunning;  // else a small file of its own
        const char* local;     // a "wardhall.exe" in the current directory; null: none
        bool warned;
    } cases[] = {
        {"only in the update", false, nullptr, true},
        {"the running one, a stale local copy beside", true, "old program", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both program files are removed first, so a case never sees the files left by the one
        // before it.
        std::filesystem::remove(drive_.Host(updateHost_ + "/" + kProgramFileName));
        std::filesystem::remove(drive_.Host(kProgramFileName));
        if (c.updateIsRunning)
            UpdateProgramIsTheRunningOne();
        else
            PutUpdate(kProgramFileName, "new program");
        // A differing local copy is placed beside the program in the second case. No warning is
        // expected there, because the comparison is against the running executable, not this copy.
        if (c.local != nullptr) drive_.Put(kProgramFileName, c.local);
        const uint32_t start = plat::GetTickCount();
        SelfUpdate(0);
        const uint32_t spent = plat::GetTickCount() - start;
        if (c.warned) {
            EXPECT_GE(spent, 3000u);
        } else {
            EXPECT_LT(spent, 100u);
        }
    }
}

TEST_F(SelfUpdateTest, TheLibraryIsReopenedByTheScreenWidth) {
    // With the global nulled, reopening must yield a fresh entry named GRAPHICS.LS.
    gGraphicsLibrary = nullptr;
    ReopenGraphicsLibrary();
    ASSERT_NE(gGraphicsLibrary, nullptr);
    EXPECT_EQ(gGraphicsLibrary->name, "GRAPHICS.LS");
}

TEST_F(SelfUpdateTest, ClearingKeepsTheCanvasState) {
    Paint(0xFFFFFF);
    screen_->fillFlag = 0;
    screen_->SetColor(0x00FF00);
    const uint32_t colour = screen_->color;
    // Clearing blacks out (0, 0) through (310, 30) inclusive but leaves (311, 31). It restores the
    // fill flag and colour it changed along the way.
    ClearUpdateMessage(screen_);
    EXPECT_EQ(screen_->fillFlag, 0);
    EXPECT_EQ(screen_->color, colour);
    EXPECT_EQ(screen_->GetPixel(0, 0), gBlackPixel);
    EXPECT_EQ(screen_->GetPixel(310, 30), gBlackPixel);
    EXPECT_NE(screen_->GetPixel(311, 31), gBlackPixel);
}

TEST(UpdateDirectoryTest, ASeparatorIsAppended) {
    // A backslash is added only when one is missing, and an empty directory stays empty.
    SetUpdateDirectory("L:\\upd");
    EXPECT_EQ(gUpdateDirectory, "L:\\upd\\");
    SetUpdateDirectory("L:\\upd\\");
    EXPECT_EQ(gUpdateDirectory, "L:\\upd\\");
    SetUpdateDirectory("");
    EXPECT_EQ(gUpdateDirectory, "");
}

}  // namespace
