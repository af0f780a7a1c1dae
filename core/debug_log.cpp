#include "core/debug_log.h"

#include <cstdio>

#include "platform/debug_output.h"

int gnDebugLevel = 0;
int gDebugMode = 0;

void DebugPrintV(int level, const char* format, va_list args) {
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
