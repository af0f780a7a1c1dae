// The start-up of a run after the entry's checks: every long-lived object made in its fixed
// order and kept in its global pointer, the resume question, the first scene, room or the
// console, the main loop, and the shutdown when it returns.
#pragma once

#include <cstdint>
#include <memory>

#include "app/startup_params.h"
#include "platform/win_types.h"

class Rasterizer;
class Sound3D;

// The rasterizer start-up made (owned; shutdown deletes it): the 3-D device one or the software
// one.
extern Rasterizer* pgRasterizer;

// Values the start-up takes from the settings and the display for the rest of the run.
extern int gnMsPerRefresh;
extern int gnTextureDetail;
extern int gn3DSound;
extern int gnVideoApi;
extern int gnTrilinear;
extern int gnBilinear;
// The mip-mapping setting is the engine's own switch, gMipMapping (engine/view_switches.h), which
// the texture loads read.

// The 3-D sound manager for a device type as the program makes it, at start-up and when the
// configuration screen changes the type: on the main window, and under the headless back end
// refilled whenever the headless output has rendered. Not ready when the sound cannot start.
std::unique_ptr<Sound3D> MakeSoundManager(int deviceType);

// Exit codes of a run.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailed = -1;

// Steps 4-37 of the start-up. Returns 1 when the main loop is to run; 0 with 'exitCode' set when
// the run ends here (everything made so far has been shut down).
int StartUp(StartupParams& params, plat::HINSTANCE instance, int show, int& exitCode);
// Starts the scene, room or console menu that the parameters (or the resumed game) ask for.
void StartPlay(const StartupParams& params);
// After the main loop: the resume save deleted unless it is kept, music and sound freed,
// everything shut down. Returns the exit code, 0.
int FinishRun();
// The whole run: StartUp, MainLoop, FinishRun.
int RunGame(StartupParams& params, plat::HINSTANCE instance, int show);

// The main picture library for a screen of that width: GRAPHICS.LS at 640, else GRAPHIC8.LS.
const char* GraphicsLibraryFor(int screenWidth);
// The refresh period: 60 vertical blanks timed by the tick count, in whole milliseconds; 0 when
// the display cannot wait for them.
int MeasureRefreshPeriod();
// The rasterizer's device mode for a raster mode: 0 → 1, 1 → 2, 2 → 4, anything else 0.
int DeviceModeFor(int rasterMode);
