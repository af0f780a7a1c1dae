/*
 * Tests DDVideo, the display wrapper, over emulated display drivers: driver choice by weighted
 * criteria, the mode list, the flip chain and its recorded buffer addresses, the z-buffer, surface
 * restore, client and mip-map surfaces, and the palette and bitmap loaders, which read program
 * resources or files found by game path. The fixture keeps a headless back end installed, so a
 * flip can be checked in the frame it shows. Each test sets its drivers with ScopedDisplayDrivers
 * before Init. The order is Init, then SetDisplayMode, then CreatePrimarySurface, and the
 * empty-object cases show calls made before Init return CO_E_NOTINITIALIZED.
 */
#include "windows/dd_video.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/program_resources.h"
#include "platform/debug_output.h"
#include "platform/display_surfaces.h"
#include "platform/gdi.h"
#include "platform/headless_backend.h"
#include "platform/resource_module.h"
#include "testkit/dib_writer.h"
#include "testkit/temp_drive.h"
#ifdef WARDHALL_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

namespace {

using namespace plat;

// Full-screen exclusive flags; Init sets fullScreen to 1 and passes these flags on to the device
// unchanged.
constexpr DWORD kFullScreen = DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE;

// A made-up non-null window handle for Init.
HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

// A guid of 0 gives a driver without a GUID; any other number goes into data1. has3d sets
// DDCAPS_3D in the hardware caps.
DisplayDriverConfig Driver(const char* name, int guid, bool has3d = false) {
    DisplayDriverConfig driver;
    driver.name = name;
    driver.description = std::string(name) + " driver";
    driver.hasGuid = guid != 0;
    driver.guid.data1 = static_cast<uint32_t>(guid);
    if (has3d) driver.hardwareCaps.caps = DDCAPS_3D;
    return driver;
}

// The driver a DDVideo created its display object on.
std::string CreatedOn(DDVideo& video) {
    // Read back from the emulated device's configuration, so it names the driver actually created,
    // not the one DDVideo recorded.
    return AsDisplayDevice(video.directDraw)->Config().name;
}

class DDVideoTest : public testing::Test {
protected:
    // The headless back end lives as long as the fixture; Headless gives access to its last shown
    // frame.
    DDVideoTest() : scoped_(std::make_unique<HeadlessBackend>()) {}
    HeadlessBackend& Headless() { return static_cast<HeadlessBackend&>(scoped_.Get()); }

    // Init on the primary driver, a 640 x 480 x 16 mode and a flip chain.
    void StartScreen(DDVideo& video, DWORD primaryFlags = 0x11) {
        ASSERT_EQ(video.Init(FakeWindow(), nullptr, 0, kFullScreen, 3), DD_OK);
        ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
        IDirectDrawSurface* primary = nullptr;
        // The default flags 0x11 ask for a flip chain with a back buffer; flags 0 give a primary
        // without one, as ZBufferWithoutAFlipChainIsRefused uses.
        ASSERT_EQ(video.CreatePrimarySurface(&primary, primaryFlags), DD_OK);
        ASSERT_EQ(primary, video.primarySurface);
    }

    ScopedBackend scoped_;
};

// With no criteria nothing is enumerated (driverCount 0), and the object is made on the primary
// driver even though "second" has 3D.
TEST_F(DDVideoTest, InitWithoutCriteriaUsesThePrimaryDriverAndEnumeratesNothing) {
    ScopedDisplayDrivers drivers({Driver("second", 5, true), Driver("display", 0)});
    DDVideo video;
    ASSERT_EQ(video.Init(FakeWindow(), nullptr, 0, kFullScreen, 3), DD_OK);
    EXPECT_EQ(video.driverCount, 0);
    EXPECT_EQ(CreatedOn(video), "display");
    EXPECT_EQ(video.fullScreen, 1);
    EXPECT_EQ(AsDisplayDevice(video.directDraw)->CooperativeFlags(), kFullScreen);
    EXPECT_GT(video.modeCount, 0);
}

TEST_F(DDVideoTest, ChoosesTheFirstOfTheBestScoresElseDriverZero) {
    struct Case {
        const char* what;
        std::vector<DisplayDriverConfig> drivers;
        std::vector<DriverCriterion> criteria;
        int chosen;
    };
    // The cases trace the scoring. With a tie the earlier driver wins. When nothing scores, driver
    // 0 is taken. A lone driver is taken even at weight -1. A weight of -1 on the name "b" rejects
    // "a" despite its 100 from an earlier criterion, and "b" wins with 1. Names match without
    // regard to case, while a name criterion without a string and an unknown type 77 reject
    // nothing, even at -1.
    const std::vector<Case> cases = {
        {"tie goes to the first",
         {Driver("display", 0), Driver("a", 1), Driver("b", 2)},
         {{2, nullptr, 50}},
         1},
        {"nothing scores", {Driver("display", 0), Driver("a", 1)}, {{3, nullptr, 10}}, 0},
        {"single driver whatever its score", {Driver("a", 1)}, {{1, nullptr, -1}}, 0},
        {"negative weight rejects after earlier gains",
         {Driver("display", 0), Driver("a", 1, true), Driver("b", 2)},
         {{3, nullptr, 100}, {100, "b", -1}, {2, nullptr, 1}},
         2},
        {"name compared without case",
         {Driver("display", 0), Driver("Fast3D", 1)},
         {{100, "fAST3d", 10}, {100, nullptr, -1}, {77, nullptr, -1}},
         1},
        {"3dfx names",
         {Driver("display", 0), Driver("a", 1), Driver("dd3DFX", 2)},
         {{101, nullptr, 5}},
         2},
    };
    for (const Case& c : cases) {
        ScopedDisplayDrivers drivers(c.drivers);
        DDVideo video;
        ASSERT_EQ(video.Init(FakeWindow(), c.criteria.data(), static_cast<int>(c.criteria.size()),
                             kFullScreen, 3),
                  DD_OK)
            << c.what;
        // chosenDriver indexes the configured list, and the object is created on that same driver.
        EXPECT_EQ(video.chosenDriver, c.chosen) << c.what;
        EXPECT_EQ(CreatedOn(video), c.drivers[c.chosen].name) << c.what;
    }
}

TEST_F(DDVideoTest, ThreeDCriterionRejectsOnlyDriversWhoseCapsWereNotQueried) {
    DriverInfo queried;  // caps read, without 3D
    DriverInfo unqueried;
    // A caps size of 0 marks a driver whose caps were never read.
    unqueried.hardwareCaps.size = 0;
    DriverInfo with3d;
    with3d.hardwareCaps.caps = DDCAPS_3D;
    const DriverCriterion required3d[] = {{2, nullptr, 0}, {1, nullptr, 0}, {3, nullptr, -1}};
    const DriverCriterion plus[] = {{3, nullptr, -1}, {1, nullptr, 7}};
    // With plus, the 3D criterion at -1 rejects only the unqueried driver (score 0). A driver
    // whose caps were read scores 7 with or without DDCAPS_3D, and a null info scores 0.
    EXPECT_EQ(DDVideo::ScoreDriver(&queried, plus, 2), 7);
    EXPECT_EQ(DDVideo::ScoreDriver(&unqueried, plus, 2), 0);
    EXPECT_EQ(DDVideo::ScoreDriver(&with3d, plus, 2), 7);
    EXPECT_EQ(DDVideo::ScoreDriver(nullptr, required3d, 3), 0);

    // Caps flag 1 queries only the primary driver: the secondary one is then rejected.
    ScopedDisplayDrivers drivers({Driver("display", 0), Driver("accel", 1, true)});
    DDVideo video;
    const DriverCriterion wants3d[] = {{3, nullptr, -1}, {2, nullptr, 50}, {1, nullptr, 25}};
    // The last Init argument 1 reads caps for the primary only, so the accelerated driver's caps
    // size stays 0, the -1 criterion rejects it, and driver 0 wins; with 3 both are read and
    // driver 1 wins.
    ASSERT_EQ(video.Init(FakeWindow(), wants3d, 3, kFullScreen, 1), DD_OK);
    EXPECT_EQ(video.drivers[1].hardwareCaps.size, 0u);
    EXPECT_EQ(video.chosenDriver, 0);
    ASSERT_EQ(video.Init(FakeWindow(), wants3d, 3, kFullScreen, 3), DD_OK);
    EXPECT_EQ(video.chosenDriver, 1);
    // A mask of 0 is reported as present.
    EXPECT_EQ(video.HasDriverCaps2(0), 1);
}

// Six drivers are offered but only five are recorded: display and d1 to d4, with d5 dropped. The
// two 8-bit modes are skipped, and of 41 16-bit modes the first 40 are kept, widths 640 to 679.
TEST_F(DDVideoTest, RecordsAtMostFiveDriversFortyModesAndNoneUnder15Bits) {
    std::vector<DisplayDriverConfig> list = {Driver("display", 0)};
    for (int i = 1; i <= 5; ++i)
        list.push_back(Driver(("d" + std::to_string(i)).c_str(), i));
    list[0].modes = {{320, 200, 8}, {640, 480, 8}};
    for (int i = 0; i < 41; ++i)
        list[0].modes.push_back({640 + i, 480, 16});
    ScopedDisplayDrivers drivers(list);
    DDVideo video;
    const DriverCriterion any[] = {{1, nullptr, 1}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 3), DD_OK);
    EXPECT_EQ(video.driverCount, 5);
    EXPECT_STREQ(video.drivers[4].name, "d4");
    EXPECT_EQ(video.GetDriverInfo(5), nullptr);
    EXPECT_EQ(video.modeCount, 40);
    EXPECT_EQ(video.modes[0].width, 640);
    EXPECT_EQ(video.modes[0].bits, 16);
    EXPECT_EQ(video.modes[39].width, 679);
}

// A 300-character name is cut to 254 and a 254-character description is kept whole; a driver
// without a GUID records a null guid.
TEST_F(DDVideoTest, NamesAndDescriptionsAreCutAt254Characters) {
    DisplayDriverConfig driver = Driver("", 0);
    driver.name = std::string(300, 'n');
    driver.description = std::string(254, 'd');
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    const DriverCriterion any[] = {{1, nullptr, 1}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 3), DD_OK);
    EXPECT_EQ(std::strlen(video.drivers[0].name), 254u);
    EXPECT_EQ(std::strlen(video.drivers[0].description), 254u);
    EXPECT_EQ(video.drivers[0].guid, nullptr);
}

// A driver whose caps query fails is not recorded; criteria that leave no recorded driver still
// end on the primary driver.
TEST_F(DDVideoTest, CriteriaWithoutAnyRecordedDriverFallBackToThePrimaryDriver) {
    DisplayDriverConfig display = Driver("display", 0);
    display.failGetCaps = true;  // the caps query fails, so the driver is skipped
    ScopedDisplayDrivers drivers({display});
    DDVideo video;
    const DriverCriterion any[] = {{3, nullptr, 10}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 3), DD_OK);
    EXPECT_EQ(video.driverCount, 0);
    EXPECT_EQ(CreatedOn(video), "display");
}

// 800 x 600 x 16 is in the default list but 15 bits is not. The refusal leaves currentMode, the
// device's mode-change count and its current mode as they were.
TEST_F(DDVideoTest, FullScreenModesMustBeListed) {
    DDVideo video;
    ASSERT_EQ(video.Init(FakeWindow(), nullptr, 0, kFullScreen, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    const int current = video.currentMode;
    EXPECT_EQ(video.modes[current].width, 800);
    const int changes = AsDisplayDevice(video.directDraw)->ModeChanges();
    EXPECT_EQ(video.SetDisplayMode(800, 600, 15, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(video.currentMode, current);
    EXPECT_EQ(AsDisplayDevice(video.directDraw)->ModeChanges(), changes);
    EXPECT_EQ(AsDisplayDevice(video.directDraw)->CurrentMode().width, 800);

    DDVideo empty;
    EXPECT_EQ(empty.SetDisplayMode(640, 480, 16, 0, 0), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.CreatePrimarySurface(nullptr, 0x11), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.SetCooperativeLevel(8), CO_E_NOTINITIALIZED);
    EXPECT_EQ(empty.RestoreSurfaces(), CO_E_NOTINITIALIZED);
}

// bitCount follows the 16-bit masks: 0x7C00/0x03E0/0x001F gives 15 and 0xF800/0x07E0/0x001F gives
// 16, and the three channel widths add up to it.
TEST_F(DDVideoTest, BitCountComesFromTheMasks) {
    struct Case {
        uint32_t red, green, blue;
        int bits;
    };
    for (const Case& c : {Case{0x7C00, 0x03E0, 0x001F, 15}, Case{0xF800, 0x07E0, 0x001F, 16}}) {
        DisplayDriverConfig driver;
        driver.redMask16 = c.red, driver.greenMask16 = c.green, driver.blueMask16 = c.blue;
        ScopedDisplayDrivers drivers({driver});
        DDVideo video;
        StartScreen(video);
        EXPECT_EQ(video.bitCount, c.bits);
        EXPECT_EQ(video.GetRedMask(), c.red);
        EXPECT_EQ(video.GetGreenMask(), c.green);
        EXPECT_EQ(video.GetBlueMask(), c.blue);
        EXPECT_EQ(video.redBits + video.greenBits + video.blueBits, c.bits);
    }
}

TEST_F(DDVideoTest, PrimaryRecordsBothAddressesAndTheBackBuffer) {
    DDVideo video;
    StartScreen(video);
    DisplaySurface* primary = AsDisplaySurface(video.primarySurface);
    ASSERT_NE(video.backBufferSurface, nullptr);
    EXPECT_EQ(video.frontMemory, primary->Memory());
    EXPECT_EQ(video.backMemory, AsDisplaySurface(video.backBufferSurface)->Memory());
    EXPECT_EQ(video.backBufferInVideoMemory, 1);
    EXPECT_TRUE(primary->Caps() & DDSCAPS_3DDEVICE);
    // The pitch is 640 pixels times 2 bytes.
    EXPECT_EQ(video.GetPrimaryPitch(), 1280);
    IDirectDrawSurface* back = nullptr;
    EXPECT_EQ(video.GetBackBufferSurface(&back), DD_OK);
    EXPECT_EQ(back, video.backBufferSurface);
    // A null out-pointer is refused with E_INVALIDARG rather than written through.
    EXPECT_EQ(video.GetBackBufferSurface(nullptr), E_INVALIDARG);
    EXPECT_EQ(video.GetPrimarySurface(nullptr), E_INVALIDARG);
    EXPECT_EQ(video.GetDD2Interface(nullptr), E_INVALIDARG);
}

// After the first flip swapKnown is 1 and addressesSwap follows the driver. With a swapping driver
// the two addresses exchange on flips 1 and 3 and come back on flip 2, and either way they match
// the surfaces' real memory.
TEST_F(DDVideoTest, AddressesSwapAfterTheFirstFlipOnlyWhenTheDriverSwapsMemory) {
    for (bool swaps : {true, false}) {
        DisplayDriverConfig driver;
        driver.flipSwapsMemory = swaps;
        ScopedDisplayDrivers drivers({driver});
        DDVideo video;
        StartScreen(video);
        uint8_t* front = video.frontMemory;
        uint8_t* back = video.backMemory;
        for (int flip = 1; flip <= 3; ++flip) {
            ASSERT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
            EXPECT_EQ(video.swapKnown, 1);
            EXPECT_EQ(video.addressesSwap, swaps ? 1 : 0);
            const bool exchanged = swaps && flip % 2 == 1;
            EXPECT_EQ(video.frontMemory, exchanged ? back : front);
            EXPECT_EQ(video.backMemory, exchanged ? front : back);
            // The recorded addresses are where the surfaces' memory really lies.
            EXPECT_EQ(video.frontMemory, AsDisplaySurface(video.primarySurface)->Memory());
            EXPECT_EQ(video.backMemory, AsDisplaySurface(video.backBufferSurface)->Memory());
        }
    }
}

TEST_F(DDVideoTest, AFailedFlipOnLostSurfacesLeavesTheSwapUnknown) {
    DDVideo video;
    StartScreen(video);
    AsDisplayDevice(video.directDraw)->LoseSurfaces();
    // A flip on lost surfaces fails and leaves swapKnown 0; after a restore the next flip settles
    // it.
    EXPECT_EQ(video.Flip(DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(video.swapKnown, 0);
    EXPECT_EQ(video.RestoreSurfaces(), DD_OK);
    EXPECT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(video.swapKnown, 1);
    EXPECT_EQ(video.addressesSwap, 1);
}

TEST_F(DDVideoTest, DrawnBackBufferPixelsReachTheHeadlessFrontBuffer) {
    DDVideo video;
    StartScreen(video);
    // Drawn straight into the recorded back-buffer address, as the screen canvas does.
    const int pitch = AsDisplaySurface(video.backBufferSurface)->Pitch();
    // Writes a 16-bit value at backMemory + pitch * y + 2 * x, in host byte order.
    auto put = [&](int x, int y, uint16_t value) {
        std::memcpy(video.backMemory + static_cast<ptrdiff_t>(pitch) * y + 2 * x, &value, 2);
    };
    put(0, 0, 0xFFFF);
    put(320, 240, 0x07E0);
    ASSERT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
    HeadlessBackend::Frame frame = Headless().LastFrame();
    EXPECT_EQ(frame.At(0, 0), 0xFFFF);
    EXPECT_EQ(frame.At(320, 240), 0x07E0);
    EXPECT_EQ(frame.At(1, 0), 0);
    // The next frame goes into the other buffer, whose address the flip exchanged.
    put(5, 5, 0xF800);
    ASSERT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
    // The second frame was drawn into the other buffer, which never got the pixel at (320, 240),
    // so that pixel reads 0.
    frame = Headless().LastFrame();
    EXPECT_EQ(frame.At(5, 5), 0xF800);
    EXPECT_EQ(frame.At(320, 240), 0);
}

TEST_F(DDVideoTest, ZBufferIsMadeOnceAndAttachedToTheBackBuffer) {
    DDVideo video;
    StartScreen(video);
    IDirectDrawSurface* z = nullptr;
    // The z-buffer is made in video memory and attached to the back buffer, giving an attached
    // count of 1.
    ASSERT_EQ(video.CreateZBuffer(16, 640, 480, DDSCAPS_VIDEOMEMORY, &z), DD_OK);
    EXPECT_EQ(z, video.zBufferSurface);
    EXPECT_EQ(video.zBufferInVideoMemory, 1);
    EXPECT_EQ(AsDisplaySurface(video.backBufferSurface)->AttachedCount(), 1);
    IDirectDrawSurface* untouched = reinterpret_cast<IDirectDrawSurface*>(0x99);
    // A second call returns DD_OK but makes nothing and leaves the caller's pointer as it was.
    EXPECT_EQ(video.CreateZBuffer(16, 640, 480, 0, &untouched), DD_OK);
    EXPECT_EQ(untouched, reinterpret_cast<IDirectDrawSurface*>(0x99));

    IDirectDrawSurface* got = nullptr;
    EXPECT_EQ(video.GetZBufferSurface(&got), DD_OK);
    EXPECT_EQ(got, z);
    DDSURFACEDESC desc;
    ASSERT_EQ(z->Lock(&desc, DDLOCK_WAIT), DD_OK);
    const uint16_t depth = 0xBEEF;
    // A depth of 0xBEEF is written through a lock at (3, 7) and read back by ReadZBufferValue; x
    // 640 is past the 640-wide buffer and reads 0.
    std::memcpy(static_cast<uint8_t*>(desc.surface) + desc.pitch * 7 + 2 * 3, &depth, 2);
    z->Unlock(desc.surface);
    EXPECT_EQ(video.ReadZBufferValue(3, 7), 0xBEEF);
    EXPECT_EQ(video.ReadZBufferValue(640, 0), 0);

    // Lost surfaces come back; the z-buffer is still attached, which counts as success.
    AsDisplayDevice(video.directDraw)->LoseSurfaces();
    EXPECT_EQ(video.RestoreSurfaces(), DD_OK);
    EXPECT_EQ(z->IsLost(), DD_OK);
    EXPECT_EQ(AsDisplaySurface(video.backBufferSurface)->AttachedCount(), 1);

    video.ReleaseZBuffer();
    EXPECT_EQ(video.zBufferSurface, nullptr);
    EXPECT_EQ(AsDisplaySurface(video.backBufferSurface)->AttachedCount(), 0);
}

// This driver puts the z-buffer outside video memory. Asking for video memory then fails with
// DDERR_OUTOFVIDEOMEMORY, releases the surface and leaves the live count unchanged; without that
// caps bit the same buffer is accepted with zBufferInVideoMemory 0.
TEST_F(DDVideoTest, ZBufferOutsideVideoMemoryIsReleasedWhenVideoMemoryWasAsked) {
    DisplayDriverConfig driver;
    driver.zBufferInVideoMemory = false;
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    StartScreen(video);
    const int live = AsDisplayDevice(video.directDraw)->LiveSurfaces();
    EXPECT_EQ(video.CreateZBuffer(16, 640, 480, DDSCAPS_VIDEOMEMORY, nullptr),
              DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(video.zBufferSurface, nullptr);
    EXPECT_EQ(AsDisplayDevice(video.directDraw)->LiveSurfaces(), live);
    EXPECT_EQ(video.CreateZBuffer(16, 640, 480, 0, nullptr), DD_OK);
    EXPECT_EQ(video.zBufferInVideoMemory, 0);
}

TEST_F(DDVideoTest, ZBufferWithoutAFlipChainIsRefused) {
    DDVideo video;
    StartScreen(video, 0);
    EXPECT_EQ(video.backBufferSurface, nullptr);
    EXPECT_EQ(video.CreateZBuffer(16, 640, 480, 0, nullptr), CO_E_NOTINITIALIZED);
    EXPECT_EQ(video.zBufferSurface, nullptr);
    // Without a back buffer the z-buffer is refused and Flip returns DDERR_NOTFLIPPABLE.
    EXPECT_EQ(video.Flip(DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
}

TEST_F(DDVideoTest, GdiSurfaceIsShownByAFlipOnlyWhenItIsTheBackBuffer) {
    DDVideo video;
    StartScreen(video);
    DisplaySurface* primary = AsDisplaySurface(video.primarySurface);
    // Before any flip the GDI memory is already in front, so nothing is flipped (count 0). After
    // one flip it is behind, and ShowGdiSurface flips it back, bringing the count to 2.
    EXPECT_EQ(video.ShowGdiSurface(DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(primary->FlipCount(), 0);
    ASSERT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);  // the GDI memory is now behind
    EXPECT_EQ(video.ShowGdiSurface(DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(primary->FlipCount(), 2);
    IDirectDrawSurface* gdi = nullptr;
    EXPECT_EQ(video.GetGDISurface(&gdi), DD_OK);
    EXPECT_EQ(gdi, video.primarySurface);

    DisplayDriverConfig noGdi;
    noGdi.hasGdiSurface = false;
    ScopedDisplayDrivers drivers({noGdi});
    DDVideo other;
    StartScreen(other);
    // A driver without a GDI surface returns DDERR_NOTFOUND.
    EXPECT_EQ(other.ShowGdiSurface(DDFLIP_WAIT), DDERR_NOTFOUND);
}

// With restoreMovesMemory the restore gives the surfaces new memory, and both recorded addresses
// are read again to match it.
TEST_F(DDVideoTest, RestoreReReadsAddressesThatMoved) {
    DisplayDriverConfig driver;
    driver.restoreMovesMemory = true;
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    StartScreen(video);
    uint8_t* front = video.frontMemory;
    AsDisplayDevice(video.directDraw)->LoseSurfaces();
    ASSERT_EQ(video.RestoreSurfaces(), DD_OK);
    EXPECT_NE(video.frontMemory, front);
    EXPECT_EQ(video.frontMemory, AsDisplaySurface(video.primarySurface)->Memory());
    EXPECT_EQ(video.backMemory, AsDisplaySurface(video.backBufferSurface)->Memory());
}

TEST_F(DDVideoTest, ReleaseAllEmptiesTheObjectAndForgetsTheAddresses) {
    ScopedDisplayDrivers drivers({Driver("display", 0), Driver("a", 1)});
    DDVideo video;
    const DriverCriterion any[] = {{2, nullptr, 1}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), DD_OK);
    ASSERT_EQ(video.CreateZBuffer(16, 640, 480, 0, nullptr), DD_OK);
    // ReleaseAll clears the interfaces, surfaces, addresses and both counts, after which
    // GetDD1Interface reports CO_E_NOTINITIALIZED.
    video.ReleaseAll();
    EXPECT_EQ(video.directDraw, nullptr);
    EXPECT_EQ(video.directDraw2, nullptr);
    EXPECT_EQ(video.primarySurface, nullptr);
    EXPECT_EQ(video.backBufferSurface, nullptr);
    EXPECT_EQ(video.zBufferSurface, nullptr);
    EXPECT_EQ(video.frontMemory, nullptr);
    EXPECT_EQ(video.backMemory, nullptr);
    EXPECT_EQ(video.driverCount, 0);
    EXPECT_EQ(video.modeCount, 0);
    EXPECT_EQ(video.bitCount, 16);  // the pixel format stays until recomputed
    EXPECT_EQ(video.GetDD1Interface(nullptr), CO_E_NOTINITIALIZED);
}

TEST_F(DDVideoTest, CooperativeLevelIsStoredButLeavesTheFullScreenFlag) {
    DDVideo video;
    StartScreen(video);
    // The cooperative flags are stored, but fullScreen keeps the value Init set.
    EXPECT_EQ(video.SetCooperativeLevel(DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(video.cooperativeFlags, DDSCL_NORMAL);
    EXPECT_EQ(video.fullScreen, 1);
    // DDSCL_FULLSCREEN without DDSCL_EXCLUSIVE is refused, and the stored flags stay as they were.
    EXPECT_EQ(video.SetCooperativeLevel2(DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    EXPECT_EQ(video.cooperativeFlags, DDSCL_NORMAL);
    EXPECT_EQ(video.SetCooperativeLevel2(kFullScreen), DD_OK);
    EXPECT_EQ(video.ResetDisplayMode(), DD_OK);
}

TEST_F(DDVideoTest, VideoMemoryAndCapsQueries) {
    DisplayDriverConfig driver;
    driver.hardwareCaps.caps = DDCAPS_3D;
    driver.hardwareCaps.caps2 = DDCAPS2_NONLOCALVIDMEM;
    driver.hardwareCaps.surfaceCaps.caps = DDSCAPS_MIPMAP;
    // The four values come back as local total, local free, nonlocal total and nonlocal free: the
    // AGP query gives 16 MB and 12 MB, the local query 6 MB free.
    driver.videoMemory = {8u << 20, 6u << 20, 16u << 20, 12u << 20};
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    const DriverCriterion any[] = {{1, nullptr, 1}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 1), DD_OK);
    EXPECT_EQ(video.HasDriverCaps2(DDCAPS2_NONLOCALVIDMEM), 1);
    EXPECT_EQ(video.HasSurfaceCaps(DDSCAPS_MIPMAP), 1);
    // HasSurfaceCaps asks for every bit given, so MIPMAP with ZBUFFER gives 0.
    EXPECT_EQ(video.HasSurfaceCaps(DDSCAPS_MIPMAP | DDSCAPS_ZBUFFER), 0);
    DDSCAPS agp{DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM};
    DWORD total = 0, free = 0;
    EXPECT_EQ(video.QueryVideoMemory(&agp, &total, &free), DD_OK);
    EXPECT_EQ(total, 16u << 20);
    EXPECT_EQ(free, 12u << 20);
    DDSCAPS local{DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM};
    // A null total is allowed; only null caps are refused.
    EXPECT_EQ(video.QueryVideoMemory(&local, nullptr, &free), DD_OK);
    EXPECT_EQ(free, 6u << 20);
    EXPECT_EQ(video.QueryVideoMemory(nullptr, &total, &free), E_INVALIDARG);

    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    DDSURFACEDESC desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 64, desc.height = 64;
    IDirectDrawSurface* texture = nullptr;
    // The level count is written back into the description as mipMapCount 4, and the surface gets
    // texture caps.
    ASSERT_EQ(video.CreateMipmapSurface(&texture, &desc, 4), DD_OK);
    EXPECT_EQ(desc.mipMapCount, 4u);
    EXPECT_TRUE(AsDisplaySurface(texture)->Caps() & DDSCAPS_TEXTURE);
    EXPECT_EQ(video.CreateMipmapSurface(nullptr, &desc, 4), E_INVALIDARG);
}

// The default driver reports no mip-map caps, so both calls give E_NOTIMPL and the out-pointer
// stays null.
TEST_F(DDVideoTest, MipMapsWithoutHardwareAreNotImplemented) {
    DDVideo video;
    const DriverCriterion any[] = {{1, nullptr, 1}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 1), DD_OK);
    DDSURFACEDESC desc;
    IDirectDrawSurface* texture = nullptr;
    EXPECT_EQ(video.CreateMipmapSurface(&texture, &desc, 2), E_NOTIMPL);
    EXPECT_EQ(video.CreateClientMipmapSurface(&texture, &desc, 2), E_NOTIMPL);
    EXPECT_EQ(texture, nullptr);
}

// A client mip-map surface: the mip-map caps and level count in the description, then a surface
// over the caller's memory. It is made as a 1 x 1 surface first, which holds one level only: more
// levels are refused there.
TEST_F(DDVideoTest, ClientMipmapSurfacesTakeTheMipmapCapsAndTheCallersMemory) {
    DisplayDriverConfig driver;
    driver.hardwareCaps.surfaceCaps.caps = DDSCAPS_MIPMAP;
    ScopedDisplayDrivers drivers({driver});
    DDVideo video;
    const DriverCriterion any[] = {{1, nullptr, 1}};
    ASSERT_EQ(video.Init(FakeWindow(), any, 1, kFullScreen, 1), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    std::vector<uint16_t> pixels(16 * 4, 0);
    DDSURFACEDESC desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = 16, desc.height = 4, desc.pitch = 32;
    desc.surface = pixels.data();
    desc.bitCount = 16, desc.redMask = 0xF800, desc.greenMask = 0x07E0, desc.blueMask = 0x1F;
    IDirectDrawSurface* client = nullptr;
    EXPECT_EQ(video.CreateClientMipmapSurface(nullptr, &desc, 1), E_INVALIDARG);
    // Three levels are refused on the 1 x 1 surface made first, and the out-pointer stays null.
    EXPECT_EQ(video.CreateClientMipmapSurface(&client, &desc, 3), DDERR_INVALIDPARAMS);
    EXPECT_EQ(client, nullptr);
    ASSERT_EQ(video.CreateClientMipmapSurface(&client, &desc, 1), DD_OK);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(desc.mipMapCount, 1u);
    EXPECT_EQ(desc.flags & (DDSD_CAPS | DDSD_MIPMAPCOUNT), DDSD_CAPS | DDSD_MIPMAPCOUNT);
    const DWORD mip = DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_TEXTURE;
    EXPECT_EQ(desc.caps & mip, mip);
    // FillSurfaceGrey returns 0 and writes 0x7F into every byte, so all 64 pixels read 0x7F7F.
    EXPECT_EQ(video.FillSurfaceGrey(client), 0);
    EXPECT_EQ(pixels[0], 0x7F7F);
    EXPECT_EQ(pixels[63], 0x7F7F);
    client->Release();
}

TEST_F(DDVideoTest, ClientSurfacesUseTheCallersMemory) {
    DDVideo video;
    StartScreen(video);
    std::vector<uint16_t> pixels(16 * 4, 0);
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_SYSTEMMEMORY;
    desc.width = 16, desc.height = 4, desc.pitch = 32;
    desc.surface = pixels.data();
    desc.bitCount = 16, desc.redMask = 0xF800, desc.greenMask = 0x07E0, desc.blueMask = 0x1F;
    IDirectDrawSurface* client = nullptr;
    ASSERT_EQ(video.CreateClientSurface(&desc, &client, nullptr), DD_OK);
    EXPECT_EQ(video.FillSurfaceGrey(client), 0);
    EXPECT_EQ(pixels[0], 0x7F7F);
    EXPECT_EQ(pixels[63], 0x7F7F);
    // A surface with memory of its own reports no address outside a lock and is left alone.
    const uint8_t before = AsDisplaySurface(video.backBufferSurface)->Memory()[0];
    EXPECT_EQ(video.FillSurfaceGrey(video.backBufferSurface), 0);
    EXPECT_EQ(AsDisplaySurface(video.backBufferSurface)->Memory()[0], before);
    // A null surface returns 1.
    EXPECT_EQ(video.FillSurfaceGrey(nullptr), 1);
    client->Release();
}

TEST(DriverCriteriaTest, ListsByRasterMode) {
    struct Case {
        int mode;
        const char* device;
        std::vector<std::pair<int, int>> expected;
        DWORD flags;
    };
    // Mode -1 gives three criteria with flags 3, plus a name criterion of weight 500 when the
    // device name is non-empty. Mode 2 first rejects by type 3 at -1 and weighs the name at 100,
    // while a null name adds nothing. Mode 1 gives {1, -1} and {3, 50} with flags 1 whatever the
    // name. Modes 0, 3 and 9 give only {1, -1} with flags 1.
    const std::vector<Case> cases = {
        {-1, "", {{3, 75}, {2, 50}, {1, 25}}, 3},
        {-1, "Fast", {{3, 75}, {100, 500}, {2, 50}, {1, 25}}, 3},
        {1, "Fast", {{1, -1}, {3, 50}}, 1},
        {2, "Fast", {{3, -1}, {100, 100}, {2, 50}, {1, 25}}, 3},
        {2, nullptr, {{3, -1}, {2, 50}, {1, 25}}, 3},
        {0, "Fast", {{1, -1}}, 1},
        {3, "", {{1, -1}}, 1},
        {9, "", {{1, -1}}, 1},
    };
    for (const Case& c : cases) {
        DriverCriterion criteria[4];
        DWORD flags = 0;
        const int count = DriverCriteriaForRasterMode(c.mode, c.device, criteria, &flags);
        ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.mode;
        EXPECT_EQ(flags, c.flags) << c.mode;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(criteria[i].type, c.expected[i].first) << c.mode << " " << i;
            EXPECT_EQ(criteria[i].weight, c.expected[i].second) << c.mode << " " << i;
            // The name criterion carries the device name text.
            if (criteria[i].type == 100) {
                EXPECT_STREQ(criteria[i].string, c.device);
            }
        }
    }
}

// A picture as 0x00RRGGBB pixels, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A bitmap of the program's own resources, read as the dialogs read theirs.
Picture ProgramBitmap(const char* name) {
    Picture out;
    // The bitmap is loaded from the program's own module; on failure the picture is left 0 x 0,
    // and the bitmap is deleted once its pixels are read.
    HBITMAP bitmap = LoadImage(GetModuleHandle(nullptr), name, IMAGE_BITMAP, 0, 0, 0);
    EXPECT_NE(bitmap, nullptr) << name;
    if (bitmap == nullptr) return out;
    EXPECT_TRUE(GetBitmapPixels(bitmap, out.width, out.height, out.pixels));
    DeleteObject(bitmap);
    return out;
}

// A bitmap file: headers, then `tableEntries` colour entries (blue, green, red, 0).
std::vector<uint8_t> BitmapFile(uint32_t headerSize, uint16_t bits, uint32_t used,
                                int tableEntries) {
    // 14 bytes of file header plus a 40-byte info header put the table at 54. The file size goes
    // at offset 2, the pixel offset at 10, the header size at 14, the bit count at 28 and the
    // colours-used count at 46. No pixel data follows.
    std::vector<uint8_t> data(54 + 4 * tableEntries, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    data[0] = 'B', data[1] = 'M';
    put32(2, static_cast<uint32_t>(data.size()));
    put32(10, 54 + 4 * tableEntries);
    put32(14, headerSize);
    data[28] = static_cast<uint8_t>(bits);
    put32(46, used);
    for (int i = 0; i < tableEntries; ++i) {
        data[54 + 4 * i] = static_cast<uint8_t>(i);        // blue
        data[54 + 4 * i + 1] = 100;                        // green
        data[54 + 4 * i + 2] = static_cast<uint8_t>(200);  // red
    }
    return data;
}

// Every entry the file holds is copied byte for byte, and only the counted colours have red and
// blue exchanged; entries past the file's table keep 1, 2, 3. With used 1000 and 10 entries,
// entries 0 to 9 read red 200 and blue i, and the rest are untouched.
TEST(BitmapPaletteTest, ColourCountIsClampedToTheTableInTheFile) {
    struct Case {
        uint32_t headerSize;
        uint16_t bits;
        uint32_t used;
        int table;
        int swapped;  // entries turned into red, green, blue
    };
    const Case cases[] = {
        {40, 8, 1000, 10, 10},   // a count beyond the file's table
        {40, 8, 0, 256, 256},    // 1 << 8
        {40, 4, 0, 256, 16},     // 1 << 4
        {40, 24, 5, 256, 0},     // no table above 8 bits
        {40, 8, 300, 256, 256},  // never beyond 256
        {12, 8, 4, 256, 0},      // another header: taken as it lies
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = BitmapFile(c.headerSize, c.bits, c.used, c.table);
        PALETTEENTRY entries[256];
        for (PALETTEENTRY& e : entries)
            e = {1, 2, 3, 0};
        ASSERT_TRUE(ReadBitmapFilePalette(file.data(), file.size(), entries));
        for (int i = 0; i < 256; ++i) {
            const bool inFile = i < c.table;
            const bool swapped = i < c.swapped;
            const uint8_t red = !inFile ? 1 : swapped ? 200 : static_cast<uint8_t>(i);
            const uint8_t blue = !inFile ? 3 : swapped ? static_cast<uint8_t>(i) : 200;
            ASSERT_EQ(entries[i].red, red) << c.used << " entry " << i;
            ASSERT_EQ(entries[i].blue, blue) << c.used << " entry " << i;
        }
    }
    // A 20-byte file is too short for the headers and is refused.
    const uint8_t tooShort[20] = {'B', 'M'};
    PALETTEENTRY entries[256];
    EXPECT_FALSE(ReadBitmapFilePalette(tooShort, sizeof(tooShort), entries));
}

// With no name the palette is a ramp: index bits 7 to 5 give red, 4 to 2 green and 1 to 0 blue,
// each scaled up to 255. So 0x20 gives red 1 * 255 / 7 = 36 and 0x01 gives blue 255 / 3 = 85.
TEST_F(DDVideoTest, LoadBitmapPaletteStartsFromARampAndReadsTheFile) {
    DDVideo video;
    StartScreen(video);
    IDirectDrawPalette* ramp = LoadBitmapPalette(video.directDraw, nullptr);
    ASSERT_NE(ramp, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(ramp->GetEntries(0, 0, 256, entries), DD_OK);
    EXPECT_EQ(entries[0xFF].red, 255);
    EXPECT_EQ(entries[0xFF].blue, 255);
    EXPECT_EQ(entries[0x20].red, 255 / 7);
    EXPECT_EQ(entries[0x01].blue, 85);
    ramp->Release();

    // The file is found by its game path, as the bitmap loaders find it.
    testkit::TempDrive drive;
    const std::vector<uint8_t> file = BitmapFile(40, 8, 2, 256);
    drive.Put("ART/Palette.bmp", std::string(file.begin(), file.end()));
    // The drive-letter path in other case finds ART/Palette.bmp. With used 2, entry 1 is exchanged
    // to red 200, while entry 2 keeps the file's byte order, red 2.
    IDirectDrawPalette* read = LoadBitmapPalette(video.directDraw, "C:\\art\\PALETTE.BMP");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetEntries(0, 0, 256, entries), DD_OK);
    EXPECT_EQ(entries[1].red, 200);
    EXPECT_EQ(entries[1].blue, 1);
    EXPECT_EQ(entries[2].red, 2);  // beyond the used colours, as the file holds it
    read->Release();
}

TEST_F(DDVideoTest, LoadBitmapPaletteTakesTheProgramsBitmapBeforeAFile) {
    ASSERT_TRUE(InstallProgramResources());
    DDVideo video;
    StartScreen(video);
    // The system checker's picture: every colour it shows is one of the palette's entries,
    // and the entries past its colour table keep the ramp.
    const Picture picture = ProgramBitmap("#1045");
    ASSERT_EQ(picture.width, 320);
    IDirectDrawPalette* palette = LoadBitmapPalette(video.directDraw, "#1045");
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(palette->GetEntries(0, 0, 256, entries), DD_OK);
    palette->Release();
    // used becomes the first index whose entry equals the ramp value, the point taken as the end
    // of the picture's table; every entry from there on must still be the ramp.
    int used = 0;
    while (used < 256 && !(entries[used].red == ((used >> 5) & 7) * 255 / 7 &&
                           entries[used].green == ((used >> 2) & 7) * 255 / 7 &&
                           entries[used].blue == (used & 3) * 255 / 3))
        ++used;
    ASSERT_GT(used, 1);
    for (int i = used; i < 256; ++i)
        ASSERT_EQ(entries[i].red, ((i >> 5) & 7) * 255 / 7) << i;
    // Each picture pixel, as 0x00RRGGBB, must equal one of the table's entries.
    for (uint32_t colour : picture.pixels) {
        bool found = false;
        for (int i = 0; i < used && !found; ++i)
            found = (static_cast<uint32_t>(entries[i].red) << 16 | entries[i].green << 8 |
                     entries[i].blue) == colour;
        ASSERT_TRUE(found) << std::hex << colour;
    }
}

// The data starts at the info header, with no file header. The header size is at byte 0, the bit
// count at 14 and the colours used at 32, and the table begins at the header size, with red taken
// from each entry's third byte. A core header of 12 reads but gives no count, and a header of 200
// in 60 bytes fails.
TEST(BitmapPaletteTest, AResourceTableIsReadRedFromItsThirdByteAsFarAsItGoes) {
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint16_t bits;
        uint32_t used;
        int table;     // entries present after the header
        bool read;     // the header could be read
        int replaced;  // entries taken from the table
    };
    const Case cases[] = {
        {"the used colours", 40, 8, 3, 10, true, 3},
        {"all of 4 bits", 40, 4, 0, 16, true, 16},
        {"a count beyond the bytes", 40, 8, 200, 5, true, 5},
        {"a longer header", 108, 8, 2, 4, true, 2},
        {"no table above 8 bits", 40, 24, 0, 4, true, 0},
        {"a core header gives no count", 12, 8, 0, 4, true, 0},
        {"a header past the bytes", 200, 8, 2, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Smaller headers are still given 40 bytes so that the count fields have room.
        const size_t header = c.headerSize < 40 ? 40 : c.headerSize;
        // A header that does not fit is given 60 bytes.
        std::vector<uint8_t> data((c.read ? header : 60) + 4 * c.table, 0);
        data[0] = static_cast<uint8_t>(c.headerSize);
        if (data.size() > 15) data[14] = static_cast<uint8_t>(c.bits);
        if (data.size() > 33) data[32] = static_cast<uint8_t>(c.used);
        const size_t tableAt = c.headerSize <= data.size() ? c.headerSize : data.size();
        for (int i = 0; i < c.table && tableAt + 4 * i + 2 < data.size(); ++i) {
            data[tableAt + 4 * i] = 7;                            // blue
            data[tableAt + 4 * i + 2] = static_cast<uint8_t>(i);  // red
        }
        PALETTEENTRY entries[256];
        for (PALETTEENTRY& e : entries)
            e = {1, 2, 3, 0};
        EXPECT_EQ(ReadBitmapResourcePalette(data.data(), data.size(), entries), c.read);
        for (int i = 0; i < 256; ++i) {
            const bool replaced = i < c.replaced;
            ASSERT_EQ(entries[i].red, replaced ? i : 1) << i;
            ASSERT_EQ(entries[i].blue, replaced ? 7 : 3) << i;
        }
    }
}

// ---- bitmaps onto surfaces ----

// A 16-bit surface pixel as the display stores a colour: each channel cut to its width.
uint16_t To565(uint32_t rgb) {
    // Keeps the top 5 bits of red, 6 of green and 5 of blue; 0xFFFFFF gives 0xFFFF.
    return static_cast<uint16_t>(((rgb >> 19) & 31) << 11 | ((rgb >> 10) & 63) << 5 |
                                 ((rgb >> 3) & 31));
}

uint16_t SurfacePixel(IDirectDrawSurface* surface, int x, int y) {
    DisplaySurface* s = AsDisplaySurface(surface);
    // The two bytes at pitch * y + 2 * x, low byte first.
    const uint8_t* p = s->Memory() + static_cast<size_t>(y) * s->Pitch() + 2 * x;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A plain 16-bit surface of the display.
IDirectDrawSurface* PlainSurface(DDVideo& video, int width, int height) {
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    IDirectDrawSurface* surface = nullptr;
    EXPECT_EQ(video.CreateSurface(&desc, &surface, nullptr), DD_OK);
    return surface;
}

// Every pixel of the surface is the picture's pixel under it, the picture's rectangle
// (x, y, width, height) stretched over the whole surface by nearest pixel.
void ExpectStretched(IDirectDrawSurface* surface, const Picture& picture, int x, int y, int width,
                     int height) {
    DDSURFACEDESC desc;
    ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
    const int w = static_cast<int>(desc.width), h = static_cast<int>(desc.height);
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            // Nearest pixel by truncation: a 4-wide picture over a 10-wide surface maps column 9
            // to 9 * 4 / 10 = 3.
            const int sx = x + column * width / w, sy = y + row * height / h;
            ASSERT_EQ(SurfacePixel(surface, column, row),
                      To565(picture.pixels[static_cast<size_t>(sy) * picture.width + sx]))
                << column << "," << row;
        }
    }
}

TEST_F(DDVideoTest, AProgramBitmapIsStretchedOverTheWholeSurface) {
    ASSERT_TRUE(InstallProgramResources());
    DDVideo video;
    StartScreen(video);
    const Picture picture = ProgramBitmap("#1045");
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(video.GetBackBufferSurface(&back), DD_OK);
    ScopedDebugCapture debug;
    // The GDI object count after the copy must match this one, so the bitmap and contexts the load
    // makes must all be freed.
    const int liveBefore = LiveGdiObjects();
    EXPECT_EQ(LoadBitmapToSurface(back, "#1045"), DD_OK);
    EXPECT_EQ(debug.Text(), "");
    EXPECT_EQ(LiveGdiObjects(), liveBefore);  // the bitmap and both contexts are gone
    ExpectStretched(back, picture, 0, 0, picture.width, picture.height);
    // A lost surface is restored first and gets the picture.
    AsDisplaySurface(back)->MarkLost();
    // The first row is cleared, so the second copy has to restore the surface and write it again
    // to pass.
    std::memset(AsDisplaySurface(back)->Memory(), 0, 640 * 2);
    EXPECT_EQ(LoadBitmapToSurface(back, "#1045"), DD_OK);
    ExpectStretched(back, picture, 0, 0, picture.width, picture.height);
}

TEST_F(DDVideoTest, ABitmapFileIsReadWhenTheProgramHasNoBitmapOfThatName) {
    DDVideo video;
    StartScreen(video);
    testkit::TempDrive drive;
    // 4 x 3, every pixel its own colour.
    Picture picture{4, 3, {}};
    for (uint32_t i = 0; i < 12; ++i)
        picture.pixels.push_back(0x100000 * (i + 1) + 0x0800 * i + 0x08 * (12 - i));
    testkit::DibOptions o;
    o.fileHeader = true;
    const std::vector<uint8_t> file = testkit::WriteDib(4, 3, picture.pixels, o);
    drive.Put("Pictures/Tiles.bmp", std::string(file.begin(), file.end()));
    IDirectDrawSurface* surface = PlainSurface(video, 10, 7);
    ASSERT_NE(surface, nullptr);
    // A lower-case drive path finds Pictures/Tiles.bmp, and the 4 x 3 picture is stretched over
    // the 10 x 7 surface.
    EXPECT_EQ(LoadBitmapToSurface(surface, "c:\\pictures\\tiles.bmp"), DD_OK);
    ExpectStretched(surface, picture, 0, 0, 4, 3);

    // A part of the bitmap, stretched.
    HBITMAP bitmap = LoadNamedBitmap("C:\\PICTURES\\TILES.BMP");
    ASSERT_NE(bitmap, nullptr);
    // The last four arguments pick the source rectangle, here the 2 x 2 block at (1, 1).
    EXPECT_EQ(DDCopyBitmap(surface, bitmap, 1, 1, 2, 2), DD_OK);
    ExpectStretched(surface, picture, 1, 1, 2, 2);
    // Width and height 0 are the bitmap's own.
    EXPECT_EQ(DDCopyBitmap(surface, bitmap, 0, 0, 0, 0), DD_OK);
    ExpectStretched(surface, picture, 0, 0, 4, 3);
    DeleteObject(bitmap);
    surface->Release();
}

TEST_F(DDVideoTest, BitmapCopiesFailWithTheirDebugLines) {
    DDVideo video;
    StartScreen(video);
    testkit::TempDrive drive;
    drive.Put("broken.bmp", "BM not really a bitmap");
    IDirectDrawSurface* surface = PlainSurface(video, 4, 4);
    ASSERT_NE(surface, nullptr);
    struct Case {
        const char* name;
        IDirectDrawSurface* surface;
        const char* bitmap;
        HRESULT result;
        std::string debug;
    };
    const Case cases[] = {
        {"no such bitmap", surface, "missing.bmp", E_FAIL, "handle is null\n"},
        {"no name", surface, nullptr, E_FAIL, "handle is null\n"},
        {"a damaged file", surface, "broken.bmp", E_FAIL,
         "LoadImage: bitmap broken.bmp: the info header is cut short\nhandle is null\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDebugCapture debug;
        EXPECT_EQ(LoadBitmapToSurface(c.surface, c.bitmap), c.result);
        EXPECT_EQ(debug.Text(), c.debug);
    }
    testkit::DibOptions o;
    o.fileHeader = true;
    const std::vector<uint8_t> file = testkit::WriteDib(1, 1, {0xFFFFFF}, o);
    drive.Put("white.bmp", std::string(file.begin(), file.end()));
    {
        ScopedDebugCapture debug;
        // The bitmap loads but the copy onto a null surface fails, giving its own debug line.
        EXPECT_EQ(LoadBitmapToSurface(nullptr, "white.bmp"), E_FAIL);
        EXPECT_EQ(debug.Text(), "ddcopybitmap failed\n");
    }
    HBITMAP bitmap = LoadNamedBitmap("white.bmp");
    EXPECT_EQ(DDCopyBitmap(surface, nullptr, 0, 0, 0, 0), E_FAIL);
    EXPECT_EQ(DDCopyBitmap(nullptr, bitmap, 0, 0, 0, 0), E_FAIL);
    // A surface whose memory cannot be reached has not been copied onto.
    AsDisplaySurface(surface)->SetLockFailure(true);
    // With the lock failing the copy reports failure; once the lock works again, the 1 x 1 white
    // bitmap stretched over 4 x 4 makes (3, 3) 0xFFFF.
    EXPECT_NE(DDCopyBitmap(surface, bitmap, 0, 0, 0, 0), DD_OK);
    AsDisplaySurface(surface)->SetLockFailure(false);
    EXPECT_EQ(DDCopyBitmap(surface, bitmap, 0, 0, 0, 0), DD_OK);
    EXPECT_EQ(SurfacePixel(surface, 3, 3), 0xFFFF);
    DeleteObject(bitmap);
    surface->Release();
}

#ifdef WARDHALL_HAVE_SDL
TEST(DDVideoSdlTest, TheSameFrameRunsThroughTheSdlWindow) {
    // The dummy video driver lets SDL start without a display; if it still fails the test is
    // skipped.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend scoped(std::move(sdl));
    DDVideo video;
    ASSERT_EQ(video.Init(FakeWindow(), nullptr, 0, kFullScreen, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), DD_OK);
    // Fills the first row of the back buffer with 0x1F bytes before the flip and the present.
    std::memset(video.backMemory, 0x1F, 640 * 2);
    EXPECT_EQ(video.Flip(DDFLIP_WAIT), DD_OK);
    EXPECT_TRUE(PresentDisplay());
}
#endif

}  // namespace
