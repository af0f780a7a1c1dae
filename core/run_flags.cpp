/*
 * Defines the run-ending flags; both start at zero, that is clear.
 */
#include "core/run_flags.h"

int gQuitGame = 0;
int gKeepResumeSave = 0;
