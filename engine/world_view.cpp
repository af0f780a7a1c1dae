/*
 * Shows a loaded World on screen. It attaches a rasterizer and a viewport, loads a world with its
 * textures under a progress window, renders frames and picks the object under a screen point.
 * LoadWorld makes up to three attempts, shrinking the texture budget each time video memory runs
 * out, and ReloadTextures reloads the textures of the world already loaded. RenderFrame moves the
 * viewer, places objects, steps animated textures, updates zones, collects and clips the visible
 * polygons into the camera's display list and draws it; PickPolygon later walks that same list.
 * gLoadProgress names the load in progress, and each texture loop compares it with its own to
 * notice when a nested reload has taken over.
 */
#include "engine/world_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/camera.h"
#include "engine/rasterizer.h"
#include "engine/view_statistics.h"
#include "engine/view_switches.h"
#include "engine/world.h"
#include "game/script_vm.h"
#include "platform/clock.h"
#include "platform/direct_draw.h"
#include "windows/dd_video.h"
#include "windows/resource32.h"

WorldView* pgWorldView = nullptr;
// Cleared at the start of each RenderFrame. When it is set during the frame, the frame stops
// before the listener update or the flip.
int gFrameAbandoned = 0;
// Null when no load runs. A loader compares it with the pointer it set to detect that a nested
// reload replaced or ended its progress.
LoadProgress* gLoadProgress = nullptr;
uint32_t gFrameCount = 0;
// Milliseconds between the last two frames, capped at kMaxFrameTime. It is also the step given to
// the animated textures.
uint32_t gFrameTime = 0;
float gFramesPerSecond = 0;
uint32_t gTextureMemTotal = 0;
uint32_t gTextureMemFree = 0;
int gDebugDisplay = 0;

namespace {

// FrameTiming's bookkeeping: the time of the last frame, and the time and frame count at the last
// rate computation.
uint32_t gLastFrameTime = 0;
uint32_t gLastRateTime = 0;
uint32_t gFramesAtLastRate = 0;

// With no host installed (the engine's own tests), a load shows no progress.
class SilentProgress final : public LoadProgress {
public:
    void Begin() override {}
    void Advance(float) override {}
    void End() override {}
};

// SetWorldViewHost(nullptr) returns to this host, so gHost is never null.
WorldViewHost gDefaultHost;
WorldViewHost* gHost = &gDefaultHost;

// These statuses mean the textures did not fit. LoadWorld answers them with another attempt at a
// smaller budget instead of failing.
bool IsRetryStatus(int32_t status) {
    return status == plat::DDERR_OUTOFVIDEOMEMORY || status == plat::E_OUTOFMEMORY;
}

// Reads a user setting through a member pointer, or gives the fallback when no settings are
// loaded.
int SettingOr(int32_t GameSettings::*field, int fallback) {
    return pgUserSettings ? pgUserSettings->*field : fallback;
}

// The camera's whole-pixel view rectangle, as the rasterizer takes it.
Rect CameraViewRect(const Camera& camera) {
    int32_t left, top, width, height;
    camera.GetViewRect(&left, &top, &width, &height);
    return Rect::FromSize(left, top, width, height);
}

}  // namespace

std::unique_ptr<LoadProgress> WorldViewHost::MakeProgress(const std::string&, const std::string&) {
    return std::make_unique<SilentProgress>();
}

// Gives an empty string when no resources are loaded or the id is not found.
std::string WorldViewHost::String(int id) {
    char buffer[128] = {};
    if (pgRes && pgRes->GetString(id, buffer, sizeof buffer)) return buffer;
    return {};
}

// Zeroes the counters, so the next ten frames are again only counted.
void ResetFrameTiming() {
    gFrameCount = 0;
    gFrameTime = 0;
    gFramesPerSecond = 0;
    gLastFrameTime = gLastRateTime = gFramesAtLastRate = 0;
}

void SetWorldViewHost(WorldViewHost* host) {
    gHost = host ? host : &gDefaultHost;
}

WorldViewHost& GetWorldViewHost() {
    return *gHost;
}

WorldView::WorldView() : camera_(std::make_unique<Camera>()) {
    gLoadProgress = nullptr;
}

// The global is cleared only while it still points at this view's progress, which progress_ is
// about to destroy.
WorldView::~WorldView() {
    if (gLoadProgress == progress_.get()) gLoadProgress = nullptr;
}

// ---- rasterizer and view -------------------------------------------------------------------

int WorldView::AttachRasterizer(Rasterizer* rasterizer, int rasterMode) {
    rasterizer_ = rasterizer;
    rasterMode_ = rasterMode;
    if (!rasterizer_) return 0;
    // In raster mode 3 the rasterizer takes the camera's viewport and the pixel-double and
    // scanline settings now, because SetViewport may have run before any rasterizer was attached.
    if (gnRasterMode == 3) {
        camera_->BeginFrame();
        rasterizer_->SetViewport(CameraViewRect(*camera_));
        // Setting 2 turns on pixel doubling and setting 1 turns on scanline mode; one excludes the
        // other.
        const int swMode = SettingOr(&GameSettings::rastSwMode, 0);
        rasterizer_->SetPixelDouble(swMode == 2 ? 1 : 0);
        rasterizer_->SetScanlineMode(swMode == 1 ? 1 : 0);
    }
    // Kept for PickPolygon, which reads texels only when this is true.
    texturesReadable_ = rasterizer_->AreTexturesReadable();
    return 0;
}

int WorldView::SetViewport(const Rect& view) {
    const int x = view.left;
    const int y = view.top;
    const int width = view.Width();
    const int height = view.Height();
    // A rectangle wider than 1.4 times its height gets 1.309 rad (75 degrees) and any other gets
    // 1.0472 rad (60 degrees). For example, 640x400 (1.6) gets the wide view and 640x480 (1.33)
    // the narrow one. A zero height takes the narrow view without dividing.
    const float fov = height > 0 && static_cast<float>(width) / static_cast<float>(height) > 1.4f
                          ? 1.309f
                          : 1.0472f;
    viewX_ = x;
    viewY_ = y;
    viewHeight_ = height;
    viewWidth_ = width;
    const int swMode = SettingOr(&GameSettings::rastSwMode, 0);
    // For example, 640x480 at 0,0 becomes a 319x239 rectangle at 160,120.
    if (swMode == 2) {
        // Pixel doubling draws a half-size image centred in the rectangle.
        camera_->SetViewport(
            Rect::FromSize(x + width / 4, y + height / 4, width / 2 - 1, height / 2 - 1), fov);
    } else {
        camera_->SetViewport(view, fov);
    }
    // Without a rasterizer only the camera changes. In raster mode 3, AttachRasterizer passes the
    // camera's rectangle on later.
    if (rasterizer_) {
        camera_->BeginFrame();
        rasterizer_->SetViewport(CameraViewRect(*camera_));
        rasterizer_->SetPixelDouble(swMode == 2 ? 1 : 0);
        rasterizer_->SetScanlineMode(swMode == 1 ? 1 : 0);
    }
    return 0;
}

// The budget is m + (free - m) x detail/100, with m = kMinTextureMemory. For example, m = 2 MB,
// free = 10 MB and detail 50 give 6 MB. Free memory below m is reported as out of memory with a
// budget of 0.
int64_t WorldView::TextureBudget(int32_t* status) const {
    *status = 0;
    const double detail = SettingOr(&GameSettings::textureDetail, 100) / 100.0;
    // In 64 bits: a free figure above 2 GB must not turn negative.
    const int64_t free = rasterizer_ ? int64_t{rasterizer_->GetTextureMemoryFree()} : 0;
    if (free < kMinTextureMemory) {
        *status = plat::E_OUTOFMEMORY;
        return 0;
    }
    return static_cast<int64_t>(static_cast<double>(free - kMinTextureMemory) * detail) +
           kMinTextureMemory;
}

// Packs the rasterizer's needs into World's texture flags: square textures, the 15- or 16-bit
// format (any other depth stays palettised), and the 256-side flag when either maximum side is
// below 512.
uint32_t WorldView::TextureFlags() const {
    if (!rasterizer_) return 0;
    uint32_t flags = 0;
    if (rasterizer_->RequiresSquareTextures()) flags |= kTextureFlagSquare;
    const int32_t bits = rasterizer_->GetTextureBitDepth();
    if (bits == 15) flags |= kTextureFormatRgb555;
    if (bits == 16) flags |= kTextureFormatRgb565;
    if (rasterizer_->GetMaxTextureHeight() < 512 || rasterizer_->GetMaxTextureWidth() < 512)
        flags |= kTextureFlagMaxSide256;
    return flags;
}

// ---- loading -------------------------------------------------------------------------------

std::string WorldView::LocationTitle(int stringId) const {
    // The location's name is the resource string at kStrLocationBase plus the location number.
    const std::string format = gHost->String(stringId);
    const std::string name = gHost->String(kStrLocationBase + location_);
    char title[128] = {};
    // The formats come from the program's resources: only a single %s is given a value.
    const size_t at = format.find("%s");
    // Together the three tests mean "%s" is the only '%' in the format. Any other format, such as
    // "Going to %d", is printed as plain text, so no conversion reads an argument that was not
    // given.
    if (at != std::string::npos && format.find('%', at + 2) == std::string::npos &&
        format.find('%') == at)
        std::snprintf(title, sizeof title, format.c_str(), name.c_str());
    else
        std::snprintf(title, sizeof title, "%s", format.c_str());
    return title;
}

// Can be called without a progress. The global is cleared only while it still names this progress.
void WorldView::EndProgress() {
    if (progress_) progress_->End();
    if (gLoadProgress == progress_.get()) gLoadProgress = nullptr;
    progress_.reset();
}

// Loads textures 0, 1, ... while the load's progress window exists. -1 on a texture error
// that is not for want of memory; 'retry' for one that is.
int WorldView::LoadTextures(float step, bool everyTexture, bool* retry) {
    // The loop runs only while gLoadProgress still equals its value at entry. A nested reload that
    // ends this progress stops the loop after the current texture, and a null progress loads
    // nothing.
    LoadProgress* mine = gLoadProgress;
    // Capped so that k stays inside the handle table.
    const int32_t count = std::min(world_->Library().TextureCount(), kMaxWorldTextures);
    for (int32_t k = 0; k < count && gLoadProgress == mine && mine; ++k) {
        uint32_t handle = 0;
        const int32_t result = rasterizer_->LoadLibraryTexture(world_.get(), k, &handle);
        // The handle is stored even when its texture failed to load.
        handles_[k] = static_cast<int>(handle);
        if (IsRetryStatus(result)) {
            *retry = true;
            break;
        }
        if (result != 0) {
            DebugPrint(1, "World view: texture %d of %s failed (%08X)\n", k, stem_.c_str(),
                       static_cast<uint32_t>(result));
            gHost->SetPointerShape(kPointerArrow);
            EndProgress();
            loading_ = 0;
            return -1;
        }
        // On a first load, progress moves on every fifth texture by 500/count, so count textures
        // advance 100 in all. A reload moves on every texture by 100/count, for the same total.
        if (everyTexture || k % 5 == 4) mine->Advance(step);
        // Every twentieth texture lets the host handle pending events; a nested ReloadTextures can
        // run here.
        if (k % 20 == 19) gHost->PumpDuringLoad();
    }
    return 0;
}

int WorldView::LoadWorld(const char* stem, int location, int gamma) {
    if (!stem || !rasterizer_) return plat::E_INVALIDARG;
    // The stem names files; a longer one is no world of the game.
    if (std::char_traits<char>::length(stem) >= 256) return plat::E_INVALIDARG;
    int32_t status = 0;
    // The budget is fixed once, before the attempts; retries only shrink it.
    int64_t budget = TextureBudget(&status);
    if (status != 0) return status;
    animTextures_ = SettingOr(&GameSettings::animTextures, 1);
    gHost->ShowTitlePicture(0);
    gamma_ = gamma;
    loading_ = 1;
    stem_ = stem;
    location_ = location;
    StopMotion();
    gHost->SetPointerShape(kPointerWait);
    bool retry = false;
    // The first attempt is titled with kStrGoingTo and later ones with kStrReloading.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string title = LocationTitle(attempt == 0 ? kStrGoingTo : kStrReloading);
        retry = false;
        const uint32_t start = plat::timeGetTime();
        progress_ = gHost->MakeProgress(title, stem_);
        // A host may give no progress. A silent one keeps gLoadProgress non-null, and the texture
        // loop needs that to run at all.
        if (!progress_) progress_ = std::make_unique<SilentProgress>();
        gLoadProgress = progress_.get();
        progress_->Begin();
        // Clamped to INT32_MAX for World's 32-bit budget parameter.
        world_ = World::Load(stem_, static_cast<int32_t>(std::min<int64_t>(budget, INT32_MAX)),
                             TextureFlags(), gMipMapping == 1);
        if (!world_) {
            EndProgress();
            gHost->SetPointerShape(kPointerArrow);
            loading_ = 0;
            return -1;
        }
        if (world_->Library().TextureCount() > kMaxWorldTextures) {
            // The handle tables hold 256 textures; such a world cannot be drawn.
            DebugPrint(1, "World view: %s has %d textures, more than %d\n", stem_.c_str(),
                       world_->Library().TextureCount(), kMaxWorldTextures);
            world_.reset();
            EndProgress();
            gHost->SetPointerShape(kPointerArrow);
            loading_ = 0;
            return -1;
        }
        // Scanline mode uses a brightness table two steps brighter. World clamps the index, so 10
        // and 11 both end at 11.
        world_->SetGamma(rasterizer_->ScanlineMode() ? gamma + 2 : gamma);
        camera_->SetFarDistance(world_->FarDistance());
        camera_->BeginFrame();
        const int32_t count = world_->Library().TextureCount();
        const float step = count > 0 ? 500.0f / static_cast<float>(count) : 0;
        LoadProgress* const mine = gLoadProgress;
        // On -1, LoadTextures has already ended the progress, reset the pointer and cleared
        // loading_.
        if (LoadTextures(step, false, &retry) != 0) return -1;
        // A reload inside the texture loop (through a dispatched message) has loaded the world
        // again from the start and finished; its outcome stands.
        if (gLoadProgress != mine) return world_ ? 0 : -1;
        // A library that reduced its textures also switches texture animation off for this view.
        if (world_->Library().ReducedTextures()) animTextures_ = 0;
        // Animations have their first frame drawn only when every texture fitted.
        world_->CloseTextureLibrary(!retry && animTextures_, rasterizer_);
        EndProgress();
        if (gnDebugLevel == 4) gHost->LoadTimeMessage(plat::timeGetTime() - start);
        (void)rasterizer_->SetStateBlock(nullptr);
        gTextureMemTotal = rasterizer_->GetTextureMemoryTotal();
        gTextureMemFree = rasterizer_->GetTextureMemoryFree();
        if (!retry) break;
        // The budget shrinks by (4 - attempt) x 0.17, that is to 0.68 after the first attempt and
        // to 0.51 of that after the second. For example, 10 MB becomes 6.8 MB and then about 3.5
        // MB.
        budget = static_cast<int64_t>(static_cast<double>(4 - attempt) *
                                      static_cast<double>(budget) * 0.17);
        // All textures and the partly loaded world are dropped before the next attempt. After the
        // third attempt the load fails and leaves no world.
        rasterizer_->ReleaseAllTextures();
        world_.reset();
        if (attempt == 2) {
            gHost->SetPointerShape(kPointerArrow);
            loading_ = 0;
            return -1;
        }
    }
    gHost->SetPointerShape(kPointerArrow);
    gHost->FlushInput();
    loading_ = 0;
    return 0;
}

// RestoreSurfaces calls this when the rasterizer's own restore returns non-zero. It loads every
// texture of the current world again at a freshly computed budget, and makes only one attempt.
int WorldView::ReloadTextures() {
    if (stem_.empty() || !rasterizer_) return plat::E_INVALIDARG;
    if (!world_) return -1;
    int32_t status = 0;
    const int64_t budget = TextureBudget(&status);
    if (status != 0) return status;
    animTextures_ = SettingOr(&GameSettings::animTextures, 1);
    loading_ = 1;
    gHost->SetPointerShape(kPointerWait);
    if (gLoadProgress) {
        // A load runs further down the stack: it stops, and the world is loaded from the start.
        if (progress_) progress_->End();
        gLoadProgress = nullptr;
        progress_.reset();
        (void)UnloadWorld();
        loading_ = 0;
        const std::string stem = stem_;
        // The stem is copied first, so LoadWorld's argument does not point into the stem_ that
        // LoadWorld assigns.
        return LoadWorld(stem.c_str(), location_, gamma_);
    }
    // During a character scene the world is only unloaded, and the call reports success with no
    // world left.
    if (gHost->CharacterSceneActive()) {
        (void)UnloadWorld();
        loading_ = 0;
        return 0;
    }
    const uint32_t start = plat::timeGetTime();
    progress_ = gHost->MakeProgress(LocationTitle(kStrReturningTo), stem_);
    if (!progress_) progress_ = std::make_unique<SilentProgress>();
    gLoadProgress = progress_.get();
    progress_->Begin();
    // A library that cannot be reopened is only logged, and the load goes on.
    if (!world_->ReopenTextureLibrary(stem_,
                                      static_cast<int32_t>(std::min<int64_t>(budget, INT32_MAX)),
                                      TextureFlags(), gMipMapping == 1))
        DebugPrint(1, "World view: texture library of %s not reopened\n", stem_.c_str());
    const int32_t count = world_->Library().TextureCount();
    const float step = count > 0 ? 100.0f / static_cast<float>(count) : 0;
    bool retry = false;
    if (LoadTextures(step, true, &retry) != 0) return -1;
    if (world_->Library().ReducedTextures()) animTextures_ = 0;
    // Skipped when a nested reload cleared gLoadProgress during the texture loop; that load has
    // already closed its own progress.
    if (gLoadProgress) {
        world_->CloseTextureLibrary(!retry && animTextures_, rasterizer_);
        EndProgress();
    }
    if (gnDebugLevel == 4) gHost->LoadTimeMessage(plat::timeGetTime() - start);
    (void)rasterizer_->SetStateBlock(nullptr);
    gTextureMemTotal = rasterizer_->GetTextureMemoryTotal();
    gTextureMemFree = rasterizer_->GetTextureMemoryFree();
    gHost->SetPointerShape(kPointerArrow);
    gHost->FlushInput();
    loading_ = 0;
    if (retry) {
        // Out of texture memory: no world is left, and the caller is told so.
        rasterizer_->ReleaseAllTextures();
        world_.reset();
        return plat::E_OUTOFMEMORY;
    }
    return 0;
}

// Textures are released even when no world is loaded, but sounds are freed only with a world.
// Zeroing handles_ leaves no old handle behind.
int WorldView::UnloadWorld() {
    if (!rasterizer_) return plat::E_INVALIDARG;
    rasterizer_->ReleaseAllTextures();
    if (world_) {
        gHost->FreeSounds();
        world_.reset();
    }
    std::fill(std::begin(handles_), std::end(handles_), 0);
    return 0;
}

int WorldView::ReleaseTextures() {
    if (!rasterizer_) return plat::E_INVALIDARG;
    rasterizer_->ReleaseAllTextures();
    return 0;
}

// Puts the loaded world back into its entered state: no hidden ids, every object at key 0, every
// moving object placed again on the next update, and the stairs left. Ids that are not moving
// objects ignore the key.
void WorldView::ResetWorldState() {
    if (!world_) return;
    world_->HiddenIds().ClearAll();
    for (int32_t id = world_->FirstObjectId(); id < world_->IdCount(); ++id)
        world_->SetObjectKey(id, 0);
    world_->ResetPlacement();
    if (StairData* stairs = world_->Stairs()) stairs->Leave();
}

// A failed DirectDraw restore is returned as it is. The result of the texture reload is ignored.
int WorldView::RestoreSurfaces() {
    if (pgDDVideo) {
        const plat::HRESULT restored = pgDDVideo->RestoreSurfaces();
        if (restored != plat::DD_OK) return restored;
    }
    if (rasterizer_ && rasterizer_->RestoreSurfaces() != 0) (void)ReloadTextures();
    return 0;
}

// ---- frames --------------------------------------------------------------------------------

void WorldView::FrameTiming() {
    ++gFrameCount;
    // The first ten frames are only counted. After a reset, gLastFrameTime is still 0 on the
    // eleventh frame, so that frame's time is the whole clock value capped to kMaxFrameTime.
    if (gFrameCount <= 10) return;
    const uint32_t now = plat::timeGetTime();
    gFrameTime = std::min(now - gLastFrameTime, kMaxFrameTime);
    gLastFrameTime = now;
    // The rate is recomputed at most eight times a second, as frames since the last computation
    // over the milliseconds that have passed. For example, 20 frames in 250 ms give 80.
    if (now - gLastRateTime > 125) {
        gFramesPerSecond = static_cast<float>(gFrameCount - gFramesAtLastRate) * 1000.0f /
                           static_cast<float>(now - gLastRateTime);
        gLastRateTime = now;
        gFramesAtLastRate = gFrameCount;
    }
}

int WorldView::RenderFrame(int (*callback)(void*), void* argument) {
    // Draws nothing and returns 0 when the main window is inactive or there is no world or
    // rasterizer.
    if (!gHost->MainWindowActive() || !world_ || !rasterizer_) return 0;
    gHost->PollMovementKeys();
    gFrameAbandoned = 0;
    (void)rasterizer_->BeginFrame();
    camera_->BeginFrame();
    MoveViewer();
    float cx, cy, cz;
    camera_->GetCullingOrigin(&cx, &cy, &cz);
    world_->UpdateObjects(cx, cy, cz);
    // Animations step by the previous frame's time, because FrameTiming runs only after drawing.
    StepAnimTextures(gFrameTime);
    world_->UpdateZoneVisibility();
    DisplayList& list = camera_->List();
    // Mode 3 walks the tree from the camera's culling origin and clips in software. Other modes
    // walk from the camera position and clip for the hardware.
    if (rasterMode_ == 3) {
        const int32_t visible = world_->CollectVisiblePolygons(cx, cy, cz, camera_->WorldPlanes());
        if (visible > 0)
            camera_->TransformAndClipSoftware(VisibleGeometry::Of(world_->Bsp()), visible,
                                              world_->VisiblePolygons().data());
    } else {
        float ex, ey, ez;
        camera_->GetPosition(&ex, &ey, &ez);
        const int32_t visible = world_->CollectVisiblePolygons(ex, ey, ez, camera_->WorldPlanes());
        if (visible > 0)
            camera_->TransformAndClipHardware(VisibleGeometry::Of(world_->Bsp()), visible,
                                              world_->VisiblePolygons().data());
    }
    // The same checks run again after drawing, so an inactive window or an abandoned frame is
    // never flipped.
    if (!gHost->MainWindowActive() || gFrameAbandoned) return 0;
    float position[3], front[3], up[3];
    camera_->GetPosition(&position[0], &position[1], &position[2]);
    camera_->GetFrontVector(front);
    camera_->GetUpVector(up);
    gHost->UpdateListener(position, front, up, world_.get());
    const int result = rasterizer_->DrawPolygons(list);
    if (!gHost->MainWindowActive() || gFrameAbandoned) return 0;
    FrameTiming();
    gHost->DrawWindowsOverFrame(callback, argument);
    // The overlay rows need the screen height: that of the current display mode, or 480 when no
    // mode is known.
    const int screenHeight = pgDDVideo && pgDDVideo->currentMode < pgDDVideo->modeCount
                                 ? pgDDVideo->modes[pgDDVideo->currentMode].height
                                 : 480;
    const std::vector<OverlayLine> lines = StatisticsLines(screenHeight);
    if (!lines.empty()) gHost->DrawOverlay(lines);
    gHost->DrawPointerOverFrame();
    (void)rasterizer_->Flip();
    gHost->AfterFlip();
    return result;
}

// Each line is a y position and a text. Without the debug display, only the frame rate is shown,
// 20 pixels above the bottom; with it, polygon counts and texture memory are placed from the top
// instead.
std::vector<OverlayLine> WorldView::StatisticsLines(int screenHeight) const {
    std::vector<OverlayLine> lines;
    char text[128];
    if (gShowFrameRate && gnDebugLevel >= 1) {
        if (gDebugDisplay) {
            const int32_t visible =
                world_ ? static_cast<int32_t>(world_->VisiblePolygons().size()) : 0;
            lines.push_back({3, PolygonStatisticsLine(gFramesPerSecond,
                                                      camera_->List().polygonCount, visible)});
            if (gnDebugLevel >= 2 && gnDebugLevel != 5) {
                std::snprintf(text, sizeof text, "Texture Mem Total %07d Used %07d",
                              static_cast<int>(gTextureMemTotal),
                              static_cast<int>(gTextureMemTotal - gTextureMemFree));
                lines.push_back({19, text});
            }
        } else {
            std::snprintf(text, sizeof text, "%s %2.1f", gHost->String(kStrFrameRate).c_str(),
                          static_cast<double>(gFramesPerSecond));
            lines.push_back({screenHeight - 20, text});
        }
    }
    if (gDebugDisplay && gnDebugLevel >= 3 && gnDebugLevel != 5) {
        std::snprintf(text, sizeof text, "VR: %02d SCR: %02d", static_cast<int>(gLastPickedWorldId),
                      static_cast<int>(gLastPickedObject));
        lines.push_back({35, text});
        float x, y, z;
        camera_->GetPosition(&x, &y, &z);
        // Positions are shown as 12.4 fixed point cut to 16 bits and sign-extended. For example, x
        // = 2.5 shows as 00000028 and x = -1 as FFFFFFF0.
        auto word = [](float v) {
            return static_cast<int32_t>(static_cast<int16_t>(static_cast<int32_t>(v * 16)));
        };
        std::snprintf(text, sizeof text, "X: %08X Y: %08X Z: %08X", static_cast<uint32_t>(word(x)),
                      static_cast<uint32_t>(word(y)), static_cast<uint32_t>(word(z)));
        lines.push_back({51, text});
        std::snprintf(text, sizeof text, "Heading: %08X  Gamma: %d",
                      static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(heading_))),
                      world_ ? world_->GetGamma() : 0);
        lines.push_back({67, text});
    }
    if (gnDebugLevel == 5) {
        std::snprintf(text, sizeof text, "VO SubFile: %d", static_cast<int>(gLastSpeechLine));
        lines.push_back({83, text});
    }
    return lines;
}

// ---- picking -------------------------------------------------------------------------------

bool WorldView::PointInPolygon(const DisplayList& list, int x, int y, int first, int count) {
    // A corner range with fewer than 3 corners, or one that runs outside the list's vertex array,
    // is never hit.
    if (count < 3 || first < 0 || int64_t{first} + count > kDisplayListVertices) return false;
    const ScreenVertex* v = list.vertices.get() + first;
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    int crossings = 0;
    const ScreenVertex* previous = &v[count - 1];
    // This is an even-odd test along a ray from the point toward +x. An edge counts when it
    // straddles the point's y and crosses at or right of the point. The loop stops at two
    // crossings, which for a convex polygon means outside.
    for (int i = 0; i < count && crossings < 2; ++i) {
        const ScreenVertex* current = &v[i];
        if ((py <= previous->sy) != (py <= current->sy)) {
            const bool left = px <= previous->sx;
            if (left == (px <= current->sx)) {
                if (left) ++crossings;
            } else if (px <= previous->sx + (py - previous->sy) * (current->sx - previous->sx) /
                                                (current->sy - previous->sy)) {
                ++crossings;
            }
        }
        previous = current;
    }
    return crossings % 2 == 1;
}

// Only the first three corners are used. Each corner's weight is the signed doubled area of the
// triangle formed by the point and the other two corners, and weights[3] is their sum, so weight
// over sum gives barycentric coordinates. At corner 0, for example, weights[0] equals the sum and
// the others are 0.
void WorldView::EdgeWeights(const DisplayList& list, int x, int y, int first, float weights[4]) {
    const ScreenVertex* v = list.vertices.get() + first;
    float dx[3], dy[3];
    for (int i = 0; i < 3; ++i) {
        dx[i] = v[i].sx - static_cast<float>(x);
        dy[i] = v[i].sy - static_cast<float>(y);
    }
    weights[3] = 0;
    for (int i = 0; i < 3; ++i) {
        const int previous = (i + 2) % 3;
        const float e = dx[previous] * dy[i] - dx[i] * dy[previous];
        weights[(i + 1) % 3] = e;
        weights[3] += e;
    }
}

// The chosen level may lie past the stored levels. Then the last stored image is used and 'shift'
// counts the halvings still missing. For example, chosen level 3 with 2 levels gives image 1 and
// shift 2.
const TextureImage* WorldView::TextureImageOf(int n, int* shift) const {
    if (!world_ || n < 0) return nullptr;
    const TextureLibrary& library = world_->Library();
    if (n >= library.TextureCount()) return nullptr;
    const TextureRecord& record = library.Textures()[n];
    if (record.levelCount < 1) return nullptr;
    const int32_t index = std::min(record.chosenLevel, record.levelCount - 1);
    if (index < 0 || record.images[index] < 0 ||
        static_cast<size_t>(record.images[index]) >= library.Images().size())
        return nullptr;
    if (shift) *shift = record.chosenLevel - index;
    return &library.Images()[record.images[index]];
}

int WorldView::PickAtPoint(int x, int y) {
    if (!world_) return -1;
    // Points on the view rectangle's border count as outside.
    if (!(viewX_ < x && x < viewX_ + viewWidth_ && viewY_ < y && y < viewY_ + viewHeight_))
        return -1;
    // With pixel doubling, the point is mapped into the half-size picture at the centre. In a
    // 640-wide view at 0, x = 100 becomes 210 and x = 600 becomes 460.
    if (rasterizer_ && rasterizer_->PixelDouble()) {
        x = (viewX_ + viewWidth_ / 2 + x) / 2;
        y = (viewY_ + viewHeight_ / 2 + y) / 2;
    }
    return PickPolygon(x, y);
}

// Walks the display list from the last polygon back, and the first polygon containing the point
// that is not transparent there gives its object id. A polygon without a readable, colour-keyed
// software texture counts as solid.
int WorldView::PickPolygon(int x, int y) {
    const DisplayList& list = camera_->List();
    const int32_t n = std::clamp(list.polygonCount, 0, kDisplayListPolygons);
    for (int32_t i = n - 1; i >= 0; --i) {
        const int first = list.first[i], count = list.count[i];
        if (!PointInPolygon(list, x, y, first, count)) continue;
        const WorldPolygon* polygon = list.polygons[i];
        const int id = polygon ? polygon->ObjectId() : -1;
        const int texture = polygon ? polygon->textureIndex : -1;
        int shift = 0;
        const TextureImage* image = TextureImageOf(texture, &shift);
        if (!image || !texturesReadable_ || !rasterizer_ || (image->flags & kImageNotSoftware) ||
            !(image->flags & kImageColourKeyed) || texture < 0)
            return id;
        // The size the texture was loaded at: the image shrunk below its stored levels.
        const int width = image->width >> shift, height = image->height >> shift;
        if (width < 1 || height < 1) return id;
        float w[4];
        EdgeWeights(list, x, y, first, w);
        const ScreenVertex* v = list.vertices.get() + first;
        // The interpolation is perspective-correct: u and v are weighted by each corner's rhw and
        // then divided by the weighted rhw sum, so the weights' common total cancels.
        float a = 0, su = 0, sv = 0;
        for (int k = 0; k < 3; ++k) {
            a += w[k] * v[k].rhw;
            su += w[k] * v[k].rhw * v[k].u;
            sv += w[k] * v[k].rhw * v[k].v;
        }
        if (a == 0) return id;
        float u = su / a, vv = sv / a;
        // The software rasterizer has turned this polygon's u and v into texel units.
        if (v[0].colour == 1) {
            u /= static_cast<float>(width);
            vv /= static_cast<float>(height);
        }
        // Points on or beyond the texture's 0..1 edges count as solid.
        if (!(u > 0 && u < 1 && vv > 0 && vv < 1)) return id;
        // For example, u = 0.5 on a 64-wide texture gives texel 32, and the min keeps a value just
        // under 1 inside the texture.
        const int tx = std::min(static_cast<int>(static_cast<float>(width) * u), width - 1);
        const int ty = std::min(static_cast<int>(static_cast<float>(height) * vv), height - 1);
        int32_t pitch = 0;
        uint8_t* texels = rasterizer_->LockRegisteredTexture(texture, &pitch);
        if (!texels) return id;
        const int32_t bits = rasterizer_->GetTextureBitDepth();
        bool transparent;
        if (bits > 8) {
            // 16-bit texels are read little-endian from rows that are 'pitch' bytes apart.
            const uint8_t* p = texels + static_cast<size_t>(ty) * pitch + 2 * tx;
            const uint16_t texel = static_cast<uint16_t>(p[0] | (p[1] << 8));
            // These are full red plus full blue in RGB555 and in RGB565.
            const uint16_t magenta = bits == 15 ? 0x7C1F : 0xF81F;
            // Keyed texels hold 0 once the library has turned magenta into black.
            transparent = texel == magenta || texel == 0;
        } else {
            // 8-bit textures are keyed on palette index 0.
            transparent = texels[static_cast<size_t>(ty) * pitch + tx] == 0;
        }
        (void)rasterizer_->UnlockRegisteredTexture(texture);
        if (!transparent) return id;
    }
    return -1;
}

// The scripts' operations on the world are in world_view_forwarders.cpp.

void WorldView::StepAnimTextures(uint32_t ms) {
    // Each animation advances by 'ms' through the current brightness table. Nothing is stepped
    // while animation is switched off for this view.
    if (!animTextures_ || !world_) return;
    for (int32_t j = 0; j < world_->AnimTextureCount(); ++j)
        world_->GetAnimTexture(j)->Advance(rasterizer_, world_->GetGammaTable(), ms);
}
