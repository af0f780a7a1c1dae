// The texture library read from .MAP files the kit writes.
#include "engine/texture_library.h"

#include <gtest/gtest.h>

#include "core/debug_log.h"
#include "engine/world.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::MapFile;
using testkit::MapImage;
using testkit::MapTexture;
using testkit::TempDrive;

// Palette entries are 4 bytes, red i, green 100, blue 255 - i, so brightness and colour rules show
// up per entry. Each index base + x + 3y wraps modulo 256, so every row differs and misplaced rows
// are caught.
MapImage Image(int width, int height, uint8_t base = 0) {
    MapImage m;
    m.width = width;
    m.height = height;
    for (int i = 0; i < 256; ++i) {
        m.palette[4 * i] = static_cast<uint8_t>(i);
        m.palette[4 * i + 1] = 100;
        m.palette[4 * i + 2] = static_cast<uint8_t>(255 - i);
    }
    m.indices.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            m.indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(base + x + 3 * y);
    return m;
}

// One texture per entry of 'levels' (image sides of its levels), priority in texture order.
MapFile Library(const std::vector<std::vector<std::pair<int, int>>>& levels) {
    MapFile map;
    for (size_t t = 0; t < levels.size(); ++t) {
        MapTexture tex;
        tex.levelCount = static_cast<int32_t>(levels[t].size());
        for (size_t l = 0; l < levels[t].size(); ++l) {
            // Images are numbered in the order they are appended, so each level names its own
            // image.
            tex.images[l] = static_cast<int32_t>(map.images.size());
            map.images.push_back(Image(levels[t][l].first, levels[t][l].second));
        }
        map.textures.push_back(tex);
        // Priority lists the textures in their own order; the shrinking test shows later entries
        // are shrunk first.
        map.priority.push_back(static_cast<int32_t>(t));
    }
    return map;
}

class TextureLibraryTest : public ::testing::Test {
protected:
    // Writes the map to the temporary drive as ROOM.MAP and opens it into the one library_, so
    // each call replaces the file and what the library held before.
    bool Open(const MapFile& map, int32_t budget, TextureOptions options = {},
              bool mipmapped = false, int32_t count = -1) {
        enginetest::PutFile(drive_, "ROOM.MAP", testkit::WriteMap(map));
        return library_.Open("ROOM.MAP", budget, mipmapped, options, count);
    }
    // The level Open chose for texture t: 0 is the stored full image, and each level above halves
    // it.
    int32_t Chosen(int t) const { return library_.Textures()[t].chosenLevel; }

    TempDrive drive_;
    TextureLibrary library_;
    // Table 3 leaves palette values unchanged in these reads, as the checks of entry 7 show.
    const BrightnessTable& identity_ = GetBrightnessTable(3);
};

TEST_F(TextureLibraryTest, ReadsIndicesAndPreparedPalette) {
    MapFile map = Library({{{32, 16}}});
    // Entry 5 is made black and entry 6 magenta to check the two substitutions the image read
    // makes.
    map.images[0].palette[4 * 5 + 0] = 0;
    map.images[0].palette[4 * 5 + 1] = 0;
    map.images[0].palette[4 * 5 + 2] = 0;
    map.images[0].palette[4 * 6 + 0] = 255;
    map.images[0].palette[4 * 6 + 1] = 0;
    map.images[0].palette[4 * 6 + 2] = 255;
    ASSERT_TRUE(Open(map, 1 << 20));
    EXPECT_TRUE(library_.IsOpen());
    std::vector<uint8_t> palette(1024), pixels(32 * 16);
    ASSERT_EQ(library_.ReadTextureImage(0, 0, palette, pixels, 32, identity_), 1);
    EXPECT_EQ(pixels, map.images[0].indices);
    EXPECT_EQ(palette[4 * 7], 7);
    EXPECT_EQ(palette[4 * 7 + 1], 100);
    EXPECT_EQ(palette[4 * 5], 1);  // black reads as (1, 1, 1)
    EXPECT_EQ(palette[4 * 5 + 2], 1);
    EXPECT_EQ(palette[4 * 6], 0);  // magenta reads as black
    EXPECT_EQ(palette[4 * 6 + 2], 0);
    EXPECT_FALSE(library_.ReducedTextures());
    // The plain palette read maps brightness only.
    std::vector<uint8_t> plain(1024);
    // ReadTexturePalette makes neither substitution: black stays 0 and magenta keeps 255.
    library_.ReadTexturePalette(0, plain, GetBrightnessTable(0));
    EXPECT_EQ(plain[4 * 5], 0);
    EXPECT_EQ(plain[4 * 6], 255);
    EXPECT_EQ(plain[4 * 128], GetBrightnessTable(0)[128]);
}

TEST_F(TextureLibraryTest, SubstitutionsHoldUnderEveryTable) {
    MapFile map = Library({{{16, 16}}});
    map.images[0].palette[4 * 1 + 0] = 1;  // near black: darkening tables make it black
    map.images[0].palette[4 * 1 + 1] = 1;
    map.images[0].palette[4 * 1 + 2] = 1;
    map.images[0].palette[4 * 255 + 0] = 255;
    map.images[0].palette[4 * 255 + 1] = 0;
    map.images[0].palette[4 * 255 + 2] = 255;
    ASSERT_TRUE(Open(map, 1 << 20));
    // Under every brightness table, a colour that is not black never reads as black, and magenta
    // always does.
    for (int t = 0; t < kBrightnessTableCount; ++t) {
        std::vector<uint8_t> palette(1024), pixels(256);
        ASSERT_EQ(library_.ReadTextureImage(0, 0, palette, pixels, 16, GetBrightnessTable(t)), 1);
        EXPECT_NE(palette[4] | palette[5] | palette[6], 0) << t;
        EXPECT_EQ(palette[4 * 255] | palette[4 * 255 + 1] | palette[4 * 255 + 2], 0) << t;
    }
}

TEST_F(TextureLibraryTest, WiderPitchSpreadsRowsFromTheLastUp) {
    ASSERT_TRUE(Open(Library({{{64, 8}}}), 1 << 20));
    // Prefilled with 0xEE so writes outside each 64-texel row would show up.
    std::vector<uint8_t> palette(1024), pixels(128 * 8, 0xEE);
    ASSERT_EQ(library_.ReadTextureImage(0, 0, palette, pixels, 128, identity_), 1);
    const MapImage expected = Image(64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(pixels[y * 128 + x], expected.indices[y * 64 + x]) << x << "," << y;
    // A buffer too small for the pitch is refused.
    std::vector<uint8_t> small(128 * 7);
    EXPECT_EQ(library_.ReadTextureImage(0, 0, palette, small, 128, identity_), 0);
}

TEST_F(TextureLibraryTest, OversizeImageIsReadOneLevelBeyondTheStoredOnes) {
    TextureOptions options;
    options.maxSide = 256;
    // 300 × 200 exceeds the 256 largest side, so level 1 (150 × 100) is read, made from every
    // second texel of every second row.
    ASSERT_TRUE(Open(Library({{{300, 200}}}), 100000, options));
    EXPECT_EQ(Chosen(0), 1);
    std::vector<uint8_t> palette(1024), pixels(150 * 100);
    ASSERT_EQ(library_.ReadTextureImage(0, 1, palette, pixels, 150, identity_), 1);
    const MapImage full = Image(300, 200);
    EXPECT_EQ(pixels[0], full.indices[0]);
    // Row 1, column 3 of the result is row 2, column 6 of the full image.
    EXPECT_EQ(pixels[150 + 3], full.indices[2 * 300 + 6]);
    EXPECT_EQ(pixels[99 * 150 + 149], full.indices[198 * 300 + 298]);
    EXPECT_TRUE(library_.ReducedTextures());
    // The credit: 100000 - (60000 + 1024) + 45000 stays positive, so no shrinking happened;
    // a budget just below the credited cost shrinks once more.
    ASSERT_TRUE(Open(Library({{{300, 200}}}), 16023, options));
    // 16023 - 61024 + 45000 = -1, so the budget comes up one short and level 2 is chosen.
    EXPECT_EQ(Chosen(0), 2);
}

TEST_F(TextureLibraryTest, ShrinkingStartsWithTheLeastImportantAndStopsAt16) {
    const MapFile map = Library({{{64, 64}}, {{64, 64}}, {{64, 64}}});
    // Each 64 × 64 texture costs 4096 texels plus a 1024 palette, and halving one saves 3072.
    // Going 5000 over takes two halvings, done on textures 2 and 1, the last in priority.
    ASSERT_TRUE(Open(map, 3 * (4096 + 1024) - 5000));
    EXPECT_EQ(Chosen(0), 0);
    EXPECT_EQ(Chosen(1), 1);
    EXPECT_EQ(Chosen(2), 1);
    // Going 20000 over would need more than the 11520 saved by taking all three to 16 × 16, but no
    // texture goes below that.
    ASSERT_TRUE(Open(map, 3 * (4096 + 1024) - 20000));
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(Chosen(t), 2) << t;  // 16 x 16, never 8 x 8
}

TEST_F(TextureLibraryTest, GrowingCostsFullImagesWithMipmapsAndDifferencesWithout) {
    const MapFile map = Library({{{64, 64}, {32, 32}, {16, 16}}});
    // 4000 remains over 16 × 16 plus its palette. With mipmaps each grown level adds its whole
    // image: 1024 for 32 × 32 leaves 2976, short of 4096. Without them the differences 768 and
    // 3072 total 3840 and fit.
    ASSERT_TRUE(Open(map, 256 + 1024 + 4000, {}, true));
    EXPECT_EQ(Chosen(0), 1);
    ASSERT_TRUE(Open(map, 256 + 1024 + 4000, {}, false));
    EXPECT_EQ(Chosen(0), 0);
    // Levels larger than the largest side are never chosen by growing.
    TextureOptions small;
    small.maxSide = 32;
    // maxSide 32 stops growing at 32 × 32 even with room to spare.
    ASSERT_TRUE(Open(map, 1 << 20, small, false));
    EXPECT_EQ(Chosen(0), 1);
}

TEST_F(TextureLibraryTest, HighColourHalvesTheBudgetAndConverts) {
    MapFile map = Library({{{16, 16}}});
    for (uint8_t& i : map.images[0].indices)
        i = 9;
    map.images[0].palette[4 * 9] = 255;
    map.images[0].palette[4 * 9 + 1] = 128;
    map.images[0].palette[4 * 9 + 2] = 64;
    const struct {
        int format;
        uint16_t pixel;
    } cases[] = {{4, 0xFC08}, {2, 0x7E08}};
    for (const auto& c : cases) {
        TextureOptions options;
        options.format = c.format;
        ASSERT_TRUE(Open(map, 1 << 20, options));
        // The scratch buffer holds one byte per texel of the 16 × 16 level.
        EXPECT_EQ(library_.ScratchSize(), 256u);
        std::vector<uint16_t> pixels(20 * 16, 0);
        // Pitch is in bytes: 40 gives 20 16-bit texels per row, so texel 16 lies outside the image
        // row.
        ASSERT_EQ(library_.ReadTextureImage16(0, 0, pixels, 40, identity_), 1);
        EXPECT_EQ(pixels[0], c.pixel);
        EXPECT_EQ(pixels[15 * 20 + 15], c.pixel);
        EXPECT_EQ(pixels[16], 0);  // beyond the row
    }
    // 256 + 1024 texels fit a budget of 1280 for 8 bits, but not once halved.
    const MapFile two = Library({{{32, 32}, {16, 16}}});
    ASSERT_TRUE(Open(two, 3000, {}, false));
    EXPECT_EQ(Chosen(0), 0);
    TextureOptions high;
    high.format = 4;
    ASSERT_TRUE(Open(two, 3000, high, false));
    EXPECT_EQ(Chosen(0), 1);
}

TEST_F(TextureLibraryTest, ReopenWithBudgetZeroKeepsLevelsAndAllocatesNothing) {
    TextureOptions options;
    options.format = 4;
    const MapFile map = Library({{{64, 64}, {32, 32}}, {{64, 64}, {32, 32}}});
    ASSERT_TRUE(Open(map, 1 << 20, options));
    // Textures() gives writable records; texture 1 is moved to level 1 by hand to see whether
    // Reopen keeps it.
    library_.Textures()[1].chosenLevel = 1;
    library_.Close();
    EXPECT_FALSE(library_.IsOpen());
    EXPECT_EQ(library_.ScratchSize(), 0u);
    // A budget of 0 keeps the chosen levels as they were and allocates no scratch.
    ASSERT_TRUE(library_.Reopen("ROOM.MAP", 0, false, options));
    EXPECT_TRUE(library_.IsOpen());
    EXPECT_EQ(Chosen(0), 0);
    EXPECT_EQ(Chosen(1), 1);
    EXPECT_EQ(library_.ScratchSize(), 0u);
    // A real budget chooses again, undoing the hand edit, and allocates 4096 bytes for the 64 × 64
    // level.
    ASSERT_TRUE(library_.Reopen("ROOM.MAP", 1 << 20, false, options));
    EXPECT_EQ(Chosen(1), 0);
    EXPECT_EQ(library_.ScratchSize(), 4096u);
    library_.Close();
    std::vector<uint8_t> palette(1024), pixels(4096);
    // Reads fail once the library is closed.
    EXPECT_EQ(library_.ReadTextureImage(0, 0, palette, pixels, 64, identity_), 0);
}

TEST_F(TextureLibraryTest, ReadersRefuseBadArguments) {
    ASSERT_TRUE(Open(Library({{{16, 16}}}), 1 << 20));
    std::vector<uint8_t> palette(1024), pixels(256), shortPalette(1000);
    std::vector<uint16_t> pixels16(256);
    // Texture 1 is one past the single texture.
    EXPECT_EQ(library_.ReadTextureImage(1, 0, palette, pixels, 16, identity_), 0);
    EXPECT_EQ(library_.ReadTextureImage(-1, 0, palette, pixels, 16, identity_), 0);
    EXPECT_EQ(library_.ReadTextureImage(0, -1, palette, pixels, 16, identity_), 0);
    // Level 40 goes far past the levels a 16 × 16 image can have.
    EXPECT_EQ(library_.ReadTextureImage(0, 40, palette, pixels, 16, identity_), 0);
    // A palette shorter than 256 × 4 bytes is refused, as is an empty pixel buffer.
    EXPECT_EQ(library_.ReadTextureImage(0, 0, shortPalette, pixels, 16, identity_), 0);
    EXPECT_EQ(library_.ReadTextureImage(0, 0, palette, {}, 16, identity_), 0);
    // 16 texels of 2 bytes need a pitch of 32 bytes; 32 succeeds.
    EXPECT_EQ(library_.ReadTextureImage16(0, 0, pixels16, 30, identity_), 0);  // pitch too small
    EXPECT_EQ(library_.ReadTextureImage16(3, 0, pixels16, 32, identity_), 0);
    EXPECT_EQ(library_.ReadTextureImage16(0, 0, pixels16, 32, identity_), 1);
}

// A damaged texture or image record refuses that texture alone, with a debug line naming the
// record; the other texture of the library loads and reads, and the levels are chosen over it.
TEST_F(TextureLibraryTest, DamagedRecordsRefuseTheirTextureAlone) {
    const struct {
        const char* what;
        void (*edit)(MapFile&);
        const char* line;
    } cases[] = {
        {"four levels", [](MapFile& m) { m.textures[0].levelCount = 4; },
         "texture 0 refused: 4 levels"},
        {"no levels", [](MapFile& m) { m.textures[0].levelCount = 0; },
         "texture 0 refused: 0 levels"},
        {"image number", [](MapFile& m) { m.textures[0].images[0] = 5; },
         "texture 0 refused: level 0 names image 5 of 2"},
        {"negative image", [](MapFile& m) { m.textures[0].images[0] = -1; },
         "texture 0 refused: level 0 names image -1 of 2"},
        {"zero width", [](MapFile& m) { m.images[0].width = 0; }, "image 0 refused: size 0 x 16"},
        {"huge height", [](MapFile& m) { m.images[0].height = 1 << 20; },
         "image 0 refused: size 16 x 1048576"},
    };
    // Level 1 turns on the refusal lines; the old level is saved to restore after the loop.
    const int level = gnDebugLevel;
    gnDebugLevel = 1;
    for (const auto& c : cases) {
        // Two textures with one image each, so image numbers past 1 and negative ones name no
        // image.
        MapFile map = Library({{{16, 16}}, {{32, 32}}});
        c.edit(map);
        // Made inside the loop, so each case sees only its own debug lines.
        plat::ScopedDebugCapture debug;
        ASSERT_TRUE(Open(map, 1 << 20)) << c.what;
        EXPECT_TRUE(debug.Contains(c.line)) << c.what << ": " << debug.Text();
        EXPECT_TRUE(library_.IsOpen()) << c.what;
        EXPECT_EQ(library_.TextureCount(), 2) << c.what;
        EXPECT_FALSE(library_.Usable(0)) << c.what;
        EXPECT_TRUE(library_.Usable(1)) << c.what;
        EXPECT_EQ(Chosen(1), 0) << c.what;
        std::vector<uint8_t> palette(1024), pixels(32 * 32);
        std::vector<uint16_t> pixels16(32 * 32);
        EXPECT_EQ(library_.ReadTextureImage(0, 0, palette, pixels, 32, identity_), 0) << c.what;
        EXPECT_EQ(library_.ReadTextureImage16(0, 0, pixels16, 64, identity_), 0) << c.what;
        std::vector<uint8_t> untouched(1024, 7);
        library_.ReadTexturePalette(0, untouched, identity_);
        // The refused texture's palette read writes nothing.
        EXPECT_EQ(untouched, std::vector<uint8_t>(1024, 7)) << c.what;
        ASSERT_EQ(library_.ReadTextureImage(1, 0, palette, pixels, 32, identity_), 1) << c.what;
        EXPECT_EQ(pixels, map.images[1].indices) << c.what;
        // Square textures leave the refused texture's records as they were.
        library_.PrepareHardwareTextures();
        EXPECT_FALSE(library_.Usable(0)) << c.what;
    }
    gnDebugLevel = level;
}

TEST_F(TextureLibraryTest, DamagedLibrariesFailCleanly) {
    // Every truncation of a good file fails to open or fails its image read.
    std::vector<uint8_t> good = testkit::WriteMap(Library({{{16, 16}}}));
    // Every seventh length from empty up, each opened into a fresh library.
    for (size_t size = 0; size < good.size(); size += 7) {
        drive_.Put("CUT.MAP", std::string(good.begin(), good.begin() + size));
        TextureLibrary cut;
        std::vector<uint8_t> palette(1024), pixels(256);
        if (cut.Open("CUT.MAP", 1 << 20, false, {}, -1)) {
            EXPECT_EQ(cut.ReadTextureImage(0, 0, palette, pixels, 16, identity_), 0) << size;
        }
    }
    // A damaged stream fails the read, not the opening.
    MapFile broken = Library({{{16, 16}}});
    // The image stream is damaged but the records are whole, so Open succeeds and only the read,
    // which decodes the stream, fails.
    broken.images[0].damageStream = true;
    ASSERT_TRUE(Open(broken, 1 << 20));
    std::vector<uint8_t> palette(1024), pixels(256);
    EXPECT_EQ(library_.ReadTextureImage(0, 0, palette, pixels, 16, identity_), 0);
}

TEST_F(TextureLibraryTest, GeometryTextureCountLimitsTheTextures) {
    const MapFile map = Library({{{16, 16}}, {{16, 16}}, {{16, 16}}});
    // A count of 2 drops texture 2 along with its priority entry.
    ASSERT_TRUE(Open(map, 1 << 20, {}, false, 2));
    EXPECT_EQ(library_.TextureCount(), 2);
    EXPECT_EQ(library_.Priority(), (std::vector<int32_t>{0, 1}));
    ASSERT_TRUE(Open(map, 1 << 20, {}, false, 5));
    EXPECT_EQ(library_.TextureCount(), 3);
    EXPECT_FALSE(library_.Open("MISSING.MAP", 1 << 20, false, {}, -1));
    // Neither the opens nor the failed one leave a file handle open.
    EXPECT_EQ(plat::OpenHandleCount(), 0u);
}

TEST(WorldTexturesTest, HardwarePreparationSquaresImagesAndScalesTexCoords) {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    room.map->images[0] = Image(64, 32);
    testkit::AddCubeObject(*room.xyz, {0, 0, 0}, 1);
    TempDrive drive;
    enginetest::PutWorld(drive, room, "", "ROOM");
    // The square flag is combined with the 16-bit format passed as 4.
    std::unique_ptr<World> world = World::Load("ROOM", 1 << 20, kTextureFlagSquare | 4, false);
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->Library().IsOpen());
    EXPECT_EQ(world->Library().Images()[0].width, 64);
    EXPECT_EQ(world->Library().Images()[0].height, 64);
    // The 64 × 32 image is stored as 64 × 64, so v is scaled by 32 / 64.
    EXPECT_FLOAT_EQ(world->Library().Scales()[0].v, 0.5f);
    // The cube's third corner has texture coordinate (1, 1).
    const TexCoord& uv = world->Geometry().texCoords[2];
    EXPECT_FLOAT_EQ(uv.u, 1.0f);
    EXPECT_FLOAT_EQ(uv.v, 0.5f);
    std::vector<uint16_t> pixels(64 * 64, 0xABCD);
    // Pitch is in bytes: 128 bytes give 64 16-bit texels per row.
    ASSERT_EQ(world->ReadTextureImage16(0, 0, pixels, 128), 1);
    EXPECT_NE(pixels[31 * 64 + 63], 0xABCD);  // the picture fills the top half
    EXPECT_EQ(pixels[32 * 64], 0xABCD);
    world->CloseTextureLibrary(false, nullptr);
    EXPECT_FALSE(world->Library().IsOpen());
    // Reopening with budget 0 keeps the prepared records.
    ASSERT_TRUE(world->ReopenTextureLibrary("ROOM", 0, kTextureFlagSquare | 4, false));
    EXPECT_TRUE(world->Library().IsOpen());
}

TEST(WorldTexturesTest, BoxRoomTextureReadsThroughTheWorldsBrightness) {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    TempDrive drive;
    enginetest::PutWorld(drive, room, "", "ROOM");
    std::unique_ptr<World> world = World::Load("ROOM", 1 << 20, 0, false);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Library().TextureCount(), 1);
    // Gamma 0 selects brightness table 0, as palette entry 200 shows.
    world->SetGamma(0);
    std::vector<uint8_t> palette(1024), pixels(64 * 64);
    ASSERT_EQ(world->ReadTextureImage(0, 0, palette, pixels, 64), 1);
    EXPECT_EQ(pixels, room.map->images[0].indices);
    EXPECT_EQ(palette[4 * 200], GetBrightnessTable(0)[200]);
}

}  // namespace

namespace {

// A room whose walls name a refused texture, a texture past the library and no texture, and
// whose cube object names the refused one: the world loads with its good texture, those
// polygons are never listed, and the debug run names each refused record.
TEST(WorldTexturesTest, PolygonsWhoseTextureTheLibraryCannotGiveAreNotListed) {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    MapTexture refused;
    // Names image 3 where the box room's map holds one image, so this texture is refused.
    refused.images[0] = 3;
    room.map->textures.push_back(refused);
    room.map->priority.push_back(1);
    // Two textures are declared, so texture 7 and -1 fall outside them.
    room.xyz->textureCount = 2;
    room.bsp->polygons[0].texture = 1;
    room.bsp->polygons[1].texture = 7;
    room.bsp->polygons[2].texture = -1;
    testkit::AddCubeObject(*room.xyz, {0, 0, 0}, 1);
    for (testkit::KitPolygon& p : room.xyz->polygons)
        p.texture = 1;
    TempDrive drive;
    enginetest::PutWorld(drive, room, "", "ROOM");
    const int level = gnDebugLevel;
    gnDebugLevel = 1;
    plat::ScopedDebugCapture debug;
    std::unique_ptr<World> world = World::Load("ROOM", 1 << 20, 0, false);
    // Restored before the checks so a failed one leaves the debug level as it was.
    gnDebugLevel = level;
    ASSERT_NE(world, nullptr);
    for (const char* line : {"texture 1 refused: level 0 names image 3 of 1",
                             "BSP polygon 0 names texture 1", "BSP polygon 1 names texture 7",
                             "BSP polygon 2 names texture -1", "object polygon 0 names texture 1"})
        EXPECT_TRUE(debug.Contains(line)) << line << "\n" << debug.Text();
    EXPECT_TRUE(world->Library().IsOpen());
    EXPECT_TRUE(world->Library().Usable(0));
    EXPECT_FALSE(world->Library().Usable(1));
    // Five planes with zero normals and distance -1e6; with these, all three good walls are
    // counted.
    FrustumPlane open[5];
    for (FrustumPlane& p : open)
        p = {{0, 0, 0}, -1e6f};
    // Objects and zone visibility are brought up to date at the viewpoint before polygons are
    // collected from it.
    world->UpdateObjects(0, 0, -4);
    world->UpdateZoneVisibility();
    // The three walls left; the cube is listed nowhere.
    EXPECT_EQ(world->CollectVisiblePolygons(0, 0, -4, open), 3);
    // Only texture 0 remains, the one the library can give.
    for (const WorldPolygon& p : world->VisiblePolygons())
        EXPECT_EQ(p.textureIndex, 0);
}

}  // namespace
