/*
 * Tests Resource32 against a resource module built in memory by TestModule, the same module
 * written to a file, and font files read through the file manager. Strings come back either as
 * copies in a 16-entry ring that frees an entry's old copy when the ring wraps, or copied into a
 * caller's buffer. Bitmap and anti-aliased fonts sit in two 8-slot caches with use counts: GetFont
 * and GetAAFont add a use, FreeFont removes one, and Delete_Font, ReleaseFont and DeleteAllFonts
 * empty slots. Dialogs come back as pointers into the module, TGA pictures as copies the caller
 * frees.
 */
#include "windows/resource32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/file_manager.h"
#include "graphics/aa_font.h"
#include "graphics/canvas1.h"
#include "graphics/canvas8.h"
#include "graphics/font.h"
#include "platform/resource_module.h"
#include "testkit/dialog_template_writer.h"
#include "testkit/font_writer.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/temp_drive.h"

namespace {

// The strip of a 2-byte-wide, 3-row font: 'A' a 3-pixel glyph at 0, 'B' a 5-pixel glyph at
// 3, every other character 2 pixels wide at 8.
const std::vector<std::string> kTinyStrip = {".#.####.##", "#.##..#.##", "#.####..##"};

// Every one of the 256 glyphs first gets the 2-pixel column at x 8, then 'A' and 'B' are
// overwritten with their own widths and positions.
testkit::BitmapFontGlyphs TinyFontSpec() {
    testkit::BitmapFontGlyphs spec;
    spec.height = 3;
    spec.stripWidthBytes = 2;
    for (int c = 0; c < 256; ++c) {
        spec.glyphs[c].x = 8;
        spec.glyphs[c].width = 2;
        for (const std::string& row : kTinyStrip)
            spec.glyphs[c].rows.push_back(row.substr(8, 2));
    }
    // The brace order is width, rows, x: 'A' is 3 wide at 0, 'B' 5 wide at 3. The rows are emptied
    // here and refilled below, because the loop above gave them the column-8 rows.
    spec.glyphs['A'] = {3, {}, 0};
    spec.glyphs['B'] = {5, {}, 3};
    for (const std::string& row : kTinyStrip) {
        spec.glyphs['A'].rows.push_back(row.substr(0, 3));
        spec.glyphs['B'].rows.push_back(row.substr(3, 5));
    }
    return spec;
}

// The advance of '0' is the parameter, so each font id in the module can be told apart by that one
// byte. The tests read it at Data()[4 + 8 * '0' + 4].
std::vector<uint8_t> AAFontBytes(uint8_t zeroAdvance) {
    testkit::AaFontGlyphs spec;
    spec.glyphs['0'].advance = zeroAdvance;
    spec.glyphs['0'].rows = {{0, 7, 3}};
    spec.glyphs[' '].advance = 4;
    spec.glyphs[' '].kernBefore = 1;
    spec.glyphs[' '].kernAfter = -2;
    return testkit::WriteAaFont(spec);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The same layout goes into the module and into the size check of the file test.
testkit::DialogLayout TestDialog() {
    testkit::DialogLayout dialog;
    dialog.cx = 100;
    dialog.cy = 40;
    return dialog;
}

// Holds strings 100 to 119 and a 600-character string 200, dialog 1, ten identical bitmap fonts,
// three broken bitmap fonts 20 to 22, anti-aliased fonts 1 to 10 whose '0' advance equals their
// id, two defective anti-aliased fonts 30 and 31, and TGA 5.
plat::ResourceModule TestModule() {
    plat::ResourceModule module;
    for (int id = 100; id < 120; ++id)
        module.SetString(id, "string " + std::to_string(id));
    // This is longer than the 511 characters a ring entry keeps.
    module.SetString(200, std::string(600, 'x'));
    module.Add(plat::RT_DIALOG, 1, testkit::WriteDialogTemplate(TestDialog()));
    for (int id = 1; id <= 10; ++id)
        module.Add("TARNFONT", id, testkit::WriteBitmapFont(TinyFontSpec()));
    std::vector<uint8_t> shortStrip = testkit::WriteBitmapFont(TinyFontSpec());
    // The header still promises the full strip, so GetFont(20) must refuse this one.
    shortStrip.pop_back();
    module.Add("TARNFONT", 20, shortStrip);
    // There is one byte less than the 772-byte header that the strip follows, so GetFont(21) is
    // refused.
    module.Add("TARNFONT", 21, std::vector<uint8_t>(771, 0));
    module.Add("TARNFONT", 22, std::vector<uint8_t>(772, 0));  // no rows, no columns
    for (int id = 1; id <= 10; ++id)
        module.Add("AAFONT", id, AAFontBytes(static_cast<uint8_t>(id)));
    module.Add("AAFONT", 30, Bytes("no magic here"));
    std::vector<uint8_t> cut = AAFontBytes(1);
    cut.resize(2051);  // the magic, but not the whole glyph table
    module.Add("AAFONT", 31, cut);
    module.Add("TGA", 5, Bytes("TGA bytes"));
    return module;
}

// module_ is declared before res_, so it is built first and destroyed after the Resource32 that
// points into it.
class Resource32Test : public testing::Test {
protected:
    plat::ResourceModule module_ = TestModule();
    Resource32 res_{&module_};
};

// A null module gives status 0, and every getter then returns null. The buffered form returns null
// without touching the buffer.
TEST_F(Resource32Test, StatusFollowsTheModule) {
    EXPECT_EQ(res_.GetStatus(), 1);
    Resource32 none(static_cast<plat::HMODULE>(nullptr));
    EXPECT_EQ(none.GetStatus(), 0);
    char buffer[32] = "kept";
    EXPECT_EQ(none.GetString(100), nullptr);
    EXPECT_EQ(none.GetString(100, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(none.GetFont(1), nullptr);
    EXPECT_EQ(none.GetAAFont(1), nullptr);
    EXPECT_EQ(none.GetDialog(1, nullptr), nullptr);
    EXPECT_EQ(none.GetTGA(5, nullptr), nullptr);
}

// The ring has 16 entries. Look-ups 100 to 115 fill entries 1 to 15 and then entry 0, so look-up
// 116 wraps to entry 1 and frees "string 100".
TEST_F(Resource32Test, TheSeventeenthRingLookUpFreesTheFirst) {
    // The first look-up after construction takes entry 1; entry i then holds look-up i.
    const char* first = res_.GetString(100);
    EXPECT_EQ(res_.RingEntry(1), first);
    for (int i = 1; i < 16; ++i) {
        EXPECT_STREQ(res_.GetString(100 + i), ("string " + std::to_string(100 + i)).c_str());
    }
    EXPECT_EQ(res_.RingEntry(1), first);
    EXPECT_STREQ(first, "string 100");  // alive after 15 further look-ups
    EXPECT_STREQ(res_.GetString(116), "string 116");
    EXPECT_STREQ(res_.RingEntry(1), "string 116");  // the first one's entry, freed and reused
    // Entry i holds look-up i, which was string 100 + i - 1.
    for (int i = 2; i < 16; ++i) {
        EXPECT_STREQ(res_.RingEntry(i), ("string " + std::to_string(100 + i - 1)).c_str());
    }
    EXPECT_STREQ(res_.RingEntry(0), "string 115");
    // A missing id empties its entry: the string there before is freed, nothing replaces it.
    EXPECT_STREQ(res_.GetString(5000), "Invalid String ID");
    // This was the 18th look-up, so it landed on entry 2 and freed "string 101" that was there.
    EXPECT_EQ(res_.RingEntry(2), nullptr);
}

TEST_F(Resource32Test, MissingStringsGiveTheInvalidText) {
    const char* missing = res_.GetString(5000);
    EXPECT_STREQ(missing, "Invalid String ID");
    // Missing ids share one constant, so two different missing ids give the same pointer. Negative
    // ids count as missing too.
    EXPECT_EQ(missing, res_.GetString(5001));  // one constant, no ring copy
    char buffer[32];
    EXPECT_EQ(res_.GetString(5000, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "Invalid String ID");
    EXPECT_STREQ(res_.GetString(-3), "Invalid String ID");
}

TEST_F(Resource32Test, TheBufferedFormHonoursTheBufferSize) {
    struct Case {
        int id;
        int size;
        const char* text;
    } cases[] = {
        {100, 64, "string 100"},         {100, 7, "string"}, {100, 1, ""}, {5000, 8, "Invalid"},
        {5000, 18, "Invalid String ID"},
    };
    // At most size - 1 characters are copied, plus the terminator. Size 7 gives the 6 characters
    // "string", size 1 gives "", size 8 gives "Invalid", and size 18 fits all 17 characters of the
    // invalid text. The '@' fill shows any write at buffer[size].
    for (const Case& c : cases) {
        char buffer[80];
        std::memset(buffer, '@', sizeof buffer);
        EXPECT_EQ(res_.GetString(c.id, buffer, c.size), buffer);
        EXPECT_STREQ(buffer, c.text) << c.id << " in " << c.size;
        EXPECT_EQ(buffer[c.size], '@') << "written past the buffer";
    }
    char untouched = '@';
    // With size 0 nothing is written, but the buffer pointer is still returned.
    EXPECT_EQ(res_.GetString(100, &untouched, 0), &untouched);
    EXPECT_EQ(untouched, '@');
}

TEST_F(Resource32Test, RingStringsHoldAtMost511Characters) {
    // 600 characters come back as 511, so a ring entry holds at most 511 characters plus its
    // terminator.
    EXPECT_EQ(std::strlen(res_.GetString(200)), 511u);
}

TEST_F(Resource32Test, DialogsReportTheirSize) {
    int size = -1;
    // The dialog is a pointer to the module's own bytes: a second call gives the same pointer, and
    // a null size pointer is allowed.
    const uint8_t* dialog = res_.GetDialog(1, &size);
    ASSERT_NE(dialog, nullptr);
    const plat::ResourceEntry* entry = module_.Find(plat::RT_DIALOG, 1);
    EXPECT_EQ(size, static_cast<int>(entry->data.size()));
    EXPECT_EQ(std::memcmp(dialog, entry->data.data(), entry->data.size()), 0);
    EXPECT_EQ(res_.GetDialog(1, nullptr), dialog);
    EXPECT_EQ(res_.GetDialog(2, &size), nullptr);
    // A missing dialog sets the size to 0. GetTGA below leaves it alone instead.
    EXPECT_EQ(size, 0);
}

TEST_F(Resource32Test, TgaCopiesBelongToTheCaller) {
    int size = 0;
    // The copy comes from new[], so the caller frees it with delete[] through
    // unique_ptr<uint8_t[]>.
    std::unique_ptr<uint8_t[]> tga(res_.GetTGA(5, &size));
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tga.get()), size), "TGA bytes");
    EXPECT_NE(tga.get(), module_.Find("TGA", 5)->data.data());
    std::unique_ptr<uint8_t[]> again(res_.GetTGA(5, nullptr));
    EXPECT_NE(again, nullptr);
    size = 77;
    EXPECT_EQ(res_.GetTGA(6, &size), nullptr);
    // A missing TGA returns null and keeps the caller's 77.
    EXPECT_EQ(size, 77);
}

TEST_F(Resource32Test, BitmapFontsFromTheirResource) {
    Font* font = res_.GetFont(3);
    ASSERT_NE(font, nullptr);
    // A font from a resource is named after its decimal id.
    EXPECT_STREQ(font->name, "3");
    EXPECT_EQ(font->id, 3);
    EXPECT_EQ(font->height, 3);
    EXPECT_EQ(font->header.stripWidth, 2);
    EXPECT_EQ(font->header.xPosition[size_t{'B'}], 3);
    EXPECT_EQ(font->header.width[size_t{'A'}], 3);
    // 'A' and 'B' are 3 and 5 wide, the other 50 letters 2: (3 + 5 + 100) / 52.
    EXPECT_EQ(font->averageWidth, 2);
    EXPECT_EQ(font->TextWidth("AB"), 8);
    // Character 0 measures 0, even though the spec gives it 2 like every other character.
    EXPECT_EQ(font->CharWidth(0), 0);
    ASSERT_NE(font->strip, nullptr);
    ASSERT_NE(font->stripCopy, nullptr);
    // The strip is 2 bytes wide, so 16 one-bit pixels per row. Columns 10 to 15 lie beyond
    // kTinyStrip's strings and must be blank.
    EXPECT_EQ(font->strip->width, 16);
    EXPECT_EQ(font->strip->height, 3);
    const std::vector<std::string>& rows = kTinyStrip;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool ink = x < static_cast<int>(rows[y].size()) && rows[y][x] == '#';
            EXPECT_EQ(font->strip->ReadPixel(font->strip->PixelAddress(x, y)), ink ? 1u : 0u);
            // stripCopy is an 8-bit version of the strip: 0xFF where the 1-bit strip has ink, 0
            // elsewhere.
            EXPECT_EQ(font->stripCopy->GetPixel(x, y), ink ? 0xFFu : 0u) << x << "," << y;
        }
    }
    // The strip is the font's own copy.
    EXPECT_NE(font->stripBits, module_.Find("TARNFONT", 3)->data.data() + 772);
}

TEST_F(Resource32Test, FontResourcesShorterThanTheirHeaderSaysAreRefused) {
    EXPECT_EQ(res_.GetFont(20), nullptr);  // strip one byte short
    EXPECT_EQ(res_.GetFont(21), nullptr);  // not even a header
    EXPECT_EQ(res_.GetFont(99), nullptr);  // none at all
    // Refused loads must not leave anything in a cache slot.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(res_.FontCache().At(slot), nullptr);
    // A header of zeros is accepted as a font with no rows and no columns, so every width in it is
    // 0.
    Font* empty = res_.GetFont(22);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->TextWidth("AB"), 0);
    res_.FreeFont(empty);
    // Its use count is 0 after FreeFont, so Delete_Font empties the slot again.
    res_.Delete_Font(empty);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(res_.FontCache().At(slot), nullptr);
}

TEST_F(Resource32Test, UseCountsAndDeletionAtZero) {
    Font* font = res_.GetFont(1);
    ASSERT_NE(font, nullptr);
    // A second GetFont for the same id returns the cached font and adds a use.
    EXPECT_EQ(res_.GetFont(1), font);
    EXPECT_EQ(res_.FontCache().UseCount(font), 2);
    // Delete_Font only deletes a font whose use count is 0.
    res_.Delete_Font(font);  // still in use: nothing happens
    EXPECT_EQ(res_.FontCache().At(0), font);
    res_.FreeFont(font);
    res_.Delete_Font(font);
    EXPECT_EQ(res_.FontCache().At(0), font);
    res_.FreeFont(font);
    EXPECT_EQ(res_.FontCache().UseCount(font), 0);
    EXPECT_EQ(res_.FontCache().At(0), font);  // a font without users stays cached
    // FreeFont at 0 leaves the count at 0. It does not go below zero.
    res_.FreeFont(font);                      // no use left to hand back
    EXPECT_EQ(res_.FontCache().UseCount(font), 0);
    res_.Delete_Font(font);
    EXPECT_EQ(res_.FontCache().At(0), nullptr);
    // A null font is accepted.
    res_.FreeFont(static_cast<Font*>(nullptr));
}

TEST_F(Resource32Test, AFullCacheInUseGivesNullAndChangesNothing) {
    Font* fonts[8];
    for (int i = 0; i < 8; ++i)
        fonts[i] = res_.GetFont(i + 1);
    // With all 8 slots in use, a 9th id gets null and no slot or count changes.
    EXPECT_EQ(res_.GetFont(9), nullptr);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(res_.FontCache().At(i), fonts[i]);
        EXPECT_EQ(res_.FontCache().UseCount(i), 1);
    }
}

TEST_F(Resource32Test, ANewFontReplacesTheLastUnusedOfAFullCache) {
    Font* fonts[8];
    for (int i = 0; i < 8; ++i)
        fonts[i] = res_.GetFont(i + 1);
    res_.FreeFont(fonts[2]);
    res_.FreeFont(fonts[5]);
    // Slots 2 and 5 are unused, and the new font takes slot 5, the last unused one.
    Font* replaced = res_.GetFont(9);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(res_.FontCache().At(5), replaced);
    EXPECT_EQ(res_.FontCache().At(2), fonts[2]);
    EXPECT_EQ(replaced->id, 9);
    // A failing load still empties the slot it chose.
    EXPECT_EQ(res_.GetFont(99), nullptr);
    // Slot 2 was the only unused one left, so its font was deleted before the load of 99 failed.
    // fonts[2] is no longer valid after this.
    EXPECT_EQ(res_.FontCache().At(2), nullptr);
}

TEST_F(Resource32Test, TheFirstEmptySlotEndsTheWalk) {
    Font* a = res_.GetFont(1);
    Font* b = res_.GetFont(2);
    res_.FreeFont(a);
    res_.FreeFont(b);
    res_.Delete_Font(a);  // slot 0 empty, slot 1 unused
    // The walk stops at the empty slot 0 before it considers slot 1, so b survives even though it
    // is unused.
    Font* c = res_.GetFont(3);
    EXPECT_EQ(res_.FontCache().At(0), c);
    EXPECT_EQ(res_.FontCache().At(1), b);
    // With slots 0 and 1 taken the walk reaches slot 2, empty: b stays.
    Font* d = res_.GetFont(4);
    EXPECT_EQ(res_.FontCache().At(2), d);
    EXPECT_EQ(res_.FontCache().At(1), b);
}

TEST_F(Resource32Test, ReleaseFontDeletesOnlyTheFirstUnusedSlot) {
    Font* font = res_.GetFont(1);
    res_.FreeFont(font);
    // With its use count back at 0, ReleaseFont empties the font's slot.
    res_.ReleaseFont(font);
    EXPECT_EQ(res_.FontCache().At(0), nullptr);
}

TEST_F(Resource32Test, AntiAliasedFontsByIdAreCached) {
    AAFont* font = res_.GetAAFont(7);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(font->GetId(), 7);
    // The data is a 4-byte header followed by 8 bytes per character, with the advance at offset 4,
    // so this reads the id-7 font's '0' advance.
    EXPECT_EQ(font->Data()[4 + 8 * '0' + 4], 7);
    // The blank's kerning is folded into its advance: 4 + 1 - 2.
    EXPECT_EQ(font->Data()[4 + 8 * ' ' + 4], 3);
    // After folding, bytes 6 and 7 of the blank's entry are 0.
    EXPECT_EQ(font->Data()[4 + 8 * ' ' + 6], 0);
    EXPECT_EQ(font->Data()[4 + 8 * ' ' + 7], 0);
    EXPECT_NE(font->Data(), module_.Find("AAFONT", 7)->data.data());
    EXPECT_EQ(res_.GetAAFont(7), font);
    // A cached anti-aliased font gets a use count just like a bitmap font.
    EXPECT_EQ(res_.AAFontCache().UseCount(font), 2);
    EXPECT_EQ(res_.GetAAFont(99), nullptr);
}

TEST_F(Resource32Test, DataWithoutTheMagicStillGivesAFont) {
    // Data without the magic still gives a font object in a slot, just not a loaded one.
    AAFont* font = res_.GetAAFont(30);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsLoaded());
    // These 2051 bytes are one short of the 4-byte header plus 256 entries of 8 bytes that the
    // Data() offsets index into.
    AAFont* cut = res_.GetAAFont(31);
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->IsLoaded());
    res_.FreeFont(font);
    res_.Delete_Font(font);  // the data it did not take goes with it
    // font was the first anti-aliased font fetched, so it held slot 0.
    EXPECT_EQ(res_.AAFontCache().At(0), nullptr);
}

TEST_F(Resource32Test, DeleteAllFontsKeepsFontsInUseUnlessForced) {
    Font* used = res_.GetFont(1);
    Font* unused = res_.GetFont(2);
    AAFont* aaUsed = res_.GetAAFont(1);
    AAFont* aaUnused = res_.GetAAFont(2);
    res_.FreeFont(unused);
    res_.FreeFont(aaUnused);
    // With 0, only fonts whose use count is 0 are deleted, in both caches.
    res_.DeleteAllFonts(0);
    EXPECT_EQ(res_.FontCache().At(0), used);
    EXPECT_EQ(res_.FontCache().At(1), nullptr);
    EXPECT_EQ(res_.AAFontCache().At(0), aaUsed);
    EXPECT_EQ(res_.AAFontCache().At(1), nullptr);
    // With 1, every font goes regardless of its uses, and the counts are cleared.
    res_.DeleteAllFonts(1);
    for (int slot = 0; slot < 8; ++slot) {
        EXPECT_EQ(res_.FontCache().At(slot), nullptr);
        EXPECT_EQ(res_.AAFontCache().At(slot), nullptr);
        EXPECT_EQ(res_.FontCache().UseCount(slot), 0);
    }
}

TEST_F(Resource32Test, TheDestructorDeletesFontsInUse) {
    auto res = std::make_unique<Resource32>(&module_);
    ASSERT_NE(res->GetFont(1), nullptr);
    ASSERT_NE(res->GetAAFont(1), nullptr);
    // The fonts still have one use each, and the destructor must delete them anyway.
    res.reset();  // the sanitizer build reports anything left behind
}

class Resource32FileTest : public testing::Test {
protected:
    // The test module in its container form, in a file.
    std::string WriteModule() {
        // Each test gets its own temporary directory, so every test writes the module file afresh.
        const std::string path = dir_.Path() + "/module.wres";
        const std::vector<uint8_t> bytes = TestModule().Serialize();
        // The ofstream is a temporary, so it is closed and flushed at the end of this statement,
        // before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    testkit::ScopedTempDir dir_;
};

TEST_F(Resource32FileTest, AModuleReadFromAFile) {
    Resource32 res(WriteModule().c_str());
    EXPECT_EQ(res.GetStatus(), 1);
    EXPECT_STREQ(res.GetString(105), "string 105");
    char buffer[8];
    // Id 300 is missing, and an 8-byte buffer holds the 7 characters "Invalid".
    EXPECT_STREQ(res.GetString(300, buffer, sizeof buffer), "Invalid");
    EXPECT_NE(res.GetFont(1), nullptr);
    int size = 0;
    ASSERT_NE(res.GetDialog(1, &size), nullptr);
    EXPECT_EQ(size, static_cast<int>(testkit::WriteDialogTemplate(TestDialog()).size()));
    std::unique_ptr<uint8_t[]> tga(res.GetTGA(5, &size));
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tga.get()), size), "TGA bytes");
    // A path with no file gives status 0. GetString then returns null instead of the invalid text.
    Resource32 missing((dir_.Path() + "/none.wres").c_str());
    EXPECT_EQ(missing.GetStatus(), 0);
    EXPECT_EQ(missing.GetString(105), nullptr);
}

// A module handed over by its handle stays its owner's: the resources go with the object, the
// module stays loaded until its owner frees it (the file-name form frees its own).
TEST_F(Resource32FileTest, AModuleGivenByHandleOutlivesTheResources) {
    const plat::HMODULE module = plat::LoadLibrary(WriteModule().c_str());
    ASSERT_NE(module, nullptr);
    {
        Resource32 res(module);
        EXPECT_STREQ(res.GetString(110), "string 110");
    }
    // The first FreeLibrary succeeds and the second fails, so the module was still loaded after
    // the object was gone and had been loaded only once.
    EXPECT_TRUE(plat::FreeLibrary(module));
    EXPECT_FALSE(plat::FreeLibrary(module));
}

// Anti-aliased fonts read through the file manager.
class Resource32FileFontTest : public testing::Test {
protected:
    void SetUp() override {
        // Two libraries and one plain file are written on drive C before the file manager is
        // installed.
        ASSERT_TRUE(testkit::WriteLibraryFile(
            drive_.Host("FONTS.LS"),
            {{"bed12W.mfa", std::string(reinterpret_cast<const char*>(AAFontBytes(7).data()),
                                        AAFontBytes(7).size())}}));
        ASSERT_TRUE(testkit::WriteLibraryFile(drive_.Host("GRAPHICS.LS"),
                                              {{"cap.mfa", Text(AAFontBytes(9))}}));
        drive_.Put("PLAIN.MFA", Text(AAFontBytes(5)));
        installFiles_.emplace(pgFileManager, &files_);
    }
    void TearDown() override {
        // One test opens the graphics library itself, so it is closed here and the global is
        // cleared for the next test.
        if (gGraphicsLibrary) files_.Close(gGraphicsLibrary);
        gGraphicsLibrary = nullptr;
        installFiles_.reset();
        // Every file that GetAAFont opened must be closed again by now.
        EXPECT_EQ(files_.OpenCount(), 0);
    }
    static std::string Text(const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }

    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    // The install is optional so that it happens in SetUp after the files exist, and is undone in
    // TearDown before OpenCount is checked.
    std::optional<testkit::ScopedInstall<FileManager>> installFiles_;
    plat::ResourceModule module_ = TestModule();
    Resource32 res_{&module_};
};

TEST_F(Resource32FileFontTest, EveryCallMakesANewFont) {
    // The library-and-member form does no caching: each call loads a new font into the next free
    // slot.
    AAFont* first = res_.GetAAFont("fonts.ls", "bed12W.mfa");
    // The member is found whatever the case of its name.
    AAFont* second = res_.GetAAFont("fonts.ls", "BED12W.MFA");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(res_.AAFontCache().At(0), first);
    EXPECT_EQ(res_.AAFontCache().At(1), second);
    // A font read from a file has id -1.
    EXPECT_EQ(first->GetId(), -1);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(first->Data()[4 + 8 * '0' + 4], 7);
}

TEST_F(Resource32FileFontTest, AWholeFileOrAMemberOfTheMainPictureLibrary) {
    // With no member name, the first argument is read as a whole file.
    AAFont* plain = res_.GetAAFont("PLAIN.MFA", nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Data()[4 + 8 * '0' + 4], 5);
    // With no library name, the member is looked up in gGraphicsLibrary, which is null until a
    // test opens it.
    EXPECT_EQ(res_.GetAAFont(nullptr, "cap.mfa"), nullptr);  // library not open
    gGraphicsLibrary = files_.Open("GRAPHICS.LS", plat::OF_READ);
    AAFont* member = res_.GetAAFont(nullptr, "cap.mfa");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Data()[4 + 8 * '0' + 4], 9);
}

TEST_F(Resource32FileFontTest, NothingToReadGivesNull) {
    EXPECT_EQ(res_.GetAAFont(nullptr, nullptr), nullptr);
    EXPECT_EQ(res_.GetAAFont("missing.ls", "x.mfa"), nullptr);
    EXPECT_EQ(res_.GetAAFont("fonts.ls", "none.mfa"), nullptr);
    // None of these failures takes a cache slot.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(res_.AAFontCache().At(slot), nullptr);
}

}  // namespace
