// The windows drawn over a 3-D frame. While a frame is composed the screen canvas (and every
// canvas over the same pixels) draws into the display's back buffer, so that the visible
// windows are painted over the 3-D image before it is shown; after the flip the canvas draws
// into the visible surface again. The pointer is hidden while the windows are painted and drawn
// into the frame last, so that every frame shown carries it.
#pragma once

// Points the screen canvas at the back buffer. With lockBackBuffer (the 3-D device modes) the
// back buffer is locked, waiting, around the re-pointing of the pixels, which is skipped when
// the lock fails. 1 when the pixels now lie in the back buffer; 0 without a window manager, a
// screen canvas or a display with a back buffer.
int PointScreenAtBackBuffer(int lockBackBuffer);
// Points the screen canvas at the primary surface again (after the flip the primary surface
// may hold what was the back buffer's memory).
void PointScreenAtPrimary();
// Hides the pointer without erasing it and repaints every visible window; the callback, when
// given, runs with its argument, and a nonzero answer has the windows repainted once more.
void PaintWindowsOverFrame(int (*callback)(void*), void* argument);
// Shows the pointer again, drawn into the frame before it is flipped, and steps its animation
// once.
void ShowPointerOverFrame();
