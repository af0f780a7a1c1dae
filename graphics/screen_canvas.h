// The screen canvas over the primary surface, made by the display start-up; null before.
#pragma once

class Canvas;

extern Canvas* pgScreenCanvas;
