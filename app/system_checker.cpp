#include "app/system_checker.h"

#include "core/not_built.h"

int RunSystemChecker(plat::HWND /*mainWindow*/) {
    // There is nothing to check against yet; the start-up goes on.
    NotBuiltYet("system checker");
    return 1;
}
