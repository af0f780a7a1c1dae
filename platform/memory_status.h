// The machine's memory, as the system reports it to a program sizing its reserves.
#pragma once

#include <cstdint>

namespace plat {

struct MemoryStatus {
    std::uint64_t totalPhys = 0;  // bytes of physical memory in the machine
};

// Fills 'status'; a field the system cannot tell stays 0.
void GlobalMemoryStatus(MemoryStatus& status);

}  // namespace plat
