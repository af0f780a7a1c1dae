// Memory in large pages where the system offers them: fewer address translations for memory
// that is read all over, as the memory manager's heaps are.
#pragma once

#include <cstddef>

namespace plat {

// The size and alignment of a large page.
inline constexpr std::size_t kLargePage = 2 * 1024 * 1024;

// 'bytes' (a multiple of kLargePage) aligned to kLargePage, asked to be backed by large pages
// (the system may still use small ones); null when the system refuses the memory.
void* AllocateLargePages(std::size_t bytes);
// Gives back memory of AllocateLargePages with the size it was asked for.
void FreeLargePages(void* block, std::size_t bytes);

}  // namespace plat
