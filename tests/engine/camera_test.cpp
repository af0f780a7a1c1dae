// The camera: projection, motion, outcodes, clipping and the frame's display list.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/view_statistics.h"
#include "engine/world.h"
#include "platform/backend.h"
#include "platform/headless_backend.h"
#include "tests/engine/world_fixture.h"

namespace {

// Hand-built geometry: the given points and one polygon over all of them (u = corner index,
// v = 10 x corner index), in the BSP arrays.
struct Geometry {
    std::vector<Vector3> vertices;
    std::vector<int16_t> corners;
    std::vector<TexCoord> uvs;
    std::vector<WorldPolygon> polygons;

    void AddPolygon(const std::vector<Vector3>& points, int32_t id = 0) {
        WorldPolygon p;
        p.cornerCount = static_cast<int16_t>(points.size());
        p.firstCorner = static_cast<uint16_t>(corners.size());
        p.idWord = id;
        for (size_t i = 0; i < points.size(); ++i) {
            corners.push_back(static_cast<int16_t>(vertices.size()));
            vertices.push_back(points[i]);
            uvs.push_back({float(i), float(10 * i)});
        }
        polygons.push_back(p);
    }
    VisibleGeometry View() const {
        VisibleGeometry g;
        g.bspVertices = vertices;
        g.bspCorners = corners;
        g.bspTexCoords = uvs;
        return g;
    }
};

// A default camera has a 640 by 480 view and a focal length of 1 / (2 tan(fov / 2)) for the field
// of view 1.0472 used throughout, which is about 1 / (2 x 0.57735) = 0.866, plus a far distance of
// 300.
TEST(CameraTest, DefaultViewRectAndProjection) {
    Camera c;
    int32_t l, t, w, h;
    c.GetViewRect(&l, &t, &w, &h);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FLOAT_EQ(c.FocalLength(), 1.0f / (2 * std::tan(1.0472f / 2)));
    EXPECT_FLOAT_EQ(c.FarDistance(), 300);
}

// SetViewport only records the new rectangle: the first GetViewRect still reports 640, and
// BeginFrame applies it. For 800 by 600 the centre is half the size, the aspect is height / width
// = 0.75, and both scales use the width, the vertical one negated.
TEST(CameraTest, PendingViewportAppliesAtBeginFrame) {
    Camera c;
    c.SetViewport(Rect::FromSize(0, 0, 800, 600), 1.0472f);
    int32_t l, t, w, h;
    c.GetViewRect(&l, &t, &w, &h);
    EXPECT_EQ(w, 640);
    c.BeginFrame();
    c.GetViewRect(&l, &t, &w, &h);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FLOAT_EQ(c.CentreX(), 400);
    EXPECT_FLOAT_EQ(c.CentreY(), 300);
    EXPECT_FLOAT_EQ(c.Aspect(), 0.75f);
    EXPECT_FLOAT_EQ(c.HorizontalScale(), 800);
    EXPECT_FLOAT_EQ(c.VerticalScale(), -800);

    // An offset viewport keeps its left and top, so the rectangle (160, 120, 320, 240) comes back
    // unchanged after BeginFrame.
    Camera half;
    half.SetViewport(Rect::FromSize(160, 120, 320, 240), 1.0472f);
    half.BeginFrame();
    half.GetViewRect(&l, &t, &w, &h);
    EXPECT_EQ(l, 160);
    EXPECT_EQ(t, 120);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
}

// Unlike SetViewport, this constructor takes effect without a BeginFrame. The display list stores
// a pointer to the caller's polygon rather than a copy.
TEST(CameraTest, SecondConstructorSetsTheProjectionAndFarDistance) {
    Camera c(Rect::FromSize(0, 0, 800, 600), 1.0472f);
    int32_t l, t, w, h;
    c.GetViewRect(&l, &t, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FLOAT_EQ(c.FarDistance(), 300);
    Geometry g;
    g.AddPolygon({{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}});
    c.TransformAndClipSoftware(g.View(), 1, g.polygons.data());
    ASSERT_EQ(c.List().polygonCount, 1);
    EXPECT_EQ(c.List().polygons[0], &g.polygons[0]);
}

// Planes 0 and 1 mirror each other in y, and 2 and 3 in x. The vertical half angle uses 0.375,
// which is half the 0.75 aspect measured in focal units. The side planes sit at d = 0.0001 and the
// near plane 4 at d = 0.5 along +z.
TEST(CameraTest, CameraPlanesFollowTheFieldOfView) {
    Camera c;
    const CameraPlane* p = c.CameraPlanes();
    const float h = 1.0472f / 2;
    const float v = std::atan(0.375f / c.FocalLength());
    EXPECT_NEAR(p[2].normal.x, -std::cos(h), 1e-6);
    EXPECT_NEAR(p[2].normal.z, std::sin(h), 1e-6);
    EXPECT_NEAR(p[3].normal.x, std::cos(h), 1e-6);
    EXPECT_NEAR(p[0].normal.y, -std::cos(v), 1e-6);
    EXPECT_NEAR(p[1].normal.y, std::cos(v), 1e-6);
    EXPECT_NEAR(p[1].normal.z, std::sin(v), 1e-6);
    EXPECT_FLOAT_EQ(p[0].d, 0.0001f);
    EXPECT_FLOAT_EQ(p[4].d, 0.5f);
    EXPECT_EQ(p[4].normal, (Vector3{0, 0, 1}));
}

// The first Yaw moves the camera off the identity, so the check is meaningful. Moves and turns of
// 1e-8 must leave all three matrices bit for bit equal, which is why EXPECT_EQ is used here
// instead of a tolerance.
TEST(CameraTest, TinyMotionsChangeNothing) {
    Camera c;
    c.ResetToPosition(1, 2, 3);
    c.Yaw(0.3f);
    const Matrix4 orientation = c.Orientation(), view = c.ViewMatrix(), yaw = c.YawBasis();
    c.Yaw(1.0e-8f);
    c.Pitch(-1.0e-8f);
    c.MoveUp(1.0e-8f);
    c.MoveForward(1.0e-8f);
    c.MoveRight(-1.0e-8f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c.Orientation().m[i], orientation.m[i]);
        EXPECT_EQ(c.ViewMatrix().m[i], view.m[i]);
        EXPECT_EQ(c.YawBasis().m[i], yaw.m[i]);
    }
}

// A yaw of pi/2 turns the front from +z to -x and the right from +x to +z. The culling origin is
// the position moved f/3 against the front, giving x = 1 + f/3. Moving forward 2 along -x gives x
// = 1 - 2 = -1, right 1 along +z gives z = 4, and up 0.5 gives y = 2.5.
TEST(CameraTest, YawPitchAndMovesTurnTheAxes) {
    Camera c;
    c.ResetToPosition(1, 2, 3);
    c.Yaw(kCameraPi / 2);
    float f[3], u[3];
    c.GetFrontVector(f);
    EXPECT_NEAR(f[0], -1, 1e-6);
    EXPECT_NEAR(f[2], 0, 1e-6);
    EXPECT_NEAR(c.Orientation().At(0, 2), 1, 1e-6);  // right (1, 0, 0) becomes (0, 0, 1)
    float x, y, z;
    c.GetPosition(&x, &y, &z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 3);
    // The view origin lies a third of the focal length behind the eye.
    c.GetCullingOrigin(&x, &y, &z);
    EXPECT_NEAR(x, 1 + c.FocalLength() / 3, 1e-5);
    EXPECT_NEAR(z, 3, 1e-5);
    c.MoveForward(2);
    c.MoveRight(1);
    c.MoveUp(0.5f);
    c.GetPosition(&x, &y, &z);
    EXPECT_NEAR(x, -1, 1e-5);
    EXPECT_NEAR(y, 2.5f, 1e-6);
    EXPECT_NEAR(z, 4, 1e-5);

    // Pitch 0.5 tilts the front to (0, sin 0.5, cos 0.5) and the up vector to (0, cos 0.5, -sin
    // 0.5).
    Camera p;
    p.Pitch(0.5f);
    p.GetFrontVector(f);
    p.GetUpVector(u);
    EXPECT_NEAR(f[1], std::sin(0.5f), 1e-6);
    EXPECT_NEAR(f[2], std::cos(0.5f), 1e-6);
    EXPECT_NEAR(u[1], std::cos(0.5f), 1e-6);
    EXPECT_NEAR(u[2], -std::sin(0.5f), 1e-6);
    // Pitch leaves the yaw basis alone, so moving forward stays horizontal.
    p.MoveForward(1);
    p.GetPosition(&x, &y, &z);
    EXPECT_EQ(y, 0);
    EXPECT_NEAR(z, 1, 1e-6);
}

// Looking down -x, the near plane's normal is the front (-1, 0, 0). Its distance is the dot
// product of that normal with the culling origin, which is -ox.
TEST(CameraTest, WorldPlanesAreTheCameraPlanesTurnedAndPlacedAtTheViewOrigin) {
    Camera c;
    c.ResetToPosition(0, 0, 0);
    c.Yaw(kCameraPi / 2);  // looking down -x
    const FrustumPlane& nearPlane = c.WorldPlanes()[4];
    EXPECT_NEAR(nearPlane.normal.x, -1, 1e-6);
    float ox, oy, oz;
    c.GetCullingOrigin(&ox, &oy, &oz);
    EXPECT_NEAR(nearPlane.distance, -ox, 1e-6);
}

// All four side planes are set to x >= 0.0001 and the near plane to z >= 0.5, so outcode bit i is
// set when the point falls short of plane i. (0, 0, 1) fails all four side planes, giving 15.
// (0.0001, 0, 0.5) meets every plane exactly, giving 0. (1, 0, 0.49) fails only the near plane,
// giving bit 16.
TEST(CameraTest, OutcodesNeedToReachThePlaneDistance) {
    CameraPlane planes[5];
    for (CameraPlane& p : planes)
        p = {{1, 0, 0}, kSidePlaneDistance};
    planes[4] = {{0, 0, 1}, kNearDistance};
    const std::vector<Vector3> points = {{0, 0, 1}, {0.0001f, 0, 0.5f}, {1, 0, 0.49f}};
    std::vector<ViewVertex> out(points.size());
    out[0].u = 7;
    TransformVertices(out.data(), points, kIdentityMatrix, planes);
    EXPECT_EQ(out[0].outcode, 15);  // on the side planes: outside
    EXPECT_EQ(out[1].outcode, 0);   // reaching d, and on the near plane: inside
    EXPECT_EQ(out[2].outcode, 16);
    // TransformVertices fills the outcode, w and the per-plane distances p[i]. It leaves u and v
    // as they were, so out[2].p[4] is simply its z of 0.49.
    EXPECT_EQ(out[0].u, 7);  // u and v are left alone
    EXPECT_EQ(out[0].w, 1);
    EXPECT_FLOAT_EQ(out[1].p[0], 0.0001f);
    EXPECT_FLOAT_EQ(out[2].p[4], 0.49f);
}

class CameraClipTest : public ::testing::Test {
protected:
    // The camera sits at the origin looking down +z, so its culling origin lies at z = -f/3.
    CameraClipTest() { camera_.ResetToPosition(0, 0, 0); }
    // Each Run starts a new frame, so running again on the same fixture yields a fresh list rather
    // than one added to the previous list.
    const DisplayList& Run(const Geometry& g, bool hardware = false) {
        camera_.BeginFrame();
        if (hardware)
            camera_.TransformAndClipHardware(g.View(), static_cast<int32_t>(g.polygons.size()),
                                             g.polygons.data());
        else
            camera_.TransformAndClipSoftware(g.View(), static_cast<int32_t>(g.polygons.size()),
                                             g.polygons.data());
        return camera_.List();
    }
    // Z turns a depth measured from the culling origin into a world z. For example, Z(2) = 2 -
    // 0.866 / 3 ≈ 1.711.
    float Z(float depth) const { return depth - camera_.FocalLength() / 3; }
    Camera camera_;
};

// The projection is sx = 320 + 640 f x / depth and sy = 240 - (-640) f y / depth. At depth 2, x =
// 1 gives 320 + 320 f. At depth 4, y = -1 gives 240 + 160 f. rhw is 1 / depth, u and v come from
// the corner, and the software path leaves colour at 0.
TEST_F(CameraClipTest, InsidePolygonIsProjectedUnclipped) {
    Geometry g;
    g.AddPolygon({{0, 0, Z(2)}, {1, 0, Z(2)}, {0, -1, Z(4)}});
    const DisplayList& list = Run(g);
    ASSERT_EQ(list.polygonCount, 1);
    EXPECT_EQ(list.first[0], 0);
    EXPECT_EQ(list.count[0], 3);
    EXPECT_EQ(list.vertexCount, 3);
    const ScreenVertex* v = list.vertices.get();
    const float f = camera_.FocalLength();
    EXPECT_FLOAT_EQ(v[0].sx, 320);
    EXPECT_FLOAT_EQ(v[0].sy, 240);
    EXPECT_NEAR(v[1].sx, 320 + 640 * f / 2, 1e-3);
    EXPECT_NEAR(v[2].sy, 240 + 640 * f / 4, 1e-3);
    EXPECT_NEAR(v[2].rhw, 0.25f, 1e-6);
    EXPECT_EQ(v[1].u, 1);
    EXPECT_EQ(v[2].v, 20);
    EXPECT_EQ(v[0].colour, 0u);
}

// With a far distance of 100, the hardware path maps depth 0.5, the near plane, to sz 0 and depth
// 100 to sz 1. It also gives the vertices opaque white colour and a specular value with only the
// top byte set.
TEST_F(CameraClipTest, HardwareDepthRunsFromNearToFar) {
    camera_.SetFarDistance(100);
    Geometry g;
    g.AddPolygon({{0, 0, Z(0.5f)}, {0.1f, 0, Z(100)}, {0, -0.1f, Z(100)}});
    const DisplayList& list = Run(g, true);
    ASSERT_EQ(list.polygonCount, 1);
    EXPECT_NEAR(list.vertices[0].sz, 0, 1e-5);
    EXPECT_NEAR(list.vertices[1].sz, 1, 1e-4);
    EXPECT_EQ(list.vertices[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(list.vertices[0].specular, 0xFF000000u);
    EXPECT_EQ(camera_.GetEmittedPolygonCount(), 1);
    EXPECT_EQ(camera_.GetVertexCount(), 3);
}

// Clipping at the near plane replaces corner 2 with two vertices, so the quad's 4 corners become
// 5. The new vertices are recognised by rhw = 1 / 0.5 = 2.
TEST_F(CameraClipTest, OneCornerBehindTheNearPlaneAddsAVertex) {
    Geometry g;
    // A quad: corner 2 lies behind the near plane.
    g.AddPolygon({{-1, 1, Z(3)}, {1, 1, Z(3)}, {0, 0, Z(0.1f)}, {-1, -1, Z(3)}});
    const DisplayList& list = Run(g);
    ASSERT_EQ(list.polygonCount, 1);
    ASSERT_EQ(list.count[0], 5);
    int atNear = 0;
    for (int i = 0; i < 5; ++i) {
        const ScreenVertex& v = list.vertices[i];
        if (std::fabs(v.rhw - 2) < 1e-4) {
            ++atNear;
            // On the edge 1-2 (u 1 to 2) or 2-3 (u 2 to 3), at depth 0.5: t = 2.5 / 2.9.
            const float t = 2.5f / 2.9f;
            const bool edge12 =
                std::fabs(v.u - (1 + t)) < 1e-4 && std::fabs(v.v - (10 + 10 * t)) < 1e-3;
            const bool edge23 =
                std::fabs(v.u - (3 - t)) < 1e-4 && std::fabs(v.v - (30 - 10 * t)) < 1e-3;
            EXPECT_TRUE(edge12 || edge23) << v.u << " " << v.v;
        }
    }
    EXPECT_EQ(atNear, 2);
}

// Both hidden corners are cut on their edges to corner 0. The polygon keeps 3 vertices, and the
// clipped ones land in list slots 1 and 2 at depth 0.5.
TEST_F(CameraClipTest, TriangleWithTwoCornersBehindStaysATriangle) {
    Geometry g;
    g.AddPolygon({{0, 0.1f, Z(2)}, {0.1f, -0.1f, Z(0.2f)}, {-0.1f, -0.1f, Z(0.1f)}});
    const DisplayList& list = Run(g);
    ASSERT_EQ(list.polygonCount, 1);
    EXPECT_EQ(list.count[0], 3);
    EXPECT_NEAR(list.vertices[1].rhw, 2, 1e-4);
    EXPECT_NEAR(list.vertices[2].rhw, 2, 1e-4);
}

// Because the corners share no outcode bit, the polygon is not rejected outright. Clipping it
// still leaves nothing, and it uses no list vertices.
TEST_F(CameraClipTest, CornersOutsideDifferentPlanesCanClipToNothing) {
    Geometry g;
    const float z = Z(5);
    // Left only, top only, left and top: no common bit, but the triangle misses the view.
    g.AddPolygon({{-10, 0, z}, {0, 10, z}, {-10, 10, z}});
    const DisplayList& list = Run(g);
    EXPECT_EQ(list.polygonCount, 0);
    EXPECT_EQ(list.vertexCount, 0);
}

// Every corner carries the same top-plane bit, so the polygon is skipped before any clipping.
TEST_F(CameraClipTest, PolygonAllAboveTheTopIsSkipped) {
    Geometry g;
    const float z = Z(5);
    // Every corner above the top edge, some also outside the sides or behind the near plane.
    g.AddPolygon({{-50, 40, z}, {50, 40, z}, {0, 40, Z(0.1f)}});
    const DisplayList& list = Run(g);
    EXPECT_EQ(list.polygonCount, 0);
}

// At depth 5 a 200-unit square covers the whole view, and clipping leaves one vertex near each
// corner of the screen.
TEST_F(CameraClipTest, PolygonCoveringTheViewClipsToTheViewRectangle) {
    Geometry g;
    const float z = Z(5);
    g.AddPolygon({{-100, 100, z}, {100, 100, z}, {100, -100, z}, {-100, -100, z}});
    const DisplayList& list = Run(g);
    ASSERT_EQ(list.polygonCount, 1);
    ASSERT_EQ(list.count[0], 4);
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& v = list.vertices[i];
        // The side planes lie 0.0001 inside the frustum's edges: about 0.012 pixels here.
        EXPECT_TRUE(std::fabs(v.sx) < 0.02f || std::fabs(v.sx - 640) < 0.02f) << v.sx;
        EXPECT_TRUE(std::fabs(v.sy) < 0.02f || std::fabs(v.sy - 480) < 0.02f) << v.sy;
    }
}

// Near the eye the side planes' 0.0001 is a tenth of a pixel: the device path puts vertices
// clipped onto a side plane on the view's edge itself (the view's corners on both edges), so the
// edge pixels are drawn; the software path keeps them where the clip made them.
TEST_F(CameraClipTest, HardwareClippedVerticesLieOnTheViewsEdges) {
    // At depth 0.6 the 0.0001 inset of the side planes is worth about a tenth of a pixel, large
    // enough to tell the two paths apart.
    Geometry g;
    const float z = Z(0.6f);
    g.AddPolygon({{-100, 100, z}, {100, 100, z}, {100, -100, z}, {-100, -100, z}});
    // A triangle with a corner in the view and one far out to the left: its two clipped
    // vertices lie on the left edge, neither in a corner.
    g.AddPolygon({{0, 0.05f, z}, {-10, 0.05f, z}, {-10, -0.05f, z}});
    // The hardware path snaps the quad's four clipped vertices exactly onto 0, 640, 0 and 480, so
    // exact comparisons are used here.
    const DisplayList& hardware = Run(g, true);
    ASSERT_EQ(hardware.polygonCount, 2);
    ASSERT_EQ(hardware.count[0], 4);
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& v = hardware.vertices[i];
        EXPECT_TRUE(v.sx == 0 || v.sx == 640) << v.sx;
        EXPECT_TRUE(v.sy == 0 || v.sy == 480) << v.sy;
    }
    ASSERT_EQ(hardware.count[1], 3);
    int onLeft = 0;
    for (int i = 4; i < 7; ++i) {
        const ScreenVertex& v = hardware.vertices[i];
        if (v.sx == 0) {
            ++onLeft;
            EXPECT_GT(v.sy, 0);
            EXPECT_LT(v.sy, 480);
        }
    }
    EXPECT_EQ(onLeft, 2);
    // On the software path, two of the quad's vertices stay slightly inside the left edge, between
    // 0.05 and 1 pixel.
    const DisplayList& software = Run(g, false);
    ASSERT_EQ(software.polygonCount, 2);
    int inside = 0;
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& v = software.vertices[i];
        inside += v.sx > 0.05f && v.sx < 1 ? 1 : 0;
    }
    EXPECT_EQ(inside, 2);
}

// The placed polygon's corners come from objectCorners, which give vertices 1, 3 and 2. Object
// vertex 0 is never used. Its texture coordinates are taken by corner position, so its second
// vertex, object vertex 3 at x = 1, gets u = 0.75. Its output starts at list slot 3, after the
// first triangle's three vertices.
TEST_F(CameraClipTest, PlacedObjectPolygonsUseTheObjectArraysFromTheObjectBase) {
    Geometry g;
    g.AddPolygon({{0, 0, Z(2)}, {1, 0, Z(2)}, {0, -0.5f, Z(2)}});
    const std::vector<Vector3> objectVertices = {
        {5, 5, 5}, {0, 0, Z(4)}, {0, -1, Z(4)}, {1, 0, Z(4)}};
    const std::vector<int16_t> objectCorners = {1, 3, 2};
    const std::vector<TexCoord> objectUvs = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 1}};
    VisibleGeometry view = g.View();
    view.objectVertices = objectVertices;
    view.objectCorners = objectCorners;
    view.objectTexCoords = objectUvs;
    WorldPolygon placed;
    placed.cornerCount = 3;
    placed.idWord = 4 | kPlacedObjectBit;
    const WorldPolygon polygons[2] = {g.polygons[0], placed};
    camera_.BeginFrame();
    camera_.TransformAndClipSoftware(view, 2, polygons);
    const DisplayList& list = camera_.List();
    ASSERT_EQ(list.polygonCount, 2);
    EXPECT_EQ(list.first[1], 3);
    EXPECT_EQ(list.polygons[1], &polygons[1]);
    EXPECT_NEAR(list.vertices[3].rhw, 0.25f, 1e-6);
    EXPECT_EQ(list.vertices[4].u, 0.75f);
    EXPECT_NEAR(list.vertices[4].sx, 320 + 640 * camera_.FocalLength() / 4, 1e-3);
}

// A corner index of 40 points past the 3 vertices, and a cornerCount of 4 runs past the 3 corners.
// In either case the whole polygon is dropped instead of partly drawn.
TEST_F(CameraClipTest, CornersOutsideTheArraysDropThePolygon) {
    Geometry g;
    g.AddPolygon({{0, 0, Z(2)}, {1, 0, Z(2)}, {0, -0.5f, Z(2)}});
    g.corners[1] = 40;
    EXPECT_EQ(Run(g).polygonCount, 0);
    g.corners[1] = 1;
    g.polygons[0].cornerCount = 4;  // past the corner array
    EXPECT_EQ(Run(g).polygonCount, 0);
}

// The list holds kDisplayListPolygons polygons. Each extra one is dropped and counted, so 10 past
// the limit gives DroppedPolygons of 10.
TEST_F(CameraClipTest, AFullDisplayListDropsThePolygonsThatDoNotFit) {
    Geometry g;
    g.AddPolygon({{0, 0, Z(2)}, {1, 0, Z(2)}, {0, -0.5f, Z(2)}});
    std::vector<WorldPolygon> many(kDisplayListPolygons + 10, g.polygons[0]);
    camera_.BeginFrame();
    camera_.TransformAndClipSoftware(g.View(), static_cast<int32_t>(many.size()), many.data());
    EXPECT_EQ(camera_.List().polygonCount, kDisplayListPolygons);
    EXPECT_EQ(camera_.DroppedPolygons(), 10);
    // Vertices run out first for larger polygons.
    Geometry big;
    // Each ring has 99 corners with radius 0.1 at depth 2, fully inside the view. Only whole
    // polygons fit, so the count is kDisplayListVertices / 99 rounded down.
    std::vector<Vector3> ring;
    for (int i = 0; i < 99; ++i) {
        const float a = -2 * kCameraPi * i / 99;
        ring.push_back({0.1f * std::cos(a), 0.1f * std::sin(a), Z(2)});
    }
    big.AddPolygon(ring);
    std::vector<WorldPolygon> rings(300, big.polygons[0]);
    camera_.BeginFrame();
    camera_.TransformAndClipSoftware(big.View(), 300, rings.data());
    EXPECT_EQ(camera_.List().polygonCount, kDisplayListVertices / 99);
    EXPECT_LE(camera_.List().vertexCount, kDisplayListVertices);
}

// 6000 triangles of 3 vertices each give 18000 vertices, more than kDefaultViewVertices. The
// camera must still transform all of them.
TEST_F(CameraClipTest, GeometryBeyondTheDefaultViewVertexBufferStillFits) {
    Geometry g;
    for (int i = 0; i < 6000; ++i)
        g.AddPolygon({{0, 0, Z(2)}, {1, 0, Z(2)}, {0, -0.5f, Z(2)}});
    ASSERT_GT(g.vertices.size(), static_cast<size_t>(kDefaultViewVertices));
    EXPECT_EQ(Run(g).polygonCount, 6000);
}

class CameraRoomTest : public ::testing::Test {
protected:
    // The headless backend and temporary drive let World::Load read the room written by PutWorld.
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;
};

// The box room seen from its centre, looking down +z: all six walls face the eye and pass the
// walk, but only the wall at z = 5 meets the frustum; it covers the whole view and clips to the
// view rectangle, with u = (y + 5) / 10 and v = (x + 5) / 10 of the points it shows (the kit
// maps its corners (-5, -5), (-5, 5), (5, 5), (5, -5) to u, v (0, 0), (1, 0), (1, 1), (0, 1)).
TEST_F(CameraRoomTest, BoxRoomFromItsCentre) {
    enginetest::PutWorld(drive_, testkit::MakeBoxRoom(), "", "ROOM");
    std::unique_ptr<World> world = World::Load("ROOM", 1 << 20, 0, false);
    ASSERT_NE(world, nullptr);
    // The order of steps matters: BeginFrame, then the culling origin, then object and zone
    // updates, then collecting polygons against WorldPlanes, and finally TransformAndClipSoftware
    // on the collected list.
    Camera camera;
    camera.ResetToPosition(0, 0, 0);
    camera.BeginFrame();
    float x, y, z;
    camera.GetCullingOrigin(&x, &y, &z);
    world->UpdateObjects(x, y, z);
    world->UpdateZoneVisibility();
    const int32_t visible = world->CollectVisiblePolygons(x, y, z, camera.WorldPlanes());
    ASSERT_EQ(visible, 6);
    camera.TransformAndClipSoftware(VisibleGeometry::Of(world->Bsp()), visible,
                                    world->VisiblePolygons().data());
    const DisplayList& list = camera.List();
    ASSERT_EQ(list.polygonCount, 1);
    ASSERT_EQ(list.count[0], 4);
    // Each wall uses 4 corners, so the sixth wall starts at corner 5 x 4 = 20.
    EXPECT_EQ(list.polygons[0]->firstCorner, 20);  // the sixth wall, z = 5
    // The wall's depth is counted from the culling origin at z = -f/3. For f ≈ 0.866 that is about
    // 5.289, giving a half width of about 3.053 and a left-edge v of about (5 - 3.053) / 10 ≈
    // 0.195.
    const float depth = 5 + camera.FocalLength() / 3;
    const float halfWidth = depth * std::tan(1.0472f / 2);
    const float halfHeight = depth * 0.375f / camera.FocalLength();
    for (int i = 0; i < 4; ++i) {
        const ScreenVertex& v = list.vertices[i];
        const bool left = v.sx < 320, top = v.sy < 240;
        EXPECT_NEAR(v.sx, left ? 0 : 640, 0.02f);
        EXPECT_NEAR(v.sy, top ? 0 : 480, 0.02f);
        EXPECT_NEAR(v.rhw, 1 / depth, 1e-6);
        EXPECT_NEAR(v.v, ((left ? -halfWidth : halfWidth) + 5) / 10, 1e-4);
        EXPECT_NEAR(v.u, ((top ? halfHeight : -halfHeight) + 5) / 10, 1e-4);
    }
    // The statistics line reports 1 drawn polygon out of the 6 collected.
    EXPECT_EQ(PolygonStatisticsLine(0, list.polygonCount, visible),
              "FPS 0.0 nPolys 00001 nListPolys 00006");
}

TEST(CameraViewpointTest, BytesRoundTripAndShortInputIsRefused) {
    Camera a;
    a.ResetToPosition(1, 2, 3);
    a.Yaw(0.7f);
    a.Pitch(0.2f);
    // The saved bytes are kViewpointFileSize long, 352 as the file test shows. One byte short, 351
    // bytes are refused, and b keeps its identity orientation with m[0] still 1.
    const std::vector<uint8_t> bytes = a.ViewpointBytes();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kViewpointFileSize));
    Camera b;
    EXPECT_FALSE(b.LoadViewpointBytes(std::span(bytes).first(351)));
    EXPECT_EQ(b.Orientation().m[0], 1);
    ASSERT_TRUE(b.LoadViewpointBytes(bytes));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b.Orientation().m[i], a.Orientation().m[i]);
        EXPECT_EQ(b.ViewMatrix().m[i], a.ViewMatrix().m[i]);
        EXPECT_EQ(b.YawBasis().m[i], a.YawBasis().m[i]);
    }
    // Loading also rebuilds the world planes, so plane 2's distance matches the source camera.
    EXPECT_EQ(b.WorldPlanes()[2].distance, a.WorldPlanes()[2].distance);
}

TEST(CameraViewpointTest, FileRoundTripAndMissingFileChangesNothing) {
    testkit::TempDrive drive;
    Camera a;
    a.ResetToPosition(4, 5, 6);
    // The written file is 352 bytes. Reading a missing file leaves b at its default position of x
    // = 0.
    a.WriteViewpoint(drive.Host("viewpnt.dat"));
    EXPECT_EQ(drive.Get("viewpnt.dat").size(), 352u);
    Camera b;
    b.ReadViewpoint(drive.Host("missing.dat"));
    float x, y, z;
    b.GetPosition(&x, &y, &z);
    EXPECT_EQ(x, 0);
    b.ReadViewpoint(drive.Host("viewpnt.dat"));
    b.GetPosition(&x, &y, &z);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(z, 6);
}

}  // namespace

namespace {

TEST(CameraViewpointTest, KitViewpointFileLoadsItsOrientation) {
    testkit::ViewpointFile file;
    // The orientation's rows give right (0, 0, 1), up (0, 1, 0) and front (-1, 0, 0), and the last
    // row holds the position (2, 1.5, -3). With the front along -x, the culling origin lies at x =
    // 2 + f/3.
    file.orientation = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 2, 1.5f, -3, 1};
    Camera c;
    ASSERT_TRUE(c.LoadViewpointBytes(testkit::WriteViewpoint(file)));
    float x, y, z, f[3];
    c.GetPosition(&x, &y, &z);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1.5f);
    EXPECT_EQ(z, -3);
    c.GetFrontVector(f);
    EXPECT_EQ(f[0], -1);
    // The view matrix follows from the orientation read, not from the file's own.
    c.GetCullingOrigin(&x, &y, &z);
    EXPECT_NEAR(x, 2 + c.FocalLength() / 3, 1e-6);
}

}  // namespace
