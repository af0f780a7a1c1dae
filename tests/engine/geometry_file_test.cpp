// Damaged geometry files fail by result.
#include "engine/geometry_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "engine/world.h"
#include "tests/engine/world_fixture.h"

namespace {

using testkit::XyzFile;

// Builds the smallest valid geometry every test damages: one id, one texture, one static cube and
// one moving cube with two path keys.
XyzFile Sample() {
    XyzFile xyz;
    xyz.idCount = 1;
    xyz.firstObjectId = 1;
    xyz.textureCount = 1;
    testkit::AddCubeObject(xyz, {0, 0, 0}, 1);
    testkit::AddMovingCube(xyz, {0, 0, 0}, 1, {testkit::KitPathKey{1}, testkit::KitPathKey{2}});
    return xyz;
}

// Writes v's four bytes in host byte order at byte offset 'at'; the caller must keep at + 4 within
// b.
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    std::memcpy(&b[at], &v, 4);
}

TEST(GeometryFileTest, SampleParses) {
    const std::vector<uint8_t> bytes = testkit::WriteXyz(Sample());
    GeometryFile g;
    // The written sample must parse, so any failure below comes from the one edit a case makes.
    ASSERT_TRUE(ParseGeometryFile(bytes, g));
    EXPECT_EQ(g.StaticCount(), 1);
    EXPECT_EQ(g.MovingCount(), 1);
    EXPECT_EQ(g.moving[0].KeyCount(), 2);
}

TEST(GeometryFileTest, DamagedFilesFail) {
    const struct {
        const char* what;
        std::function<void(XyzFile&)> edit;
    } cases[] = {
        {"polygon id beyond the ids", [](XyzFile& x) { x.polygons[0].idWord = 5; }},
        {"two corners", [](XyzFile& x) { x.polygons[0].cornerCount = 2; }},
        {"100 corners", [](XyzFile& x) { x.polygons[0].cornerCount = 100; }},
        {"corner past the object", [](XyzFile& x) { x.corners[0] = 8; }},
        {"negative corner", [](XyzFile& x) { x.corners[0] = -1; }},
        {"texture beyond the count", [](XyzFile& x) { x.polygons[0].texture = 1; }},
        {"negative texture", [](XyzFile& x) { x.polygons[0].texture = -1; }},
        {"polygon corners past the array", [](XyzFile& x) { x.polygons[11].firstCorner = 30; }},
        {"object vertices past the array", [](XyzFile& x) { x.statics[0].vertexCount = 17; }},
        {"object polygons past the array", [](XyzFile& x) { x.moving[0].object.polygonCount = 7; }},
        {"negative first polygon", [](XyzFile& x) { x.statics[0].firstPolygon = -1; }},
        {"ids fewer than the objects", [](XyzFile& x) { x.idCount = 2; }},
        {"key array outside the file", [](XyzFile& x) { x.moving[0].keyOffsetOverride = 1 << 30; }},
        {"negative key count", [](XyzFile& x) { x.moving[0].keyCount = -2; }},
        {"key count past the file", [](XyzFile& x) { x.moving[0].keyCount = 1000; }},
        {"key time not a number", [](XyzFile& x) { x.moving[0].keys[1].time = std::nanf(""); }},
        {"key time infinite", [](XyzFile& x) { x.moving[0].keys[0].time = HUGE_VALF; }},
        {"key time past 32-bit milliseconds", [](XyzFile& x) { x.moving[0].keys[1].time = 3e6f; }},
    };
    // Each case starts from a fresh sample, so exactly one field differs from a file that parses.
    for (const auto& c : cases) {
        XyzFile xyz = Sample();
        c.edit(xyz);
        GeometryFile g;
        EXPECT_FALSE(ParseGeometryFile(testkit::WriteXyz(xyz), g)) << c.what;
        // A refused file must also leave g without static objects, so a failed parse keeps no
        // partial result.
        EXPECT_EQ(g.StaticCount(), 0) << c.what;
    }
}

// A key before the path's start is shown from time 0 rather than refusing the room.
TEST(GeometryFileTest, KeyTimeBeforeTheStartIsReadAsZero) {
    XyzFile xyz = Sample();
    // Only the first key is moved before the start; the second keeps its time of 2, so the check
    // shows the clamp touches just the negative time.
    xyz.moving[0].keys[0].time = -0.5f;
    GeometryFile g;
    ASSERT_TRUE(ParseGeometryFile(testkit::WriteXyz(xyz), g));
    EXPECT_EQ(g.moving[0].keys[0].time, 0.0f);
    EXPECT_EQ(g.moving[0].keys[1].time, 2.0f);
}

TEST(GeometryFileTest, DamagedHeaderFieldsFail) {
    // The cases use byte offsets into this written file, each overwriting one 32-bit header field
    // with a negative or oversized value.
    const std::vector<uint8_t> good = testkit::WriteXyz(Sample());
    const struct {
        size_t at;
        int32_t value;
    } cases[] = {
        {4, -1},       {4, 0x8001},   {8, -1},       {12, 1000},    {16, 1000},    {12, -1},
        {20, 1 << 30}, {24, 1 << 28}, {24, -4},      {28, -100},    {28, 1 << 30}, {36, 1 << 30},
        {40, 1 << 28}, {44, -12},     {48, 1 << 28}, {52, 1 << 30}, {64, -1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Only one field is changed per copy, so the result shows that this field alone is
        // checked.
        Put32(bytes, c.at, c.value);
        GeometryFile g;
        EXPECT_FALSE(ParseGeometryFile(bytes, g)) << c.at << " " << c.value;
    }
}

TEST(GeometryFileTest, EveryTruncationFailsCleanly) {
    const std::vector<uint8_t> good = testkit::WriteXyz(Sample());
    // Covers every prefix shorter than the whole file, from the empty one at size 0 up to one byte
    // short.
    for (size_t size = 0; size < good.size(); ++size) {
        GeometryFile g;
        EXPECT_FALSE(ParseGeometryFile(std::span(good.data(), size), g)) << size;
    }
}

TEST(GeometryFileTest, DamagedGeometryFailsTheLoad) {
    testkit::WorldFiles room = testkit::MakeBoxRoom();
    room.xyz = Sample();
    // Polygon id 99 lies beyond the sample's single id, a case the parser refuses above.
    room.xyz->polygons[0].idWord = 99;
    testkit::TempDrive drive;
    enginetest::PutWorld(drive, room, "", "ROOM");
    // The parse failure must reach World::Load, which returns null rather than a room with broken
    // geometry.
    EXPECT_EQ(World::Load("ROOM", 0, 0, false), nullptr);
}

}  // namespace
