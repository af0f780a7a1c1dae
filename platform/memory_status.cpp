/*
 * Reports physical memory as sysconf's page count times page size; a failed or zero query leaves
 * totalPhys at 0.
 */
#include "platform/memory_status.h"

#include <unistd.h>

namespace plat {

void GlobalMemoryStatus(MemoryStatus& status) {
    status = MemoryStatus{};
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) {
        status.totalPhys = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
}

}  // namespace plat
