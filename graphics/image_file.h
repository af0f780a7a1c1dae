// A picture read from a TGA, GIF or JPEG file, a library member or a "TGA" resource of the
// program, decoded by its format's decoder into a picture of its own and turned into canvases of
// its pixel format; and the TGA writer of screen dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/picture_decoder.h"

class Canvas;
struct FileEntry;

// Where the program's "TGA" resources come from: the window system's resource reader, which
// start-up registers. Gives a heap copy (freed with delete[]) and its size, or null.
using TgaResourceSource = uint8_t* (*)(int id, int* size);
// Null: no resources, so such pictures fail to load.
void SetTgaResourceSource(TgaResourceSource source);

// The four characters from the name's first '.' that has no '.' on either side, capitalised,
// as one little-endian word (characters past the end count as zero); 0 for a null or empty
// name, or one without such a dot.
uint32_t PictureKind(const char* name);
// kImageGif for ".GIF", kImageJpeg for ".JPG", kImageTga for anything else.
int32_t ImageKindOfName(const char* name);

class ImageFile {
public:
    // A plain file, or the capitalised name as a member of the main picture library when no
    // such file opens. Kind 0: by the name.
    ImageFile(const char* name, int32_t kind);
    // A member of the named library (null: as the constructor above). Kind 0: by the member name.
    ImageFile(const char* library, const char* member, int32_t kind);
    // A "TGA" resource of the program.
    explicit ImageFile(int resourceId);
    // Wraps a canvas (lent, not owned) so that it can be saved as a picture of the kind.
    explicit ImageFile(Canvas* canvas, int32_t kind = kImageTga);
    // A member of a library that is open already. Kind 0: by the member name.
    ImageFile(FileEntry* openLibrary, const char* member, int32_t kind);
    // Not called by the game: the picture in the caller's bytes, which stay the caller's. Kind
    // 0: TGA.
    ImageFile(const uint8_t* data, size_t size, int32_t kind);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // The decoded picture as a canvas, null when there is none. paletteFormat is the entry format
    // of the canvas's palette (the screen's bits per pixel). GetCanvas lends the canvas this
    // object keeps (it dies with the object; a grey picture's ramp follows the format asked
    // for); TakeCanvas gives the caller one of its own, over a copy of the pixels, that shares
    // no bytes with this object.
    Canvas* GetCanvas(int32_t paletteFormat);
    [[nodiscard]] std::unique_ptr<Canvas> TakeCanvas(int32_t paletteFormat);
    // Writes the canvas as a TGA when the kind is TGA; false when nothing was written.
    [[nodiscard]] bool Save(const char* fileName);
    // An uncompressed TGA of the canvas, bottom row first; false for depths other than 15, 16,
    // 24 and 32 or when the file cannot be written.
    [[nodiscard]] bool WriteTga(const char* fileName);
    // The bytes WriteTga writes; empty when it would write nothing.
    [[nodiscard]] std::vector<uint8_t> TgaBytes();

    int32_t Kind() const { return kind_; }
    // True when there is a picture to make canvases of (one was decoded) or a canvas is wrapped.
    bool HasPicture() const;
    // The decoded picture, lent; null when there is none.
    const Picture* Decoded() const { return picture_.get(); }
    // Canvas row 0 is the picture's bottom row (a TGA stored bottom up); callers flip it.
    bool BottomUp() const { return picture_ != nullptr && picture_->bottomUp; }

private:
    void ReadAndDecode(const char* name, const char* library, FileEntry* openLibrary);
    void Decode(std::span<const uint8_t> bytes);

    int32_t kind_ = kImageTga;
    std::unique_ptr<Picture> picture_;
    std::unique_ptr<Canvas> kept_;  // GetCanvas's, over picture_'s pixels (declared after them)
    Canvas* wrapped_ = nullptr;     // the caller's
};
