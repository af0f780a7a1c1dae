// What the configuration screen's OK does to the running game, carried out by the program's own
// effects on its own subsystems: the headless display with the software rasterizer under the 3-D
// view (the sample's raster mode), a world of the kit's, the 3-D sound manager as start-up makes
// it, the MIDI library's own drivers, and a player with her file in C:\players.
#include "app/config_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/display_startup.h"
#include "app/startup.h"
#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "engine/rasterizer_soft.h"
#include "engine/view_switches.h"
#include "engine/viewer_motion.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "menus/config_screen.h"
#include "platform/backend.h"
#include "platform/code_library.h"
#include "platform/debug_output.h"
#include "platform/display_surfaces.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "platform/midi_library.h"
#include "platform/sound_runtime.h"
#include "testkit/config_data.h"
#include "testkit/library_writer.h"
#include "testkit/midi_calls.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "tests/engine/quiet_rasterizer.h"
#include "tests/engine/world_fixture.h"
#include "windows/dd_video.h"

namespace {

namespace fs = std::filesystem;

// The player file's key bindings: 20 bytes from byte 65 of its 256.
constexpr size_t kFileBindings = 65;
constexpr int kBindingBytes = 20;
// Sixteen textures of three levels, 256, 128 and 64 texels square: at full detail the software
// rasterizer's 2 MB hold them all at their largest; at detail 0 the budget is 512 KB.
constexpr int kTextures = 16;
constexpr int kLargest = 256;
constexpr uint64_t kPhysicalMemory = 4u << 20;

using Bindings = std::array<uint8_t, kBindingBytes>;

Bindings MakeBindings(uint8_t first) {
    Bindings b{};
    for (int i = 0; i < 17; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// The flags each emitter of the sound runtime was made with, in creation order, and the newest
// creation number.
struct Emitters {
    std::vector<uint32_t> flags;
    int newest = 0;
};
Emitters AliveEmitters() {
    Emitters e;
    for (const plat::SoundEmitterState& s : plat::GetSoundRuntimeRecord().emitters) {
        e.flags.push_back(s.flags);
        e.newest = std::max(e.newest, s.id);
    }
    return e;
}

// The ends the program's host is asked for.
class ExitHost final : public GameHost {
public:
    void ShutdownAndExit(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// A rasterizer whose texture loads fail once told to, as a device that refuses its textures does.
class FailingRasterizer final : public QuietRasterizer {
public:
    int32_t LoadLibraryTexture(World* world, int32_t texture, uint32_t* handle) override {
        if (fail) return kRasterInvalidArguments;
        return QuietRasterizer::LoadLibraryTexture(world, texture, handle);
    }
    bool fail = false;
};

// The run-time switches, put back when the test ends.
class SavedSwitches {
public:
    SavedSwitches()
        : values_{gShowFrameRate, gnTrilinear,   gnBilinear,  gMipMapping,
                  gn3DSound,      gDebugDisplay, gCollisionOn} {}
    ~SavedSwitches() {
        int* cells[] = {&gShowFrameRate, &gnTrilinear,   &gnBilinear,  &gMipMapping,
                        &gn3DSound,      &gDebugDisplay, &gCollisionOn};
        for (size_t i = 0; i < values_.size(); ++i)
            *cells[i] = values_[i];
    }
    SavedSwitches(const SavedSwitches&) = delete;
    SavedSwitches& operator=(const SavedSwitches&) = delete;

private:
    std::array<int, 7> values_;
};

class ConfigEffectsTest : public testing::Test {
protected:
    ConfigEffectsTest() {
        fs::create_directories(drive_.Host("players"));
        fs::create_directories(drive_.Host("games"));
        gGameState.NewPlayer("Ann", 0);
        gGameState.ResetGame();
        const Bindings before = MakeBindings(40);
        gGameState.SetKeyBindings(before.data());

        plat::DisplayDriverConfig driver;
        driver.videoMemory = {8u << 20, 0, 8u << 20, 0};
        drivers_ = std::make_unique<plat::ScopedDisplayDrivers>(
            std::vector<plat::DisplayDriverConfig>{driver});
        const DriverCriterion any[] = {{1, nullptr, 1}};
        EXPECT_EQ(video_.Init(reinterpret_cast<plat::HWND>(uintptr_t{0x1234}), any, 1,
                              plat::DDSCL_FULLSCREEN | plat::DDSCL_EXCLUSIVE, 3),
                  plat::DD_OK);
        EXPECT_EQ(video_.SetDisplayMode(640, 480, 16, 0, 0), plat::DD_OK);
        EXPECT_EQ(video_.CreatePrimarySurface(nullptr, 0x11), plat::DD_OK);
        raster_ = std::make_unique<RasterizerSoft>(&video_, 0, kPhysicalMemory);
        rasterInstall_.emplace(pgRasterizer, raster_.get());
        gnRasterMode = 3;
        (void)view_.AttachRasterizer(raster_.get(), 3);

        Sound3D::Options options;
        options.refillOnHeadlessPump = true;
        program_.Give(pgSound3D, std::make_unique<Sound3D>(3, options))->SetMasterVolume(0.25f);

        plat::ResetMidiLibrary();
        plat::SetMidiDriverNames({"Organ", "Strings"});
        previousSink_ = plat::SetDebugSink([this](std::string_view text) { debug_ += text; });
        previousLevel_ = gnDebugLevel;
        gnDebugLevel = 1;
    }
    ~ConfigEffectsTest() override {
        gnDebugLevel = previousLevel_;
        plat::SetDebugSink(previousSink_);
        (void)CloseMusicDriver();
        plat::ResetMidiLibrary();
        (void)view_.UnloadWorld();
        gnRasterMode = -1;
        files_.CloseAll();
    }

    // The box room with kTextures textures of three levels each, as C:\ROOM.*.
    void WriteWorld() {
        testkit::WorldFiles room = testkit::MakeBoxRoom();
        room.map->images.clear();
        room.map->textures.clear();
        room.map->priority.clear();
        for (int i = 0; i < kTextures; ++i) {
            testkit::MapTexture t;
            t.levelCount = 3;
            for (int level = 0; level < 3; ++level) {
                t.images[level] = static_cast<int32_t>(room.map->images.size());
                testkit::MapImage image;
                image.width = image.height = kLargest >> level;
                image.palette[4] = 200;
                image.indices.assign(static_cast<size_t>(image.width) * image.height, 1);
                room.map->images.push_back(image);
            }
            room.map->textures.push_back(t);
            room.map->priority.push_back(i);
        }
        room.xyz->textureCount = kTextures;
        enginetest::PutWorld(drive_, room, "", "ROOM");
    }
    // The world loaded at the settings' texture detail.
    void LoadWorld() {
        WriteWorld();
        ASSERT_EQ(view_.LoadWorld("ROOM", 3, 6), 0);
    }
    // The side of each texture the rasterizer holds, in texture order.
    std::vector<int> LoadedSides() const {
        std::vector<int> sides;
        for (int k = 0; k < kTextures; ++k)
            sides.push_back(raster_->Slot(view_.TextureHandle(k)).width);
        return sides;
    }
    std::string PlayerFile() const { return drive_.Get("players/ANN.PLR"); }
    static Bindings PlayerBindings() {
        Bindings b{};
        gGameState.GetKeyBindings(b.data());
        return b;
    }
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_{'C'};
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_{pgFileManager, &files_};
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_{pgUserSettings, &settings_};
    std::unique_ptr<plat::ScopedDisplayDrivers> drivers_;
    DDVideo video_;
    std::unique_ptr<RasterizerSoft> raster_;
    std::optional<testkit::ScopedInstall<Rasterizer>> rasterInstall_;
    WorldView view_;
    testkit::ScopedInstall<WorldView> viewInstall_{pgWorldView, &view_};
    SavedSwitches switches_;
    testkit::ScopedHandOvers program_;
    AppConfigEffects effects_;
    std::string debug_;
    plat::DebugSink previousSink_;
    int previousLevel_ = 0;
};

TEST_F(ConfigEffectsTest, TheBindingsGoIntoThePlayersStateAndHerFile) {
    const Bindings chosen = MakeBindings(65);
    effects_.StoreKeyBindings(chosen.data());
    EXPECT_EQ(PlayerBindings(), chosen);
    const std::string file = PlayerFile();
    ASSERT_EQ(file.size(), 256u);
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file.substr(1, 4), std::string("Ann\0", 4));
    EXPECT_EQ(file.substr(kFileBindings, kBindingBytes), std::string(chosen.begin(), chosen.end()));
    EXPECT_EQ(debug_.find("player file was not written"), std::string::npos) << debug_;

    // A player folder that cannot be written: the game plays on with the new keys, and the
    // developer is told that her file kept the old ones.
    fs::remove_all(drive_.Host("players"));
    const Bindings again = MakeBindings(70);
    effects_.StoreKeyBindings(again.data());
    EXPECT_EQ(PlayerBindings(), again);
    EXPECT_EQ(PlayerFile(), "");
    EXPECT_NE(debug_.find("ConfigScreen: the player file was not written"), std::string::npos)
        << debug_;
}

// The rectangle reaches the software rasterizer as x, y, width and height; with pixel doubling
// the rasterizer draws a half-size image centred in it and doubles it on the way out.
TEST_F(ConfigEffectsTest, TheViewportTakesTheRectangleAndTheVrStyle) {
    struct Case {
        int x, y, width, height, style;
        int left, top, right, bottom, doubled, scanLines;
    };
    const Case cases[] = {
        {0, 65, 640, 350, 0, 0, 65, 639, 414, 0, 0},
        {200, 150, 240, 180, 1, 200, 150, 439, 329, 0, 1},
        {160, 120, 320, 240, 2, 240, 180, 398, 298, 1, 0},
        {0, 0, 640, 480, 0, 0, 0, 639, 479, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << " x " << c.height
                                        << " style " << c.style);
        settings_.rastSwMode = c.style;
        effects_.SetViewport(c.x, c.y, c.width, c.height, c.style);
        const RasterizerSoft::ViewRect& view = raster_->View();
        EXPECT_EQ(view.left, c.left);
        EXPECT_EQ(view.top, c.top);
        EXPECT_EQ(view.right, c.right);
        EXPECT_EQ(view.bottom, c.bottom);
        EXPECT_EQ(raster_->PixelDouble(), c.doubled);
        EXPECT_EQ(raster_->ScanlineMode(), c.scanLines);
    }
}

TEST_F(ConfigEffectsTest, TheWalkingSpeedChoosesItsRowOfSpeeds) {
    struct Case {
        int row;
        MotionRates speeds;
    };
    // Move and slide in units, look and turn in degrees, rise in units per second.
    const Case cases[] = {{0, {4, 4, 30, 30, 4}}, {2, {12, 12, 50, 50, 6}}, {1, {8, 8, 45, 45, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        effects_.SetSpeedPreset(c.row);
        const MotionRates& s = view_.Speeds();
        EXPECT_EQ(s.move, c.speeds.move);
        EXPECT_EQ(s.slide, c.speeds.slide);
        EXPECT_EQ(s.look, c.speeds.look);
        EXPECT_EQ(s.turn, c.speeds.turn);
        EXPECT_EQ(s.rise, c.speeds.rise);
    }
}

// The switches the screen compares and sets are the ones the 3-D view, its collisions and the
// texture loads read.
TEST_F(ConfigEffectsTest, TheSwitchesAreTheOnesTheGameReads) {
    for (int on : {1, 0}) {
        SCOPED_TRACE(on);
        ConfigEffects::Switches s;
        s.showFrameRate = on;
        s.trilinear = on;
        s.bilinear = on;
        s.mipMapping = on;
        s.soundDeviceType = on ? 2 : 3;
        s.showDebugInfo = on;
        s.collisionsOn = 1 - on;
        effects_.SetSwitches(s);
        EXPECT_EQ(gShowFrameRate, on);
        EXPECT_EQ(gnTrilinear, on);
        EXPECT_EQ(gnBilinear, on);
        EXPECT_EQ(gMipMapping, on);
        EXPECT_EQ(gn3DSound, on ? 2 : 3);
        EXPECT_EQ(gDebugDisplay, on);
        EXPECT_EQ(gCollisionOn, 1 - on);
        const ConfigEffects::Switches read = effects_.CurrentSwitches();
        EXPECT_EQ(read.showFrameRate, on);
        EXPECT_EQ(read.trilinear, on);
        EXPECT_EQ(read.bilinear, on);
        EXPECT_EQ(read.mipMapping, on);
        EXPECT_EQ(read.soundDeviceType, on ? 2 : 3);
        EXPECT_EQ(read.showDebugInfo, on);
        EXPECT_EQ(read.collisionsOn, 1 - on);
    }
}

TEST_F(ConfigEffectsTest, TheFiltersReachTheRasterizer) {
    effects_.SetFilterSettings(1, 0, 1);
    EXPECT_EQ(raster_->Trilinear(), 1);
    EXPECT_EQ(raster_->Bilinear(), 0);
    EXPECT_EQ(raster_->MipMapping(), 1);
    effects_.SetFilterSettings(0, 1, 0);
    EXPECT_EQ(raster_->Trilinear(), 0);
    EXPECT_EQ(raster_->Bilinear(), 1);
    EXPECT_EQ(raster_->MipMapping(), 0);
}

// Disc 1 moved from the hard disk to a CD-ROM drive that holds it, then to one that does not.
TEST_F(ConfigEffectsTest, TheDiscsAreLookedForWhereTheyAreNowMapped) {
    drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1");
    drive_.AddDrive('F', plat::DRIVE_CDROM, "MUSIC");
    settings_.discCount = 1;
    struct Case {
        char letter;
        uint8_t reachable, hard;
    };
    for (const Case& c : {Case{'C', 1, 1}, Case{'E', 1, 0}, Case{'F', 0, 0}}) {
        SCOPED_TRACE(c.letter);
        settings_.discMap[0] = c.letter;
        effects_.ScanDiscDrives();
        EXPECT_EQ(gDiscDrives[0], std::string(1, c.letter) + ":\\");
        EXPECT_EQ(gReachableDiscs, c.reachable);
        EXPECT_EQ(gHardDiscs, c.hard);
    }
}

// The driver chosen on the sound page is the one opened again; the page lists what was found.
TEST_F(ConfigEffectsTest, TheMusicDriverClosesAndOpensTheChosenDriver) {
    std::snprintf(settings_.midiDriverName, sizeof settings_.midiDriverName, "Organ");
    ASSERT_EQ(OpenMusicDriver(), 0);
    std::snprintf(settings_.midiDriverName, sizeof settings_.midiDriverName, "Strings");
    plat::ClearMidiCallLog();
    effects_.CloseMusicDriver();
    EXPECT_FALSE(IsMusicDriverOpen());
    EXPECT_EQ(testkit::MidiCalls("sosMIDIUnInitDriver").size(), 1u);
    effects_.OpenMusicDriver();
    EXPECT_TRUE(IsMusicDriverOpen());
    EXPECT_EQ(testkit::MidiCalls("sosMIDIInitDriver"),
              std::vector<std::string>{"sosMIDIInitDriver(\"Strings\")"});
    EXPECT_STREQ(effects_.MusicDriverName(0), "Organ");
    EXPECT_STREQ(effects_.MusicDriverName(1), "Strings");
    EXPECT_STREQ(effects_.MusicDriverName(2), "");
    EXPECT_EQ(debug_.find("music driver did not open"), std::string::npos) << debug_;

    // Without the library the music stays off, and the developer is told.
    effects_.CloseMusicDriver();
    {
        plat::ScopedCodeLibrary missing("SOS9505.DLL", std::nullopt);
        effects_.OpenMusicDriver();
    }
    EXPECT_FALSE(IsMusicDriverOpen());
    EXPECT_NE(debug_.find("ConfigScreen: the music driver did not open"), std::string::npos)
        << debug_;
}

// The library's level for the music volume 0-100 (a single-precision 1.27 per step).
TEST_F(ConfigEffectsTest, TheMusicVolumeIsKeptWithinItsRange) {
    ASSERT_EQ(OpenMusicDriver(), 0);
    const int cases[][2] = {{100, 126}, {79, 100}, {50, 63}, {0, 0}, {-5, 0}, {150, 126}};
    for (const auto& c : cases) {
        effects_.SetMusicVolume(c[0]);
        EXPECT_EQ(plat::MidiMasterVolume(), static_cast<uint32_t>(c[1])) << c[0];
    }
}

// A new device type: the old manager and its emitters are gone and a new one stands in its
// place with positioned emitters of that type, at the master volume the game had and with each
// channel's own volume (the stream's, which start-up set from the settings, among them).
TEST_F(ConfigEffectsTest, ANewSoundDeviceTypeRemakesTheSoundManager) {
    const Emitters before = AliveEmitters();
    // Eleven channels, each a flat emitter (flags 15) and a positioned one (1 for type 3).
    ASSERT_EQ(before.flags.size(), 22u);
    EXPECT_EQ(std::count(before.flags.begin(), before.flags.end(), 1u), 11);
    pgSound3D->SetVolume(kStreamChannel, 0.8f);
    pgSound3D->SetVolume(3, 0.5f);
    effects_.RebuildSound(2);
    ASSERT_NE(pgSound3D, nullptr);
    EXPECT_TRUE(pgSound3D->Ready());
    EXPECT_FLOAT_EQ(pgSound3D->MasterVolume(), 0.25f);
    EXPECT_FLOAT_EQ(pgSound3D->Volume(kStreamChannel), 0.8f);
    EXPECT_FLOAT_EQ(pgSound3D->Volume(3), 0.5f);
    EXPECT_FLOAT_EQ(pgSound3D->Volume(0), 1.0f);
    // Each emitter plays at the master volume times its channel's: two (the stream's flat and
    // positioned ones) at 0.25 x 0.8, two at 0.25 x 0.5, the other eighteen at 0.25.
    std::vector<float> intensities;
    for (const plat::SoundEmitterState& s : plat::GetSoundRuntimeRecord().emitters)
        if (s.id > before.newest) intensities.push_back(s.model.intensity);
    const auto near = [&](float value) {
        return std::count_if(intensities.begin(), intensities.end(),
                             [value](float i) { return std::abs(i - value) < 1e-5f; });
    };
    EXPECT_EQ(near(0.2f), 2);
    EXPECT_EQ(near(0.125f), 2);
    EXPECT_EQ(near(0.25f), 18);
    const Emitters after = AliveEmitters();
    ASSERT_EQ(after.flags.size(), 22u);
    EXPECT_EQ(std::count(after.flags.begin(), after.flags.end(), 15u), 11);
    EXPECT_EQ(std::count(after.flags.begin(), after.flags.end(), 5u), 11);
    for (const plat::SoundEmitterState& s : plat::GetSoundRuntimeRecord().emitters)
        EXPECT_GT(s.id, before.newest);
    EXPECT_EQ(plat::GetSoundRuntimeRecord().runtimes, 1);

    effects_.SetSoundMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(pgSound3D->MasterVolume(), 0.5f);
}

// The slider moved down to 0: the textures are released and loaded again at the budget the
// lower detail leaves (512 KB: the least important ones a level smaller); back at 100 every
// texture is at its largest again.
TEST_F(ConfigEffectsTest, TheTexturesAreLoadedAgainAtTheNewDetail) {
    settings_.textureDetail = 100;
    LoadWorld();
    ASSERT_EQ(LoadedSides(), std::vector<int>(kTextures, kLargest));
    EXPECT_EQ(effects_.HasWorld(), 1);

    settings_.textureDetail = 0;
    EXPECT_EQ(effects_.ReloadTextures(), 1);
    EXPECT_EQ(effects_.HasWorld(), 1);
    EXPECT_EQ(raster_->SlotCount(), kTextures);  // released before the reload
    const std::vector<int> low = LoadedSides();
    EXPECT_EQ(low.front(), kLargest);
    EXPECT_EQ(low.back(), kLargest / 2);
    EXPECT_TRUE(std::all_of(low.begin(), low.end(), [](int side) { return side <= kLargest; }));
    EXPECT_LT(raster_->GetTextureMemoryFree(), raster_->GetTextureMemoryTotal());

    settings_.textureDetail = 100;
    EXPECT_EQ(effects_.ReloadTextures(), 1);
    EXPECT_EQ(LoadedSides(), std::vector<int>(kTextures, kLargest));
    EXPECT_EQ(raster_->SlotCount(), kTextures);
}

// Without a 3-D view, or with one whose reload fails, nothing is reloaded and the screen is told.
TEST_F(ConfigEffectsTest, AReloadThatCannotBeDoneIsAFailure) {
    FailingRasterizer failing;
    WorldView other;
    (void)other.AttachRasterizer(&failing, 1);
    {
        testkit::ScopedInstall<WorldView> none(pgWorldView, nullptr);
        EXPECT_EQ(effects_.HasWorld(), 0);
        EXPECT_EQ(effects_.ReloadTextures(), 0);
    }
    WriteWorld();
    testkit::ScopedInstall<WorldView> install(pgWorldView, &other);
    ASSERT_EQ(other.LoadWorld("ROOM", 3, 6), 0);
    EXPECT_EQ(effects_.HasWorld(), 1);
    failing.fail = true;
    EXPECT_EQ(effects_.ReloadTextures(), 0);
    (void)other.UnloadWorld();
}

// The resume save: a 256-byte header, then the game state from its byte 256 on, where byte
// variable n lies at 455 + n.
TEST_F(ConfigEffectsTest, TheEmergencySaveIsTheResumeSave) {
    gGameState.SetByteVar(9, 77);
    effects_.EmergencySave();
    const std::string save = drive_.Get("games/SAVEGAME.000");
    ASSERT_EQ(save.size(), 8192u) << debug_;
    EXPECT_EQ(save[455 + 9], 77);
    EXPECT_EQ(debug_.find("emergency save failed"), std::string::npos) << debug_;

    fs::remove_all(drive_.Host("games"));
    effects_.EmergencySave();
    EXPECT_FALSE(drive_.Exists("games"));
    EXPECT_NE(debug_.find("ConfigScreen: the emergency save failed"), std::string::npos) << debug_;
}

TEST_F(ConfigEffectsTest, TheEndGoesToTheProgramsHost) {
    ExitHost host;
    ScopedGameHost install(host);
    effects_.ShutdownAndExit(-1);
    EXPECT_EQ(host.codes, std::vector<int>{-1});
}

// OK on the screen as the program runs it: every change of the pages reaches the game.
TEST_F(ConfigEffectsTest, OkPutsTheChangesIntoTheRunningGame) {
    std::unique_ptr<Canvas> screen = CreateScreenCanvas(video_.primarySurface, 0);
    ASSERT_NE(screen, nullptr);
    testkit::ScopedInstall<Canvas> installScreen(pgScreenCanvas, screen.get());
    ASSERT_TRUE(
        testkit::WriteLibraryFile(drive_.Host("graphics.ls"), testkit::ConfigLibraryMembers()));
    settings_.textureDetail = 100;
    settings_.discCount = 1;
    settings_.discMap[0] = 'C';
    std::snprintf(settings_.midiDriverName, sizeof settings_.midiDriverName, "Organ");
    ASSERT_EQ(OpenMusicDriver(), 0);
    LoadWorld();
    gn3DSound = 3;

    ConfigScreen config(0, effects_);
    ASSERT_FALSE(config.Failed());
    // What the pages would have written.
    const Bindings chosen = MakeBindings(66);
    std::copy(chosen.begin(), chosen.end(), config.KeyBindings());
    settings_.viewSize = 1;
    settings_.rastSwMode = 1;
    settings_.walkingSpeed = 2;
    settings_.mipMap = 1;
    settings_.sound3D = 2;
    settings_.masterVolume = 50;
    settings_.musicVolume = 80;
    std::snprintf(settings_.midiDriverName, sizeof settings_.midiDriverName, "Strings");
    config.SetMusicDriverChanged();
    settings_.textureDetail = 0;
    config.SetTextureReload();
    plat::ClearMidiCallLog();
    config.ApplySettings(ConfigScreen::kApply);

    EXPECT_EQ(PlayerBindings(), chosen);
    EXPECT_EQ(PlayerFile().substr(kFileBindings, kBindingBytes),
              std::string(chosen.begin(), chosen.end()));
    // The bindings are the player's: the settings file holds none.
    const std::string ini = drive_.Get("Dak.ini");
    EXPECT_NE(ini.find("WalkingSpeed"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("KEYBOARD"), std::string::npos) << ini;
    // Size 1 is 240 x 180 in the middle of the screen, every other row drawn.
    EXPECT_EQ(raster_->View().left, 200);
    EXPECT_EQ(raster_->View().top, 150);
    EXPECT_EQ(raster_->View().width, 240);
    EXPECT_EQ(raster_->View().height, 180);
    EXPECT_EQ(raster_->ScanlineMode(), 1);
    EXPECT_EQ(view_.Speeds().move, 12);
    EXPECT_EQ(gMipMapping, 1);
    EXPECT_EQ(raster_->MipMapping(), 1);
    EXPECT_EQ(testkit::MidiCalls("sosMIDIInitDriver"),
              std::vector<std::string>{"sosMIDIInitDriver(\"Strings\")"});
    EXPECT_EQ(plat::MidiMasterVolume(), 50u);  // 80 x 0.5 = 40, 40 x 1.27
    EXPECT_EQ(gn3DSound, 2);
    ASSERT_NE(pgSound3D, nullptr);
    EXPECT_FLOAT_EQ(pgSound3D->MasterVolume(), 0.5f);
    const Emitters emitters = AliveEmitters();
    EXPECT_EQ(std::count(emitters.flags.begin(), emitters.flags.end(), 5u), 11);
    EXPECT_EQ(LoadedSides().back(), kLargest / 2);
    EXPECT_TRUE(config.Done());
}

}  // namespace
