// Start-up switches the 3-D view reads: set by the program entry from its command line.
#pragma once

// Frame-rate display of the 3-D view.
extern int gShowFrameRate;
// Colour-keyed 3-D device textures use the key value 255 instead of 0.
extern int gColorKeyHigh;
