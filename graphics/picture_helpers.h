// Helpers the screens share for their pictures: any picture into a new canvas of the screen's
// format, and the transparent key colour, magenta.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/canvas.h"

class ImageFile;

// Magenta as a pixel value of the screen's format; 0 until ComputeColorKey runs.
extern uint32_t gColorKey;

// A new canvas of the screen's format holding the picture (a member of the library when one is
// named, else a plain file or a member of the main picture library), or null, for the caller
// to keep: at the picture's own size, top row first whatever the file's row order.
std::unique_ptr<Canvas> LoadPicture(const char* library, const char* name);
// The same in the format of the given canvas instead of the screen's.
std::unique_ptr<Canvas> LoadPictureLike(Canvas* model, const char* library, const char* name);
// The same from a picture already opened: null when it cannot be decoded or there is no screen.
std::unique_ptr<Canvas> PictureInScreenFormat(ImageFile& picture);
std::unique_ptr<Canvas> PictureLike(Canvas* model, ImageFile& picture);
// Takes magenta as the screen canvas makes it as the key colour.
void ComputeColorKey();
// The canvas skips source pixels of the key colour from now on.
void SetColorKey(Canvas* canvas);

// The window system's paint bracket over the screen (pointer off, surface locked, drawing state
// pushed), which the window manager registers; the screen's colours are read inside it. Null
// for both: the screen canvas is read directly, its colour put back.
using ScreenPaintBegin = Canvas* (*)();
using ScreenPaintEnd = void (*)();
void SetScreenPaintBracket(ScreenPaintBegin begin, ScreenPaintEnd end);
