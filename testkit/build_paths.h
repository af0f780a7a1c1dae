// Where the sources and the build tree are, for tests that read files of the repository or run
// programs of the build. The paths live in one generated file of the build tree, so that no
// other test source depends on the folder it was built in: a fresh clone elsewhere finds them
// all in the compiler cache.
#pragma once

extern const char kWardhallSourceDir[];
extern const char kWardhallBinaryDir[];

#define WARDHALL_SOURCE_DIR kWardhallSourceDir
#define WARDHALL_BINARY_DIR kWardhallBinaryDir
