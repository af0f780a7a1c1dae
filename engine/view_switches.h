// Start-up switches the 3-D view reads: set by the program entry from its command line and
// settings.
#pragma once

// Frame-rate display of the 3-D view.
extern int gShowFrameRate;
// Colour-keyed 3-D device textures use the key value 255 instead of 0.
extern int gColorKeyHigh;
// The mip-mapping setting as applied (0 or 1): the 3-D device textures get their smaller
// levels only when it is 1.
extern int gMipMapping;
