// The window system's look from fonts.ls, tile.tga and TILE.INI, and its release.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "core/game_settings.h"
#include "graphics/aa_font.h"
#include "graphics/screen_canvas.h"
#include "platform/profile.h"
#include "platform/resource_module.h"
#include "testkit/font_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "testkit/tga_writer.h"
#include "window_fixture.h"
#include "windows/interface_fonts.h"
#include "windows/resource32.h"

namespace {

// Builds an anti-aliased font image in which only the '0' glyph has a set advance and row count,
// and returns it as text for a library member; the tests read the dialog units back from these two
// numbers, e.g. (7, 11) gives gnDlgXUnits 7 - 1 + 2 = 8 and gnDlgYUnits 11.
std::string FontText(uint8_t zeroAdvance, uint8_t zeroRows) {
    testkit::AaFontGlyphs spec;
    spec.glyphs['0'].advance = zeroAdvance;
    // Each of the zeroRows rows holds the single value 8; the checks below depend only on how many
    // rows there are.
    spec.glyphs['0'].rows.assign(zeroRows, std::vector<uint8_t>{8});
    const std::vector<uint8_t> bytes = testkit::WriteAaFont(spec);
    return std::string(bytes.begin(), bytes.end());
}

// Values are truncated to eight bits by the cast, so callers keep each channel within 0..255.
Color24 Rgb(int red, int green, int blue) {
    Color24 c;
    c.red = static_cast<uint8_t>(red);
    c.green = static_cast<uint8_t>(green);
    c.blue = static_cast<uint8_t>(blue);
    return c;
}

// Compares channel by channel, so two colors match whenever their red, green and blue fields are
// equal.
bool Same(const Color24& a, const Color24& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class InterfaceFontsTest : public WindowFixture {
protected:
    // The order matters: the screen canvas, file manager and resource module are installed first,
    // and the windows directory is pointed at a fresh folder on the temp drive so TILE.INI is
    // looked up there; cached INI files are closed and the shade colors reset so nothing from an
    // earlier test leaks in, and only then is defaults_ captured for comparisons.
    InterfaceFontsTest() : installScreen_(pgScreenCanvas, Screen()) {
        installFiles_.emplace(pgFileManager, &files_);
        installRes_.emplace(pgRes, &res_);
        std::filesystem::create_directories(drive_.Host("windows"));
        previousWindows_ = plat::GetWindowsDirectory();
        plat::SetWindowsDirectory(drive_.Host("windows"));
        CloseIniFiles();
        ResetGlobalShadeColors();
        defaults_ = gControlColors;
    }
    // Undoes the constructor in reverse: the fonts are released while the window manager and
    // resource module still exist, then the INI cache is closed and the previous windows directory
    // restored before the files are closed.
    ~InterfaceFontsTest() override {
        ReleaseFonts();
        CloseIniFiles();
        plat::SetWindowsDirectory(previousWindows_);
        ResetGlobalShadeColors();
        files_.CloseAll();
    }

    // BED12W.MFA (advance 7, 11 rows) becomes the dialog font and BED16.MFA (9, 15) the caption
    // font. ASSERT_TRUE in a void helper returns only from the helper, so the calling test carries
    // on.
    void WriteFonts() {
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("FONTS.LS"),
            {{"BED12W.MFA", FontText(7, 11)}, {"BED16.MFA", FontText(9, 15)}}));
    }
    // The lines land in a [COLORS] section of windows/TILE.INI, under the directory the
    // constructor set as the windows directory.
    void WriteTileIni(const std::string& colors) {
        drive_.Put("windows/TILE.INI", "[COLORS]\n" + colors);
    }

    // Declared first, so the drive is built before anything that reads from it and destroyed after
    // all of it.
    testkit::TempDrive drive_{'C'};
    testkit::ScopedInstall<Canvas> installScreen_;
    FileManager files_{16};
    // Kept optional so the install can be emplaced in the constructor body after the windows
    // directory is prepared.
    std::optional<testkit::ScopedInstall<FileManager>> installFiles_;
    plat::ResourceModule module_;
    // res_ keeps a pointer to module_, which is declared before it and so built before it.
    Resource32 res_{&module_};
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
    std::string previousWindows_;
    ControlColor defaults_;
};

// Both fonts load, so the call succeeds and the fonts reach the window manager and the screen
// canvas; the shade table values are checked as loaded.
TEST_F(InterfaceFontsTest, FontsGoToTheWindowManagerWithDialogUnitsPlusTwo) {
    WriteFonts();
    ASSERT_TRUE(LoadFontsAndColors());
    ASSERT_NE(gDialogFont, nullptr);
    ASSERT_NE(gCaptionFont, nullptr);
    EXPECT_EQ(winMan_->GetDlgFont(), gDialogFont);
    EXPECT_EQ(winMan_->GetCaptionFont(), gCaptionFont);
    EXPECT_EQ(Screen()->aaFont, gDialogFont);
    EXPECT_EQ(gnDlgXUnits, 7 - 1 + 2);  // the width of '0' less one, plus two
    EXPECT_EQ(gnDlgYUnits, 11);
    EXPECT_EQ(gCaptionFont->GetYUnit(), 15);
    const SHADE_STR* shade = GetGlobalShadeColors();
    EXPECT_EQ(shade[1].level, 0x80);
    EXPECT_EQ(shade[1].raised[0], 0xB4);
    EXPECT_EQ(shade[1].sunken[2], 0x1E);
    EXPECT_EQ(shade[2].raised[0], 0x00);
    EXPECT_EQ(shade[2].sunken[0], 0xC8);
}

// With fonts but no TILE.INI, the face and light entries keep their defaults and only the dark
// entry takes (106, 114, 107).
TEST_F(InterfaceFontsTest, WithoutTileIniOnlyTheDarkEdgeChanges) {
    WriteFonts();
    ASSERT_TRUE(LoadFontsAndColors());
    EXPECT_TRUE(Same(gControlColors.entry[0], defaults_.entry[0]));
    EXPECT_TRUE(Same(gControlColors.entry[1], defaults_.entry[1]));
    EXPECT_TRUE(Same(gControlColors.entry[2], Rgb(106, 114, 107)));
}

// A triple replaces its entry only when all three values are present and in range: HIRED 256
// leaves the light entry, and a missing BACKBLUE leaves the face. An explicit LORED of -1 keeps
// the default dark entry, while the other cases without a full LO triple give it (106, 114, 107).
TEST_F(InterfaceFontsTest, TileIniTriples) {
    WriteFonts();
    struct Case {
        const char* ini;
        Color24 face, light, dark;
    } cases[] = {
        {"BACKRED=165\nBACKGREEN=0\nBACKBLUE=33\n", Rgb(100, 0, 20), defaults_.entry[1],
         Rgb(106, 114, 107)},
        {"HIRED=256\nHIGREEN=10\nHIBLUE=10\n", defaults_.entry[0], defaults_.entry[1],
         Rgb(106, 114, 107)},
        {"HIRED=1\nHIGREEN=2\nHIBLUE=3\nLORED=255\nLOGREEN=0\nLOBLUE=9\n", defaults_.entry[0],
         Rgb(1, 2, 3), Rgb(255, 0, 9)},
        {"BACKRED=255\nBACKGREEN=255\n", defaults_.entry[0], defaults_.entry[1],
         Rgb(106, 114, 107)},  // BACKBLUE missing: -1
        {"LORED=-1\n", defaults_.entry[0], defaults_.entry[1], defaults_.entry[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Each case starts from the defaults, rereads the newly written TILE.INI after the INI
        // cache is closed, and releases the fonts at the end so the next load begins empty.
        gControlColors = defaults_;
        WriteTileIni(c.ini);
        CloseIniFiles();
        ASSERT_TRUE(LoadFontsAndColors());
        EXPECT_TRUE(Same(gControlColors.entry[0], c.face));
        EXPECT_TRUE(Same(gControlColors.entry[1], c.light));
        EXPECT_TRUE(Same(gControlColors.entry[2], c.dark));
        ReleaseFonts();
    }
}

// A 3 x 2 tile with red at (0, 0) and blue at (2, 1) must come out as a texture at the screen's
// depth. The expected values are red and blue packed in 16-bit 5-6-5 form, read with the tile's
// top row at y 0.
TEST_F(InterfaceFontsTest, TheDialogTextureIsACopyInTheScreenFormat) {
    WriteFonts();
    testkit::RgbImage tile(3, 2, 0xFF000000u);
    tile.Set(0, 0, 0xFFFF0000u);
    tile.Set(2, 1, 0xFF0000FFu);
    const std::vector<uint8_t> tga = testkit::WriteTga(tile, {});
    drive_.Put("tile.tga", std::string(tga.begin(), tga.end()));
    ASSERT_TRUE(LoadFontsAndColors());
    Canvas* texture = winMan_->GetDlgTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 3);
    EXPECT_EQ(texture->height, 2);
    EXPECT_EQ(texture->bitsPerPixel, Screen()->bitsPerPixel);
    EXPECT_EQ(texture->GetPixel(0, 0), 0xF800u);  // red, top row first
    EXPECT_EQ(texture->GetPixel(2, 1), 0x001Fu);
    EXPECT_EQ(texture->GetPixel(1, 0), 0u);
}

// A missing tile.tga does not make the load fail; dialogs just get no texture.
TEST_F(InterfaceFontsTest, AMissingTileTgaLeavesDialogsWithoutTexture) {
    WriteFonts();
    ASSERT_TRUE(LoadFontsAndColors());
    EXPECT_EQ(winMan_->GetDlgTexture(), nullptr);
}

// Each case loads from a different FONTS.LS. The load reports failure whenever a font is missing,
// yet the texture, shade table and TILE.INI colors are still applied.
TEST_F(InterfaceFontsTest, AMissingFontKeepsTheOtherAndTheRestOfTheLook) {
    testkit::RgbImage tile(2, 2, 0xFFFF0000u);
    const std::vector<uint8_t> tga = testkit::WriteTga(tile, {});
    drive_.Put("tile.tga", std::string(tga.begin(), tga.end()));
    WriteTileIni("BACKRED=165\nBACKGREEN=0\nBACKBLUE=33\n");
    const struct {
        const char* name;
        std::vector<testkit::LibraryMember> members;  // none: no fonts.ls
        bool dialog, caption;
    } cases[] = {
        {"no fonts.ls", {}, false, false},
        {"no caption font", {{"BED12W.MFA", FontText(7, 11)}}, true, false},
        {"no dialog font", {{"BED16.MFA", FontText(9, 15)}}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed and written again so each case sees only its own members; CloseAll makes the
        // library be opened again.
        std::filesystem::remove(drive_.Host("FONTS.LS"));
        if (!c.members.empty()) {
            ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("FONTS.LS"), c.members));
        }
        files_.CloseAll();
        gControlColors = defaults_;
        ResetGlobalShadeColors();
        // Known starting units show whether the load changed them: with no dialog font, X stays 4
        // but still gains two, giving 6, and Y stays 8.
        gnDlgXUnits = 4;
        gnDlgYUnits = 8;
        CloseIniFiles();
        EXPECT_FALSE(LoadFontsAndColors());
        EXPECT_EQ(gDialogFont != nullptr, c.dialog);
        EXPECT_EQ(gCaptionFont != nullptr, c.caption);
        EXPECT_EQ(winMan_->GetDlgFont(), gDialogFont);
        EXPECT_EQ(winMan_->GetCaptionFont(), gCaptionFont);
        // The dialog font's units, or the ones before when it is missing; plus two either way.
        EXPECT_EQ(gnDlgXUnits, (c.dialog ? 7 - 1 : 4) + 2);
        EXPECT_EQ(gnDlgYUnits, c.dialog ? 11 : 8);
        Canvas* texture = winMan_->GetDlgTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetPixel(1, 1), 0xF800u);
        EXPECT_EQ(GetGlobalShadeColors()[1].raised[0], 0xB4);
        EXPECT_TRUE(Same(gControlColors.entry[0], Rgb(100, 0, 20)));
        EXPECT_TRUE(Same(gControlColors.entry[2], Rgb(106, 114, 107)));
        ReleaseFonts();
        EXPECT_EQ(gDialogFont, nullptr);
        EXPECT_EQ(gCaptionFont, nullptr);
        // Nothing else refers to these fonts, so after release every cache slot is empty.
        for (int slot = 0; slot < FontSlots<AAFont>::kCount; ++slot)
            EXPECT_EQ(res_.AAFontCache().At(slot), nullptr);
    }
}

// Release clears each holder of the fonts and texture (the globals, the window manager and the
// screen canvas) and frees the fonts from the cache.
TEST_F(InterfaceFontsTest, ReleaseFontsClearsTheReferencesBeforeFreeing) {
    WriteFonts();
    testkit::RgbImage tile(2, 2, 0xFF00FF00u);
    const std::vector<uint8_t> tga = testkit::WriteTga(tile, {});
    drive_.Put("tile.tga", std::string(tga.begin(), tga.end()));
    ASSERT_TRUE(LoadFontsAndColors());
    ASSERT_NE(winMan_->GetDlgTexture(), nullptr);
    ReleaseFonts();
    EXPECT_EQ(gDialogFont, nullptr);
    EXPECT_EQ(gCaptionFont, nullptr);
    EXPECT_EQ(winMan_->GetDlgFont(), nullptr);
    EXPECT_EQ(winMan_->GetCaptionFont(), nullptr);
    EXPECT_EQ(winMan_->GetDlgTexture(), nullptr);
    EXPECT_EQ(Screen()->aaFont, nullptr);
    for (int slot = 0; slot < FontSlots<AAFont>::kCount; ++slot)
        EXPECT_EQ(res_.AAFontCache().At(slot), nullptr);  // unused, so deleted
}

TEST_F(InterfaceFontsTest, ReleaseKeepsFontsOthersStillUse) {
    WriteFonts();
    ASSERT_TRUE(LoadFontsAndColors());
    // Takes a second reference to the caption font through the cache, here under lower-case names.
    AAFont* other = res_.GetAAFont("fonts.ls", "bed16.mfa");
    ASSERT_NE(other, nullptr);
    ReleaseFonts();
    // Release gave back only its own reference, so the font survives with the test's single use,
    // which the test then frees.
    EXPECT_EQ(res_.AAFontCache().UseCount(other), 1);
    res_.FreeFont(other);
}

}  // namespace
