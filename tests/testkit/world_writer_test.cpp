// Byte positions of the world fixture kit's files, taken from the format tables.
#include "testkit/world_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace testkit {
namespace {

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
                                static_cast<uint32_t>(b.at(at + 3)) << 24);
}
int16_t I16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(b.at(at) | b.at(at + 1) << 8);
}
float F32(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t u = static_cast<uint32_t>(I32(b, at));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

TEST(WorldWriterTest, XyzHeaderObjectsAndKeysSitAtTheirOffsets) {
    XyzFile xyz;
    xyz.idCount = 3;
    xyz.firstObjectId = 1;
    xyz.textureCount = 2;
    AddCubeObject(xyz, {1, 2, 3}, 0.5f, 4);
    AddMovingCube(xyz, {0, 0, 0}, 1, {KitPathKey{0.5f, {1, 2, 3}, {0, 1, 0}, 0.25f}});
    const std::vector<uint8_t> b = WriteXyz(xyz);
    EXPECT_EQ(I32(b, 4), 3);
    EXPECT_EQ(I32(b, 8), 1);
    EXPECT_EQ(I32(b, 12), 1);   // static count
    EXPECT_EQ(I32(b, 16), 1);   // moving count
    EXPECT_EQ(I32(b, 24), 16);  // vertices of both cubes
    EXPECT_EQ(I32(b, 40), 12);  // polygons
    EXPECT_EQ(I32(b, 48), 48);  // corners
    EXPECT_EQ(I32(b, 64), 2);
    // The static record at 96: vertex count, first vertex, ..., flags at +24.
    EXPECT_EQ(I32(b, 96), 8);
    EXPECT_EQ(I32(b, 96 + 16), 6);
    EXPECT_EQ(I32(b, 96 + 24), 4);
    // The moving record follows directly: first vertex 8, first polygon 6, identity base at +68.
    const size_t m = 96 + 68;
    EXPECT_EQ(I32(b, m + 4), 8);
    EXPECT_EQ(I32(b, m + 20), 6);
    EXPECT_EQ(F32(b, m + 68), 1.0f);
    EXPECT_EQ(F32(b, m + 68 + 4 * 5), 1.0f);
    EXPECT_EQ(I32(b, m + 168), 1);  // key count
    // Key table at @20: one offset, of a 32-byte key.
    const int32_t table = I32(b, 20);
    EXPECT_EQ(table, 96 + 68 + 284);
    const int32_t key = I32(b, table);
    EXPECT_EQ(F32(b, key), 0.5f);
    EXPECT_EQ(F32(b, key + 12), 3.0f);
    EXPECT_EQ(F32(b, key + 20), 1.0f);
    EXPECT_EQ(F32(b, key + 28), 0.25f);
    // Arrays: vertex 0 of the static cube, the first polygon, its corners and ids.
    const int32_t vertices = I32(b, 28);
    EXPECT_EQ(F32(b, vertices), 0.5f);
    EXPECT_EQ(F32(b, vertices + 4), 1.5f);
    const int32_t polygons = I32(b, 44);
    EXPECT_EQ(I16(b, polygons), 4);
    EXPECT_EQ(I32(b, polygons + 8), 1);           // static object id
    EXPECT_EQ(I32(b, polygons + 12 * 6 + 8), 2);  // moving object id
    EXPECT_EQ(I32(b, 52), polygons + 12 * 12);    // corners follow the polygons
    EXPECT_EQ(I32(b, 36), vertices + 12 * 16);    // texture coordinates follow the vertices
    EXPECT_EQ(b.size(), static_cast<size_t>(I32(b, 52) + 2 * 48));
}

TEST(WorldWriterTest, ViewpointBlocksFollowEachOther) {
    ViewpointFile v;
    v.view[12] = 1.5f;
    v.orientation[13] = 2.5f;
    v.yawBasis[0] = -1;
    v.worldPlanes[19] = 7;
    v.cameraPlanes[19] = 0.5f;
    const std::vector<uint8_t> b = WriteViewpoint(v);
    ASSERT_EQ(b.size(), 352u);
    EXPECT_EQ(F32(b, 48), 1.5f);
    EXPECT_EQ(F32(b, 64 + 52), 2.5f);
    EXPECT_EQ(F32(b, 128), -1);
    EXPECT_EQ(F32(b, 192 + 76), 7);
    EXPECT_EQ(F32(b, 272 + 76), 0.5f);
}

TEST(WorldWriterTest, BspHeaderPairsCoverTheArrays) {
    const WorldFiles room = MakeBoxRoom();
    const std::vector<uint8_t> b = WriteBsp(*room.bsp);
    EXPECT_EQ(I32(b, 4), static_cast<int32_t>(b.size()));
    const int32_t sizes[6] = {8 * 12, 24 * 2, 24 * 8, 6 * 20, 6 * 12, 6 * 36};
    int32_t at = 56;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(I32(b, 8 + 8 * i), at) << i;
        EXPECT_EQ(I32(b, 12 + 8 * i), sizes[i]) << i;
        at += sizes[i];
    }
    // Node 2: plane 2, positive child 3, no negative child, one polygon (number 2), box -5..5.
    const size_t node = I32(b, 48) + 2 * 36;
    EXPECT_EQ(I16(b, node), 2);
    EXPECT_EQ(I16(b, node + 2), 3);
    EXPECT_EQ(I16(b, node + 4), 0);
    EXPECT_EQ(I16(b, node + 6), 1);
    EXPECT_EQ(I32(b, node + 8), 2);
    EXPECT_EQ(F32(b, node + 12), -5.0f);
    EXPECT_EQ(F32(b, node + 32), 5.0f);
    EXPECT_EQ(I16(b, I32(b, 48) + 5 * 36 + 2), 0);  // the last node ends the chain
}

TEST(WorldWriterTest, BoxRoomPlanesPointIntoTheRoom) {
    const WorldFiles room = MakeBoxRoom();
    for (const KitPlane& p : room.bsp->planes) {
        // The centre lies on the positive side, 5 units in.
        EXPECT_FLOAT_EQ(-p.distance, 5.0f);
        EXPECT_EQ(p.kind, 6);
    }
    // The wall at z = 5 seen from the origin looking along +z: normal (0, 0, -1), d = -5.
    const KitPlane far = NewellPlane({{-1, 1, 5}, {1, 1, 5}, {1, -1, 5}, {-1, -1, 5}});
    EXPECT_FLOAT_EQ(far.normal.z, -1.0f);
    EXPECT_FLOAT_EQ(far.distance, -5.0f);
}

TEST(WorldWriterTest, GzaSetsFollowTheHeaderAndBoxes) {
    GzaFile gza;
    gza.idBits = 40;
    gza.boxes = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    SetIdBit(gza.always, 33);
    gza.zoneSets.resize(2);
    SetIdBit(gza.zoneSets[1], 5);
    const std::vector<uint8_t> b = WriteGza(gza);
    EXPECT_EQ(I32(b, 0), 2);
    EXPECT_EQ(I32(b, 16), 40);
    EXPECT_EQ(I32(b, 20), 2);
    EXPECT_EQ(I32(b, 32), 2);
    EXPECT_EQ(F32(b, 56 + 16), 5.0f);  // second zone box
    const size_t headers = 56 + 32;
    EXPECT_EQ(I32(b, headers + 12), 40);
    EXPECT_EQ(I32(b, headers + 16), 2);
    const size_t always = headers + 24;
    EXPECT_EQ(I32(b, always + 4), 2);  // bit 33 = bit 1 of word 1
    const size_t zone1 = always + 8 + 8 + 8;
    EXPECT_EQ(I32(b, zone1), 32);
    EXPECT_EQ(b.size(), zone1 + 8);
}

TEST(WorldWriterTest, MapTablesAndImageData) {
    MapFile map;
    map.images.push_back(PatternImage(16));
    map.images.back().flags = 1;
    map.images.push_back(PatternImage(8));
    map.textures.push_back(MapTexture{2, 0, {0, 1, 0}});
    map.priority = {0};
    const std::vector<uint8_t> b = WriteMap(map);
    EXPECT_EQ(I32(b, 4), 1);
    EXPECT_EQ(I32(b, 8), 2);
    EXPECT_EQ(I32(b, 12), 28);
    EXPECT_EQ(I32(b, 16), 28 + 72);
    EXPECT_EQ(I32(b, 20), 28 + 72 + 20);
    EXPECT_EQ(I32(b, 24), 28 + 72 + 20 + 8);
    EXPECT_EQ(I32(b, 28), 16);  // width of image 0
    EXPECT_EQ(I32(b, 28 + 20), 1);
    EXPECT_EQ(I32(b, 28 + 36), 8);   // width of image 1
    EXPECT_EQ(I32(b, 100), 2);       // level count
    EXPECT_EQ(I32(b, 100 + 12), 1);  // image of level 1
    const int32_t data0 = I32(b, 28 + 28);
    const int32_t packed0 = I32(b, 128);
    EXPECT_EQ(data0, 128 + 8);
    EXPECT_EQ(I32(b, 28 + 36 + 28), data0 + 1024 + packed0);
    EXPECT_EQ(b[data0 + 4 * 7], 7);  // red of palette entry 7
    // 256 literal codes of 9 bits, two clears and the end code.
    EXPECT_EQ(packed0, (9 * (256 + 2 + 1) + 7) / 8);
}

TEST(WorldWriterTest, LzwLiteralStreamIsNineBitCodes) {
    const std::vector<uint8_t> s = LzwLiteralStream({0x41, 0xFF});
    // 256, 0x41, 0xFF, 257 as 9-bit codes, least significant bit first.
    uint64_t bits = 0;
    for (size_t i = 0; i < s.size(); ++i)
        bits |= uint64_t{s[i]} << (8 * i);
    EXPECT_EQ(bits & 0x1FF, 256u);
    EXPECT_EQ((bits >> 9) & 0x1FF, 0x41u);
    EXPECT_EQ((bits >> 18) & 0x1FF, 0xFFu);
    EXPECT_EQ((bits >> 27) & 0x1FF, 257u);
}

TEST(WorldWriterTest, AtmRecordsStreamAndFrames) {
    AtmFile atm;
    AtmAnimation a;
    a.width = 8;
    a.height = 4;
    a.playFlags = 1;
    a.textureNumber = 3;
    a.stream.width = 8;
    a.stream.height = 4;
    a.stream.periodMs = 50;
    AtmFrame f0;
    f0.codeTable = true;
    f0.palette = {AtmPaletteRun{2, {{63, 0, 0}}}};
    f0.symbols = {0x0105};  // fill two blocks with colour 5
    AtmFrame f1;
    f1.symbols = {0x6001};  // skip two blocks
    a.stream.frames = {f0, f1};
    atm.animations.push_back(a);
    const std::vector<uint8_t> b = WriteAtm(atm);
    EXPECT_EQ(I32(b, 4), 1);
    EXPECT_EQ(I32(b, 8), 64);
    const int32_t work = I32(b, 16);
    EXPECT_EQ(work, 64 + 464);
    EXPECT_EQ(I32(b, 64 + 36), 1);
    EXPECT_EQ(I32(b, 64 + 44), 3);
    const int32_t stream = I32(b, 64 + 56);
    EXPECT_EQ(I32(b, stream + 4), 8);
    EXPECT_EQ(I32(b, stream + 8), 4);
    EXPECT_EQ(I32(b, stream + 12), 2);
    EXPECT_EQ(I32(b, stream + 16), 50);
    size_t at = stream + 64;
    EXPECT_EQ(static_cast<uint32_t>(I32(b, at)) >> 24, 0x43u);
    // Code table: size, Lmin = Lmax = 16, one length with both symbols in order.
    EXPECT_EQ(I32(b, at + 4), 2 + 2 + 4);
    EXPECT_EQ(b[at + 8], 16);
    EXPECT_EQ(b[at + 9], 16);
    EXPECT_EQ(I16(b, at + 10), 2);
    EXPECT_EQ(static_cast<uint16_t>(I16(b, at + 12)), 0x0105);
    EXPECT_EQ(static_cast<uint16_t>(I16(b, at + 14)), 0x6001);
    at += 8 + 8;
    // Palette: size, one run with skip 2 and count 1.
    EXPECT_EQ(I32(b, at), 2 + 2 + 3);
    EXPECT_EQ(I16(b, at + 4), 1);
    EXPECT_EQ(b[at + 6], 2);
    EXPECT_EQ(b[at + 7], 1);
    EXPECT_EQ(b[at + 8], 63);
    at += 4 + 7;
    // Image: code 0 (the first symbol) in the top 16 bits of one word.
    EXPECT_EQ(I32(b, at), 4);
    EXPECT_EQ(static_cast<uint32_t>(I32(b, at + 4)), 0x00000000u);
    at += 8;
    EXPECT_EQ(static_cast<uint32_t>(I32(b, at)) >> 24, 0x02u);
    EXPECT_EQ(static_cast<uint32_t>(I32(b, at + 8)), 0x00010000u);  // code 1, top bits first
    EXPECT_EQ(b.size(), at + 12);
}

TEST(WorldWriterTest, SndRecordsPointAtSharedImages) {
    SndFile snd;
    snd.images.push_back(TinyRiffWave({1, 2, 3, 4}));
    SndSource s;
    s.position = {1, 2, 3};
    s.object = 7;
    snd.sources = {s, s};
    const std::vector<uint8_t> b = WriteSnd(snd);
    EXPECT_EQ(I32(b, 8), 2);
    EXPECT_EQ(I32(b, 32), 64);
    const int32_t r0 = I32(b, 64), r1 = I32(b, 68);
    EXPECT_EQ(r1 - r0, 60);
    EXPECT_EQ(I32(b, r0), 2);
    EXPECT_EQ(I32(b, r0 + 4), I32(b, r1 + 4));  // shared image
    EXPECT_EQ(F32(b, r0 + 8), 1.0f);
    EXPECT_EQ(F32(b, r0 + 32), 1.0f);  // gain
    EXPECT_EQ(I32(b, r0 + 56), 7);
    EXPECT_EQ(std::memcmp(&b[I32(b, r0 + 4)], "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(&b[I32(b, r0 + 4) + 36], "data", 4), 0);
}

TEST(WorldWriterTest, ClsCountsSetsGroupsEdgesVertices) {
    ClsFile cls;
    ClsSet set;
    set.key = 2.5f;
    set.groupStarts = {0, 2};
    set.edges = {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}};
    set.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    cls.sets = {set, set};
    const std::vector<uint8_t> b = WriteCls(cls);
    EXPECT_EQ(I32(b, 0), 2);
    EXPECT_EQ(I32(b, 4), 4);
    EXPECT_EQ(I32(b, 8), 6);
    EXPECT_EQ(I32(b, 12), 8);
    EXPECT_EQ(F32(b, 16), 2.5f);
    EXPECT_EQ(I32(b, 16 + 4), 2);
    EXPECT_EQ(I32(b, 16 + 8), 3);
    EXPECT_EQ(I32(b, 16 + 12), 4);
    const size_t groups = 16 + 32;
    EXPECT_EQ(I32(b, groups + 12), 5);  // second set's second group, over all edges
    const size_t edges = groups + 16;
    EXPECT_EQ(I32(b, edges + 12), 1);
    EXPECT_EQ(b.size(), edges + 6 * 12 + 8 * 12);
}

TEST(WorldWriterTest, StrStairsTakeStepsPlusOneTimes24Bytes) {
    StrFile str;
    StrStair stair;
    stair.baseHeight = 1;
    stair.steps = {{0, 0, 1, 0, 1, 2}, {0, 1, 1, 1, 1, 3}, {0, 2, 1, 2, 1, 4}};
    str.stairs = {stair, stair};
    const std::vector<uint8_t> b = WriteStr(str);
    EXPECT_EQ(I32(b, 0), 2);
    EXPECT_EQ(F32(b, 4), 3.0f);
    EXPECT_EQ(F32(b, 4 + 20), 1.0f);
    EXPECT_EQ(F32(b, 4 + 24 + 20), 2.0f);  // height of step 0
    EXPECT_EQ(F32(b, 4 + 96), 3.0f);       // the next stair's head follows directly
    EXPECT_EQ(b.size(), 4u + 2 * 96);
    // A stored step count may differ from the steps written (for damaged files).
    str.stairs[1].storedStepCount = 2.5f;
    EXPECT_EQ(F32(WriteStr(str), 4 + 96), 2.5f);
}

}  // namespace
}  // namespace testkit
