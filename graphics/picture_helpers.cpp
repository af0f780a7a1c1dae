#include "graphics/picture_helpers.h"

#include "graphics/canvas.h"
#include "graphics/image_file.h"
#include "graphics/screen_canvas.h"

uint32_t gColorKey = 0;

namespace {

ScreenPaintBegin gPaintBegin = nullptr;
ScreenPaintEnd gPaintEnd = nullptr;

// The screen canvas's colour for red, green, blue, leaving its drawing state as it was.
uint32_t ScreenColorOf(uint8_t red, uint8_t green, uint8_t blue) {
    if (gPaintBegin != nullptr && gPaintEnd != nullptr) {
        Canvas* screen = gPaintBegin();
        const uint32_t value = screen != nullptr ? screen->SetColorRGB(red, green, blue) : 0;
        gPaintEnd();
        return value;
    }
    Canvas* screen = pgScreenCanvas;
    const uint32_t saved = screen->color;
    const uint32_t value = screen->SetColorRGB(red, green, blue);
    screen->color = saved;
    return value;
}

}  // namespace

std::unique_ptr<Canvas> LoadPicture(const char* library, const char* name) {
    return LoadPictureLike(pgScreenCanvas, library, name);
}

std::unique_ptr<Canvas> LoadPictureLike(Canvas* model, const char* library, const char* name) {
    if (name == nullptr || model == nullptr) return nullptr;
    ImageFile picture = library != nullptr ? ImageFile(library, name, 0) : ImageFile(name, 0);
    return PictureLike(model, picture);
}

std::unique_ptr<Canvas> PictureInScreenFormat(ImageFile& picture) {
    return PictureLike(pgScreenCanvas, picture);
}

std::unique_ptr<Canvas> PictureLike(Canvas* model, ImageFile& picture) {
    if (model == nullptr) return nullptr;
    Canvas* source = picture.GetCanvas(model->bitsPerPixel);
    if (source == nullptr) return nullptr;
    // The canvas may be larger than the picture (a JPEG's is rounded up to whole blocks); its
    // clip is the picture.
    const Rect& from = source->clip;
    if (from.IsEmpty()) return nullptr;
    std::unique_ptr<Canvas> result =
        model->CreateCompatible(from.right - from.left + 1, from.bottom - from.top + 1);
    if (result == nullptr) return nullptr;
    const Rect& to = result->clip;
    // Rows come out top first whatever order the file stores them in.
    const bool flip = picture.BottomUp();
    result->StretchBlit(to.left, to.top, to.right, to.bottom, source, from.left,
                        flip ? from.bottom : from.top, from.right, flip ? from.top : from.bottom);
    return result;
}

void SetScreenPaintBracket(ScreenPaintBegin begin, ScreenPaintEnd end) {
    gPaintBegin = begin;
    gPaintEnd = end;
}

void ComputeColorKey() {
    if (gPaintBegin != nullptr || pgScreenCanvas != nullptr) gColorKey = ScreenColorOf(255, 0, 255);
}

void SetColorKey(Canvas* canvas) {
    if (canvas == nullptr) return;
    canvas->keyColor = gColorKey;
    canvas->inkKey |= kInkKeySkip;
    canvas->SetInk(canvas->InkMode(), -1);
}
