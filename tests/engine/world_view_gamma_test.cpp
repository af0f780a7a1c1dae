// Cycling the brightness of a loaded world: every readable texture's palette goes to the
// rasterizer through the next brightness table, twelve steps bring the first table back, and a
// texture the library refused is left alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/game_settings.h"
#include "engine/anim_texture.h"
#include "engine/brightness_tables.h"
#include "engine/texture_library.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "platform/headless_backend.h"
#include "quiet_rasterizer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "tests/engine/world_fixture.h"

namespace {

struct PaletteChange {
    int32_t key;
    std::vector<uint8_t> entries;
};

class PaletteRasterizer final : public QuietRasterizer {
public:
    int32_t ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries) override {
        changes.push_back({key, {entries.begin(), entries.end()}});
        return 0;
    }
    // Texture 0 (the animation's) is a 64 x 64 8-bit image.
    uint8_t* LockRegisteredTexture(int32_t key, int32_t* pitch) override {
        if (key != 0) return nullptr;
        *pitch = 64;
        return texels.data();
    }
    std::vector<PaletteChange> changes;
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64, 0);
};

constexpr int kStartGamma = kDefaultBrightnessTable;

// The second texture's palette: another ramp, with the fourth byte of each entry set so that it
// is seen to pass unchanged.
std::array<uint8_t, 1024> SecondPalette() {
    std::array<uint8_t, 1024> p{};
    for (int i = 0; i < 256; ++i) {
        p[4 * i] = static_cast<uint8_t>(255 - i);
        p[4 * i + 1] = static_cast<uint8_t>(i / 3);
        p[4 * i + 2] = static_cast<uint8_t>((i * 7) & 0xFF);
        p[4 * i + 3] = static_cast<uint8_t>(i);
    }
    return p;
}

// Three textures: 0 the walls' pattern (animated), 1 a second image, 2 naming an image the
// file does not have (refused by the library).
testkit::WorldFiles ThreeTextureRoom() {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    room.xyz->textureCount = 3;
    testkit::MapImage second = testkit::PatternImage(32);
    second.palette = SecondPalette();
    room.map->images.push_back(second);
    room.map->textures.push_back(testkit::MapTexture{1, 0, {1, 0, 0}});
    room.map->textures.push_back(testkit::MapTexture{1, 0, {7, 0, 0}});
    room.map->priority = {0, 1, 2};
    enginetest::AnimateFirstImage(room, 100);
    return room;
}

// A file palette as the rasterizer should receive it: colours through the table, the fourth
// byte as stored.
std::vector<uint8_t> Mapped(const std::array<uint8_t, 1024>& file, int table) {
    const BrightnessTable& t = GetBrightnessTable(table);
    std::vector<uint8_t> out(file.begin(), file.end());
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            out[4 * i + c] = t[file[4 * i + c]];
    return out;
}

class WorldViewGammaTest : public testing::Test {
protected:
    void Load(int animTextures) {
        settings_.animTextures = animTextures;
        enginetest::PutWorld(drive_, room_, "", "ROOM");
        view_.AttachRasterizer(&raster_, 3);
        ASSERT_EQ(view_.LoadWorld("ROOM", 3, kStartGamma), 0);
        ASSERT_NE(view_.GetWorld(), nullptr);
        ASSERT_EQ(view_.GetWorld()->GetGamma(), kStartGamma);
        ASSERT_FALSE(view_.GetWorld()->Library().Usable(2));
        raster_.changes.clear();
    }
    ~WorldViewGammaTest() override { (void)view_.UnloadWorld(); }

    std::unique_ptr<plat::ScopedBackend> backend_ =
        std::make_unique<plat::ScopedBackend>(std::make_unique<plat::HeadlessBackend>());
    testkit::TempDrive drive_;
    GameSettings settings_{"test.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    testkit::WorldFiles room_ = ThreeTextureRoom();
    PaletteRasterizer raster_;
    WorldView view_;
};

TEST_F(WorldViewGammaTest, EachCallHandsTheNextTablesPalettesToTheRasterizer) {
    Load(1);
    const std::array<uint8_t, 1024> first = room_.map->images[0].palette;
    const std::array<uint8_t, 1024> second = SecondPalette();
    for (int call = 1; call <= 12; ++call) {
        const int table = (kStartGamma + call) % kBrightnessTableCount;
        raster_.changes.clear();
        EXPECT_EQ(view_.CycleGamma(), table) << call;
        EXPECT_EQ(view_.GetWorld()->GetGamma(), table);
        ASSERT_EQ(raster_.changes.size(), 2u) << call;
        EXPECT_EQ(raster_.changes[0].key, 0);
        EXPECT_EQ(raster_.changes[0].entries, Mapped(first, table)) << call;
        EXPECT_EQ(raster_.changes[1].key, 1);
        EXPECT_EQ(raster_.changes[1].entries, Mapped(second, table)) << call;
        if (call == 1) {
            // One table brighter than the identity: the palettes handed over are not the files'.
            EXPECT_NE(raster_.changes[0].entries, std::vector<uint8_t>(first.begin(), first.end()));
            EXPECT_EQ(raster_.changes[0].entries[4 * 128], GetBrightnessTable(table)[128]);
        }
    }
    // The twelfth call is back at the starting table, the identity: the files' palettes as
    // they are.
    EXPECT_EQ(raster_.changes[0].entries, std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_EQ(raster_.changes[1].entries, std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_FALSE(view_.GetWorld()->Library().IsOpen()) << "the library is closed again";
}

TEST_F(WorldViewGammaTest, TheAnimatedTexturesStepOnlyWhenTheyAreOn) {
    for (const int on : {1, 0}) {
        Load(on);
        const int before = view_.GetAnimTextureFrame(0);
        EXPECT_EQ(view_.CycleGamma(), kStartGamma + 1);
        EXPECT_EQ(view_.GetAnimTextureFrame(0), before + on) << on;
        (void)view_.UnloadWorld();
    }
}

TEST_F(WorldViewGammaTest, WithoutAWorldOrItsLibraryNothingIsHandedOver) {
    WorldView bare;
    EXPECT_EQ(bare.CycleGamma(), -1);
    Load(1);
    std::filesystem::remove(drive_.Host("ROOM.MAP"));
    EXPECT_EQ(view_.CycleGamma(), -1);
    EXPECT_TRUE(raster_.changes.empty());
    EXPECT_EQ(view_.GetWorld()->GetGamma(), kStartGamma + 1);
}

}  // namespace
