/*
 * Defines the process-wide screen canvas pointer, which starts as null.
 */
#include "graphics/screen_canvas.h"

Canvas* pgScreenCanvas = nullptr;
