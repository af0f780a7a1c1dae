// Process-wide values that the program entry and the start-up set and every part reads
// directly. gnDebugLevel lives with the debug output (core/debug_log.h).
#pragma once

#include <string>

// The directory that was current at start-up; the settings files live there. Kept whole,
// whatever its length.
extern std::string gszCurrentDir;
// 1 when the debug level is 1 or more.
extern int gDebugMode;
// Frame-rate display of the 3-D view.
extern int gShowFrameRate;
// Raster mode in effect: -1 automatic, 0-2 the 3-D device kinds, 3 the software rasterizer.
extern int gnRasterMode;
// Result of the texture-memory test; 1 after Direct3D failed to start.
extern int gnTextureMemory;
// Milliseconds per display refresh.
extern int gnMsPerRefresh;
// The SYSTEM VideoAPI and ROOM3D Texture Detail, 3DSound, Bilinear, Trilinear and MipMap
// settings in effect since start-up.
extern int gnVideoApi;
extern int gnTextureDetail;
extern int gn3DSound;
extern int gnBilinear;
extern int gnTrilinear;
extern int gnMipMap;
// The main loop ends when set.
extern int gQuitGame;
// At exit the in-progress save stays when set and is deleted when clear.
extern int gKeepResumeSave;
// Colour-keyed Direct3D textures use the key value 255 instead of 0.
extern int gColorKeyHigh;

class Canvas;
// The screen canvas over the primary surface, made by the display start-up; null before.
extern Canvas* pgScreenCanvas;
