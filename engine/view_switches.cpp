/*
 * Storage for the 3-D view's start-up switches, all zero until set.
 */
#include "engine/view_switches.h"

int gShowFrameRate = 0;
int gColorKeyHigh = 0;
int gMipMapping = 0;
