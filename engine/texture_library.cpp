/*
 * Loads a texture library: Open reads the header and the image, texture, priority and packed-size
 * tables, and later calls read the palette and LZW-packed indices of one image at a time through
 * the file handle kept open. Each texture names one to three stored images, one per level, and a
 * level past the last stored one reads that image at half size per extra level. ChooseLevels sets
 * each usable texture's chosenLevel to fit a budget, weighed by Cost, and SizeScratch sizes the
 * index buffer that ReadTextureImage16 decodes into. PrepareHardwareTextures sets scales_ and
 * squares the images' drawn sizes, which ReadTextureImage16 relies on for the square option.
 */
#include "engine/texture_library.h"

#include <algorithm>
#include <cstring>

#include "core/debug_log.h"
#include "core/lzw_decoder.h"
#include "engine/le_span.h"

namespace {

bool Bad(const char* what) {
    DebugPrint(1, "World: texture library damaged: %s\n", what);
    return false;
}

// Formats 2 and 4 are the ones ReadTextureImage16 packs into 16-bit pixels; they halve the budget
// and get a scratch buffer.
bool IsHighColour(int format) {
    return format == 2 || format == 4;
}

}  // namespace

TextureLibrary::~TextureLibrary() {
    Close();
}

void TextureLibrary::Close() {
    // Only the handle and the scratch memory are released; the tables stay, so Reopen can use them
    // with a new handle.
    if (IsOpen()) plat::_lclose(file_);
    file_ = plat::HFILE_ERROR;
    scratch_.clear();
    scratch_.shrink_to_fit();
}

bool TextureLibrary::Open(const std::string& path, int32_t budget, bool mipmapped,
                          const TextureOptions& options, int32_t textureCount) {
    Close();
    // Everything from an earlier library is dropped before the file is tried, so a missing file
    // leaves an empty library.
    images_.clear();
    textures_.clear();
    priority_.clear();
    scales_.clear();
    reduced_ = false;
    options_ = options;
    file_ = plat::OpenFile(path.c_str(), plat::OF_READ);
    if (!IsOpen()) {
        DebugPrint(2, "World: no texture library %s\n", path.c_str());
        return false;
    }
    if (!ReadTables(textureCount)) {
        // Partly filled tables are cleared too, so no texture record of a damaged library
        // survives.
        Close();
        images_.clear();
        textures_.clear();
        priority_.clear();
        return false;
    }
    // Every texture gets a default scale here; only PrepareHardwareTextures gives them the images'
    // proportions.
    scales_.assign(textures_.size(), TexCoordScale{});
    ChooseLevels(budget, mipmapped);
    SizeScratch();
    return true;
}

bool TextureLibrary::Reopen(const std::string& path, int32_t budget, bool mipmapped,
                            const TextureOptions& options) {
    Close();
    options_ = options;
    file_ = plat::OpenFile(path.c_str(), plat::OF_READ);
    if (!IsOpen()) return false;
    // A budget of 0 keeps the levels chosen before; the scratch buffer Close released then stays
    // empty, and ReadTextureImage16 decodes into a buffer of its own each time.
    if (budget != 0) {
        ChooseLevels(budget, mipmapped);
        SizeScratch();
    }
    return true;
}

bool TextureLibrary::ReadTables(int32_t geometryCount) {
    const uint32_t fileSize = plat::GetFileSize(file_);
    // A failed size query or a size above 2^31 - 1 is refused, so the size and every checked end
    // fit the 32-bit offsets used for seeking.
    if (fileSize == plat::INVALID_SET_FILE_POINTER || fileSize > 0x7FFFFFFF)
        return Bad("file size");
    // Reads 'count' records of 'size' bytes at 'offset', checked against the file.
    auto read = [&](int32_t offset, int64_t count, int64_t size, std::vector<uint8_t>& out) {
        // The end is worked out in 64 bits: 1000 records of 36 bytes at offset 64 need the file to
        // reach 36064. Negative offsets and counts fail; a count of 0 succeeds without reading.
        if (offset < 0 || count < 0 || offset + count * size > int64_t{fileSize}) return false;
        out.resize(static_cast<size_t>(count * size));
        if (out.empty()) return true;
        return plat::_llseek(file_, offset, 0) == offset &&
               plat::_lread(file_, out.data(), static_cast<uint32_t>(out.size())) == out.size();
    };
    std::vector<uint8_t> header;
    if (!read(0, 1, kMapHeaderSize, header)) return Bad("header");
    LeSpan h(header);
    // Texture count at 4 and image count at 8, then the offsets of the image table (12), texture
    // table (16), priority list (20) and packed sizes (24, one 4-byte size per image).
    const int32_t fileTextures = h.I32(4), imageCount = h.I32(8);
    std::vector<uint8_t> imageBytes, textureBytes, priorityBytes, packedBytes;
    if (!read(h.I32(12), imageCount, kTextureImageSize, imageBytes)) return Bad("image table");
    if (!read(h.I32(16), fileTextures, kTextureRecordSize, textureBytes))
        return Bad("texture table");
    if (!read(h.I32(20), fileTextures, kTexturePrioritySize, priorityBytes))
        return Bad("priority list");
    if (!read(h.I32(24), imageCount, 4, packedBytes)) return Bad("packed sizes");

    LeSpan in(imageBytes), packed(packedBytes);
    // A negative image count never gets here, since read refuses it.
    images_.resize(imageCount);
    for (int32_t i = 0; i < imageCount; ++i) {
        const int64_t at = int64_t{kTextureImageSize} * i;
        TextureImage& m = images_[i];
        // The drawn size starts equal to the stored size; PrepareHardwareTextures may square width
        // and height later, while decoding keeps using the stored sizes.
        m.width = m.storedWidth = in.I32(at);
        m.height = m.storedHeight = in.I32(at + 4);
        m.flags = in.I32(at + 20);
        m.animNumber = in.I32(at + 24);
        m.dataOffset = in.I32(at + 28);
        m.lastWord = in.I32(at + 32);
        m.packedSize = packed.I32(4 * int64_t{i});
        if (m.width < 1 || m.height < 1 || m.width > kMaxImageSide || m.height > kMaxImageSide) {
            DebugPrint(1, "World: texture library: image %d refused: size %d x %d\n", i, m.width,
                       m.height);
            m.usable = false;
        } else if (m.dataOffset < 0 || m.packedSize < 0 ||
                   int64_t{m.dataOffset} + kTexturePaletteSize + m.packedSize > int64_t{fileSize}) {
            DebugPrint(
                1, "World: texture library: image %d refused: its data lies outside the file\n", i);
            m.usable = false;
        }
    }
    // A negative geometryCount takes every texture of the file; otherwise the smaller count is
    // used.
    const int32_t count = geometryCount >= 0 ? std::min(geometryCount, fileTextures) : fileTextures;
    if (geometryCount >= 0 && geometryCount != fileTextures)
        DebugPrint(1, "World: %d textures in the geometry, %d in the library; using %d\n",
                   geometryCount, fileTextures, count);
    LeSpan tx(textureBytes), pr(priorityBytes);
    textures_.resize(count);
    for (int32_t t = 0; t < count; ++t) {
        const int64_t at = int64_t{kTextureRecordSize} * t;
        TextureRecord& r = textures_[t];
        r.levelCount = tx.I32(at);
        r.chosenLevel = tx.I32(at + 4);
        for (int l = 0; l < 3; ++l)
            r.images[l] = tx.I32(at + 8 + 4 * l);
        r.usable = CheckTexture(t, r);
    }
    // Entries naming no texture of the world are dropped.
    for (int32_t p = 0; p < fileTextures; ++p) {
        const int32_t t = pr.I32(int64_t{kTexturePrioritySize} * p);
        // Repeated entries are kept, and a texture missing from the list is never shrunk or grown
        // by ChooseLevels.
        if (t >= 0 && t < count) priority_.push_back(t);
    }
    // The tables are refused unless all four readers still report Ok() after every field was read.
    return in.Ok() && tx.Ok() && pr.Ok() && packed.Ok() ? true : Bad("tables");
}

// One texture record against the image table; a debug line says why it is refused.
bool TextureLibrary::CheckTexture(int32_t t, const TextureRecord& r) const {
    // images holds three entries, so a texture has 1 to 3 stored levels, each naming a usable
    // image.
    if (r.levelCount < 1 || r.levelCount > 3) {
        DebugPrint(1, "World: texture library: texture %d refused: %d levels\n", t, r.levelCount);
        return false;
    }
    for (int l = 0; l < r.levelCount; ++l) {
        const int32_t image = r.images[l];
        if (image < 0 || static_cast<size_t>(image) >= images_.size()) {
            DebugPrint(
                1, "World: texture library: texture %d refused: level %d names image %d of %d\n", t,
                l, image, static_cast<int>(images_.size()));
            return false;
        }
        if (!images_[static_cast<size_t>(image)].usable) {
            DebugPrint(1, "World: texture library: texture %d refused: its image %d was refused\n",
                       t, image);
            return false;
        }
    }
    return true;
}

int32_t TextureLibrary::Cost(int32_t width, int32_t height) const {
    // With the square option a texture costs its larger side squared: 64 x 16 costs 4096 rather
    // than 1024.
    if (options_.square) {
        const int32_t side = std::max(width, height);
        return side * side;
    }
    return width * height;
}

void TextureLibrary::ChooseLevels(int32_t budget, bool mipmapped) {
    // For formats 2 and 4 the budget is halved, so every pixel of cost below weighs double.
    int64_t b = IsHighColour(options_.format) ? budget / 2 : budget;
    const int32_t s = options_.maxSide;
    // Pass 1: the smallest stored level, one further when even that is too large.
    for (TextureRecord& t : textures_) {
        if (!t.usable) continue;
        // Each usable texture starts at its last stored level and is charged its cost plus 1024; a
        // level still wider or taller than maxSide goes one level further and three quarters of
        // the cost come back: 256 x 256 with maxSide 128 is charged 66560, then 49152 returns.
        t.chosenLevel = t.levelCount - 1;
        const TextureImage& m = images_[t.images[t.chosenLevel]];
        const int32_t cost = Cost(m.width, m.height);
        b -= cost + 1024;
        if (m.width > s || m.height > s) {
            t.chosenLevel += 1;
            b += cost - cost / 4;
        }
    }
    if (b < 0) {
        // Shrink from the least important texture, one level per texture per sweep.
        bool changed = true;
        // Each sweep lowers every texture at most one level, least important first, and stops as
        // soon as the budget is met; a sweep in which nothing could shrink ends the loop, possibly
        // still over budget.
        while (b < 0 && changed) {
            changed = false;
            for (size_t p = priority_.size(); p-- > 0 && b < 0;) {
                TextureRecord& t = textures_[priority_[p]];
                if (!t.usable) continue;
                const int32_t c = t.chosenLevel;
                // k is the stored level read and c - k the halvings beyond it: at level 4 of a
                // three-level texture, stored level 2 is halved twice, so w and h are the current
                // size.
                const int32_t k = std::min(c, t.levelCount - 1);
                if (c - k >= kMaxExtraLevels) continue;
                const TextureImage& m = images_[t.images[k]];
                const int32_t w = m.width >> (c - k), h = m.height >> (c - k);
                // A halving that would take width or height below kMinTextureSide is not taken;
                // the refund is the cost of the current size minus that of half of it.
                if (w / 2 < kMinTextureSide || h / 2 < kMinTextureSide) continue;
                t.chosenLevel = c + 1;
                b += Cost(w, h) - Cost(w / 2, h / 2);
                changed = true;
            }
        }
        // Once shrinking was needed, nothing grows back.
        return;
    }
    // Grow from the most important texture, in two sweeps.
    for (int sweep = 0; sweep < 2; ++sweep)
        for (int32_t index : priority_) {
            TextureRecord& t = textures_[index];
            const int32_t c = t.chosenLevel;
            // Only a texture on a stored level other than the first can grow; one pushed past its
            // stored levels in the first pass stays there.
            if (!t.usable || c <= 0 || c >= t.levelCount) continue;
            const TextureImage& up = images_[t.images[c - 1]];
            if (up.width > s || up.height > s) continue;
            // Mipmapped, the larger level is charged in full plus 1024; otherwise only its
            // difference from the level it replaces.
            const int64_t cost =
                mipmapped ? int64_t{Cost(up.width, up.height)} + 1024
                          : int64_t{Cost(up.width, up.height)} -
                                Cost(images_[t.images[c]].width, images_[t.images[c]].height);
            // The cost must stay strictly below what is left. Two sweeps let a texture rise two
            // levels, the second rise only after every more important texture has had its first.
            if (cost < b) {
                t.chosenLevel = c - 1;
                b -= cost;
            }
        }
}

void TextureLibrary::SizeScratch() {
    scratch_.clear();
    // The buffer holds the largest stored image among the stored levels the textures read from,
    // measured in stored pixels.
    if (!IsHighColour(options_.format)) return;
    size_t largest = 0;
    for (const TextureRecord& t : textures_) {
        if (!t.usable) continue;
        const TextureImage& m = images_[t.images[std::min(t.chosenLevel, t.levelCount - 1)]];
        largest = std::max(largest, static_cast<size_t>(m.storedWidth) * m.storedHeight);
    }
    scratch_.resize(largest);
}

const TextureImage& TextureLibrary::LevelImage(int32_t texture, int32_t level, int* shift) const {
    const TextureRecord& t = textures_[texture];
    // A level past the last stored one reads that one with halvings: level 4 of a three-level
    // texture gives images[2] and shift 2.
    const int32_t k = std::min(level, t.levelCount - 1);
    *shift = level - k;
    return images_[t.images[k]];
}

bool TextureLibrary::ValidLevel(int32_t texture, int32_t level) const {
    if (!Usable(texture) || level < 0) return false;
    // Valid levels reach kMaxExtraLevels past the last stored one.
    return level - (textures_[texture].levelCount - 1) <= kMaxExtraLevels;
}

bool TextureLibrary::ReadPalette(const TextureImage& image, uint8_t* palette,
                                 const BrightnessTable& table, bool substitute) {
    // kTexturePaletteSize bytes at dataOffset, taken as 256 four-byte entries whose first three
    // bytes go through the brightness table; the fourth is left as read.
    if (plat::_llseek(file_, image.dataOffset, 0) != image.dataOffset ||
        plat::_lread(file_, palette, kTexturePaletteSize) != kTexturePaletteSize)
        return false;
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = palette + 4 * i;
        e[0] = table[e[0]];
        e[1] = table[e[1]];
        e[2] = table[e[2]];
        if (!substitute) continue;
        // Black would read as the colour key once magenta has become black.
        if (e[0] == 0 && e[1] == 0 && e[2] == 0) e[0] = e[1] = e[2] = 1;
        // The magenta test comes after the black one, so a magenta turned black is not then raised
        // to 1.
        if (e[0] == 255 && e[1] == 0 && e[2] == 255) e[0] = e[2] = 0;
    }
    return true;
}

bool TextureLibrary::Decode(const TextureImage& image, uint8_t* out, int32_t capacity) {
    const int32_t start = image.dataOffset + kTexturePaletteSize;
    if (plat::_llseek(file_, start, 0) != start) return false;
    // Exactly storedWidth x storedHeight bytes must come out; the output span is cut to capacity.
    const int32_t wanted = image.storedWidth * image.storedHeight;
    const int32_t written = LzwDecode(LzwSource::FromFile(file_, image.packedSize),
                                      {out, static_cast<size_t>(std::min(capacity, wanted))});
    if (written != wanted) {
        DebugPrint(1, "World: texture image at %d decodes to %d bytes, not %d\n", image.dataOffset,
                   written, wanted);
        return false;
    }
    return true;
}

int TextureLibrary::ReadTextureImage(int32_t texture, int32_t level, std::span<uint8_t> palette,
                                     std::span<uint8_t> pixels, int32_t pitch,
                                     const BrightnessTable& table) {
    if (!IsOpen() || !ValidLevel(texture, level) || palette.size() < kTexturePaletteSize ||
        pixels.empty())
        return 0;
    int shift = 0;
    const TextureImage& m = LevelImage(texture, level, &shift);
    const int32_t w = m.storedWidth, h = m.storedHeight;
    const int32_t step = 1 << shift;
    const int32_t outW = w / step, outH = h / step;
    // The last row needs only outW bytes, so the buffer needs pitch x (outH - 1) + outW; with
    // pitch at least w that is at least w x h, the room Decode is given below.
    if (outW < 1 || outH < 1 || pitch < outW ||
        pixels.size() < static_cast<size_t>(pitch) * (outH - 1) + outW)
        return 0;
    if (shift == 0) {
        if (!ReadPalette(m, palette.data(), table, true)) return 0;
        if (!Decode(m, pixels.data(), w * h)) return 0;
        // Rows spread from the last one up, so none is overwritten before it has moved.
        if (pitch != w)
            for (int32_t r = h - 1; r > 0; --r)
                std::memmove(pixels.data() + static_cast<size_t>(r) * pitch,
                             pixels.data() + static_cast<size_t>(r) * w, w);
        return 1;
    }
    // Beyond the stored levels the whole stored image is decoded and the top-left pixel of each
    // step x step block kept: at shift 1, output (x, y) is stored (2x, 2y). reduced_ is set even
    // if the read then fails.
    reduced_ = true;
    std::vector<uint8_t> full(static_cast<size_t>(w) * h);
    if (!ReadPalette(m, palette.data(), table, true)) return 0;
    if (!Decode(m, full.data(), w * h)) return 0;
    for (int32_t y = 0; y < outH; ++y)
        for (int32_t x = 0; x < outW; ++x)
            pixels[static_cast<size_t>(y) * pitch + x] =
                full[static_cast<size_t>(y * step) * w + x * step];
    return 1;
}

int TextureLibrary::ReadTextureImage16(int32_t texture, int32_t level, std::span<uint16_t> pixels,
                                       int32_t pitch, const BrightnessTable& table) {
    if (!IsOpen() || !ValidLevel(texture, level) || pixels.empty()) return 0;
    int shift = 0;
    const TextureImage& m = LevelImage(texture, level, &shift);
    const int32_t w = m.storedWidth, h = m.storedHeight;
    const int32_t step = 1 << shift;
    int32_t outW = w / step, outH = h / step;
    if (shift == 0 && options_.square) {
        // The picture fills the top-left part of the square surface.
        const TexCoordScale& s = scales_[texture];
        // After PrepareHardwareTextures width is the larger side and s.u is the picture's width
        // over it, so the product gives back its own size: a 64 x 32 picture has scales 1 and 0.5,
        // and 64 x 0.5 gives 32 rows.
        outW = std::min(w, static_cast<int32_t>(static_cast<float>(m.width) * s.u));
        outH = std::min(h, static_cast<int32_t>(static_cast<float>(m.height) * s.v));
    }
    // pitch counts bytes; a row holds pitch / 2 pixels.
    const int32_t rowPixels = pitch / 2;
    if (outW < 1 || outH < 1 || rowPixels < outW ||
        pixels.size() < static_cast<size_t>(rowPixels) * (outH - 1) + outW)
        return 0;
    if (shift) reduced_ = true;
    uint8_t palette[kTexturePaletteSize];
    if (!ReadPalette(m, palette, table, true)) return 0;
    std::vector<uint8_t> local;
    uint8_t* indices = scratch_.data();
    // A scratch buffer too small for the whole stored image, as for a level other than the chosen
    // one or one that Close released, is replaced by a local buffer.
    if (scratch_.size() < static_cast<size_t>(w) * h) {
        local.resize(static_cast<size_t>(w) * h);
        indices = local.data();
    }
    if (!Decode(m, indices, w * h)) return 0;
    uint16_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t r = palette[4 * i], g = palette[4 * i + 1], b = palette[4 * i + 2];
        // Format 2 packs 5-5-5, the other 5-6-5: r 255, g 128, b 0 gives (31 << 11) | (32 << 5) =
        // 0xFC00.
        colours[i] = options_.format == 2
                         ? static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                         : static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }
    for (int32_t y = 0; y < outH; ++y)
        for (int32_t x = 0; x < outW; ++x)
            pixels[static_cast<size_t>(y) * rowPixels + x] =
                colours[indices[static_cast<size_t>(y * step) * w + x * step]];
    return 1;
}

bool TextureLibrary::ReadTexturePalette(int32_t texture, std::span<uint8_t> palette,
                                        const BrightnessTable& table) {
    if (!IsOpen() || !Usable(texture) || palette.size() < kTexturePaletteSize) return false;
    // The palette of the texture's first image is read without the black and magenta substitution,
    // into a local array so the caller's buffer changes only on success.
    const TextureImage& m = images_[textures_[texture].images[0]];
    uint8_t read[kTexturePaletteSize];
    if (!ReadPalette(m, read, table, false)) return false;
    std::memcpy(palette.data(), read, sizeof read);
    return true;
}

void TextureLibrary::PrepareHardwareTextures() {
    // Each scale is width and height over the larger side of the first image, so the longer axis
    // gets 1.
    scales_.assign(textures_.size(), TexCoordScale{});
    for (size_t t = 0; t < textures_.size(); ++t) {
        if (!textures_[t].usable) continue;
        const TextureImage& m = images_[textures_[t].images[0]];
        const float side = static_cast<float>(std::max(m.width, m.height));
        scales_[t] = {static_cast<float>(m.width) / side, static_cast<float>(m.height) / side};
    }
    for (const TextureRecord& t : textures_)
        for (int l = 0; t.usable && l < t.levelCount; ++l) {
            TextureImage& m = images_[t.images[l]];
            // Only the drawn sizes become square; storedWidth and storedHeight stay, so decoding
            // still reads the stored picture.
            m.width = m.height = std::max(m.width, m.height);
        }
}
