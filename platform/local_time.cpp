#include "platform/local_time.h"

#include <ctime>
#include <mutex>

namespace plat {

namespace {

std::mutex gFixedLock;
std::optional<SYSTEMTIME> gFixed;

}  // namespace

void GetLocalTime(SYSTEMTIME* time) {
    {
        std::lock_guard<std::mutex> lock(gFixedLock);
        if (gFixed) {
            *time = *gFixed;
            return;
        }
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    time->wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time->wDay = static_cast<uint16_t>(local.tm_mday);
    time->wHour = static_cast<uint16_t>(local.tm_hour);
    time->wMinute = static_cast<uint16_t>(local.tm_min);
    time->wSecond = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

ScopedLocalTime::ScopedLocalTime(const SYSTEMTIME& fixed) {
    std::lock_guard<std::mutex> lock(gFixedLock);
    previous_ = gFixed;
    gFixed = fixed;
}

ScopedLocalTime::~ScopedLocalTime() {
    std::lock_guard<std::mutex> lock(gFixedLock);
    gFixed = previous_;
}

}  // namespace plat
