// The world fixture kit: writers of every world file of a room (.XYZ geometry, .BSP tree, .GZA
// zones, .MAP texture library, .ATM animated textures, .SND sound sources, .CLS collision sets,
// .STR stairs) from the descriptions of the formats, and a box-room generator. The writers lay
// out what they are given and check nothing, so tests can also write damaged files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct KitVec3 {
    float x = 0, y = 0, z = 0;
};
struct KitUv {
    float u = 0, v = 0;
};

// The 12-byte polygon record of .XYZ and .BSP.
struct KitPolygon {
    int16_t cornerCount = 0;
    uint16_t firstCorner = 0;
    int16_t planeWord = 0;
    int16_t texture = 0;
    int32_t idWord = 0;
};

// The 68-byte object record (also the first 68 bytes of a moving object).
struct KitObject {
    int32_t vertexCount = 0;
    int32_t firstVertex = 0;
    int32_t firstUv = 0;
    int32_t firstCorner = 0;
    int32_t polygonCount = 0;
    int32_t firstPolygon = 0;
    int32_t flags = 0;
    KitVec3 centre;
};

// 32 bytes: time in seconds, position, rotation axis, angle in radians.
struct KitPathKey {
    float time = 0;
    KitVec3 position{};
    KitVec3 axis{0, 1, 0};
    float angle = 0;
};

struct KitMovingObject {
    KitObject object;
    std::array<float, 16> base{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t currentKey = 0;          // @144, replaced at load
    int32_t poolState[5] = {};       // @148, replaced at load
    int32_t keyCount = -1;           // @168; -1 writes keys.size()
    int32_t lastWord = 0;            // @276, replaced at load
    std::vector<KitPathKey> keys;    // written after the key table
    int32_t keyOffsetOverride = -1;  // when >= 0, the key-table entry written instead
};

struct XyzFile {
    int32_t idCount = 0;
    int32_t firstObjectId = 0;
    int32_t textureCount = 0;
    std::vector<KitObject> statics;
    std::vector<KitMovingObject> moving;
    std::vector<KitVec3> vertices;
    std::vector<KitUv> uvs;  // one per corner
    std::vector<KitPolygon> polygons;
    std::vector<int16_t> corners;
    std::vector<uint8_t> extraTable;  // the table at header offsets 56/60 (count = bytes / 4)
};

// Header 96 bytes, then the static and moving records, the key table and key arrays, the
// vertices, texture coordinates, polygons, corners and the extra table.
std::vector<uint8_t> WriteXyz(const XyzFile& file);

struct KitPlane {
    KitVec3 normal;
    float distance = 0;
    int32_t kind = 0;
};

struct KitNode {
    int16_t plane = 0;
    int16_t positive = 0;
    int16_t negative = 0;
    int16_t polygonCount = 0;
    int32_t firstPolygon = 0;
    KitVec3 boxMin;
    KitVec3 boxMax;
};

struct BspFile {
    std::vector<KitVec3> vertices;
    std::vector<int16_t> corners;
    std::vector<KitUv> uvs;
    std::vector<KitPlane> planes;
    std::vector<KitPolygon> polygons;
    std::vector<KitNode> nodes;
    int32_t fileSizeOverride = -1;  // when >= 0, written at @4 in place of the true size
};

// Header 56 bytes with (offset, byte count) pairs, then the six arrays in header order.
std::vector<uint8_t> WriteBsp(const BspFile& file);

// Newell's normal over the corners in order (first edge from the last corner to the first),
// normalised, and distance = normal . last corner: the plane the engine computes itself.
KitPlane NewellPlane(const std::vector<KitVec3>& points);

struct GzaFile {
    int32_t idBits = 0;
    int32_t words = -1;  // -1: (idBits + 31) / 32
    int32_t secondBits = 0;
    std::vector<std::array<float, 4>> boxes;      // one per zone
    std::vector<uint32_t> always;                 // padded or cut to 'words'
    std::vector<uint32_t> second;                 // padded or cut to 'words'
    std::vector<std::vector<uint32_t>> zoneSets;  // one per zone, padded or cut to 'words'
};

// Header 56 bytes, zone boxes, zone set headers, the always-visible set, the second set and
// each zone's set.
std::vector<uint8_t> WriteGza(const GzaFile& file);
// Sets bit 'id' of a word array, growing it as needed.
void SetIdBit(std::vector<uint32_t>& words, int id);

struct MapImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t flags = 0;
    int32_t animNumber = 0;
    int32_t lastWord = 0;
    std::array<uint8_t, 1024> palette{};  // r, g, b, unused per entry
    std::vector<uint8_t> indices;         // width x height, top row first
    bool damageStream = false;            // cut the LZW stream in half
};

struct MapTexture {
    int32_t levelCount = 1;
    int32_t chosenLevel = 0;
    int32_t images[3] = {0, 0, 0};
};

struct MapFile {
    std::vector<MapImage> images;
    std::vector<MapTexture> textures;
    std::vector<int32_t> priority;  // texture numbers, most important first
};

// Header 28 bytes, image table, texture table, priority list, packed sizes, then each image's
// palette and LZW stream.
std::vector<uint8_t> WriteMap(const MapFile& file);
// The LZW stream of a texture image: a clear code, then literal codes with a clear after every
// 200, and the end code, all 9 bits wide.
std::vector<uint8_t> LzwLiteralStream(const std::vector<uint8_t>& indices);

struct AtmPaletteRun {
    int8_t skip = 0;
    std::vector<std::array<uint8_t, 3>> entries;  // components 0-63; 256 entries write count 0
};

struct AtmFrame {
    bool codeTable = false;  // written by the stream writer from the symbols of the stream
    std::vector<AtmPaletteRun> palette;
    bool image = true;
    std::vector<uint16_t> symbols;
};

struct AtmStream {
    int32_t width = 0;
    int32_t height = 0;
    int32_t periodMs = 100;
    std::vector<AtmFrame> frames;
};

// A 64-byte header and the frames. Every code table has Lmin = Lmax = 16 and lists the distinct
// symbols of the whole stream in increasing order, so a symbol's code is its place in that list.
std::vector<uint8_t> WriteAtmStream(const AtmStream& stream);

struct AtmAnimation {
    int32_t width = 0;
    int32_t height = 0;
    int32_t flags = 0;
    int32_t playFlags = 1;
    int32_t textureNumber = 0;
    AtmStream stream;
};

struct AtmFile {
    std::vector<AtmAnimation> animations;
};

// Header 64 bytes (@4 count, @8 records, @16 work area), the 464-byte records, the work area
// (two bytes per symbol of the largest frame) and the streams.
std::vector<uint8_t> WriteAtm(const AtmFile& file);

struct SndSource {
    uint32_t flags = 2;
    int32_t image = 0;  // index into SndFile::images
    KitVec3 position;
    KitVec3 direction;
    float gain = 1;
    float ranges[4] = {1, 2, 3, 4};
    float unused = 0;
    int32_t object = -1;
};

struct SndFile {
    std::vector<SndSource> sources;
    std::vector<std::vector<uint8_t>> images;  // RIFF/WAVE images, shared by index
};

// Header 64 bytes (@8 count, @32 table offset), the offset table, the 60-byte records and the
// images.
std::vector<uint8_t> WriteSnd(const SndFile& file);
// A RIFF/WAVE image whose data chunk holds 'data': 22050 Hz mono 16-bit fmt chunk.
std::vector<uint8_t> TinyRiffWave(const std::vector<uint8_t>& data);

struct ClsEdge {
    int32_t v1 = 0;
    int32_t v2 = 0;
    float length = 0;
};

struct ClsSet {
    float key = 0;
    std::vector<int32_t> groupStarts;  // first edge of each group, counted within the set
    std::vector<ClsEdge> edges;
    std::vector<KitVec3> vertices;
};

struct ClsFile {
    std::vector<ClsSet> sets;
};

// Header 16 bytes, set records, group starts (numbered over all edges), edges, vertices.
std::vector<uint8_t> WriteCls(const ClsFile& file);

struct StrStep {
    float x1 = 0, z1 = 0, x2 = 0, z2 = 0, length = 0, height = 0;
};

struct StrStair {
    float baseHeight = 0;
    std::vector<StrStep> steps;
    std::optional<float> storedStepCount;  // written in place of steps.size() when set
};

struct StrFile {
    std::vector<StrStair> stairs;
};

// The stair count, then each stair's 24-byte head and 24-byte steps.
std::vector<uint8_t> WriteStr(const StrFile& file);

// The camera's developer dump (viewpnt.dat): the view matrix, the orientation matrix and the
// yaw basis (16 floats each, row-major), the five world planes (nx, ny, nz, w) and the five
// camera planes (nx, ny, nz, d): 352 bytes, no header.
struct ViewpointFile {
    std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> orientation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> yawBasis{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 20> worldPlanes{};
    std::array<float, 20> cameraPlanes{};
};
std::vector<uint8_t> WriteViewpoint(const ViewpointFile& file);
// Fixtures of the collision, stair and sound-source tests and seeds.
// A straight wall along x at z = 2 from x = -5 to 5: one set, one group, one edge.
ClsFile WallCollision();
// One set of two groups. Group 0: a wall along x at z = 4 from x = -5 to 5. Group 1: the
// square x, z in -1..1 around the origin, its four edges (length 2) running clockwise seen from
// above with +x right and +z up, so that a viewer outside the square is behind them.
ClsFile TwoGroupCollision();
// Two stairs of three steps climbing towards +z, front edges at z = 1, 2, 3 (length 2, first
// end on the left). Stair 1 spans x -1..1 from base height 0 with steps 0.5, 1.0, 1.5; stair 2
// spans x 9..11 from base height 2 with steps 2.5, 3.0, 3.5.
StrFile TwoThreeStepStairs();
// A RIFF/WAVE image whose data chunk holds two framed compressed blocks of a short tone.
std::vector<uint8_t> CompressedRiffWave();
// Two sources sharing one CompressedRiffWave image: source 0 placed at (1, 2, 3) with object
// -1, source 1 following object 'object'.
SndFile TwoSoundSources(int32_t object);

// The files of one room; absent ones are not written.
struct WorldFiles {
    std::optional<XyzFile> xyz;
    std::optional<BspFile> bsp;
    std::optional<GzaFile> gza;
    std::optional<MapFile> map;
    std::optional<AtmFile> atm;
    std::optional<SndFile> snd;
    std::optional<ClsFile> cls;
    std::optional<StrFile> str;
};

// Writes <directory>/<stem>.XYZ and the others with upper-case extensions; false on failure.
bool WriteWorldFiles(const WorldFiles& files, const std::string& directory,
                     const std::string& stem);

// A 'side' x 'side' image whose indices form a pattern, with a grey-ramp palette.
MapImage PatternImage(int side);

struct BoxRoomOptions {
    float half = 5;        // the room spans -half..half on every axis
    int textureSide = 64;  // side of the one texture image
    int idCount = 1;       // at least 1 + the largest BSP id (every wall has id 0)
};

// A closed box room: .XYZ with no objects, .BSP with 8 vertices, 6 inward planes computed as
// the engine computes them, 6 quads (corners clockwise seen from inside) and 6 nodes chained
// as positive children, and a .MAP with one texture.
WorldFiles MakeBoxRoom(const BoxRoomOptions& options = {});

// Appends a static cube object of side 2 x 'half' around 'centre' to the geometry: 8 vertices,
// 6 quads with outward-facing corner order, object id = firstObjectId + its static number.
// The id count is raised to cover it.
void AddCubeObject(XyzFile& xyz, KitVec3 centre, float half, int32_t flags = 0);
// Appends a moving cube object around 'centre' (its stored centre, in object space) with the
// given keys.
void AddMovingCube(XyzFile& xyz, KitVec3 centre, float half, std::vector<KitPathKey> keys);

}  // namespace testkit
