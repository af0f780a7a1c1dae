// The texture library of a world (.MAP): every texture at up to three sizes, each an 8-bit image
// with its own palette, LZW-packed. The tables are read and checked once; the file stays open
// while the rasterizer loads textures, and each read seeks to an image and decodes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/brightness_tables.h"
#include "platform/files.h"

inline constexpr int kTextureImageSize = 36;
inline constexpr int kTextureRecordSize = 20;
inline constexpr int kTexturePrioritySize = 8;
inline constexpr int kMapHeaderSize = 28;
inline constexpr int kTexturePaletteSize = 1024;
// Image flags.
inline constexpr int32_t kImageColourKeyed = 1;
inline constexpr int32_t kImageAnimated = 2;
inline constexpr int32_t kImageNotSoftware = 4;
// A texture is never shrunk to fewer pixels than this on either side.
inline constexpr int kMinTextureSide = 16;
// Levels beyond the stored ones shrink the last image by 2^k; more than this is not a texture.
inline constexpr int kMaxExtraLevels = 8;
inline constexpr int kMaxImageSide = 8192;

struct TextureImage {
    int32_t width = 0;  // squared for hardware textures
    int32_t height = 0;
    int32_t flags = 0;
    int32_t animNumber = 0;
    int32_t dataOffset = 0;
    int32_t lastWord = 0;
    int32_t packedSize = 0;
    // The size the LZW stream decodes to, whatever squaring did to width and height.
    int32_t storedWidth = 0;
    int32_t storedHeight = 0;
    // False for a record refused at load: a size out of range or data outside the file.
    bool usable = true;
};

struct TextureRecord {
    int32_t levelCount = 0;   // 1 to 3
    int32_t chosenLevel = 0;  // may exceed levelCount - 1: the last image shrunk
    int32_t images[3] = {};
    // False for a record refused at load (a level count out of range, an image number past the
    // table or a refused image): the texture is read by no one, and no polygon draws with it.
    bool usable = true;
};

struct TexCoordScale {
    float u = 1;
    float v = 1;
};

struct TextureOptions {
    int format = 0;       // 0 palettised, 2 RGB555, 4 RGB565
    bool square = false;  // hardware: square textures
    int maxSide = 512;
};

class TextureLibrary {
public:
    TextureLibrary() = default;
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    // Opens the file, reads and checks its tables, chooses the levels within the budget (halved
    // for 15/16-bit textures) and keeps the file open. 'textureCount' is the geometry's count
    // (-1: the file's); the smaller one is used. False, with no tables kept, when the file cannot
    // be opened or its header or a table lies outside it. A damaged image or texture record is
    // refused alone, with a debug line: that texture is unusable, the rest loads.
    [[nodiscard]] bool Open(const std::string& path, int32_t budget, bool mipmapped,
                            const TextureOptions& options, int32_t textureCount);
    // Opens the file again over the tables read before; a budget of 0 keeps the levels.
    [[nodiscard]] bool Reopen(const std::string& path, int32_t budget, bool mipmapped,
                              const TextureOptions& options);
    void Close();
    bool IsOpen() const { return file_ != plat::HFILE_ERROR; }

    // Level choice (budget in texels of one byte).
    void ChooseLevels(int32_t budget, bool mipmapped);

    // The level's image as 8-bit indices at 'pitch' bytes per row, and its prepared palette
    // (1024 bytes). 1, or 0 when the texture, level or buffers are out of range, no library is
    // open or the image is damaged.
    int ReadTextureImage(int32_t texture, int32_t level, std::span<uint8_t> palette,
                         std::span<uint8_t> pixels, int32_t pitch, const BrightnessTable& table);
    // The same as 16-bit pixels (RGB555 or RGB565 by the texture format); pitch in bytes.
    int ReadTextureImage16(int32_t texture, int32_t level, std::span<uint16_t> pixels,
                           int32_t pitch, const BrightnessTable& table);
    // The level-0 palette, brightness-mapped only; false, with the palette untouched, when it
    // cannot be read.
    bool ReadTexturePalette(int32_t texture, std::span<uint8_t> palette,
                            const BrightnessTable& table);
    // Computes each texture's texture-coordinate scales and makes every stored level square.
    void PrepareHardwareTextures();

    int32_t TextureCount() const { return static_cast<int32_t>(textures_.size()); }
    // A texture of the library whose records were not refused.
    bool Usable(int32_t texture) const {
        return texture >= 0 && texture < TextureCount() && textures_[texture].usable;
    }
    const std::vector<TextureImage>& Images() const { return images_; }
    const std::vector<TextureRecord>& Textures() const { return textures_; }
    std::vector<TextureRecord>& Textures() { return textures_; }
    const std::vector<int32_t>& Priority() const { return priority_; }
    const std::vector<TexCoordScale>& Scales() const { return scales_; }
    size_t ScratchSize() const { return scratch_.size(); }
    bool ReducedTextures() const { return reduced_; }
    // The image a usable texture's level is read from and the shift that shrinks it.
    const TextureImage& LevelImage(int32_t texture, int32_t level, int* shift) const;

private:
    [[nodiscard]] bool ReadTables(int32_t textureCount);
    [[nodiscard]] bool CheckTexture(int32_t texture, const TextureRecord& record) const;
    void SizeScratch();
    [[nodiscard]] bool ReadPalette(const TextureImage& image, uint8_t* palette,
                                   const BrightnessTable& table, bool substitute);
    [[nodiscard]] bool Decode(const TextureImage& image, uint8_t* out, int32_t capacity);
    int32_t Cost(int32_t width, int32_t height) const;
    bool ValidLevel(int32_t texture, int32_t level) const;

    plat::FileHandle file_ = plat::HFILE_ERROR;
    TextureOptions options_;
    std::vector<TextureImage> images_;
    std::vector<TextureRecord> textures_;
    std::vector<int32_t> priority_;
    std::vector<TexCoordScale> scales_;
    std::vector<uint8_t> scratch_;
    bool reduced_ = false;
};
