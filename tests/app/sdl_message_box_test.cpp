// A message box of the window system in a real SDL window (the dummy video driver): the modal
// loop's idle step presents it while it waits, and the window's pixels read back show it.
#ifdef WARDHALL_HAVE_SDL
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "app/message_pumps.h"
#include "core/app_active.h"
#include "core/program_resources.h"
#include "graphics/canvas16.h"
#include "platform/display_surfaces.h"
#include "platform/messages.h"
#include "platform/sdl_backend.h"
#include "platform/windows_api.h"
#include "testkit/scoped_install.h"
#include "windows/dd_video.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/win_man.h"

namespace {

using namespace plat;

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

SdlBackend* gSdl = nullptr;
MsgBox* gBox = nullptr;
int gIdleTurns = 0;
std::vector<uint32_t> gShown;
int gShownWidth = 0;
int gShownHeight = 0;

// The main loop's idle step; on the third turn the window is read and the box ended.
void ReadingIdle() {
    ModalIdle();
    if (++gIdleTurns != 3) return;
    ASSERT_TRUE(gSdl->ReadShownPixels(gShown, gShownWidth, gShownHeight));
    gBox->EndDialog(kIdOK);
}

TEST(SdlMessageBoxTest, AWaitingBoxIsShownInTheWindow) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto sdl = SdlBackend::Create(SdlBackend::Options{});
    if (!sdl) GTEST_SKIP() << "SDL video could not start here";
    gSdl = sdl.get();
    ScopedBackend backend(std::move(sdl));
    ResetMessageSystem();
    gAppActive.store(1);
    WNDCLASS wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "SdlBoxTest";
    RegisterClass(&wc);
    HWND window = CreateWindow("SdlBoxTest", "Box Test", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                               nullptr, nullptr, nullptr, nullptr);

    ScopedDisplayDrivers drivers({DisplayDriverConfig{}});
    DDVideo video;
    ASSERT_EQ(video.Init(window, nullptr, 0, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE, 3), DD_OK);
    ASSERT_EQ(video.SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    ASSERT_EQ(video.CreatePrimarySurface(nullptr, 0x11), DD_OK);
    ASSERT_TRUE(InstallProgramResources());
    Resource32 program(GetModuleHandle(nullptr));
    testkit::ScopedInstall<Resource32> installRes(pgRes, &program);
    {
        // The window manager draws on the shown surface itself.
        WinMan windows(new Canvas16(video.primarySurface), &video);
        std::unique_ptr<AAFont> font = aa_test::Attach(testkit::WriteAaFont(aa_test::BasicSpec()));
        windows.SetDlgFont(font.get());
        WinMan::SetIdleFunction(ReadingIdle);
        gIdleTurns = 0;
        {
            MsgBox box("A question", "Caption", 2);
            gBox = &box;
            EXPECT_EQ(box.DoModal(), kIdOK);
            gBox = nullptr;
            ASSERT_EQ(gShownWidth, 640);
            ASSERT_EQ(gShownHeight, 480);
            const auto at = [](int x, int y) { return gShown[static_cast<size_t>(y) * 640 + x]; };
            // Inside the box its face, not the black of the empty screen; outside black.
            int lit = 0, inside = 0;
            for (int y = box.Top() + 2; y < box.Bottom() - 1; y += 3)
                for (int x = box.Left() + 2; x < box.Right() - 1; x += 3) {
                    ++inside;
                    if ((at(x, y) & 0xFFFFFF) != 0) ++lit;
                }
            ASSERT_GT(inside, 100);
            EXPECT_GT(lit, inside * 9 / 10);
            EXPECT_EQ(at(3, 3) & 0xFFFFFF, 0u);
            EXPECT_EQ(at(636, 476) & 0xFFFFFF, 0u);
        }
        WinMan::SetIdleFunction(nullptr);
    }
    DestroyWindow(window);
    ResetMessageSystem();
    gSdl = nullptr;
}

}  // namespace
#endif
