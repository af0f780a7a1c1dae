/*
 * Reads the run-coded sprite record in two stages. ReadSprite checks the header, skips any palette
 * and records where the coded rows start and how many bytes remain. ReadSpriteRun then walks those
 * rows one by one with a caller-held offset starting at 0, checking each row against the remaining
 * bytes before handing out a pointer into the data.
 */
#include "graphics/sprite.h"

#include "core/byte_reader.h"
#include "core/debug_log.h"

bool ReadSprite(const uint8_t* data, size_t length, Sprite& out) {
    if (data == nullptr || length < kSpriteHeaderBytes) {
        // A null pointer logs 0 bytes.
        DebugPrint(1, "Sprite: %zu bytes hold no header\n", data == nullptr ? 0 : length);
        return false;
    }
    ByteReader header(data, kSpriteHeaderBytes);
    out.kind = header.U16();
    out.width = header.U16();
    out.height = header.U16();
    size_t at = kSpriteHeaderBytes;
    // A nonzero byte 8 marks a palette, which is skipped rather than read.
    if (data[8] != 0) at += kSpritePaletteBytes;
    if (at > length) {
        DebugPrint(1, "Sprite: palette runs past the %zu bytes\n", length);
        return false;
    }
    out.rows = data + at;
    // rowBytes may be 0: a header-only sprite is accepted, but then its first ReadSpriteRun fails.
    out.rowBytes = length - at;
    return true;
}

bool ReadSpriteRun(const Sprite& sprite, size_t& offset, SpriteRun& out) {
    // Both checks are written as subtractions from rowBytes, so a large offset cannot overflow
    // offset + 4.
    if (offset > sprite.rowBytes || sprite.rowBytes - offset < 4) {
        DebugPrint(1, "Sprite: coded row at %zu runs past the data\n", offset);
        return false;
    }
    ByteReader run(sprite.rows + offset, 4);
    out.skip = run.U16();
    out.count = run.U16();
    // The indices must fit after the 4-byte head; for example, with rowBytes 10 and offset 0, 6
    // bytes remain and a count of 7 is refused.
    if (sprite.rowBytes - offset - 4 < out.count) {
        DebugPrint(1, "Sprite: run of %u pixels at %zu runs past the data\n", out.count, offset);
        return false;
    }
    out.pixels = sprite.rows + offset + 4;
    // The offset moves past the head and the indices; for example, a count of 5 moves it by 9.
    offset += 4 + size_t{out.count};
    return true;
}
