/*
 * Turns the visible polygons of a BspTree into a display list of screen vertices. The Camera keeps
 * an orientation matrix with right, up and forward axes in rows 0 to 2 and the eye in row 3, plus
 * a basis that holds only the yaw used for moving. UpdateView builds from these the view matrix,
 * with its origin pulled back along forward, and the five world-space frustum planes. Each frame,
 * BeginFrame clears the list and applies any viewport set by SetViewport. TransformAndClip then
 * puts every architecture and pool vertex into view space with plane values and outcodes. It
 * rejects polygons wholly outside one plane, clips the rest in ClipPolygon and projects them.
 * Viewpoint bytes save and restore the matrices and planes.
 */
#include "engine/camera.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "platform/atomic_file.h"

namespace {

// The x, y, z of row r; rows 0 to 2 are axes and row 3 a position.
Vector3 Row(const Matrix4& m, int r) {
    return {m.At(r, 0), m.At(r, 1), m.At(r, 2)};
}

void SetRow(Matrix4& m, int r, const Vector3& v) {
    m.At(r, 0) = v.x;
    m.At(r, 1) = v.y;
    m.At(r, 2) = v.z;
}

// The dot product only; callers compare it with the plane's d.
float PlaneValue(const CameraPlane& plane, float x, float y, float z) {
    return plane.normal.x * x + plane.normal.y * y + plane.normal.z * z;
}

// The camera plane index of each clip pass, in pass order: near, top, bottom, left, right.
constexpr int kPassPlane[5] = {4, 0, 1, 3, 2};

}  // namespace

// The pool views cover only the in-use counts, clamped to the pools' sizes. Corners and texture
// coordinates share the shorter of the two lengths.
VisibleGeometry VisibleGeometry::Of(const BspTree& tree) {
    VisibleGeometry g;
    g.bspVertices = tree.vertices;
    g.bspCorners = tree.corners;
    g.bspTexCoords = tree.texCoords;
    g.objectVertices =
        std::span<const Vector3>(tree.vertexPool)
            .first(std::clamp<size_t>(tree.vertexPoolCount, 0, tree.vertexPool.size()));
    const size_t corners = std::clamp<size_t>(
        tree.cornerPoolCount, 0, std::min(tree.cornerPool.size(), tree.texCoordPool.size()));
    g.objectCorners = std::span<const int16_t>(tree.cornerPool).first(corners);
    g.objectTexCoords = std::span<const TexCoord>(tree.texCoordPool).first(corners);
    return g;
}

// One tight loop: transform, all five plane values and the outcode in the same pass.
void TransformVertices(ViewVertex* out, std::span<const Vector3> points, const Matrix4& view,
                       const CameraPlane planes[5]) {
    // Row 3 of the view matrix is the origin. A point is offset from it and then projected onto
    // the three axis rows. Bit k of the outcode is set when the point's value for plane k is below
    // that plane's d; for example, near plane 4 sets bit 4 for z below the near distance.
    const float ox = view.At(3, 0), oy = view.At(3, 1), oz = view.At(3, 2);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3& p = points[i];
        const float dx = p.x - ox, dy = p.y - oy, dz = p.z - oz;
        ViewVertex& o = out[i];
        o.x = view.At(0, 0) * dx + view.At(0, 1) * dy + view.At(0, 2) * dz;
        o.y = view.At(1, 0) * dx + view.At(1, 1) * dy + view.At(1, 2) * dz;
        o.z = view.At(2, 0) * dx + view.At(2, 1) * dy + view.At(2, 2) * dz;
        int32_t code = 0;
        for (int k = 0; k < 5; ++k) {
            o.p[k] = PlaneValue(planes[k], o.x, o.y, o.z);
            if (o.p[k] < planes[k].d) code |= 1 << k;
        }
        o.outcode = code;
        o.clippedOnto = 0;
    }
}

Camera::Camera() : viewVertices_(kDefaultViewVertices) {
    // The projection comes first because UpdateView pulls the origin back by the focal length it
    // sets.
    UpdateProjection();
    UpdateView();
    BeginFrame();
}

Camera::Camera(const Rect& view, float fieldOfView) : viewVertices_(kDefaultViewVertices) {
    ApplyViewport(static_cast<float>(view.Width()), static_cast<float>(view.Height()),
                  static_cast<float>(view.left), static_cast<float>(view.top), fieldOfView);
    BeginFrame();
}

void Camera::SetViewport(const Rect& view, float fieldOfView) {
    // The new viewport is only stored; BeginFrame applies it, so the scales stay the same while a
    // frame is under way.
    viewportPending_ = true;
    pendingWidth_ = static_cast<float>(view.Width());
    pendingHeight_ = static_cast<float>(view.Height());
    pendingX_ = static_cast<float>(view.left);
    pendingY_ = static_cast<float>(view.top);
    pendingFieldOfView_ = fieldOfView;
}

// The vertical scale is negative so that view-space y up maps to screen y down. For example, 640 x
// 480 at (0, 0) gives aspect 0.75 and centre (320, 240).
void Camera::ApplyViewport(float width, float height, float x, float y, float fieldOfView) {
    aspect_ = height / width;
    fieldOfView_ = fieldOfView;
    horizontalScale_ = width;
    verticalScale_ = -width;
    centreX_ = width / 2 + x;
    centreY_ = height / 2 + y;
    UpdateProjection();
    UpdateView();
}

// The height is rebuilt from aspect times width; for example, 640 and 0.75 give 480 and a left
// edge of 320 - 320 = 0. Null outputs are skipped.
void Camera::GetViewRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const {
    const int32_t w = static_cast<int32_t>(horizontalScale_);
    const int32_t h = static_cast<int32_t>(aspect_ * horizontalScale_);
    if (width) *width = w;
    if (height) *height = h;
    if (left) *left = static_cast<int32_t>(centreX_) - w / 2;
    if (top) *top = static_cast<int32_t>(centreY_) - h / 2;
}

void Camera::BeginFrame() {
    list_.Clear();
    emittedPolygons_ = 0;
    if (viewportPending_) {
        viewportPending_ = false;
        ApplyViewport(pendingWidth_, pendingHeight_, pendingX_, pendingY_, pendingFieldOfView_);
    }
    // These map depth so that sz = (1/near - 1/z) * depthScale_ is 0 at the near distance and 1 at
    // the far distance.
    inverseNear_ = 1 / nearDistance_;
    depthScale_ = 1 / (inverseNear_ - 1 / farDistance_);
}

void Camera::UpdateProjection() {
    const float h = fieldOfView_ / 2;
    // For example, a field of view of 90 degrees makes the focal length half the image width.
    focalLength_ = imageWidth_ / (2 * std::tan(h));
    cameraPlanes_[2] = {{std::cos(kCameraPi - h), 0, std::sin(kCameraPi - h)}, kSidePlaneDistance};
    cameraPlanes_[3] = {{std::cos(h), 0, std::sin(h)}, kSidePlaneDistance};
    // The image height has to be set before the vertical half-angle is taken from it.
    imageHeight_ = imageWidth_ * aspect_;
    const float v = std::atan((imageHeight_ / 2) / focalLength_);
    cameraPlanes_[0] = {{0, std::cos(kCameraPi - v), std::sin(kCameraPi - v)}, kSidePlaneDistance};
    cameraPlanes_[1] = {{0, std::cos(v), std::sin(v)}, kSidePlaneDistance};
    // The near plane faces +z and sits at the near distance.
    cameraPlanes_[4] = {{0, 0, 1}, nearDistance_};
}

void Camera::UpdateView() {
    view_ = orientation_;
    const Vector3 forward = Row(orientation_, 2);
    // The culling origin sits behind the eye by a third of the focal length, and GetCullingOrigin
    // returns it.
    const Vector3 origin = Row(orientation_, 3) - forward * (focalLength_ / 3);
    SetRow(view_, 3, origin);
    const Vector3 right = Row(orientation_, 0), up = Row(orientation_, 1);
    for (int k = 0; k < 5; ++k) {
        const Vector3& n = cameraPlanes_[k].normal;
        const Vector3 world = right * n.x + up * n.y + forward * n.z;
        // Each plane normal is carried into world axes, and its distance is taken through the
        // pulled-back origin.
        worldPlanes_[k] = {world, Dot3(world, origin)};
    }
}

void Camera::SetPosition(float x, float y, float z) {
    SetRow(orientation_, 3, {x, y, z});
    UpdateView();
}

void Camera::ResetToPosition(float x, float y, float z) {
    // Both the orientation and the yaw basis go back to identity, leaving only the position.
    orientation_.Identity();
    yawBasis_.Identity();
    SetRow(orientation_, 3, {x, y, z});
    UpdateView();
}

void Camera::GetPosition(float* x, float* y, float* z) const {
    *x = orientation_.At(3, 0);
    *y = orientation_.At(3, 1);
    *z = orientation_.At(3, 2);
}

void Camera::GetCullingOrigin(float* x, float* y, float* z) const {
    *x = view_.At(3, 0);
    *y = view_.At(3, 1);
    *z = view_.At(3, 2);
}

void Camera::GetUpVector(float out[3]) const {
    for (int c = 0; c < 3; ++c)
        out[c] = orientation_.At(1, c);
}

void Camera::GetFrontVector(float out[3]) const {
    for (int c = 0; c < 3; ++c)
        out[c] = orientation_.At(2, c);
}

void Camera::Yaw(float angle) {
    // Turns below kMotionEpsilon are ignored, and the view is not rebuilt for them.
    if (std::fabs(angle) < kMotionEpsilon) return;
    const float c = std::cos(angle), s = std::sin(angle);
    // Each axis r becomes r x R (row vector times matrix); the eye in row 3 stays.
    for (int r = 0; r < 3; ++r) {
        const Vector3 a = Row(orientation_, r);
        SetRow(orientation_, r, {a.x * c - a.z * s, a.y, a.x * s + a.z * c});
    }
    // Orthonormalising after each turn keeps the axes from drifting out of square over many small
    // turns.
    orientation_.Orthonormalize();
    Matrix4 rotation;
    rotation.At(0, 0) = c;
    rotation.At(0, 2) = s;
    rotation.At(2, 0) = -s;
    rotation.At(2, 2) = c;
    // The yaw basis gets the same turn but never pitch, so MoveForward and MoveRight stay level
    // when the camera looks up or down.
    Matrix4Multiply(yawBasis_, rotation, yawBasis_);
    yawBasis_.Orthonormalize();
    UpdateView();
}

void Camera::Pitch(float angle) {
    if (std::fabs(angle) < kMotionEpsilon) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const Vector3 up = Row(orientation_, 1), forward = Row(orientation_, 2);
    // Up and forward turn about the right axis; the yaw basis is left alone.
    SetRow(orientation_, 1, up * c - forward * s);
    SetRow(orientation_, 2, up * s + forward * c);
    orientation_.Orthonormalize();
    UpdateView();
}

void Camera::MoveUp(float distance) {
    if (std::fabs(distance) < kMotionEpsilon) return;
    // Moves along world y regardless of where the camera faces.
    orientation_.At(3, 1) += distance;
    UpdateView();
}

void Camera::MoveForward(float distance) {
    if (std::fabs(distance) < kMotionEpsilon) return;
    SetRow(orientation_, 3, Row(orientation_, 3) + Row(yawBasis_, 2) * distance);
    UpdateView();
}

void Camera::MoveRight(float distance) {
    if (std::fabs(distance) < kMotionEpsilon) return;
    SetRow(orientation_, 3, Row(orientation_, 3) + Row(yawBasis_, 0) * distance);
    UpdateView();
}

void Camera::ReserveViewVertices(int32_t count) {
    // Only grows the buffer and never shrinks it; zero and negative counts do nothing.
    if (count > 0 && static_cast<size_t>(count) > viewVertices_.size())
        viewVertices_.resize(static_cast<size_t>(count));
}

template <bool Hardware>
void Camera::Project(const ViewVertex& in, ScreenVertex& out) const {
    // Divides by view depth and scales by the focal length about the viewport centre; z is assumed
    // positive, which the near clip provides.
    const float q = 1 / in.z;
    const float s = q * focalLength_;
    out.sx = in.x * horizontalScale_ * s + centreX_;
    out.sy = in.y * verticalScale_ * s + centreY_;
    out.rhw = q;
    out.u = in.u;
    out.v = in.v;
    if constexpr (Hardware) {
        // The side planes lie a hair inside the view, so a clipped vertex would leave the
        // device's edge columns and rows, whose sample points sit on the edge, undrawn.
        if (in.clippedOnto) {
            const float halfWidth = horizontalScale_ / 2,
                        halfHeight = aspect_ * horizontalScale_ / 2;
            if (in.clippedOnto & kOutLeft) out.sx = centreX_ - halfWidth;
            if (in.clippedOnto & kOutRight) out.sx = centreX_ + halfWidth;
            if (in.clippedOnto & kOutTop) out.sy = centreY_ - halfHeight;
            if (in.clippedOnto & kOutBottom) out.sy = centreY_ + halfHeight;
        }
        // Hardware depth uses the mapping set up in BeginFrame, from 0 at near to 1 at far.
        out.sz = (inverseNear_ - q) * depthScale_;
        out.colour = 0xFFFFFFFFu;
        out.specular = 0xFF000000u;
    } else {
        out.colour = 0;
    }
}

const ViewVertex* Camera::ClipPolygon(std::span<const int16_t> corners, int32_t base,
                                      int32_t* resultCount) {
    *resultCount = 0;
    const int32_t n = static_cast<int32_t>(corners.size());
    // Too many corners, or a corner outside the view vertices, returns with a count of 0, and the
    // caller drops the polygon.
    if (n > kMaxPolygonCorners) return clip_[0];
    int32_t mask = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t index = int64_t{corners[i]} + base;
        if (corners[i] < 0 || index < 0 || index >= static_cast<int64_t>(viewVertices_.size()))
            return clip_[0];
        clip_[0][i] = viewVertices_[static_cast<size_t>(index)];
        mask |= clip_[0][i].outcode;
    }
    ViewVertex* in = clip_[0];
    ViewVertex* out = clip_[1];
    int32_t count = n;
    // Only planes that some vertex is outside of get a pass. The two buffers swap after each pass,
    // and the mask is rebuilt from the output so that later passes can be skipped too.
    for (int pass = 0; pass < 5 && mask != 0; ++pass) {
        const int k = kPassPlane[pass];
        const int32_t bit = 1 << k;
        if (!(mask & bit)) continue;
        const float d = cameraPlanes_[k].d;
        int32_t produced = 0;
        mask = 0;
        for (int32_t i = 0; i < count; ++i) {
            const ViewVertex& a = in[i];
            const ViewVertex& b = in[(i + 1) % count];
            const bool aInside = !(a.outcode & bit), bInside = !(b.outcode & bit);
            // A non-convex input could outgrow the buffer: such a polygon is dropped.
            if (produced + 2 > kClipBufferVertices) return out;
            if (aInside) {
                out[produced++] = a;
                mask |= a.outcode;
            }
            if (aInside == bInside) continue;
            // For example, plane values of 0.5 and 2.5 with d = 1 give t = 0.25.
            const float t = (d - a.p[k]) / (b.p[k] - a.p[k]);
            ViewVertex& c = out[produced++];
            c.x = a.x + t * (b.x - a.x);
            c.y = a.y + t * (b.y - a.y);
            c.z = a.z + t * (b.z - a.z);
            c.w = 1;
            c.u = a.u + t * (b.u - a.u);
            c.v = a.v + t * (b.v - a.v);
            c.p[k] = d;
            // Between two corners on one edge the new vertex stays on it (a view corner).
            c.clippedOnto = (k == 4 ? 0 : bit) | (a.clippedOnto & b.clippedOnto);
            // Only the planes not yet passed are measured again; a point on the top plane is
            // inside the bottom one and a point on the left plane inside the right one.
            int32_t code = (a.outcode | b.outcode) & ~bit;
            int retest[4];
            int retests = 0;
            // After near, the new vertex is measured against all four side planes. After top, the
            // bottom bit is cleared and only left and right are measured. After bottom, left and
            // right are measured. After left or right nothing later needs measuring. Measuring
            // only clears bits inherited from the ends, and never sets one.
            switch (pass) {
                case 0:  // near
                    retest[retests++] = 0;
                    retest[retests++] = 1;
                    retest[retests++] = 3;
                    retest[retests++] = 2;
                    break;
                case 1:  // top
                    code &= ~kOutBottom;
                    c.p[1] = PlaneValue(cameraPlanes_[1], c.x, c.y, c.z);
                    retest[retests++] = 3;
                    retest[retests++] = 2;
                    break;
                case 2:  // bottom
                    retest[retests++] = 3;
                    retest[retests++] = 2;
                    break;
                case 3:  // left
                    c.p[2] = PlaneValue(cameraPlanes_[2], c.x, c.y, c.z);
                    code = 0;
                    break;
                default:  // right
                    code = 0;
                    break;
            }
            for (int r = 0; r < retests; ++r) {
                const int j = retest[r];
                c.p[j] = PlaneValue(cameraPlanes_[j], c.x, c.y, c.z);
                if ((code & (1 << j)) && c.p[j] >= cameraPlanes_[j].d) code &= ~(1 << j);
            }
            c.outcode = code;
            mask |= code;
        }
        std::swap(in, out);
        count = produced;
    }
    *resultCount = count;
    return in;
}

template <bool Hardware>
void Camera::TransformAndClip(const VisibleGeometry& g, int32_t count,
                              const WorldPolygon* polygons) {
    // Architecture vertices fill the view vertices first and pool vertices follow from objectBase,
    // so a placed polygon's corners are offset by it.
    const size_t bspCount = g.bspVertices.size();
    const size_t objectCount = g.objectVertices.size();
    if (bspCount + objectCount > viewVertices_.size()) viewVertices_.resize(bspCount + objectCount);
    if (bspCount > 0) TransformVertices(viewVertices_.data(), g.bspVertices, view_, cameraPlanes_);
    const int32_t objectBase = static_cast<int32_t>(bspCount);
    if (objectCount > 0)
        TransformVertices(viewVertices_.data() + bspCount, g.objectVertices, view_, cameraPlanes_);
    // With no polygons, only the vertices are transformed.
    if (!polygons) return;
    for (int32_t i = 0; i < count; ++i) {
        const WorldPolygon& polygon = polygons[i];
        const bool placed = (polygon.idWord & kPlacedObjectBit) != 0;
        const std::span<const int16_t> cornerArray = placed ? g.objectCorners : g.bspCorners;
        const std::span<const TexCoord> uvArray = placed ? g.objectTexCoords : g.bspTexCoords;
        const int32_t base = placed ? objectBase : 0;
        const int32_t limit =
            placed ? static_cast<int32_t>(bspCount + objectCount) : static_cast<int32_t>(bspCount);
        const int32_t n = polygon.cornerCount;
        const size_t firstCorner = polygon.firstCorner;
        if (n < 3 || n > kMaxPolygonCorners || firstCorner + n > cornerArray.size() ||
            firstCorner + n > uvArray.size())
            continue;
        const std::span<const int16_t> corners = cornerArray.subspan(firstCorner, n);
        int32_t all = 0xFF, any = 0;
        bool inRange = true;
        for (int32_t k = 0; k < n && inRange; ++k) {
            const int32_t index = corners[k] + base;
            if (corners[k] < 0 || index >= limit) {
                inRange = false;
                break;
            }
            ViewVertex& vv = viewVertices_[index];
            // Texture coordinates belong to the polygon, not the vertex, so they are written into
            // the shared view vertex before each use.
            vv.u = uvArray[firstCorner + k].u;
            vv.v = uvArray[firstCorner + k].v;
            all &= vv.outcode;
            any |= vv.outcode;
        }
        // A shared set bit in every corner's outcode puts the whole polygon outside one plane.
        if (!inRange || all != 0) continue;
        const ViewVertex* source = nullptr;
        int32_t produced = n;
        // Clipping is skipped when no corner is outside any plane; the corners are then projected
        // in place.
        if (any != 0) {
            source = ClipPolygon(corners, base, &produced);
            if (produced <= 2) continue;
        }
        // A frame that would overflow the display list keeps the polygons that fit.
        if (list_.polygonCount >= kDisplayListPolygons ||
            list_.vertexCount + produced > kDisplayListVertices) {
            ++droppedPolygons_;
            continue;
        }
        const int32_t p = list_.polygonCount++;
        list_.first[p] = list_.vertexCount;
        list_.count[p] = produced;
        // The list keeps a pointer into the caller's polygon array, not a copy.
        list_.polygons[p] = &polygon;
        for (int32_t k = 0; k < produced; ++k) {
            const ViewVertex& vv = source ? source[k] : viewVertices_[corners[k] + base];
            Project<Hardware>(vv, list_.vertices[list_.vertexCount++]);
        }
        // Only the hardware path counts emitted polygons.
        if constexpr (Hardware) ++emittedPolygons_;
    }
}

void Camera::TransformAndClipHardware(const VisibleGeometry& geometry, int32_t count,
                                      const WorldPolygon* polygons) {
    TransformAndClip<true>(geometry, count, polygons);
}

void Camera::TransformAndClipSoftware(const VisibleGeometry& geometry, int32_t count,
                                      const WorldPolygon* polygons) {
    TransformAndClip<false>(geometry, count, polygons);
}

namespace {

void PutFloats(ByteWriter& out, const float* values, int count) {
    // Floats are written as their raw bit patterns, so they read back exactly.
    for (int i = 0; i < count; ++i)
        out.U32(std::bit_cast<uint32_t>(values[i]));
}

void TakeFloats(ByteReader& in, float* values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = std::bit_cast<float>(in.U32());
}

}  // namespace

// The layout is view, orientation and yaw basis at 16 floats each, then five world planes and five
// camera planes at 4 floats each: 88 floats in all.
std::vector<uint8_t> Camera::ViewpointBytes() const {
    ByteWriter out;
    out.Data().reserve(kViewpointFileSize);
    PutFloats(out, view_.m, 16);
    PutFloats(out, orientation_.m, 16);
    PutFloats(out, yawBasis_.m, 16);
    for (const FrustumPlane& p : worldPlanes_) {
        const float f[4] = {p.normal.x, p.normal.y, p.normal.z, p.distance};
        PutFloats(out, f, 4);
    }
    for (const CameraPlane& p : cameraPlanes_) {
        const float f[4] = {p.normal.x, p.normal.y, p.normal.z, p.d};
        PutFloats(out, f, 4);
    }
    return out.Take();
}

bool Camera::LoadViewpointBytes(std::span<const uint8_t> bytes) {
    // Everything is read into locals first and applied only when no read failed, so short or
    // damaged bytes leave the camera as it was.
    if (bytes.size() < static_cast<size_t>(kViewpointFileSize)) return false;
    ByteReader in(bytes);
    Matrix4 view, orientation, yawBasis;
    TakeFloats(in, view.m, 16);
    TakeFloats(in, orientation.m, 16);
    TakeFloats(in, yawBasis.m, 16);
    float world[5][4], camera[5][4];
    for (auto& p : world)
        TakeFloats(in, p, 4);
    for (auto& p : camera)
        TakeFloats(in, p, 4);
    if (in.Failed()) return false;
    view_ = view;
    orientation_ = orientation;
    yawBasis_ = yawBasis;
    for (int k = 0; k < 5; ++k) {
        worldPlanes_[k] = {{world[k][0], world[k][1], world[k][2]}, world[k][3]};
        // Camera planes keep the loaded values, but the focal length is not stored and stays as it
        // was.
        cameraPlanes_[k] = {{camera[k][0], camera[k][1], camera[k][2]}, camera[k][3]};
    }
    // The view matrix and world planes follow from the orientation that was read.
    UpdateView();
    return true;
}

void Camera::WriteViewpoint(const std::string& path) const {
    // A failed write is ignored.
    const std::vector<uint8_t> bytes = ViewpointBytes();
    (void)plat::ReplaceFileAtomically(path, bytes);
}

void Camera::ReadViewpoint(const std::string& path) {
    // A missing or unreadable file, or bytes that fail to load, leave the camera unchanged.
    const std::optional<std::string> bytes = plat::ReadWholeFile(path);
    if (!bytes) return;
    (void)LoadViewpointBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}
