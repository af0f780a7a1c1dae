#include "core/process_globals.h"

std::string gszCurrentDir;
int gnRasterMode = -1;
