#include "engine/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "testkit/world_writer.h"

namespace {

using testkit::ClsFile;
using testkit::ClsSet;

std::unique_ptr<CollisionData> Parse(const ClsFile& file) {
    return CollisionData::Parse(testkit::WriteCls(file));
}

struct Move {
    Vector3 allowed;
    Vector3 remainder;
};

Move Sweep(CollisionSet& set, Vector3 p, Vector3 m) {
    Move r;
    r.allowed = set.SweepMove(p, m, &r.remainder);
    return r;
}

void ExpectNear(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4);
    EXPECT_NEAR(v.y, y, 1e-4);
    EXPECT_NEAR(v.z, z, 1e-4);
}

TEST(CollisionTest, ParseLaysSetsGroupsAndEdgesOut) {
    ClsFile file = testkit::TwoGroupCollision();
    ClsSet second = testkit::WallCollision().sets[0];
    second.key = 10;
    file.sets.push_back(second);
    std::unique_ptr<CollisionData> data = Parse(file);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->SetCount(), 2);
    ASSERT_EQ(data->GroupCount(), 3);
    const CollisionSet& s0 = data->Set(0);
    EXPECT_EQ(s0.vertexCount, 6);
    EXPECT_EQ(s0.edgeCount, 5);
    EXPECT_EQ(s0.groupCount, 2);
    EXPECT_EQ(s0.vertices[2], Vector3(1, 0, 1));
    const CollisionSet& s1 = data->Set(1);
    EXPECT_EQ(s1.firstEdge, 5);
    EXPECT_EQ(s1.vertices[0], Vector3(-5, 0, 2));
    EXPECT_EQ(s1.edges[0].second, 1);
    EXPECT_FLOAT_EQ(s1.key, 10);
    // Every group is on, with its run of edges.
    const int32_t firsts[3] = {0, 1, 5}, counts[3] = {1, 4, 1};
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(data->Group(g).state, kGroupOn) << g;
        EXPECT_EQ(data->Group(g).firstEdge, firsts[g]) << g;
        EXPECT_EQ(data->Group(g).edgeCount, counts[g]) << g;
    }
}

TEST(CollisionTest, FindSetTakesTheFirstKeyNotBelowElseTheLast) {
    ClsFile file;
    for (float key : {0.0f, 10.0f, 20.0f}) {
        ClsSet set;
        set.key = key;
        file.sets.push_back(set);
    }
    std::unique_ptr<CollisionData> data = Parse(file);
    ASSERT_NE(data, nullptr);
    const struct {
        float key;
        int32_t set;
    } cases[] = {{-5, 0}, {0, 0}, {5, 1}, {10, 1}, {19.5f, 2}, {25, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(data->FindSet(c.key), c.set) << c.key;
    std::unique_ptr<CollisionData> empty = Parse(ClsFile{});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->FindSet(0), -1);  // no set: no collision
}

TEST(CollisionTest, HeadOnWallStopsThe604BeforeItsLine) {
    for (bool reversed : {false, true}) {
        ClsFile file = testkit::WallCollision();
        if (reversed) std::swap(file.sets[0].edges[0].v1, file.sets[0].edges[0].v2);
        std::unique_ptr<CollisionData> data = Parse(file);
        ASSERT_NE(data, nullptr);
        const Move r = Sweep(data->Set(0), {0, 0, 0}, {0, 0, 3});
        ExpectNear(r.allowed, 0, 0, 1.396f);
        ExpectNear(r.remainder, 0, 0, 0);
        // A step that ends before the stopping distance is not shortened.
        const Move shortStep = Sweep(data->Set(0), {0, 0, 0}, {0, 0, 1.3f});
        ExpectNear(shortStep.allowed, 0, 0, 1.3f);
        // A wall behind the viewer does not stop him.
        const Move away = Sweep(data->Set(0), {0, 0, 0}, {0, 0, -3});
        ExpectNear(away.allowed, 0, 0, -3);
    }
}

TEST(CollisionTest, SlantedApproachStopsAtTheWallThenSlidesAlongIt) {
    std::unique_ptr<CollisionData> data = Parse(testkit::WallCollision());
    ASSERT_NE(data, nullptr);
    CollisionSet& set = data->Set(0);
    const float h = 3 / std::sqrt(2.0f);
    const Move first = Sweep(set, {0, 0, 0}, {h, 0, h});
    ExpectNear(first.allowed, 1.396f, 0, 1.396f);
    // The rest of the step, 3 - 1.396 x sqrt 2 along the diagonal, projected on the wall.
    const float rest = (3 - 1.396f * std::sqrt(2.0f)) / std::sqrt(2.0f);
    ExpectNear(first.remainder, rest, 0, 0);
    // The caller's second pass runs along the wall unhindered.
    const Move second = Sweep(set, first.allowed, first.remainder);
    ExpectNear(second.allowed, rest, 0, 0);
    ExpectNear(second.remainder, 0, 0, 0);
}

TEST(CollisionTest, VertexContactAddsTheMargin) {
    // A wall 1.0 ahead running sideways from a corner on or beside the line of motion: the
    // circle touches the corner; a wall across the line stops it 0.604 before. The rest of the
    // step slides along the circle's tangent at a corner beside the line.
    const struct {
        float cornerX;
        float along;
        float expected;
        float restX, restZ;
    } cases[] = {{0, 3, 0.404f, 0, 0},
                 {0.3f, 3, 0.484385f, -0.658f, 0.37990f},
                 {-0.3f, -3, 0.484385f, 0.658f, 0.37990f},
                 {0, -3, 0.404f, 0, 0},
                 {-0.3f, 3, 0.396f, 0, 0}};
    for (const auto& c : cases) {
        ClsFile file;
        ClsSet set;
        set.groupStarts = {0};
        set.vertices = {{c.cornerX, 0, 1}, {c.cornerX + c.along, 0, 1}};
        set.edges = {{0, 1, 3}};
        file.sets = {set};
        std::unique_ptr<CollisionData> data = Parse(file);
        ASSERT_NE(data, nullptr);
        const Move r = Sweep(data->Set(0), {0, 0, 0}, {0, 0, 2});
        ExpectNear(r.allowed, 0, 0, c.expected);
        EXPECT_NEAR(r.remainder.x, c.restX, 1e-3) << c.cornerX;
        EXPECT_NEAR(r.remainder.z, c.restZ, 1e-3) << c.cornerX;
    }
}

TEST(CollisionTest, StepsShorterThanTheLeastDoNothing) {
    std::unique_ptr<CollisionData> data = Parse(testkit::WallCollision());
    ASSERT_NE(data, nullptr);
    const Vector3 steps[] = {{0.005f, 0, 0}, {0.003f, 0, 0.004f}, {0, 0, 0}, {0, 0.0051f, 0}};
    for (const Vector3& m : steps) {
        const Move r = Sweep(data->Set(0), {0, 0, 1.9f}, m);
        EXPECT_EQ(r.allowed, Vector3(0, 0, 0));
        EXPECT_EQ(r.remainder, Vector3(0, 0, 0));
    }
    // Just above the least, the step is taken (no wall in the way).
    const Move r = Sweep(data->Set(0), {0, 0, 0}, {0.0053f, 0, 0});
    ExpectNear(r.allowed, 0.0053f, 0, 0);
}

TEST(CollisionTest, GroupsOffArePassedAndPendingOnesBlockOnceClear) {
    std::unique_ptr<CollisionData> data = Parse(testkit::TwoGroupCollision());
    ASSERT_NE(data, nullptr);
    CollisionSet& set = data->Set(0);
    // On: the square's right edge at x = 1 stops a step from the centre 0.604 before it.
    ExpectNear(Sweep(set, {0, 0, 0}, {1, 0, 0}).allowed, 0.396f, 0, 0);
    data->Group(1).state = kGroupOff;
    ExpectNear(Sweep(set, {0, 0, 0}, {1, 0, 0}).allowed, 1, 0, 0);
    // Switched on again around the viewer: pending while he is inside or near it.
    data->Group(1).state = kGroupPending;
    ExpectNear(Sweep(set, {0, 0, 0}, {1, 0, 0}).allowed, 1, 0, 0);
    EXPECT_EQ(data->Group(1).state, kGroupPending);
    ExpectNear(Sweep(set, {1.5f, 0, 0}, {0.1f, 0, 0}).allowed, 0.1f, 0, 0);
    EXPECT_EQ(data->Group(1).state, kGroupPending);
    // More than 0.6 outside the right edge: the group turns on and stops a step back in.
    ExpectNear(Sweep(set, {1.7f, 0, 0}, {-1, 0, 0}).allowed, -0.096f, 0, 0);
    EXPECT_EQ(data->Group(1).state, kGroupOn);
    // The other group still stops a step towards its wall.
    ExpectNear(Sweep(set, {3, 0, 0}, {0, 0, 5}).allowed, 0, 0, 4 - 0.604f);
}

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    std::memcpy(&b[at], &v, 4);
}
void PutF32(std::vector<uint8_t>& b, size_t at, float v) {
    std::memcpy(&b[at], &v, 4);
}

TEST(CollisionTest, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = testkit::WriteCls(testkit::TwoGroupCollision());
    ASSERT_NE(CollisionData::Parse(good), nullptr);
    // One set of 2 groups, 5 edges, 6 vertices: groups at 32, edges at 40, vertices at 100.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"negative set count", 0, -1},
        {"group count past the file", 4, 1000},
        {"negative edge count", 8, -5},
        {"vertex count past the file", 12, 7},
        {"set takes more groups than the file has", 16 + 4, 3},
        {"set takes more edges than the file has", 16 + 8, 6},
        {"negative vertex count of a set", 16 + 12, -1},
        {"edge vertex beyond its set", 40 + 12 * 2, 6},
        {"negative edge vertex", 40 + 12 * 3 + 4, -1},
        {"group starts out of order", 36, 7},
        {"group start below the previous", 36, -1},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        PutI32(bad, c.at, c.value);
        EXPECT_EQ(CollisionData::Parse(bad), nullptr) << c.what;
    }
    std::vector<uint8_t> nan = good;
    PutF32(nan, 100 + 12 * 3, std::nanf(""));
    EXPECT_EQ(CollisionData::Parse(nan), nullptr);
    for (size_t size : {size_t{0}, size_t{15}, good.size() - 1})
        EXPECT_EQ(CollisionData::Parse(std::span(good).first(size)), nullptr) << size;
}

TEST(CollisionTest, AGroupMayNotReachIntoAnotherSet) {
    ClsFile file = testkit::WallCollision();
    file.sets.push_back(testkit::WallCollision().sets[0]);
    file.sets[1].vertices.push_back({0, 0, 0});
    ASSERT_NE(Parse(file), nullptr);
    // The second set's group starting one edge early would walk the first set's edge with the
    // second set's vertex numbers.
    file.sets[1].groupStarts = {-1};
    EXPECT_EQ(Parse(file), nullptr);
    // Without groups of its own, the second set's edge falls to the first set's last group.
    file.sets[1].groupStarts = {};
    EXPECT_EQ(Parse(file), nullptr);
}

}  // namespace
