// libFuzzer entry point for the device table text "mci.dat": the input is parsed into rows, and
// every row's texts are read to their end (see docs/movies_mci.md).
#include <cstdint>
#include <cstring>
#include <string_view>

#include "media/mci_device_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<MCIDevice> rows =
        ParseMciDat(std::string_view(reinterpret_cast<const char*>(data), size));
    size_t total = 0;
    for (const MCIDevice& row : rows) {
        total += std::strlen(row.name) + std::strlen(row.device) + std::strlen(row.description) +
                 std::strlen(row.driver);
        if (row.right < row.left || row.bottom < row.top) __builtin_trap();
    }
    (void)total;
    return 0;
}
