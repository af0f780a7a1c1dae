/*
 * Tests the DirectDraw-style display layer against a headless backend that records each presented
 * frame. Most tests build a full-screen Display on a configured driver, create a primary flip
 * chain, and check one behaviour: flips reaching the presented frame, lost and restored surfaces,
 * mode changes, cooperative levels, vertical-blank timing, attachments, mip chains, palettes,
 * driver enumeration and release. A test installs its ScopedDisplayDrivers before the Display,
 * because DirectDrawCreate in the Display constructor picks the driver. The SDL test is built only
 * with SDL and runs the flip path against a dummy video driver.
 */
#include "platform/display_surfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "platform/cursor.h"
#include "platform/headless_backend.h"
#include "platform/windows_api.h"
#ifdef WARDHALL_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

namespace {

using namespace plat;

// The handle is non-null but backs no real window. Full-screen exclusive rejects a null window
// (see the cooperative-level test), so the tests need one.
HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

// A display object on the configured primary driver, full screen in the given mode.
struct Display {
    // Creates the device on the primary driver (null GUID), takes full-screen exclusive, then sets
    // the mode. The 640 x 480 x 16 default matches the desktop size that the cursor test expects
    // back.
    explicit Display(int width = 640, int height = 480, int bits = 16) {
        IDirectDraw* dd = nullptr;
        EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        device = AsDisplayDevice(dd);
        EXPECT_EQ(device->SetCooperativeLevel(FakeWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                  DD_OK);
        EXPECT_EQ(device->SetDisplayMode(width, height, bits, 0, 0), DD_OK);
    }
    // Releasing the device ends the display object, and the cursor test relies on that to give
    // back the desktop's screen size.
    ~Display() { device->Release(); }

    // DDSCAPS_COMPLEX with a back buffer count of 1 makes creation build the attached back buffer,
    // which BackBuffer then looks up.
    DisplaySurface* MakeFlipChain() {
        DDSURFACEDESC desc;
        desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.backBufferCount = 1;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(device->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return AsDisplaySurface(surface);
    }

    DisplayDevice* device = nullptr;
};

// Finds the back buffer by its caps among the primary's attachments. The tests never release the
// returned reference.
DisplaySurface* BackBuffer(DisplaySurface* primary) {
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    EXPECT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    return AsDisplaySurface(back);
}

// Rows are addressed by pitch, not 2 * width, because the driver may pad rows. With 8 extra bytes
// the pitch is 1288, so pixel (639, 479) sits at byte 479 * 1288 + 1278. ASSERT_EQ returns only
// from this helper.
void WritePixel16(IDirectDrawSurface* surface, int x, int y, uint16_t value) {
    DDSURFACEDESC desc;
    ASSERT_EQ(surface->Lock(&desc, DDLOCK_WAIT), DD_OK);
    auto* row = static_cast<uint8_t*>(desc.surface) + static_cast<ptrdiff_t>(desc.pitch) * y;
    std::memcpy(row + 2 * x, &value, 2);
    surface->Unlock(desc.surface);
}

// Each test gets a fresh headless backend owned by ScopedBackend. The cast in Headless is valid
// only because the fixture installed a HeadlessBackend.
class DisplaySurfacesTest : public testing::Test {
protected:
    DisplaySurfacesTest() : scoped_(std::make_unique<HeadlessBackend>()) {}
    HeadlessBackend& Headless() { return static_cast<HeadlessBackend&>(scoped_.Get()); }

    ScopedBackend scoped_;
};

// One driver swaps surface memory on flip and the other does not. Both must present the back
// buffer's pixels, and only the swapping one exchanges the two surfaces' addresses.
TEST_F(DisplaySurfacesTest, FlipShowsTheBackBufferInTheHeadlessFrontBuffer) {
    struct Case {
        bool swaps;
        bool addressesExchange;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        DisplayDriverConfig driver;
        driver.flipSwapsMemory = c.swaps;
        // The padding makes the pitch 1288 instead of 1280, so any code that strides by width
        // would shear the presented rows.
        driver.extraPitchBytes = 8;
        ScopedDisplayDrivers drivers({driver});
        Display display;
        DisplaySurface* primary = display.MakeFlipChain();
        DisplaySurface* back = BackBuffer(primary);
        uint8_t* front = primary->Memory();
        uint8_t* backMemory = back->Memory();
        EXPECT_EQ(primary->Pitch(), 640 * 2 + 8);

        WritePixel16(back, 3, 2, 0xF800);
        WritePixel16(back, 639, 479, 0x001F);
        // The count is taken before the flip so the check proves that the flip presented exactly
        // once.
        const int presents = Headless().PresentCount();
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        EXPECT_EQ(Headless().PresentCount(), presents + 1);
        const HeadlessBackend::Frame frame = Headless().LastFrame();
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        EXPECT_EQ(frame.layout, PixelLayout::Rgb565);
        EXPECT_EQ(frame.At(3, 2), 0xF800);
        EXPECT_EQ(frame.At(639, 479), 0x001F);
        // (0, 0) was never written, so this checks that new surface memory starts cleared.
        EXPECT_EQ(frame.At(0, 0), 0);
        EXPECT_EQ(primary->Memory() == backMemory, c.addressesExchange);
        EXPECT_EQ(back->Memory() == front, c.addressesExchange);
    }
}

// With restoreMovesMemory, Restore hands out new memory, so pointers taken before the loss no
// longer address the surface.
TEST_F(DisplaySurfacesTest, LostSurfacesRefuseLocksAndFlipsUntilRestored) {
    DisplayDriverConfig driver;
    driver.restoreMovesMemory = true;
    ScopedDisplayDrivers drivers({driver});
    Display display;
    DisplaySurface* primary = display.MakeFlipChain();
    uint8_t* before = primary->Memory();
    display.device->LoseSurfaces();

    DDSURFACEDESC desc;
    // While lost, IsLost, Lock and Flip all report DDERR_SURFACELOST rather than touching memory.
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Lock(&desc, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(primary->IsLost(), DD_OK);
    // Restoring the primary also brings back its attached back buffer.
    EXPECT_EQ(BackBuffer(primary)->IsLost(), DD_OK);
    ASSERT_EQ(primary->Lock(&desc, DDLOCK_WAIT), DD_OK);
    EXPECT_NE(desc.surface, before);
    primary->Unlock(desc.surface);
}

TEST_F(DisplaySurfacesTest, ModesOutsideTheListFailAndAModeChangeLosesTheSurfaces) {
    Display display;
    DisplaySurface* primary = display.MakeFlipChain();
    // 512 x 384 is not in the mode list, and the failed call leaves the current mode at 640 x 480.
    EXPECT_EQ(display.device->SetDisplayMode(512, 384, 16, 0, 0), DDERR_INVALIDMODE);
    EXPECT_EQ(display.device->CurrentMode().width, 640);
    // A successful mode change marks existing surfaces lost.
    EXPECT_EQ(display.device->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    // The old primary no longer fits the screen.
    EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE);
    // Once the mode matches the primary's size again, Restore succeeds.
    EXPECT_EQ(display.device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    EXPECT_EQ(primary->Restore(), DD_OK);
}

// The screen the system reports is the display mode's, so the pointer reaches the whole screen
// of a wider mode: at 800 x 600 the lower right corner is (799, 599), not (639, 479). Putting
// back the desktop's mode, or releasing the display object that changed it, gives back the
// desktop's size.
TEST_F(DisplaySurfacesTest, TheScreensSizeAndThePointersReachFollowTheDisplayMode) {
    // Asks for a position far off screen. It is clamped to the last pixel, so reach returns the
    // screen's lower right corner.
    const auto reach = [] {
        SetCursorPos(5000, 5000);
        POINT at{};
        GetCursorPos(&at);
        return std::pair{at.x, at.y};
    };
    {
        Display display(800, 600);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
        EXPECT_EQ(reach(), std::pair(799, 599));
        // RestoreDisplayMode goes back to the 640 x 480 desktop size, after which the same mode
        // can be set again.
        EXPECT_EQ(display.device->RestoreDisplayMode(), DD_OK);
        EXPECT_EQ(reach(), std::pair(639, 479));
        EXPECT_EQ(display.device->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
        EXPECT_EQ(reach(), std::pair(799, 599));
    }
    // Leaving the block destroys the Display, and releasing its device restored the desktop's size
    // even though 800 x 600 was still set.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(reach(), std::pair(639, 479));
}

TEST_F(DisplaySurfacesTest, CooperativeLevelsPairFullScreenWithExclusive) {
    Display display;
    // Full screen is accepted only together with exclusive, and exclusive full screen needs a
    // window.
    EXPECT_EQ(display.device->SetCooperativeLevel(FakeWindow(), DDSCL_FULLSCREEN),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(display.device->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              DDERR_INVALIDPARAMS);
    EXPECT_EQ(display.device->SetCooperativeLevel(FakeWindow(), DDSCL_NORMAL), DD_OK);
    // DDSCL_NORMAL replaces the earlier flags instead of being added to them.
    EXPECT_EQ(display.device->CooperativeFlags(), DDSCL_NORMAL);
}

TEST_F(DisplaySurfacesTest, VerticalBlanksFollowTheRefreshRateOnTheVirtualClock) {
    Display display;
    // The virtual clock starts at 5 ms. The first wait moves it to the next blank, which
    // GetTickCount reads as 17.
    Headless().Time().Set(5);
    ASSERT_EQ(display.device->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    const uint32_t start = GetTickCount();
    EXPECT_EQ(start, 17u);
    for (int i = 0; i < 60; ++i)
        display.device->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    // Sixty more waits cover exactly 1000 ms, so the blanks run at 60 a second with no rounding
    // drift across the loop.
    EXPECT_EQ(GetTickCount() - start, 1000u);
}

TEST_F(DisplaySurfacesTest, ZBufferAttachesOnceAndMipMapsChainTheirLevels) {
    DisplayDriverConfig driver;
    // The driver advertises mip-map hardware. Without it, creation fails with DDERR_NOMIPMAPHW, as
    // the next test shows.
    driver.hardwareCaps.surfaceCaps.caps = DDSCAPS_MIPMAP;
    ScopedDisplayDrivers drivers({driver});
    Display display;
    DisplaySurface* primary = display.MakeFlipChain();
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    desc.caps = DDSCAPS_ZBUFFER;
    desc.width = 640, desc.height = 480, desc.zBufferBitDepth = 16;
    IDirectDrawSurface* z = nullptr;
    ASSERT_EQ(display.device->CreateSurface(&desc, &z, nullptr), DD_OK);
    DisplaySurface* back = BackBuffer(primary);
    EXPECT_EQ(back->AddAttachedSurface(z), DD_OK);
    // A surface can attach the same z-buffer only once, and a surface cannot attach itself.
    EXPECT_EQ(back->AddAttachedSurface(z), DDERR_SURFACEALREADYATTACHED);
    EXPECT_EQ(primary->AddAttachedSurface(primary), DDERR_CANNOTATTACHSURFACE);
    DDSCAPS zCaps{DDSCAPS_ZBUFFER};
    IDirectDrawSurface* found = nullptr;
    EXPECT_EQ(back->GetAttachedSurface(&zCaps, &found), DD_OK);
    // The lookup returns the very z-buffer pointer with a reference the test must release.
    EXPECT_EQ(found, z);
    found->Release();

    DDSURFACEDESC mip;
    mip.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_MIPMAPCOUNT;
    mip.caps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    mip.width = 64, mip.height = 32, mip.mipMapCount = 3;
    IDirectDrawSurface* texture = nullptr;
    ASSERT_EQ(display.device->CreateSurface(&mip, &texture, nullptr), DD_OK);
    DDSCAPS mipCaps{DDSCAPS_MIPMAP};
    IDirectDrawSurface* level = texture;
    // A count of 3 builds levels of width 64, 32 and 16, each halving the last and attached to the
    // previous level by DDSCAPS_MIPMAP.
    const int widths[] = {64, 32, 16};
    for (int expected : widths) {
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(AsDisplaySurface(level)->Width(), expected);
        IDirectDrawSurface* next = nullptr;
        level->GetAttachedSurface(&mipCaps, &next);
        level = next;
    }
    // The smallest level has no further mip attachment, so the walk ends at null.
    EXPECT_EQ(level, nullptr);
    mip.mipMapCount = 8;  // more than 64 x 32 has
    EXPECT_EQ(display.device->CreateSurface(&mip, &texture, nullptr), DDERR_INVALIDPARAMS);
    z->Release();
}

TEST_F(DisplaySurfacesTest, MipMapsNeedHardwareAndTexturesIn3dMemory) {
    Display display;
    DDSURFACEDESC mip;
    mip.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    mip.caps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    mip.width = mip.height = 16;
    IDirectDrawSurface* texture = nullptr;
    // The default driver has no mip-map hardware caps, so a mip-mapped texture is refused.
    EXPECT_EQ(display.device->CreateSurface(&mip, &texture, nullptr), DDERR_NOMIPMAPHW);

    DDSCAPS textures{DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM};
    DWORD total = 0, free = 0;
    // Asking for texture memory in local video memory is refused on the default driver, while
    // plain video memory reports 4 << 20, which is 4194304 bytes in total.
    EXPECT_EQ(display.device->GetAvailableVidMem(&textures, &total, &free), DDERR_INVALIDCAPS);
    DDSCAPS plain{DDSCAPS_VIDEOMEMORY};
    EXPECT_EQ(display.device->GetAvailableVidMem(&plain, &total, &free), DD_OK);
    EXPECT_EQ(total, 4u << 20);
}

TEST_F(DisplaySurfacesTest, PalettedPrimaryIsShownThroughItsPalette) {
    // An 8-bit mode makes the primary paletted. Each byte indexes the palette when the frame is
    // presented.
    Display display(640, 480, 8);
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS;
    desc.caps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(display.device->CreateSurface(&desc, &primary, nullptr), DD_OK);
    PALETTEENTRY entries[256] = {};
    entries[7] = {255, 0, 0, 0};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(display.device->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    // The palette is released right after it is set. Since the present below still resolves index
    // 7, the surface keeps its own reference.
    EXPECT_EQ(primary->SetPalette(palette), DD_OK);
    palette->Release();
    // Byte 10 is pixel (10, 0) at one byte per pixel. Entry 7 is pure red, which shows in the
    // presented frame as 0xF800.
    AsDisplaySurface(primary)->Memory()[10] = 7;
    ASSERT_TRUE(PresentDisplay());
    EXPECT_EQ(Headless().LastFrame().At(10, 0), 0xF800);
    EXPECT_EQ(Headless().LastFrame().At(11, 0), 0);
}

// Drivers are enumerated in configured order. The primary is reported with a null GUID, and the
// second with its GUID and name.
TEST_F(DisplaySurfacesTest, DriversAreEnumeratedInOrderAndCreatedByGuid) {
    DisplayDriverConfig primary;
    DisplayDriverConfig second;
    second.hasGuid = true;
    second.guid.data1 = 42;
    second.name = "accel";
    ScopedDisplayDrivers drivers({primary, second});
    struct Seen {
        int count = 0;
        // Filled only when the callback sees the second driver.
        GUID second;
    } seen;
    DirectDrawEnumerateA(
        [](GUID* guid, char*, char* name, void* context) -> BOOL {
            auto* s = static_cast<Seen*>(context);
            if (s->count++ == 0) {
                EXPECT_EQ(guid, nullptr);
            } else {
                EXPECT_STREQ(name, "accel");
                s->second = *guid;
            }
            // Returning DDENUMRET_OK keeps enumeration going, so both drivers are seen.
            return DDENUMRET_OK;
        },
        &seen);
    EXPECT_EQ(seen.count, 2);
    IDirectDraw* dd = nullptr;
    // Creating with the GUID captured during enumeration selects the second driver. A GUID no
    // driver has fails with DDERR_INVALIDDIRECTDRAWGUID.
    ASSERT_EQ(DirectDrawCreate(&seen.second, &dd, nullptr), DD_OK);
    EXPECT_EQ(AsDisplayDevice(dd)->Config().name, "accel");
    dd->Release();
    GUID unknown;
    unknown.data1 = 7;
    EXPECT_EQ(DirectDrawCreate(&unknown, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
}

TEST_F(DisplaySurfacesTest, ReleasingTheDisplayObjectReleasesWhatIsLeft) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDSURFACEDESC desc;
    desc.flags = DDSD_WIDTH | DDSD_HEIGHT;
    desc.width = desc.height = 8;
    IDirectDrawSurface* surface = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
    // The surface now holds two references, yet LiveSurfaces counts it once.
    surface->AddRef();
    EXPECT_EQ(AsDisplayDevice(dd)->LiveSurfaces(), 1);
    // Releasing the display object frees its remaining surfaces regardless of their reference
    // counts, and the device's own count reaches 0.
    EXPECT_EQ(dd->Release(), 0u);  // the sanitizer build would see a leak otherwise
}

#ifdef WARDHALL_HAVE_SDL
TEST(DisplaySurfacesSdlTest, FlipShowsThePrimaryInTheWindow) {
    // The dummy driver lets SDL video start without a real display. If the backend still cannot be
    // created, the test is skipped.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::unique_ptr<SdlBackend> sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    ScopedBackend scoped(std::move(sdl));
    // Both 16-bit and 32-bit modes must flip and present the primary through the window backend.
    for (int bits : {16, 32}) {
        Display display(640, 480, bits);
        DisplaySurface* primary = display.MakeFlipChain();
        EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        EXPECT_TRUE(display.device->PresentPrimary());
    }
}
#endif

}  // namespace
