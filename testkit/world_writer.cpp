/*
 * Serialises the kit's world structures into the XYZ, BSP, GZA, MAP, ATM, SND, CLS and STR
 * layouts, and builds small sample worlds to feed them. Most writers first compute each table's
 * offset from element counts and fixed record sizes. They then write a header holding those
 * offsets, followed by the tables in the same order, so a record whose written size differs from
 * the assumed one shifts every later offset. Floats are stored as raw 32-bit patterns.
 */
#include "testkit/world_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

#include "testkit/byte_writer.h"
#include "testkit/sound_block_writer.h"

namespace testkit {
namespace {

// Copies the float's bit pattern unchanged, with no numeric conversion.
uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void F32(ByteWriter& w, float f) {
    w.U32(FloatBits(f));
}
void Vec(ByteWriter& w, const KitVec3& v) {
    F32(w, v.x);
    F32(w, v.y);
    F32(w, v.z);
}
// The 12-byte polygon record: four 16-bit fields, then the 32-bit id word. The casts keep only the
// low 16 bits of the narrower fields.
void Polygon(ByteWriter& w, const KitPolygon& p) {
    w.U16(static_cast<uint16_t>(p.cornerCount));
    w.U16(p.firstCorner);
    w.U16(static_cast<uint16_t>(p.planeWord));
    w.U16(static_cast<uint16_t>(p.texture));
    w.U32(static_cast<uint32_t>(p.idWord));
}
// Pads with zeros up to an absolute size and never truncates, so a record already past 'size'
// stays longer.
void PadTo(ByteWriter& w, size_t size) {
    if (w.Size() < size) w.Fill(size - w.Size(), 0);
}

// The 68-byte object record.
void Object(ByteWriter& w, const KitObject& o) {
    // The seven words and the centre fill 40 bytes; the rest of the 68 is zero.
    const size_t start = w.Size();
    w.U32(o.vertexCount);
    w.U32(o.firstVertex);
    w.U32(o.firstUv);
    w.U32(o.firstCorner);
    w.U32(o.polygonCount);
    w.U32(o.firstPolygon);
    w.U32(o.flags);
    Vec(w, o.centre);
    PadTo(w, start + 68);
}

}  // namespace

// Layout: a 96-byte header, 68 bytes per static object, 284 per moving one, one 4-byte key offset
// per moving object and 32 bytes per path key. Then come vertices (12 bytes each), uvs (8),
// polygons (12), corners (2) and the extra table. With one static object and one moving object
// holding two keys, keyTable = 96 + 68 + 284 = 448, the keys start at 452 and the vertices at 516.
std::vector<uint8_t> WriteXyz(const XyzFile& f) {
    const size_t staticBytes = f.statics.size() * 68;
    const size_t movingBytes = f.moving.size() * 284;
    const size_t keyTable = 96 + staticBytes + movingBytes;
    size_t at = keyTable + 4 * f.moving.size();
    std::vector<size_t> keyOffsets;
    for (const KitMovingObject& m : f.moving) {
        keyOffsets.push_back(at);
        // Each key is time, position, axis and angle: 4 + 12 + 12 + 4 = 32 bytes.
        at += 32 * m.keys.size();
    }
    const size_t vertexOffset = at;
    const size_t uvOffset = vertexOffset + 12 * f.vertices.size();
    const size_t polygonOffset = uvOffset + 8 * f.uvs.size();
    const size_t cornerOffset = polygonOffset + 12 * f.polygons.size();
    const size_t extraOffset = cornerOffset + 2 * f.corners.size();

    ByteWriter w;
    w.U32(0);
    w.U32(f.idCount);                                       // @4
    w.U32(f.firstObjectId);                                 // @8
    w.U32(static_cast<uint32_t>(f.statics.size()));         // @12
    w.U32(static_cast<uint32_t>(f.moving.size()));          // @16
    w.U32(static_cast<uint32_t>(keyTable));                 // @20
    w.U32(static_cast<uint32_t>(f.vertices.size()));        // @24
    w.U32(static_cast<uint32_t>(vertexOffset));             // @28
    w.U32(0);                                               // @32
    w.U32(static_cast<uint32_t>(uvOffset));                 // @36
    w.U32(static_cast<uint32_t>(f.polygons.size()));        // @40
    w.U32(static_cast<uint32_t>(polygonOffset));            // @44
    w.U32(static_cast<uint32_t>(f.corners.size()));         // @48
    w.U32(static_cast<uint32_t>(cornerOffset));             // @52
    // Counts the extra table in 32-bit words; its bytes are written whole at extraOffset.
    w.U32(static_cast<uint32_t>(f.extraTable.size() / 4));  // @56
    w.U32(static_cast<uint32_t>(extraOffset));              // @60
    w.U32(f.textureCount);                                  // @64
    PadTo(w, 96);
    for (const KitObject& o : f.statics)
        Object(w, o);
    // Each moving record starts with the 68-byte object record and is padded to fixed offsets, so
    // its later fields land at the offsets the comments give.
    for (const KitMovingObject& m : f.moving) {
        const size_t start = w.Size();
        Object(w, m.object);
        for (float e : m.base)
            F32(w, e);  // @68
        PadTo(w, start + 144);
        w.U32(m.currentKey);  // @144
        // These words start at 148, so the keyCount below lands at 168 only when poolState writes
        // five words.
        for (int32_t s : m.poolState)
            w.U32(s);                                                                // @148
        // A keyCount of -1 stores the number of keys actually given.
        w.U32(m.keyCount != -1 ? m.keyCount : static_cast<int32_t>(m.keys.size()));  // @168
        w.U32(0x7EADBEEF);  // @172: replaced at load
        PadTo(w, start + 212);
        // Sixteen zero floats fill 212 to 275; lastWord ends at 280 and the padding fills the last
        // 4 bytes.
        for (int i = 0; i < 16; ++i)
            F32(w, 0);      // @212
        w.U32(m.lastWord);  // @276
        PadTo(w, start + 284);
    }
    // The key offset table sits at keyTable; a non-negative keyOffsetOverride is written in place
    // of the computed offset.
    for (size_t i = 0; i < f.moving.size(); ++i) {
        const int32_t o = f.moving[i].keyOffsetOverride;
        w.U32(o >= 0 ? static_cast<uint32_t>(o) : static_cast<uint32_t>(keyOffsets[i]));
    }
    // Keys are written in the order of the moving objects, the same order keyOffsets was computed
    // in.
    for (const KitMovingObject& m : f.moving)
        for (const KitPathKey& k : m.keys) {
            F32(w, k.time);
            Vec(w, k.position);
            Vec(w, k.axis);
            F32(w, k.angle);
        }
    for (const KitVec3& v : f.vertices)
        Vec(w, v);
    for (const KitUv& uv : f.uvs) {
        F32(w, uv.u);
        F32(w, uv.v);
    }
    for (const KitPolygon& p : f.polygons)
        Polygon(w, p);
    for (int16_t c : f.corners)
        w.U16(static_cast<uint16_t>(c));
    w.Bytes(f.extraTable);
    return w.Take();
}

// Layout: 56 header bytes (a zero word, the file size and six offset/size pairs), then vertices
// (12 bytes), corners (2), uvs (8), planes (20), polygons (12) and nodes (36). The box room has 8
// vertices, 24 corners and uvs, and 6 of the rest. Its tables start at 56, 152, 200, 392, 512 and
// 584, and the file size is 800.
std::vector<uint8_t> WriteBsp(const BspFile& f) {
    const size_t sizes[6] = {12 * f.vertices.size(), 2 * f.corners.size(),   8 * f.uvs.size(),
                             20 * f.planes.size(),   12 * f.polygons.size(), 36 * f.nodes.size()};
    size_t offsets[6];
    size_t at = 56;
    for (int i = 0; i < 6; ++i) {
        offsets[i] = at;
        at += sizes[i];
    }
    ByteWriter w;
    w.U32(0);
    w.U32(f.fileSizeOverride >= 0 ? static_cast<uint32_t>(f.fileSizeOverride)
                                  : static_cast<uint32_t>(at));
    for (int i = 0; i < 6; ++i) {
        w.U32(static_cast<uint32_t>(offsets[i]));
        w.U32(static_cast<uint32_t>(sizes[i]));
    }
    for (const KitVec3& v : f.vertices)
        Vec(w, v);
    for (int16_t c : f.corners)
        w.U16(static_cast<uint16_t>(c));
    for (const KitUv& uv : f.uvs) {
        F32(w, uv.u);
        F32(w, uv.v);
    }
    for (const KitPlane& p : f.planes) {
        Vec(w, p.normal);
        F32(w, p.distance);
        w.U32(p.kind);
    }
    for (const KitPolygon& p : f.polygons)
        Polygon(w, p);
    // A node is four 16-bit fields, the first polygon and its two box corners: 8 + 4 + 24 = 36
    // bytes.
    for (const KitNode& n : f.nodes) {
        w.U16(static_cast<uint16_t>(n.plane));
        w.U16(static_cast<uint16_t>(n.positive));
        w.U16(static_cast<uint16_t>(n.negative));
        w.U16(static_cast<uint16_t>(n.polygonCount));
        w.U32(n.firstPolygon);
        Vec(w, n.boxMin);
        Vec(w, n.boxMax);
    }
    return w.Take();
}

// Sums Newell's terms over each edge from the previous point to the current one, wrapping from the
// last point to the first, so the normal follows the right-hand rule over the point order. For
// (0,0,0), (1,0,0), (1,1,0), (0,1,0), only the edge from (1,1,0) to (0,1,0) adds to nz, giving 2.
// That normalises to (0,0,1), with distance 0.
KitPlane NewellPlane(const std::vector<KitVec3>& pts) {
    double nx = 0, ny = 0, nz = 0;
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const KitVec3& p = pts[(i + n - 1) % n];
        const KitVec3& c = pts[i];
        nx -= (double(c.y) - p.y) * (double(c.z) + p.z);
        ny += (double(c.x) - p.x) * (double(c.z) + p.z);
        nz -= (double(c.x) - p.x) * (double(c.y) + p.y);
    }
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Degenerate or collinear points give a zero vector, which stays zero rather than dividing by
    // zero; the distance is then 0.
    if (len != 0) {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    KitPlane plane;
    plane.normal = {float(nx), float(ny), float(nz)};
    const KitVec3& last = pts.back();
    // The distance is the unit normal dotted with a point of the polygon, here the last one.
    plane.distance = float(nx * last.x + ny * last.y + nz * last.z);
    plane.kind = 6;
    return plane;
}

// Word id / 32 holds the id's bit id % 32, and the vector grows with zero words as needed: id 37
// sets bit 5 of word 1.
void SetIdBit(std::vector<uint32_t>& words, int id) {
    const size_t word = static_cast<size_t>(id) >> 5;
    if (words.size() <= word) words.resize(word + 1, 0);
    words[word] |= 1u << (id & 31);
}

// Layout: the zone count and header words, one 16-byte box per zone, one 12-byte triple per zone,
// then the 'always' set, the 'second' set and each zone's set. Every set is exactly 'words' words
// long. The word count defaults to idBits rounded up to whole words, so 33 bits need 2. A shorter
// set is padded with zero words and a longer one is cut off.
std::vector<uint8_t> WriteGza(const GzaFile& f) {
    const int32_t words = f.words >= 0 ? f.words : (f.idBits + 31) / 32;
    const size_t zones = f.zoneSets.size();
    auto set = [&](ByteWriter& w, const std::vector<uint32_t>& bits) {
        for (int32_t i = 0; i < words; ++i)
            w.U32(static_cast<size_t>(i) < bits.size() ? bits[i] : 0);
    };
    ByteWriter w;
    w.U32(static_cast<uint32_t>(zones));  // @0
    w.Fill(12, 0xEE);                     // @4-15: replaced at load
    w.U32(f.idBits);                      // @16
    w.U32(words);                         // @20
    w.U32(0xEEEEEEEE);                    // @24
    w.U32(f.secondBits);                  // @28
    // The second set uses the same word count as the first, whatever secondBits holds.
    w.U32(words);                         // @32
    w.Fill(20, 0xEE);                     // @36-55
    for (size_t z = 0; z < zones; ++z) {
        const std::array<float, 4> box = z < f.boxes.size() ? f.boxes[z] : std::array<float, 4>{};
        for (float b : box)
            F32(w, b);
    }
    // Each zone repeats the bit count and word count of the first set.
    for (size_t z = 0; z < zones; ++z) {
        w.U32(f.idBits);
        w.U32(words);
        w.U32(0xEEEEEEEE);
    }
    set(w, f.always);
    set(w, f.second);
    for (const std::vector<uint32_t>& zone : f.zoneSets)
        set(w, zone);
    return w.Take();
}

// Encodes the bytes as nine-bit LZW literals: a clear code 256 first and again after every 200
// literals, each byte as its own code, and the end code 257. The resets keep the table a standard
// decoder builds below 512 entries, so nine bits stay the code width. Codes are packed least
// significant bit first from bit 0 of each byte. Empty input gives just 256 and 257, which is 18
// bits in 3 bytes.
std::vector<uint8_t> LzwLiteralStream(const std::vector<uint8_t>& indices) {
    std::vector<int> codes{256};
    int run = 0;
    for (uint8_t b : indices) {
        if (run == 200) {
            codes.push_back(256);
            run = 0;
        }
        codes.push_back(b);
        ++run;
    }
    codes.push_back(257);
    std::vector<uint8_t> out;
    size_t bits = 0;
    for (int code : codes)
        for (int i = 0; i < 9; ++i, ++bits) {
            if (bits % 8 == 0) out.push_back(0);
            if ((code >> i) & 1) out.back() |= static_cast<uint8_t>(1u << (bits % 8));
        }
    return out;
}

// Layout: a 28-byte header, 36 bytes per image record, 20 per texture record, 8 per priority entry
// and one 4-byte stream size per image. Each image's palette and stream follow. The data offsets
// allow 1024 palette bytes before each stream, so they hold only for 1024-byte palettes.
std::vector<uint8_t> WriteMap(const MapFile& f) {
    std::vector<std::vector<uint8_t>> streams;
    for (const MapImage& image : f.images) {
        std::vector<uint8_t> s = LzwLiteralStream(image.indices);
        // A damaged stream keeps its first half, and the size table below records the shortened
        // length.
        if (image.damageStream) s.resize(s.size() / 2);
        streams.push_back(std::move(s));
    }
    const size_t imageTable = 28;
    const size_t textureTable = imageTable + 36 * f.images.size();
    const size_t priority = textureTable + 20 * f.textures.size();
    const size_t packed = priority + 8 * f.priority.size();
    size_t at = packed + 4 * f.images.size();
    std::vector<size_t> dataOffsets;
    for (const std::vector<uint8_t>& s : streams) {
        dataOffsets.push_back(at);
        at += 1024 + s.size();
    }
    ByteWriter w;
    w.U32(0);
    w.U32(static_cast<uint32_t>(f.textures.size()));  // @4
    w.U32(static_cast<uint32_t>(f.images.size()));    // @8
    w.U32(static_cast<uint32_t>(imageTable));         // @12
    w.U32(static_cast<uint32_t>(textureTable));       // @16
    w.U32(static_cast<uint32_t>(priority));           // @20
    w.U32(static_cast<uint32_t>(packed));             // @24
    for (size_t i = 0; i < f.images.size(); ++i) {
        const MapImage& m = f.images[i];
        w.U32(m.width);
        w.U32(m.height);
        // Image record: width, height and 12 zero bytes, then flags, animation number, data offset
        // and last word at 20 to 35.
        w.Fill(12, 0);
        w.U32(m.flags);                                // @20
        w.U32(m.animNumber);                           // @24
        w.U32(static_cast<uint32_t>(dataOffsets[i]));  // @28
        w.U32(m.lastWord);                             // @32
    }
    // The 20-byte texture record size holds when t.images writes three words after the two counts.
    for (const MapTexture& t : f.textures) {
        w.U32(t.levelCount);
        w.U32(t.chosenLevel);
        for (int32_t image : t.images)
            w.U32(image);
    }
    for (int32_t p : f.priority) {
        w.U32(p);
        w.U32(0);
    }
    for (const std::vector<uint8_t>& s : streams)
        w.U32(static_cast<uint32_t>(s.size()));
    for (size_t i = 0; i < f.images.size(); ++i) {
        w.Bytes(std::vector<uint8_t>(f.images[i].palette.begin(), f.images[i].palette.end()));
        w.Bytes(streams[i]);
    }
    return w.Take();
}

namespace {

// The distinct symbols of a stream in increasing order: the code of a symbol is its place.
std::vector<uint16_t> StreamSymbols(const AtmStream& s) {
    std::vector<uint16_t> all;
    for (const AtmFrame& f : s.frames)
        all.insert(all.end(), f.symbols.begin(), f.symbols.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    if (all.empty()) all.push_back(0);
    return all;
}

// 16-bit codes packed most significant bit first into 32-bit words stored low byte first.
std::vector<uint8_t> PackCodes(const std::vector<uint16_t>& codes) {
    std::vector<uint32_t> words;
    int used = 32;
    for (uint16_t code : codes)
        for (int b = 15; b >= 0; --b) {
            if (used == 32) {
                words.push_back(0);
                used = 0;
            }
            if ((code >> b) & 1) words.back() |= 1u << (31 - used);
            ++used;
        }
    ByteWriter w;
    for (uint32_t word : words)
        w.U32(word);
    return w.Take();
}

}  // namespace

// Layout: a 64-byte header with width, height, frame count and period. Each frame then has a flag
// word with its flags in the top byte, and up to three sections (code table, palette, image), each
// led by its byte length. The code table lists every symbol of the whole stream, so image codes
// index one sorted table across frames. A table of 3 symbols takes 2 + 2 + 6 = 10 bytes.
std::vector<uint8_t> WriteAtmStream(const AtmStream& s) {
    const std::vector<uint16_t> table = StreamSymbols(s);
    ByteWriter w;
    w.U32(0);
    w.U32(s.width);                                 // @4
    w.U32(s.height);                                // @8
    w.U32(static_cast<uint32_t>(s.frames.size()));  // @12
    w.U32(s.periodMs);                              // @16
    PadTo(w, 64);
    for (const AtmFrame& f : s.frames) {
        uint32_t flags = 0;
        if (f.codeTable) flags |= 0x40;
        if (!f.palette.empty()) flags |= 0x01;
        if (f.image) flags |= 0x02;
        w.U32(flags << 24);
        if (f.codeTable) {
            w.U32(static_cast<uint32_t>(2 + 2 + 2 * table.size()));
            w.U8(16);  // Lmin
            w.U8(16);  // Lmax
            w.U16(static_cast<uint32_t>(table.size()));
            for (uint16_t sym : table)
                w.U16(sym);
        }
        if (!f.palette.empty()) {
            ByteWriter p;
            p.U16(static_cast<uint32_t>(f.palette.size()));
            // The section starts with the number of runs; each run is a skip byte, a count byte
            // and three bytes per entry.
            for (const AtmPaletteRun& run : f.palette) {
                p.U8(static_cast<uint8_t>(run.skip));
                p.U8(static_cast<uint8_t>(run.entries.size() & 0xFF));
                for (const std::array<uint8_t, 3>& e : run.entries) {
                    p.U8(e[0]);
                    p.U8(e[1]);
                    p.U8(e[2]);
                }
            }
            w.U32(static_cast<uint32_t>(p.Size()));
            w.Bytes(p.Take());
        }
        if (f.image) {
            std::vector<uint16_t> codes;
            for (uint16_t sym : f.symbols)
                codes.push_back(static_cast<uint16_t>(
                    std::lower_bound(table.begin(), table.end(), sym) - table.begin()));
            std::vector<uint8_t> packed = PackCodes(codes);
            w.U32(static_cast<uint32_t>(packed.size()));
            w.Bytes(packed);
        }
    }
    return w.Take();
}

// Layout: a 64-byte header, a 464-byte record per animation from offset 64, a zeroed work area of
// two bytes per symbol of the largest frame plus one, then the streams back to back. With two
// animations whose largest frame has 99 symbols, work = 64 + 928 = 992 and the first stream starts
// at 992 + 200 = 1192.
std::vector<uint8_t> WriteAtm(const AtmFile& f) {
    // Starting at 1 keeps the work area at least 2 bytes even when there are no frames.
    size_t largest = 1;
    for (const AtmAnimation& a : f.animations)
        for (const AtmFrame& fr : a.stream.frames)
            largest = std::max(largest, fr.symbols.size() + 1);
    const size_t records = 64;
    const size_t work = records + 464 * f.animations.size();
    size_t at = work + 2 * largest;
    std::vector<std::vector<uint8_t>> streams;
    std::vector<size_t> streamOffsets;
    for (const AtmAnimation& a : f.animations) {
        streams.push_back(WriteAtmStream(a.stream));
        streamOffsets.push_back(at);
        at += streams.back().size();
    }
    ByteWriter w;
    w.U32(0);
    w.U32(static_cast<uint32_t>(f.animations.size()));  // @4
    w.U32(static_cast<uint32_t>(records));              // @8
    w.U32(0);
    w.U32(static_cast<uint32_t>(work));  // @16
    PadTo(w, 64);
    for (size_t i = 0; i < f.animations.size(); ++i) {
        const AtmAnimation& a = f.animations[i];
        const size_t start = w.Size();
        w.U32(a.width);
        w.U32(a.height);
        w.Fill(12, 0);
        w.U32(a.flags);  // @20
        w.U32(0);
        w.U32(0x7EADBEEF);       // @28: replaced at load
        w.U32(0);                // @32
        w.U32(a.playFlags);      // @36
        w.U32(7);                // @40: zeroed at load
        w.U32(a.textureNumber);  // @44
        w.U32(0);
        w.U32(0);
        w.U32(static_cast<uint32_t>(streamOffsets[i]));  // @56
        PadTo(w, start + 464);
    }
    w.Fill(2 * largest, 0);
    for (const std::vector<uint8_t>& s : streams)
        w.Bytes(s);
    return w.Take();
}

// A fixed 16-bit mono PCM header at 22050 samples a second, the same fields WriteWaveFile writes
// by default. The RIFF size is 4 + 24 + 8 + data, so 100 data bytes give 136.
std::vector<uint8_t> TinyRiffWave(const std::vector<uint8_t>& data) {
    ByteWriter w;
    w.Text("RIFF");
    w.U32(static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    w.Text("WAVE");
    w.Text("fmt ");
    w.U32(16);
    w.U16(1);
    w.U16(1);
    w.U32(22050);
    w.U32(44100);
    w.U16(2);
    w.U16(16);
    w.Text("data");
    w.U32(static_cast<uint32_t>(data.size()));
    w.Bytes(data);
    return w.Take();
}

// Layout: a 64-byte header, a table at 64 holding each source record's offset, 60-byte source
// records, then the images back to back. A source whose image index is negative or past the last
// image stores 0xFFFFFFF0 in place of an offset. The record is 36 bytes before ranges and 8 after,
// so 60 holds when ranges writes four floats.
std::vector<uint8_t> WriteSnd(const SndFile& f) {
    const size_t table = 64;
    const size_t records = table + 4 * f.sources.size();
    size_t at = records + 60 * f.sources.size();
    std::vector<size_t> imageOffsets;
    for (const std::vector<uint8_t>& image : f.images) {
        imageOffsets.push_back(at);
        at += image.size();
    }
    ByteWriter w;
    w.U32(0);
    w.U32(0);
    w.U32(static_cast<uint32_t>(f.sources.size()));  // @8
    w.Fill(20, 0);
    w.U32(static_cast<uint32_t>(table));  // @32
    PadTo(w, 64);
    for (size_t i = 0; i < f.sources.size(); ++i)
        w.U32(static_cast<uint32_t>(records + 60 * i));
    for (const SndSource& s : f.sources) {
        w.U32(s.flags);
        const bool known = s.image >= 0 && static_cast<size_t>(s.image) < imageOffsets.size();
        w.U32(known ? static_cast<uint32_t>(imageOffsets[s.image]) : 0xFFFFFFF0u);
        Vec(w, s.position);
        Vec(w, s.direction);
        F32(w, s.gain);
        for (float r : s.ranges)
            F32(w, r);
        F32(w, s.unused);
        w.U32(static_cast<uint32_t>(s.object));
    }
    for (const std::vector<uint8_t>& image : f.images)
        w.Bytes(image);
    return w.Take();
}

// Layout: four totals, a 16-byte record per set (key and its three counts), then every set's group
// starts, edges and vertices pooled in set order. Group starts become absolute by adding the edges
// of earlier sets: after a first set with 3 edges, a second set's starts 0, 1 become 3, 4. Edge
// vertex indices are written as given, not rebased.
std::vector<uint8_t> WriteCls(const ClsFile& f) {
    size_t groups = 0, edges = 0, vertices = 0;
    for (const ClsSet& s : f.sets) {
        groups += s.groupStarts.size();
        edges += s.edges.size();
        vertices += s.vertices.size();
    }
    ByteWriter w;
    w.U32(static_cast<uint32_t>(f.sets.size()));
    w.U32(static_cast<uint32_t>(groups));
    w.U32(static_cast<uint32_t>(edges));
    w.U32(static_cast<uint32_t>(vertices));
    for (const ClsSet& s : f.sets) {
        F32(w, s.key);
        w.U32(static_cast<uint32_t>(s.groupStarts.size()));
        w.U32(static_cast<uint32_t>(s.edges.size()));
        w.U32(static_cast<uint32_t>(s.vertices.size()));
    }
    size_t edgeBase = 0;
    for (const ClsSet& s : f.sets) {
        for (int32_t start : s.groupStarts)
            w.U32(static_cast<uint32_t>(edgeBase + start));
        edgeBase += s.edges.size();
    }
    for (const ClsSet& s : f.sets)
        for (const ClsEdge& e : s.edges) {
            w.U32(e.v1);
            w.U32(e.v2);
            F32(w, e.length);
        }
    for (const ClsSet& s : f.sets)
        for (const KitVec3& v : s.vertices)
            Vec(w, v);
    return w.Take();
}

// Each stair is a 24-byte head, then six floats per step. The head is the step count as a float
// (storedStepCount when set), four zero floats and the base height, so a stored count can disagree
// with the steps that follow.
std::vector<uint8_t> WriteStr(const StrFile& f) {
    ByteWriter w;
    w.U32(static_cast<uint32_t>(f.stairs.size()));
    for (const StrStair& s : f.stairs) {
        F32(w, s.storedStepCount ? *s.storedStepCount : static_cast<float>(s.steps.size()));
        for (int i = 0; i < 4; ++i)
            F32(w, 0);
        F32(w, s.baseHeight);
        for (const StrStep& st : s.steps) {
            F32(w, st.x1);
            F32(w, st.z1);
            F32(w, st.x2);
            F32(w, st.z2);
            F32(w, st.length);
            F32(w, st.height);
        }
    }
    return w.Take();
}

namespace {

// Truncates any existing file. A stream that failed to open stays failed through the write, so
// both cases return false.
bool Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

// Each present part is written even after an earlier one fails. The result is false if any write
// failed, and true when no part is present.
bool WriteWorldFiles(const WorldFiles& files, const std::string& dir, const std::string& stem) {
    const std::string base = dir + "/" + stem;
    bool ok = true;
    if (files.xyz) ok &= Put(base + ".XYZ", WriteXyz(*files.xyz));
    if (files.bsp) ok &= Put(base + ".BSP", WriteBsp(*files.bsp));
    if (files.gza) ok &= Put(base + ".GZA", WriteGza(*files.gza));
    if (files.map) ok &= Put(base + ".MAP", WriteMap(*files.map));
    if (files.atm) ok &= Put(base + ".ATM", WriteAtm(*files.atm));
    if (files.snd) ok &= Put(base + ".SND", WriteSnd(*files.snd));
    if (files.cls) ok &= Put(base + ".CLS", WriteCls(*files.cls));
    if (files.str) ok &= Put(base + ".STR", WriteStr(*files.str));
    return ok;
}

// One set with one group: a single edge of length 10 between (-5,0,2) and (5,0,2), which lie 10
// apart.
ClsFile WallCollision() {
    ClsSet set;
    set.groupStarts = {0};
    set.vertices = {{-5, 0, 2}, {5, 0, 2}};
    set.edges = {{0, 1, 10}};
    ClsFile file;
    file.sets = {set};
    return file;
}

// Group 0 is the lone edge at z = 4. Group 1, starting at edge 1, is the closed 2 by 2 square
// around the origin, whose four edges each have length 2.
ClsFile TwoGroupCollision() {
    ClsSet set;
    set.groupStarts = {0, 1};
    set.vertices = {{-5, 0, 4}, {5, 0, 4}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, 1}};
    set.edges = {{0, 1, 10}, {2, 3, 2}, {3, 4, 2}, {4, 5, 2}, {5, 2, 2}};
    ClsFile file;
    file.sets = {set};
    return file;
}

// Two stairs, at x = 0 and x = 10, with base heights 0 and 2. Each has three steps spanning x - 1
// to x + 1 at z = 1, 2, 3, rising 0.5 per step, so the second stair's steps stand at 2.5, 3 and
// 3.5.
StrFile TwoThreeStepStairs() {
    StrFile file;
    for (const float x : {0.0f, 10.0f}) {
        StrStair stair;
        stair.baseHeight = x == 0 ? 0.0f : 2.0f;
        for (int i = 0; i < 3; ++i) {
            const float z = static_cast<float>(i + 1);
            stair.steps.push_back({x - 1, z, x + 1, z, 2, stair.baseHeight + 0.5f * (i + 1)});
        }
        file.stairs.push_back(stair);
    }
    return file;
}

// 64 samples of 1000 sin(0.4 i) are encoded as one block and their negation as a second, then
// framed together inside the fixed WAVE header.
std::vector<uint8_t> CompressedRiffWave() {
    std::vector<int32_t> samples;
    for (int i = 0; i < 64; ++i)
        samples.push_back(static_cast<int32_t>(1000 * std::sin(i * 0.4)));
    const std::vector<uint8_t> first = EncodeSoundBlock(samples);
    for (int32_t& v : samples)
        v = -v;
    return TinyRiffWave(FrameSoundBlocks({first, EncodeSoundBlock(samples)}));
}

// The single image is the compressed wave. The first source sits at (1,2,3) facing +z at half
// gain; the second follows 'object'.
SndFile TwoSoundSources(int32_t object) {
    SndFile file;
    file.images = {CompressedRiffWave()};
    SndSource placed;
    placed.position = {1, 2, 3};
    placed.direction = {0, 0, 1};
    placed.gain = 0.5f;
    SndSource following;
    following.object = object;
    file.sources = {placed, following};
    return file;
}

// Palette entry i is (i, 255 - i, i / 2) in its first three bytes. Pixels form 8 by 8 cells: cells
// with an odd x/8 + y/8 use index 200, the others (3x + y) & 0x7F, which never reaches 200. For
// example, x = 8, y = 0 gives 200 and x = 2, y = 1 gives 7.
MapImage PatternImage(int side) {
    MapImage image;
    image.width = side;
    image.height = side;
    for (int i = 0; i < 256; ++i) {
        image.palette[4 * i] = static_cast<uint8_t>(i);
        image.palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
        image.palette[4 * i + 2] = static_cast<uint8_t>(i / 2);
    }
    image.indices.resize(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.indices[static_cast<size_t>(y) * side + x] =
                static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 200 : (x * 3 + y) & 0x7F);
    return image;
}

namespace {

// The six faces of an axis-aligned box as corner index quads into the 8 corners numbered
// bit 0 = +x, bit 1 = +y, bit 2 = +z, each with its outward axis.
struct Face {
    int corners[4];
    KitVec3 outward;
};
// Each face lists its corners around the ring; Orient fixes the winding afterwards.
constexpr Face kFaces[6] = {
    {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
};

// Bits 0, 1 and 2 of i choose +h or -h on x, y and z: i = 5 gives (c.x + h, c.y - h, c.z + h).
KitVec3 BoxCorner(int i, KitVec3 c, float h) {
    return {c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h), c.z + ((i & 4) ? h : -h)};
}

// Orders a face's corners so that Newell's normal points along 'wanted'.
void Orient(int (&order)[4], const std::vector<KitVec3>& points, KitVec3 wanted) {
    std::vector<KitVec3> p;
    for (int i : order)
        p.push_back(points[i]);
    const KitPlane plane = NewellPlane(p);
    const float dot =
        plane.normal.x * wanted.x + plane.normal.y * wanted.y + plane.normal.z * wanted.z;
    // Swapping the second and fourth corners reverses the ring while keeping it a quad, which
    // flips the normal.
    if (dot < 0) std::swap(order[1], order[3]);
}

const KitUv kQuadUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

// Builds a BSP box of side 2 * half, centred on the origin, with one polygon, plane and node per
// face, each face wound so its normal points inward. The nodes form a chain: node f's positive
// link is f + 1, the last links back to 0, and each has the whole box as its bounds. The XYZ part
// has no objects yet and numbers them from idCount; the MAP part has one pattern image and one
// texture.
WorldFiles MakeBoxRoom(const BoxRoomOptions& o) {
    BspFile bsp;
    const KitVec3 centre{0, 0, 0};
    for (int i = 0; i < 8; ++i)
        bsp.vertices.push_back(BoxCorner(i, centre, o.half));
    for (int f = 0; f < 6; ++f) {
        int order[4];
        std::copy(std::begin(kFaces[f].corners), std::end(kFaces[f].corners), order);
        const KitVec3 inward{-kFaces[f].outward.x, -kFaces[f].outward.y, -kFaces[f].outward.z};
        Orient(order, bsp.vertices, inward);
        std::vector<KitVec3> pts;
        KitPolygon poly;
        poly.cornerCount = 4;
        poly.firstCorner = static_cast<uint16_t>(bsp.corners.size());
        for (int k = 0; k < 4; ++k) {
            bsp.corners.push_back(static_cast<int16_t>(order[k]));
            bsp.uvs.push_back(kQuadUv[k]);
            pts.push_back(bsp.vertices[order[k]]);
        }
        bsp.planes.push_back(NewellPlane(pts));
        bsp.polygons.push_back(poly);
        KitNode node;
        node.plane = static_cast<int16_t>(f);
        node.positive = static_cast<int16_t>(f < 5 ? f + 1 : 0);
        node.polygonCount = 1;
        node.firstPolygon = f;
        node.boxMin = {-o.half, -o.half, -o.half};
        node.boxMax = {o.half, o.half, o.half};
        bsp.nodes.push_back(node);
    }
    XyzFile xyz;
    xyz.idCount = o.idCount;
    xyz.firstObjectId = o.idCount;
    xyz.textureCount = 1;
    MapFile map;
    map.images.push_back(PatternImage(o.textureSide));
    map.textures.push_back(MapTexture{});
    map.priority.push_back(0);
    WorldFiles files;
    files.xyz = xyz;
    files.bsp = bsp;
    files.map = map;
    return files;
}

namespace {

// Appends the eight corners and six outward-wound quads of one cube, with one uv per corner.
// Indices are relative to the object: each polygon's first corner is 4 * face within the object's
// corners, and each corner counts from the object's firstVertex.
void AppendCube(XyzFile& xyz, KitObject& obj, KitVec3 centre, float half, int32_t id) {
    obj.vertexCount = 8;
    obj.firstVertex = static_cast<int32_t>(xyz.vertices.size());
    obj.firstUv = static_cast<int32_t>(xyz.uvs.size());
    obj.firstCorner = static_cast<int32_t>(xyz.corners.size());
    obj.polygonCount = 6;
    obj.firstPolygon = static_cast<int32_t>(xyz.polygons.size());
    std::vector<KitVec3> local;
    for (int i = 0; i < 8; ++i)
        local.push_back(BoxCorner(i, centre, half));
    xyz.vertices.insert(xyz.vertices.end(), local.begin(), local.end());
    for (int f = 0; f < 6; ++f) {
        int order[4];
        std::copy(std::begin(kFaces[f].corners), std::end(kFaces[f].corners), order);
        Orient(order, local, kFaces[f].outward);
        KitPolygon poly;
        poly.cornerCount = 4;
        poly.firstCorner = static_cast<uint16_t>(4 * f);  // relative to the object's corners
        poly.idWord = id;
        for (int k = 0; k < 4; ++k) {
            xyz.corners.push_back(static_cast<int16_t>(order[k]));  // relative to firstVertex
            xyz.uvs.push_back(kQuadUv[k]);
        }
        xyz.polygons.push_back(poly);
    }
}

}  // namespace

// Static ids come before all moving ones, so a new static cube takes the next static id and shifts
// every moving object's id up by one; their polygons are renumbered to match. With firstObjectId
// 10 and one moving cube holding 10, the new static cube gets 10 and the moving one becomes 11.
// idCount grows to cover every object.
void AddCubeObject(XyzFile& xyz, KitVec3 centre, float half, int32_t flags) {
    KitObject obj;
    obj.flags = flags;
    obj.centre = {12345, 12345, 12345};  // recomputed at load for static objects
    const int32_t id = xyz.firstObjectId + static_cast<int32_t>(xyz.statics.size());
    AppendCube(xyz, obj, centre, half, id);
    xyz.statics.push_back(obj);
    // Moving ids follow the static ones: renumber them.
    for (size_t m = 0; m < xyz.moving.size(); ++m) {
        const int32_t mid = xyz.firstObjectId + static_cast<int32_t>(xyz.statics.size() + m);
        const KitObject& mo = xyz.moving[m].object;
        for (int p = 0; p < mo.polygonCount; ++p)
            xyz.polygons[mo.firstPolygon + p].idWord = mid;
    }
    xyz.idCount = std::max<int32_t>(
        xyz.idCount,
        xyz.firstObjectId + static_cast<int32_t>(xyz.statics.size() + xyz.moving.size()));
}

// A moving cube takes the id after all statics and earlier moving cubes. Its centre is kept as
// given, and idCount is raised to cover it.
void AddMovingCube(XyzFile& xyz, KitVec3 centre, float half, std::vector<KitPathKey> keys) {
    KitMovingObject m;
    m.object.centre = centre;
    const int32_t id =
        xyz.firstObjectId + static_cast<int32_t>(xyz.statics.size() + xyz.moving.size());
    AppendCube(xyz, m.object, centre, half, id);
    m.keys = std::move(keys);
    xyz.moving.push_back(m);
    xyz.idCount = std::max<int32_t>(xyz.idCount, id + 1);
}

// Writes the five float arrays back to back as raw bit patterns with no header or counts, so the
// arrays' sizes alone fix where each part starts.
std::vector<uint8_t> WriteViewpoint(const ViewpointFile& file) {
    ByteWriter w;
    auto floats = [&](const float* values, size_t count) {
        for (size_t i = 0; i < count; ++i)
            w.U32(std::bit_cast<uint32_t>(values[i]));
    };
    floats(file.view.data(), file.view.size());
    floats(file.orientation.data(), file.orientation.size());
    floats(file.yawBasis.data(), file.yawBasis.size());
    floats(file.worldPlanes.data(), file.worldPlanes.size());
    floats(file.cameraPlanes.data(), file.cameraPlanes.size());
    return w.Take();
}

}  // namespace testkit
