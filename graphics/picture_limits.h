// The size limit that every picture reader (TGA, GIF, JPEG) applies before it allocates
// anything for a picture.
#pragma once

#include <cstdint>

// Far beyond any picture of the game; it keeps a damaged size field from asking for gigabytes.
inline constexpr int32_t kMaxPictureSide = 4096;

// Whether neither side is above kMaxPictureSide. When one is, a debug line in the name of
// 'reader' says so. An empty picture is each reader's own matter.
[[nodiscard]] bool PictureSidesFit(const char* reader, int64_t width, int64_t height);
