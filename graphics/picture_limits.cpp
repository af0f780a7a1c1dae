/*
 * Logs, in the calling reader's name, a picture whose width or height exceeds kMaxPictureSide,
 * returning whether both fit.
 */
#include "graphics/picture_limits.h"

#include "core/debug_log.h"

bool PictureSidesFit(const char* reader, int64_t width, int64_t height) {
    if (width <= kMaxPictureSide && height <= kMaxPictureSide) return true;
    DebugPrint(1, "%s: a picture of %lld x %lld refused: more than %d pixels a side\n", reader,
               static_cast<long long>(width), static_cast<long long>(height), kMaxPictureSide);
    return false;
}
