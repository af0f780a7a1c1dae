/*
 * Loads a picture from a plain file, a library member, a registered resource or the caller's
 * bytes, and decodes it with the decoder for the requested kind, or for the name's extension when
 * the kind is 0. The decoded picture is kept, and canvases are made from it on demand. A kept or
 * wrapped canvas can be written back out as an uncompressed TGA. Each loading constructor ends in
 * Decode, which leaves picture_ null on failure, so HasPicture is the check callers make. TgaBytes
 * reads only the wrapped canvas or the one GetCanvas lent, so a decoded picture is written only
 * after GetCanvas has been called.
 */
#include "graphics/image_file.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/canvas.h"
#include "graphics/canvas8.h"
#include "graphics/picture_bytes.h"
#include "graphics/tga_layout.h"

namespace {

// Shared by every ImageFile; while it is null, the resource constructor logs the id and decodes
// nothing.
TgaResourceSource gTgaResourceSource = nullptr;

}  // namespace

void SetTgaResourceSource(TgaResourceSource source) {
    gTgaResourceSource = source;
}

uint32_t PictureKind(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) {
        // Skips every character that is not a dot and every dot with a dot beside it; for
        // "x.tga.gif" the dot after x qualifies, so the word is ".TGA", not ".GIF".
        if (name[i] != '.' || name[i + 1] == '.' || (i > 0 && name[i - 1] == '.')) continue;
        uint32_t word = 0;
        // Packs the dot and up to three following characters, low byte first; for "a.gi" the loop
        // stops at the end of the name and the top byte stays 0.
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
    // Packed the same way as PictureKind, so ".GIF" compares as one word; the last character is
    // widened first so that the shift by 24 is done unsigned.
    if (word == ('.' | 'G' << 8 | 'I' << 16 | uint32_t{'F'} << 24)) return kImageGif;
    if (word == ('.' | 'J' << 8 | 'P' << 16 | uint32_t{'G'} << 24)) return kImageJpeg;
    return kImageTga;
}

// ---- construction ---------------------------------------------------------------------------

ImageFile::ImageFile(const char* name, int32_t kindWanted)
    : ImageFile(static_cast<const char*>(nullptr), name, kindWanted) {}

ImageFile::ImageFile(const char* library, const char* member, int32_t kindWanted)
    : kind_(kindWanted != 0 ? kindWanted : ImageKindOfName(member)) {
    // The library is null when reached from the one-name constructor.
    ReadAndDecode(member, library, nullptr);
}

ImageFile::ImageFile(FileEntry* openLibrary, const char* member, int32_t kindWanted)
    : kind_(kindWanted != 0 ? kindWanted : ImageKindOfName(member)) {
    // A null library leaves the object with no picture, and nothing is logged.
    if (openLibrary != nullptr) ReadAndDecode(member, nullptr, openLibrary);
}

// kind_ keeps its default, so the resource is always decoded as a TGA.
ImageFile::ImageFile(int resourceId) {
    int size = 0;
    // Owns the source's heap copy, which is freed with delete[] on every return.
    std::unique_ptr<uint8_t[]> bytes(
        gTgaResourceSource != nullptr ? gTgaResourceSource(resourceId, &size) : nullptr);
    if (bytes == nullptr || size <= 0) {
        DebugPrint(1, "ImageFile: no TGA resource %d\n", resourceId);
        return;
    }
    Decode({bytes.get(), static_cast<size_t>(size)});
}

ImageFile::ImageFile(Canvas* wrapped, int32_t kindWanted) : kind_(kindWanted), wrapped_(wrapped) {}

ImageFile::ImageFile(const uint8_t* bytes, size_t size, int32_t kindWanted)
    : kind_(kindWanted != 0 ? kindWanted : kImageTga) {
    if (bytes != nullptr) Decode({bytes, size});
}

ImageFile::~ImageFile() = default;

void ImageFile::ReadAndDecode(const char* name, const char* library, FileEntry* openLibrary) {
    if (pgFileManager == nullptr || name == nullptr) return;
    std::unique_ptr<uint8_t[]> bytes;
    // For an open library the source is its name; otherwise ReadPictureBytes fills in where the
    // bytes came from.
    std::string source = openLibrary != nullptr ? openLibrary->name : std::string();
    const int32_t size = openLibrary != nullptr ? ReadMemberBytes(openLibrary, name, bytes)
                                                : ReadPictureBytes(name, library, bytes, &source);
    if (size <= 0) {
        DebugPrint(1, "ImageFile: %s%s%s not read\n", library ? library : "", library ? ":" : "",
                   name);
        return;
    }
    Decode({bytes.get(), static_cast<size_t>(size)});
    // Reported only when a decoder exists but gave no picture; a missing decoder has already been
    // logged by Decode.
    if (picture_ == nullptr && MakePictureDecoder(kind_) != nullptr)
        NoteBrokenPicture(source, name);
}

void ImageFile::Decode(std::span<const uint8_t> bytes) {
    std::unique_ptr<PictureDecoder> decoder = MakePictureDecoder(kind_);
    if (decoder == nullptr) {
        DebugPrint(1, "ImageFile: no decoder for pictures of kind %d\n", kind_);
        return;
    }
    picture_ = decoder->Decode(bytes);
}

bool ImageFile::HasPicture() const {
    return picture_ != nullptr || wrapped_ != nullptr;
}

// ---- canvases -------------------------------------------------------------------------------

Canvas* ImageFile::GetCanvas(int32_t paletteFormat) {
    if (wrapped_ != nullptr) return wrapped_;
    if (picture_ == nullptr) return nullptr;
    // The canvas is lent once and then kept; later calls with another format only redo a grey
    // picture's 8-bit ramp, and every other palette stays as first made.
    if (kept_ == nullptr) {
        kept_ = picture_->LendCanvas(paletteFormat);
    } else if (picture_->greyRamp && kept_->bitsPerPixel == 8) {
        SetGreyRampPalette(*static_cast<Canvas8*>(kept_.get()), paletteFormat);
    }
    return kept_.get();
}

// A wrapped canvas is never given: it stays its owner's.
std::unique_ptr<Canvas> ImageFile::TakeCanvas(int32_t paletteFormat) {
    return picture_ != nullptr ? picture_->CopyCanvas(paletteFormat) : nullptr;
}

// ---- writing --------------------------------------------------------------------------------

bool ImageFile::Save(const char* fileName) {
    // Any other kind writes nothing and returns false, even when a picture is held.
    return kind_ == kImageTga && WriteTga(fileName);
}

namespace {

// 5-6-5 to 5-5-5: red and green down one bit, green's lowest bit dropped, blue kept.
uint16_t To555(uint16_t value) {
    return static_cast<uint16_t>(((value >> 1) & 0xFFE0) | (value & 0x1F));
}

// Header and rows of an uncompressed true-colour TGA, bottom row first.
std::vector<uint8_t> EncodeTga(const Canvas& c) {
    // Bytes per pixel: 15 and 16 give 2, 24 gives 3 and 32 gives 4, so a 15-bit canvas is written
    // with depth 16.
    const size_t bytes = static_cast<size_t>((c.bitsPerPixel + 1) / 8);
    const size_t rowBytes = bytes * static_cast<size_t>(c.width);
    ByteWriter file;
    file.Data().reserve(kTgaHeaderBytes + rowBytes * static_cast<size_t>(c.height));
    // No ID field and no colour map; the picture's origin and descriptor stay 0.
    file.Fill(2, 0);
    file.U8(2);  // uncompressed true colour
    file.Fill(9, 0);
    file.U16(static_cast<uint16_t>(c.width));
    file.U16(static_cast<uint16_t>(c.height));
    file.U8(static_cast<uint8_t>(bytes * 8));
    file.U8(0);
    // Rows go bottom first to match the zero descriptor byte, which the TGA format reads as a
    // bottom-left origin.
    for (int32_t y = c.height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const uint8_t*>(c.PixelAddress(0, y));
        // Only 16-bit rows are converted, pixel by pixel; for example, pure green 0x07E0 becomes
        // 0x03E0. Rows of other depths are copied as stored.
        if (c.bitsPerPixel != 16) {
            file.Bytes({row, rowBytes});
            continue;
        }
        for (int32_t x = 0; x < c.width; ++x)
            file.U16(To555(static_cast<uint16_t>(ReadLe16(row + 2 * x))));
    }
    return file.Take();
}

}  // namespace

std::vector<uint8_t> ImageFile::TgaBytes() {
    // The wrapped canvas, or the one GetCanvas lent.
    Canvas* canvas = wrapped_ != nullptr ? wrapped_ : kept_.get();
    // With no wrapped canvas, kept_ is null until GetCanvas has lent one, so a decoded picture
    // alone writes nothing.
    if (canvas == nullptr) return {};
    const int32_t bits = canvas->bitsPerPixel;
    // Width and height must fit the header's 16-bit fields, and depths other than these four have
    // no TGA encoding here.
    if ((bits != 15 && bits != 16 && bits != 24 && bits != 32) || !canvas->HasPixels() ||
        canvas->width <= 0 || canvas->height <= 0 || canvas->width > 0xFFFF ||
        canvas->height > 0xFFFF) {
        DebugPrint(1, "ImageFile: a %d-bit canvas is not written as TGA\n", bits);
        return {};
    }
    return EncodeTga(*canvas);
}

bool ImageFile::WriteTga(const char* fileName) {
    if (pgFileManager == nullptr || fileName == nullptr) return false;
    const std::vector<uint8_t> file = TgaBytes();
    if (file.empty()) return false;
    // Written whole beside the old file and renamed over it, so a full disk keeps the old one.
    return pgFileManager->WriteWholeFile(fileName, file);
}
