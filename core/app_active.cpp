/*
 * The application starts active and the main window inactive.
 */
#include "core/app_active.h"

std::atomic<int> gAppActive{1};
std::atomic<int> gWindowActive{0};
