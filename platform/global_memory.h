// Global memory blocks, as the wave-output buffers of a movie are allocated: a handle that is
// locked to reach the bytes. Blocks never move here, so a lock gives the same address each time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

namespace plat {

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;

// A block of 'bytes' (zeroed with GMEM_ZEROINIT); null when it cannot be had or the allocation
// limit is reached.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's bytes; null for a handle that is not a live block.
void* GlobalLock(HGLOBAL block);
// FALSE once no lock is left (also for an unknown handle).
BOOL GlobalUnlock(HGLOBAL block);
// Null when freed; the handle back when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);

// Tests: the number of further allocations that succeed (-1: no limit), and the blocks alive.
void SetGlobalAllocLimit(int count);
int LiveGlobalBlocks();

}  // namespace plat
