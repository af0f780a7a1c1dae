#include "core/app_active.h"

std::atomic<int> gAppActive{1};
