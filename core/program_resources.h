// The program's own resources: the container the build compiles from resources/*.rc and
// links into the executable.
#pragma once

#include <cstddef>

extern const unsigned char gProgramResourceData[];
extern const size_t gProgramResourceSize;

// Makes them the program module that plat::GetModuleHandle(nullptr) gives; false, with a debug
// line, when the container is damaged.
bool InstallProgramResources();
