/*
 * Formats lines into a 1024-byte buffer, cutting longer ones short, and sends them to the platform
 * debug output. ReportFailure remembers each distinct line in a mutex-guarded set: the first
 * report of a line goes out with the program's prefix at any debug level, while a repeat goes only
 * through DebugPrint at level 1.
 */
#include "core/debug_log.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/debug_output.h"

int gnDebugLevel = 0;
int gDebugMode = 0;

void DebugPrintV(int level, const char* format, va_list args) {
    // Level 0 disables all output, and a line prints only when its level lies in 1..gnDebugLevel.
    if (gnDebugLevel <= 0 || level < 1 || level > gnDebugLevel || !format) return;
    char line[1024];
    const int written = std::vsnprintf(line, sizeof(line), format, args);
    if (written < 0) return;
    plat::OutputDebugString(line);
}

void DebugPrint(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugPrintV(level, format, args);
    va_end(args);
}

namespace {

std::mutex& ReportedMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::set<std::string>& Reported() {
    // The set is never freed, so reports made during program shutdown still find it alive.
    static std::set<std::string>& lines = *new std::set<std::string>;  // never destroyed
    return lines;
}

}  // namespace

void ReportFailure(const char* format, ...) {
    if (!format) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (written < 0) return;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(ReportedMutex());
        first = Reported().insert(line).second;
    }
    if (first)
        plat::OutputDebugString(std::string("Wardhall: ") + line);
    else
        DebugPrint(1, "%s", line);
}
