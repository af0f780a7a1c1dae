// The fixed local time's reader (WARDHALL_LOCAL_TIME): the input, made a string, is read as a
// date and time; one that is taken must be a date the calendar has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/local_time.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat::SYSTEMTIME time{};
    if (plat::ParseLocalTime(text.c_str(), &time)) {
        if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > 31 ||
            time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wDayOfWeek > 6)
            std::abort();
    }
    return 0;
}
