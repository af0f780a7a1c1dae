#include "graphics/image_file.h"

#include <cstring>
#include <memory>
#include <new>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "graphics/canvas24.h"
#include "graphics/canvas32.h"
#include "graphics/canvas8.h"
#include "graphics/gif_reader.h"
#include "graphics/jpeg_decoder.h"
#include "graphics/picture_bytes.h"
#include "graphics/tga_layout.h"

namespace {

// The JPEG is decoded before the palette format is known; GetCanvas sets a grey picture's
// palette in the format asked for then.
Canvas* LoadJpegPicture(const char* name, const char* library) {
    return LoadJpegCanvas(name, library, 18);
}

TgaResourceSource gTgaResourceSource = nullptr;

// The program's "TGA" resources: a heap copy that belongs to the caller.
uint8_t* FetchTgaResource(int id, int* size) {
    *size = 0;
    uint8_t* bytes = gTgaResourceSource != nullptr ? gTgaResourceSource(id, size) : nullptr;
    if (bytes == nullptr) DebugPrint(1, "ImageFile: no TGA resource %d\n", id);
    return bytes;
}

// ---------------------------------------------------------------------------------------------

// The member's bytes; null when it cannot be read (a buffer of a failed read is freed).
uint8_t* ReadMemberBytes(FileEntry* library, const char* member, size_t& size) {
    uint8_t* buffer = nullptr;
    const int32_t got = pgFileManager->ReadMember(library, member, &buffer);
    if (got <= 0) {
        delete[] buffer;
        return nullptr;
    }
    size = static_cast<size_t>(got);
    return buffer;
}

bool IsMade(int32_t bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A canvas of the depth over the pixels; 16 bits with a map are 5-6-5, without 5-5-5.
Canvas* CanvasOfDepth(int32_t bits, bool mapped, int32_t w, int32_t h, uint8_t* pixels) {
    switch (bits) {
        case 8:
            return new Canvas8(w, h, pixels);
        case 16:
            return mapped ? static_cast<Canvas*>(new Canvas16(w, h, pixels))
                          : static_cast<Canvas*>(new Canvas15(w, h, pixels));
        case 24:
            return new Canvas24(w, h, pixels);
        case 32:
            return new Canvas32(w, h, pixels);
        default:
            return nullptr;
    }
}

// The canvas's pixels: a new buffer (which the canvas will own) or the bytes as they lie.
// The pixels a canvas draws into: the object's own bytes, or a fresh copy the canvas owns.
uint8_t* PixelsFor(uint8_t* source, size_t bytes, bool copy, bool& fresh) {
    fresh = copy;
    if (!copy) return source;
    auto* buffer = new (std::nothrow) uint8_t[bytes];
    if (buffer != nullptr) std::memcpy(buffer, source, bytes);
    return buffer;
}

void SetTgaPalette(Canvas* canvas, const TgaLayout& t, const std::vector<uint8_t>& bgr,
                   int32_t format) {
    canvas->paletteFormat = format;
    if (canvas->bitsPerPixel == 8) {
        if (t.mapType == 0) {
            SetGreyRampPalette(*static_cast<Canvas8*>(canvas), format);
            return;
        }
        // The file's map stays as it is; a second canvas from the same bytes reads it again.
        std::vector<uint8_t> rgb(bgr);
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            std::swap(rgb[i], rgb[i + 2]);
        if (!rgb.empty()) canvas->SetPaletteRGB(rgb.data(), t.mapFirst, t.mapLength);
    } else if (canvas->bitsPerPixel == 16 && !bgr.empty()) {
        const int32_t count = std::min<int32_t>(t.mapLength, 65536 - t.mapFirst);
        canvas->SetPaletteRGB(bgr.data(), t.mapFirst, count);
    }
}

}  // namespace

uint32_t PictureKind(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) {
        if (name[i] != '.' || name[i + 1] == '.' || (i > 0 && name[i - 1] == '.')) continue;
        uint32_t word = 0;
        for (size_t k = 0; k < 4 && i + k < length; ++k) {
            const auto c =
                static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[i + k])));
            word |= uint32_t{c} << (8 * k);
        }
        return word;
    }
    return 0;
}

int32_t ImageKindOfName(const char* name) {
    const uint32_t word = PictureKind(name);
    if (word == ('.' | 'G' << 8 | 'I' << 16 | uint32_t{'F'} << 24)) return kImageGif;
    if (word == ('.' | 'J' << 8 | 'P' << 16 | uint32_t{'G'} << 24)) return kImageJpeg;
    return kImageTga;
}

// ---- construction ---------------------------------------------------------------------------

ImageFile::ImageFile(const char* name, int32_t kindWanted)
    : ImageFile(static_cast<const char*>(nullptr), name, kindWanted) {}

ImageFile::ImageFile(const char* library, const char* member, int32_t kindWanted) {
    kind = kindWanted != 0 ? kindWanted : ImageKindOfName(member);
    if (kind == kImageJpeg) {
        canvas = LoadJpegPicture(member, library);
        keepsCanvas = canvas != nullptr;
    } else {
        ReadData(member, library, nullptr);
    }
}

void SetTgaResourceSource(TgaResourceSource source) {
    gTgaResourceSource = source;
}

ImageFile::ImageFile(int resourceId) {
    int size = 0;
    uint8_t* bytes = FetchTgaResource(resourceId, &size);
    if (bytes != nullptr && size > 0) {
        TakeData(bytes, static_cast<size_t>(size));
    } else {
        delete[] bytes;
    }
}

ImageFile::ImageFile(Canvas* wrapped) : canvas(wrapped) {}

ImageFile::ImageFile(FileEntry* openLibrary, const char* member, int32_t kindWanted) {
    kind = kindWanted != 0 ? kindWanted : ImageKindOfName(member);
    if (kind != kImageJpeg && openLibrary != nullptr) ReadData(member, nullptr, openLibrary);
}

ImageFile::ImageFile(const uint8_t* bytes, size_t size, int32_t kindWanted) {
    kind = kindWanted != 0 ? kindWanted : kImageTga;
    if (kind != kImageTga || bytes == nullptr) return;
    // A kept canvas draws into the bytes it is made over, so it gets a copy of the caller's.
    auto* copy = new (std::nothrow) uint8_t[size > 0 ? size : 1];
    if (copy == nullptr) return;
    std::memcpy(copy, bytes, size);
    data = copy;
    dataSize = size;
    ownsData = 1;
    bottomUp = size >= kTgaHeaderBytes && (bytes[17] & 0x20) == 0;
}

ImageFile::~ImageFile() {
    if (keepsCanvas) delete canvas;
    if (ownsData) delete[] data;
}

void ImageFile::ReadData(const char* name, const char* library, FileEntry* openLibrary) {
    if (pgFileManager == nullptr || name == nullptr || (kind != kImageTga && kind != kImageGif))
        return;
    size_t size = 0;
    uint8_t* bytes = nullptr;
    if (openLibrary != nullptr) {
        bytes = ReadMemberBytes(openLibrary, name, size);
    } else {
        std::unique_ptr<uint8_t[]> read;
        size = static_cast<size_t>(ReadPictureBytes(name, library, read));
        bytes = read.release();
    }
    if (bytes == nullptr) {
        DebugPrint(1, "ImageFile: %s%s%s not read\n", library ? library : "", library ? ":" : "",
                   name);
        return;
    }
    TakeData(bytes, size);
    if (kind == kImageGif) DecodeGifData();
}

void ImageFile::TakeData(uint8_t* bytes, size_t size) {
    data = bytes;
    dataSize = size;
    ownsData = 1;
    bottomUp = kind == kImageTga && size >= kTgaHeaderBytes && (bytes[17] & 0x20) == 0;
}

// The file's bytes give way to the decoded 8-bit pixels.
void ImageFile::DecodeGifData() {
    GifPicture gif;
    const bool decoded = DecodeGifPicture(data, dataSize, gif);
    delete[] data;
    data = nullptr;
    dataSize = 0;
    ownsData = 0;
    if (!decoded || gif.pixels == nullptr || gif.colorMap == nullptr) return;
    width = gif.width;
    height = gif.height;
    bitsPerPixel = 8;
    mapFirst = 0;
    mapLength = 256;
    gifMap_.assign(gif.colorMap, gif.colorMap + 3 * 256);
    colorMap = gifMap_.data();
    data = gif.pixels.release();
    dataSize = static_cast<size_t>(width) * height;
    ownsData = 1;
}

// ---- canvases -------------------------------------------------------------------------------

Canvas* ImageFile::GetCanvas(int32_t paletteFormat) {
    return MakeCanvas(false, paletteFormat);
}

std::unique_ptr<Canvas> ImageFile::TakeCanvas(int32_t paletteFormat) {
    return std::unique_ptr<Canvas>(MakeCanvas(true, paletteFormat));
}

Canvas* ImageFile::MakeCanvas(bool handOver, int32_t paletteFormat) {
    if (kind == kImageJpeg) {
        // Grey pictures get their ramp in the format asked for now.
        if (canvas != nullptr && canvas->bitsPerPixel == 8)
            SetGreyRampPalette(*static_cast<Canvas8*>(canvas), paletteFormat);
        Canvas* made = canvas;
        if (handOver) canvas = nullptr, keepsCanvas = 0;
        return made;
    }
    if (data == nullptr) return handOver ? nullptr : canvas;  // a wrapped canvas is never given
    // A handed-over canvas never shares the bytes, so it outlives this object; the kept one
    // stays untouched.
    if (!handOver && canvas != nullptr) return canvas;
    Canvas* made = kind == kImageGif ? MakeGifCanvas(paletteFormat, handOver)
                                     : MakeTgaCanvas(paletteFormat, handOver);
    if (!handOver) {
        canvas = made;
        keepsCanvas = made != nullptr;
    }
    return made;
}

Canvas* ImageFile::MakeTgaCanvas(int32_t paletteFormat, bool ownPixels) {
    TgaLayout t;
    if (!ReadTgaLayout(data, dataSize, t)) return nullptr;
    width = t.width;
    height = t.height;
    bitsPerPixel = t.depth;
    mapFirst = t.mapFirst;
    mapLength = t.mapLength;
    colorMap = t.mapType != 0 ? data + t.mapOffset : nullptr;
    if (t.imageType == 128 || !IsMade(t.depth)) {
        DebugPrint(1, "ImageFile: TGA of type %d, depth %d not made\n", t.imageType, t.depth);
        return nullptr;
    }
    std::vector<uint8_t> bgr;
    if (t.mapType != 0 && !ReadTgaColorMap(data, t, bgr)) return nullptr;
    std::vector<uint8_t> unpacked;
    if (t.RunLength() && !UnpackTgaRuns(data, dataSize, t, unpacked)) return nullptr;
    uint8_t* source = t.RunLength() ? unpacked.data() : data + t.pixelOffset;
    bool fresh = false;
    uint8_t* pixels = PixelsFor(source, t.pixelBytes, ownPixels || t.RunLength(), fresh);
    if (pixels == nullptr) return nullptr;
    Canvas* made = CanvasOfDepth(t.depth, t.mapType != 0, t.width, t.height, pixels);
    if (fresh) made->ownership &= ~kPixelsNotOwned;
    SetTgaPalette(made, t, bgr, paletteFormat);
    return made;
}

Canvas* ImageFile::MakeGifCanvas(int32_t paletteFormat, bool ownPixels) {
    bool fresh = false;
    uint8_t* pixels = PixelsFor(data, dataSize, ownPixels, fresh);
    if (pixels == nullptr) return nullptr;
    auto* made = new Canvas8(width, height, pixels);
    if (fresh) made->ownership &= ~kPixelsNotOwned;
    made->paletteFormat = paletteFormat;
    made->SetPaletteRGB(colorMap, 0, 256);
    return made;
}

// ---- writing --------------------------------------------------------------------------------

bool ImageFile::Save(const char* fileName) {
    return kind == kImageTga && WriteTga(fileName);
}

namespace {

// 5-6-5 to 5-5-5: red and green down one bit, green's lowest bit dropped, blue kept.
uint16_t To555(uint16_t value) {
    return static_cast<uint16_t>(((value >> 1) & 0xFFE0) | (value & 0x1F));
}

// Header and rows of an uncompressed true-colour TGA, bottom row first.
std::vector<uint8_t> EncodeTga(const Canvas& c) {
    const size_t bytes = static_cast<size_t>((c.bitsPerPixel + 1) / 8);
    const size_t rowBytes = bytes * static_cast<size_t>(c.width);
    std::vector<uint8_t> file(kTgaHeaderBytes + rowBytes * static_cast<size_t>(c.height), 0);
    file[2] = 2;
    PutLe16(&file[12], static_cast<uint16_t>(c.width));
    PutLe16(&file[14], static_cast<uint16_t>(c.height));
    file[16] = static_cast<uint8_t>(bytes * 8);
    uint8_t* out = file.data() + kTgaHeaderBytes;
    for (int32_t y = c.height - 1; y >= 0; --y, out += rowBytes) {
        const auto* row = reinterpret_cast<const uint8_t*>(c.PixelAddress(0, y));
        if (c.bitsPerPixel != 16) {
            std::memcpy(out, row, rowBytes);
            continue;
        }
        for (int32_t x = 0; x < c.width; ++x)
            PutLe16(out + 2 * x, To555(static_cast<uint16_t>(ReadLe16(row + 2 * x))));
    }
    return file;
}

}  // namespace

bool ImageFile::WriteTga(const char* fileName) {
    if (canvas == nullptr || pgFileManager == nullptr || fileName == nullptr) return false;
    const int32_t bits = canvas->bitsPerPixel;
    if ((bits != 15 && bits != 16 && bits != 24 && bits != 32) || canvas->pixels == nullptr ||
        canvas->width <= 0 || canvas->height <= 0 || canvas->width > 0xFFFF ||
        canvas->height > 0xFFFF) {
        DebugPrint(1, "ImageFile: a %d-bit canvas is not written as TGA\n", bits);
        return false;
    }
    const std::vector<uint8_t> file = EncodeTga(*canvas);
    // Written whole beside the old file and renamed over it, so a full disk keeps the old one.
    return pgFileManager->WriteWholeFile(fileName, file);
}
