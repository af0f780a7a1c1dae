// The viewer's camera: orientation and eye position, the projection, the five frustum planes in
// camera and world space, and the frame's display list. Every frame it transforms the visible
// geometry into camera space with five-plane outcodes, rejects polygons wholly outside one plane,
// clips the others against the frustum (one Sutherland-Hodgman pass per plane), projects them and
// appends them to the display list.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/bsp_tree.h"
#include "engine/matrix4.h"
#include "engine/rasterizer.h"
#include "engine/world_records.h"

// Outcode bits of the five camera planes.
inline constexpr int32_t kOutTop = 1;
inline constexpr int32_t kOutBottom = 2;
inline constexpr int32_t kOutRight = 4;
inline constexpr int32_t kOutLeft = 8;
inline constexpr int32_t kOutNear = 16;

inline constexpr float kCameraPi = 3.141592654f;
inline constexpr float kDefaultFieldOfView = 1.0472f;
inline constexpr float kNearDistance = 0.5f;
// A point must reach this on a side plane to be inside it: points on a frustum edge are outside.
inline constexpr float kSidePlaneDistance = 0.0001f;
// Motion operations ignore arguments smaller than this in magnitude.
inline constexpr float kMotionEpsilon = 1.1920929e-7f;
inline constexpr int32_t kDefaultViewVertices = 16000;
// The clip buffers: a polygon of at most 99 corners gains at most one vertex per plane.
inline constexpr int kClipBufferVertices = 104;
inline constexpr int32_t kViewpointFileSize = 352;

// One camera-space vertex.
struct ViewVertex {
    float x = 0, y = 0, z = 0;
    float w = 1;
    float u = 0, v = 0;
    float p[5] = {};  // nk . (x, y, z) of the five camera planes, their d not subtracted
    int32_t outcode = 0;
    // The side planes (outcode bits) the clipper put this vertex on: a hair inside the view's
    // edge, where the device projection puts it on the edge itself.
    int32_t clippedOnto = 0;
};

// A camera plane: a point P is inside when normal . P >= d.
struct CameraPlane {
    Vector3 normal;
    float d = 0;
};

// What transform and clip read of the world: the BSP architecture and the placed-object pools.
// A polygon whose id word has the placed-object bit takes its corners from the object arrays,
// whose vertex numbers count from the first object vertex.
struct VisibleGeometry {
    std::span<const Vector3> bspVertices;
    std::span<const int16_t> bspCorners;
    std::span<const TexCoord> bspTexCoords;
    std::span<const Vector3> objectVertices;
    std::span<const int16_t> objectCorners;
    std::span<const TexCoord> objectTexCoords;

    // The tree's arrays, with the pools cut to the counts in use.
    static VisibleGeometry Of(const BspTree& tree);
};

// Transforms 'points' by the view matrix into 'out' and classifies them against the planes;
// u, v and w of the outputs stay as they were.
void TransformVertices(ViewVertex* out, std::span<const Vector3> points, const Matrix4& view,
                       const CameraPlane planes[5]);

class Camera {
public:
    Camera();
    // Not called by the game: the projection of a viewport of this size and place, as
    // BeginFrame applies a pending one.
    Camera(const Rect& view, float fieldOfView);
    ~Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    void SetViewport(const Rect& view, float fieldOfView);
    // Left, top, width, height in whole pixels.
    void GetViewRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const;
    void BeginFrame();

    void SetPosition(float x, float y, float z);
    void ResetToPosition(float x, float y, float z);
    void GetPosition(float* x, float* y, float* z) const;
    void GetCullingOrigin(float* x, float* y, float* z) const;
    void GetUpVector(float out[3]) const;
    void GetFrontVector(float out[3]) const;
    void Yaw(float angle);
    void Pitch(float angle);
    void MoveUp(float distance);
    // Not called by the game: the eye moved along the heading's forward or right axis.
    void MoveForward(float distance);
    void MoveRight(float distance);

    // The engine view copies the loaded world's far distance here, then calls BeginFrame.
    void SetFarDistance(float distance) { farDistance_ = distance; }
    float FarDistance() const { return farDistance_; }

    // Makes room for this many view vertices (the world's BSP vertices and vertex pool), so that
    // no frame needs to allocate.
    void ReserveViewVertices(int32_t count);

    void TransformAndClipHardware(const VisibleGeometry& geometry, int32_t count,
                                  const WorldPolygon* polygons);
    void TransformAndClipSoftware(const VisibleGeometry& geometry, int32_t count,
                                  const WorldPolygon* polygons);

    // Clips the polygon's corners (by corner index from the view-vertex buffer at 'base') against
    // the planes its outcodes name; returns the buffer holding the result and its vertex count.
    const ViewVertex* ClipPolygon(std::span<const int16_t> corners, int32_t base,
                                  int32_t* resultCount);

    // Not called by the game: the developer dump, matrices and planes as 352 bytes of floats.
    // Nothing happens when the file cannot be written or read, or is too short.
    void WriteViewpoint(const std::string& path = "viewpnt.dat") const;
    void ReadViewpoint(const std::string& path = "viewpnt.dat");
    std::vector<uint8_t> ViewpointBytes() const;
    [[nodiscard]] bool LoadViewpointBytes(std::span<const uint8_t> bytes);

    DisplayList& List() { return list_; }
    const DisplayList& List() const { return list_; }
    // Not called by the game: the display list's vertex count and the polygons the hardware
    // path emitted.
    int32_t GetVertexCount() const { return list_.vertexCount; }
    int32_t GetEmittedPolygonCount() const { return emittedPolygons_; }
    const FrustumPlane* WorldPlanes() const { return worldPlanes_; }
    const CameraPlane* CameraPlanes() const { return cameraPlanes_; }
    const Matrix4& ViewMatrix() const { return view_; }
    const Matrix4& Orientation() const { return orientation_; }
    const Matrix4& YawBasis() const { return yawBasis_; }
    float FocalLength() const { return focalLength_; }
    float Aspect() const { return aspect_; }
    float FieldOfView() const { return fieldOfView_; }
    float CentreX() const { return centreX_; }
    float CentreY() const { return centreY_; }
    float HorizontalScale() const { return horizontalScale_; }
    float VerticalScale() const { return verticalScale_; }
    // Polygons dropped since construction because the display list was full.
    int32_t DroppedPolygons() const { return droppedPolygons_; }

private:
    void ApplyViewport(float width, float height, float x, float y, float fieldOfView);
    void UpdateProjection();
    void UpdateView();
    template <bool Hardware>
    void TransformAndClip(const VisibleGeometry& geometry, int32_t count,
                          const WorldPolygon* polygons);
    template <bool Hardware>
    void Project(const ViewVertex& in, ScreenVertex& out) const;

    float fieldOfView_ = kDefaultFieldOfView;
    float imageWidth_ = 1.0f;
    float imageHeight_ = 0.75f;
    float aspect_ = 0.75f;
    float horizontalScale_ = 640.0f;
    float verticalScale_ = -640.0f;
    float centreX_ = 320.0f;
    float centreY_ = 240.0f;
    Matrix4 view_;
    Matrix4 orientation_;
    Matrix4 yawBasis_;
    FrustumPlane worldPlanes_[5];
    CameraPlane cameraPlanes_[5];
    float nearDistance_ = kNearDistance;
    float focalLength_ = 0;
    int32_t emittedPolygons_ = 0;
    float inverseNear_ = 0;
    float depthScale_ = 0;
    float farDistance_ = 300.0f;
    DisplayList list_;
    std::vector<ViewVertex> viewVertices_;
    ViewVertex clip_[2][kClipBufferVertices];
    bool viewportPending_ = false;
    float pendingFieldOfView_ = 0;
    float pendingWidth_ = 0;
    float pendingHeight_ = 0;
    float pendingX_ = 0;
    float pendingY_ = 0;
    int32_t droppedPolygons_ = 0;
};
