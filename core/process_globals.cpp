/*
 * Defines the header's process-wide values; all start at zero, null or empty, except the raster
 * mode, which starts automatic (-1).
 */
#include "core/process_globals.h"

std::string gszCurrentDir;
int gDebugMode = 0;
int gShowFrameRate = 0;
int gnRasterMode = -1;
int gnTextureMemory = 0;
int gnMsPerRefresh = 0;
int gnVideoApi = 0;
int gnTextureDetail = 0;
int gn3DSound = 0;
int gnBilinear = 0;
int gnTrilinear = 0;
int gnMipMap = 0;
int gQuitGame = 0;
int gKeepResumeSave = 0;
int gColorKeyHigh = 0;
Canvas* pgScreenCanvas = nullptr;
