// A picture read from a TGA, GIF or JPEG file, a library member or a "TGA" resource of the
// program, turned into a canvas of its own pixel format; and the TGA writer of screen dumps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Canvas;
struct FileEntry;

// Where the program's "TGA" resources come from: the window system's resource reader, which
// start-up registers. Gives a heap copy (freed with delete[]) and its size, or null.
using TgaResourceSource = uint8_t* (*)(int id, int* size);
// Null: no resources, so such pictures fail to load.
void SetTgaResourceSource(TgaResourceSource source);

enum ImageKind : int32_t { kImageTga = 1, kImageGif = 2, kImageJpeg = 3 };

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
    // Wraps a canvas (not owned) so that it can be saved.
    explicit ImageFile(Canvas* canvas);
    // A TGA or GIF member of a library that is open already; a JPEG is not handled.
    ImageFile(FileEntry* openLibrary, const char* member, int32_t kind);
    // A copy of the caller's TGA bytes; any other kind reads nothing.
    ImageFile(const uint8_t* data, size_t size, int32_t kind);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // The decoded picture, null when there is no data or it cannot be decoded. paletteFormat is
    // the entry format of the canvas's palette (the screen's bits per pixel). GetCanvas lends
    // the canvas this object keeps (it dies with the object); TakeCanvas gives the caller one of
    // its own that shares no bytes with this object.
    Canvas* GetCanvas(int32_t paletteFormat);
    [[nodiscard]] std::unique_ptr<Canvas> TakeCanvas(int32_t paletteFormat);
    // Writes the canvas as a TGA when the kind is TGA; false when nothing was written.
    [[nodiscard]] bool Save(const char* fileName);
    // An uncompressed TGA of the canvas, bottom row first; false for depths other than 15, 16,
    // 24 and 32 or when the file cannot be written.
    [[nodiscard]] bool WriteTga(const char* fileName);

    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t mapFirst = 0;
    int32_t mapLength = 0;
    const uint8_t* colorMap = nullptr;  // 3 bytes an entry; inside the data or the GIF's map
    uint8_t* data = nullptr;            // the TGA file's bytes, or a GIF's 8-bit pixels
    size_t dataSize = 0;
    Canvas* canvas = nullptr;
    int32_t ownsData = 0;
    int32_t keepsCanvas = 0;
    int32_t bottomUp = 0;
    int32_t kind = kImageTga;

private:
    void ReadData(const char* name, const char* library, FileEntry* openLibrary);
    void TakeData(uint8_t* bytes, size_t size);
    void DecodeGifData();
    Canvas* MakeCanvas(bool handOver, int32_t paletteFormat);
    Canvas* MakeTgaCanvas(int32_t paletteFormat, bool ownPixels);
    Canvas* MakeGifCanvas(int32_t paletteFormat, bool ownPixels);

    std::vector<uint8_t> gifMap_;  // the GIF's red, green, blue map, kept with the picture
};
