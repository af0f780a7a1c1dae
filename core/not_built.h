// Pieces that stand in for subsystems not built yet say so once, so that a debug run lists
// what it skipped: "not built yet: <what>" at debug level 1, the first time each name is met.
#pragma once

void NotBuiltYet(const char* what);
