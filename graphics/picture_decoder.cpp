/*
 * Turns a whole file's bytes into a Picture through one PictureDecoder per format, chosen by
 * MakePictureDecoder from the ImageKind number. Each Decode fills in the sizes, the depth, pixel
 * bytes the picture owns, and a palette description: a map of triples, a grey ramp, or neither.
 * LendCanvas and CopyCanvas then build a canvas of the picture's depth over those pixels, borrowed
 * or copied. Finish gives that canvas the palette and clips it to the shown area. A null from any
 * step is passed on as null.
 */
#include "graphics/picture_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/debug_log.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/gif_reader.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/tga_layout.h"

namespace {

// A canvas of the depth over the pixels: lent (a raw pointer) or its own (a unique_ptr).
template <class Pixels>
std::unique_ptr<Canvas> CanvasOfDepth(int32_t bits, int32_t w, int32_t h, Pixels pixels) {
    // Any depth other than 8, 15, 16, 24 or 32 gives null, which Finish passes on.
    switch (bits) {
        case 8:
            return std::make_unique<Canvas8>(w, h, std::move(pixels));
        case 15:
            return std::make_unique<Canvas15>(w, h, std::move(pixels));
        case 16:
            return std::make_unique<Canvas16>(w, h, std::move(pixels));
        case 24:
            return std::make_unique<Canvas24>(w, h, std::move(pixels));
        case 32:
            return std::make_unique<Canvas32>(w, h, std::move(pixels));
        default:
            return nullptr;
    }
}

// The palette and clip the picture gives every canvas made over it.
std::unique_ptr<Canvas> Finish(std::unique_ptr<Canvas> canvas, const Picture& p, int32_t format) {
    if (canvas == nullptr) return nullptr;
    canvas->paletteFormat = format;
    // A grey ramp is used only on an 8-bit canvas and takes precedence over any map; a 16-bit or
    // deeper canvas with greyRamp set falls through to the map.
    if (p.greyRamp && canvas->bitsPerPixel == 8) {
        SetGreyRampPalette(*static_cast<Canvas8*>(canvas.get()), format);
    } else if (!p.map.empty()) {
        canvas->SetPaletteRGB(p.map.data(), p.mapFirst, p.mapCount);
    }
    // Only a picture whose stored rows are larger than its shown area is clipped: with rows 104
    // wide, a picture shown 100 wide is clipped to columns 0-99.
    if (p.shownWidth < p.width || p.shownHeight < p.height)
        canvas->clip = canvas->clip.Intersect(Rect(0, 0, p.shownWidth - 1, p.shownHeight - 1, 0));
    return canvas;
}

std::unique_ptr<Picture> NewPicture(int32_t w, int32_t h, int32_t bits) {
    auto picture = std::make_unique<Picture>();
    picture->width = picture->shownWidth = w;
    picture->height = picture->shownHeight = h;
    picture->bitsPerPixel = bits;
    return picture;
}

// ---- TGA ------------------------------------------------------------------------------------

bool IsMade(int32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

class TgaDecoder final : public PictureDecoder {
public:
    std::unique_ptr<Picture> Decode(std::span<const uint8_t> file) override {
        TgaLayout t;
        if (!ReadTgaLayout(file.data(), file.size(), t)) return nullptr;
        // Type 128 is refused at any depth, and so is any depth other than 8, 16, 24 or 32.
        if (t.imageType == 128 || !IsMade(t.depth)) {
            DebugPrint(1, "ImageFile: TGA of type %d, depth %d not made\n", t.imageType, t.depth);
            return nullptr;
        }
        std::vector<uint8_t> bgr;
        if (t.mapType != 0 && !ReadTgaColorMap(file.data(), t, bgr)) return nullptr;
        std::vector<uint8_t> unpacked;
        if (t.RunLength() && !UnpackTgaRuns(file.data(), file.size(), t, unpacked)) return nullptr;
        // 16 bits with a map are 5-6-5, without 5-5-5.
        const int32_t bits = t.depth == 16 && t.mapType == 0 ? 15 : t.depth;
        std::unique_ptr<Picture> p = NewPicture(t.width, t.height, bits);
        p->bottomUp = t.BottomUp();
        // At least one byte is allocated, so a picture of zero pixel bytes still has non-null
        // pixels, which the canvas functions require.
        p->pixels.reset(new (std::nothrow) uint8_t[std::max<size_t>(t.pixelBytes, 1)]);
        if (p->pixels == nullptr) {
            DebugPrint(1, "ImageFile: no memory for a %d x %d TGA\n", t.width, t.height);
            return nullptr;
        }
        p->pixelBytes = t.pixelBytes;
        // Run-length pictures are copied from the unpacked buffer, others straight from the file
        // at pixelOffset.
        const uint8_t* source = t.RunLength() ? unpacked.data() : file.data() + t.pixelOffset;
        std::memcpy(p->pixels.get(), source, t.pixelBytes);
        SetMap(*p, t, std::move(bgr));
        return p;
    }

private:
    // An 8-bit picture's map is stored blue first, so its triples are turned round; a 16-bit
    // picture's map goes to the canvas as it is stored. No map at 8 bits: a grey picture.
    static void SetMap(Picture& p, const TgaLayout& t, std::vector<uint8_t> bgr) {
        if (t.depth == 8 && t.mapType == 0) {
            p.greyRamp = true;
            return;
        }
        if (bgr.empty() || (t.depth != 8 && t.depth != 16)) return;
        if (t.depth == 8) {
            // The i + 2 bound leaves a trailing incomplete triple unswapped.
            for (size_t i = 0; i + 2 < bgr.size(); i += 3)
                std::swap(bgr[i], bgr[i + 2]);
        }
        p.mapFirst = t.mapFirst;
        p.mapCount =
            t.depth == 8 ? t.mapLength : std::min<int32_t>(t.mapLength, 65536 - t.mapFirst);
        p.map = std::move(bgr);
    }
};

// ---- GIF ------------------------------------------------------------------------------------

class GifDecoder final : public PictureDecoder {
public:
    std::unique_ptr<Picture> Decode(std::span<const uint8_t> file) override {
        GifPicture gif;
        // A decode reported as successful but giving no pixels is refused as well.
        if (!reader_.DecodePicture(file.data(), file.size(), gif) || gif.pixels == nullptr)
            return nullptr;
        std::unique_ptr<Picture> p = NewPicture(gif.width, gif.height, 8);
        p->pixelBytes = static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height);
        p->pixels = std::move(gif.pixels);
        p->map.assign(gif.colorMap.begin(), gif.colorMap.end());
        // The palette always starts at entry 0 with 256 entries.
        p->mapCount = 256;
        return p;
    }

private:
    GifReader reader_;
};

// ---- JPEG -----------------------------------------------------------------------------------

class JpegPictureDecoder final : public PictureDecoder {
public:
    std::unique_ptr<Picture> Decode(std::span<const uint8_t> file) override {
        // The member decoder is reused from call to call; Free releases its state on every exit
        // after DecodeBytes.
        decoder_.DecodeBytes(file.data(), file.size());
        const int32_t components = decoder_.ComponentCount();
        // One, three or four components give 8, 24 or 32 bits; any other count, such as 2, gives 0
        // and is refused.
        const int32_t bits = components == 1 ? 8 : components == 3 ? 24 : components == 4 ? 32 : 0;
        if (decoder_.Status() != JpegDecoder::kOk || bits == 0) {
            decoder_.Free();
            return nullptr;
        }
        std::unique_ptr<Picture> p =
            NewPicture(decoder_.ImageWidth(), decoder_.ImageHeight(), bits);
        // The rows span ImageWidth by ImageHeight; Width and Height are the picture itself, to
        // which Finish later clips.
        p->shownWidth = decoder_.Width();
        p->shownHeight = decoder_.Height();
        p->greyRamp = components == 1;
        // One byte per component per pixel over the full stored size, e.g. 104 x 64 x 3 = 19968
        // bytes.
        p->pixelBytes = static_cast<size_t>(p->width) * static_cast<size_t>(p->height) *
                        static_cast<size_t>(components);
        p->pixels = decoder_.TakeImage();
        decoder_.Free();
        // TakeImage may hand over nothing; the decoder is freed before that is checked.
        if (p->pixels == nullptr) return nullptr;
        return p;
    }

private:
    JpegDecoder decoder_;
};

}  // namespace

std::unique_ptr<Canvas> Picture::LendCanvas(int32_t paletteFormat) {
    if (pixels == nullptr) return nullptr;
    // The raw pointer picks the canvas constructors that borrow the pixels.
    return Finish(CanvasOfDepth(bitsPerPixel, width, height, pixels.get()), *this, paletteFormat);
}

std::unique_ptr<Canvas> Picture::CopyCanvas(int32_t paletteFormat) const {
    if (pixels == nullptr) return nullptr;
    // At least one byte, as in the TGA decoder, so an empty picture still copies to a non-null
    // buffer.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[std::max<size_t>(pixelBytes, 1)]);
    if (copy == nullptr) return nullptr;
    std::memcpy(copy.get(), pixels.get(), pixelBytes);
    return Finish(CanvasOfDepth(bitsPerPixel, width, height, std::move(copy)), *this,
                  paletteFormat);
}

// Each call gives a new decoder with its own reader state.
std::unique_ptr<PictureDecoder> MakePictureDecoder(int32_t kind) {
    switch (kind) {
        case kImageTga:
            return std::make_unique<TgaDecoder>();
        case kImageGif:
            return std::make_unique<GifDecoder>();
        case kImageJpeg:
            return std::make_unique<JpegPictureDecoder>();
        default:
            return nullptr;
    }
}
