#include "testkit/sprite_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

std::vector<uint8_t> WriteSprite(const SpriteImage& spec) {
    ByteWriter w;
    w.U16(spec.kind);
    w.U16(spec.width);
    w.U16(static_cast<uint32_t>(spec.rows.size()));
    w.U16(0);
    w.U8(spec.withPalette ? 1 : 0);
    w.Fill(23, 0);
    // The palette is never read by the drawing: a recognisable filler.
    if (spec.withPalette) w.Fill(1024, 0xEE);
    for (const SpriteImageRow& row : spec.rows) {
        w.U16(row.skip);
        w.U16(static_cast<uint32_t>(row.indices.size()));
        w.Bytes(row.indices);
    }
    return w.Take();
}

}  // namespace testkit
