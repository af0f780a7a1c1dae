// The engine view: the one object through which the game drives the 3-D world. It owns the
// camera and the loaded world, loads a room's world and its textures (with a progress window and
// up to three attempts at shrinking texture budgets), draws one frame per pass of the main loop
// through the attached rasterizer, answers which polygon lies under a screen point, and keeps the
// viewer's camera state.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/viewer_motion.h"
#include "game/camera_state.h"
#include "graphics/rect.h"
#include "windows/string_ids.h"

class Camera;
class Rasterizer;
class World;
struct DisplayList;
struct SoundSource3D;
struct TextureImage;

// Below this much free texture memory no world is loaded.
inline constexpr uint32_t kMinTextureMemory = 524288;
inline constexpr int32_t kMaxWorldTextures = 256;
// The frame time is never taken as longer than this.
inline constexpr uint32_t kMaxFrameTime = 500;
// Pointer shapes of the load: the software wait pointer and the software arrow.
inline constexpr int kPointerWait = 6;
inline constexpr int kPointerArrow = 5;
// SetObjectPalette's answer when the object's texture has no key in the rasterizer.
inline constexpr int kPaletteTextureNotFound = static_cast<int>(0x887600FFu);

// The progress window of a load.
class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    virtual void Begin() = 0;
    virtual void Advance(float amount) = 0;
    virtual void End() = 0;
};

// One line of the statistics overlay, at x 3 and this y of the screen.
struct OverlayLine {
    int y = 0;
    std::string text;
};

// What the engine view asks of the layers above it (the game screen, the message pumps, the
// sound manager) and of the window system around a frame. The application installs its own.
// The defaults of the frame's windows and statistics lines draw through the window system
// (engine/world_view_frame.cpp); the others are a view with nothing above it, as in tests that
// install no host: a silent progress, strings from the resources, an active main window, no
// scene, and nothing to show, pump, flush, poll, free or hear.
class WorldViewHost {
public:
    virtual ~WorldViewHost() = default;
    // Null when no window can be made; the load then goes on without one.
    virtual std::unique_ptr<LoadProgress> MakeProgress(const std::string& title,
                                                       const std::string& stem);
    // String 'id' of the program's resources; empty when there is none.
    virtual std::string String(int id);
    virtual bool MainWindowActive() { return true; }
    virtual bool CharacterSceneActive() { return false; }
    virtual void ShowTitlePicture(int) {}
    virtual void SetPointerShape(int) {}
    // Dispatches pending messages but keyboard and pointer input during a load.
    virtual void PumpDuringLoad() {}
    // Drops pending keyboard and pointer messages of the main window after a load.
    virtual void FlushInput() {}
    virtual void LoadTimeMessage(uint32_t) {}
    virtual void PollMovementKeys() {}
    virtual void FreeSounds() {}
    // The sound listener at the eye; the world (null when none is loaded) places the emitters.
    virtual void UpdateListener(const float[3], const float[3], const float[3], World*) {}
    // The windows over the 3-D image: the screen canvas pointed at the back buffer, the pointer
    // hidden, the windows repainted (again when the callback, which may be null, answers
    // nonzero), the held item redrawn.
    virtual void DrawWindowsOverFrame(int (*callback)(void*), void* argument);
    // The inventory item carried on the pointer, drawn over the new frame.
    virtual void RedrawHeldItem();
    // The statistics lines in the dialog font and the window text colour, at x 3.
    virtual void DrawOverlay(const std::vector<OverlayLine>& lines);
    // Last before the flip: the pointer shown again, drawn into the frame.
    virtual void DrawPointerOverFrame();
    // After the flip: the screen canvas on the primary surface again.
    virtual void AfterFlip();
};

void SetWorldViewHost(WorldViewHost* host);
WorldViewHost& GetWorldViewHost();

class WorldView {
public:
    WorldView();
    virtual ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    int AttachRasterizer(Rasterizer* rasterizer, int rasterMode);
    int SetViewport(const Rect& view);
    // 0, -1, E_INVALIDARG or E_OUTOFMEMORY.
    int LoadWorld(const char* stem, int location, int gamma);
    int ReloadTextures();
    int UnloadWorld();
    int ReleaseTextures();
    // Every world object visible again, every moving object back at its first key and stopped.
    void ResetWorldState();
    // After the application regains the focus: its surfaces back, textures reloaded when lost.
    int RestoreSurfaces();
    // One frame; the result of the draw, or 0 when nothing was drawn.
    virtual int RenderFrame(int (*callback)(void*) = nullptr, void* argument = nullptr);
    int PickAtPoint(int x, int y);
    int PickPolygon(int x, int y);

    // The viewer and its motion (world_view_motion.cpp).
    // Fills the record from the viewer; E_INVALIDARG for a null record, else 0. Without a world
    // the stair field is left as it is.
    int GetCameraState(CameraState* record) const;
    // Applies the record (fields of -1 but the stair field stay as they are) and stands the
    // camera at the eye with the record's heading and pitch; E_INVALIDARG for a null record.
    int SetCameraState(const CameraState* record);
    // Not called by the game: two more entries for the same record, both SetCameraState.
    int ApplyCameraRecord(const CameraState* record) { return SetCameraState(record); }
    int RestoreCameraRecord(const CameraState* record) { return SetCameraState(record); }
    // Heights in 1/16 units.
    void SetRestHeight(int16_t height);
    void SetLowerHeightLimit(int16_t height);
    void SetUpperHeightLimit(int16_t height);
    // Not called by the game: the three heights back in 1/16 units.
    int16_t GetRestHeight() const;
    int16_t GetLowerHeightLimit() const;
    int16_t GetUpperHeightLimit() const;
    // Lasting motion at factor x the preset's speed; look and turn factors above 2 count as 2.
    // Setting the look or rise rate ends the levelling of that axis.
    void SetMoveRate(float factor);
    void SetSlideRate(float factor);
    void SetLookRate(float factor);
    void SetTurnRate(float factor);
    void SetRiseRate(float factor);
    // The same for one frame only (held keys): the frame stops all motion after integrating.
    void StepForward(float factor);
    void StepBackward(float factor);
    void StepSlideLeft(float factor);
    void StepSlideRight(float factor);
    void StepLookUp(float factor);
    void StepLookDown(float factor);
    void StepTurnLeft(float factor);
    void StepTurnRight(float factor);
    void StepRise(float factor);
    void StepLower(float factor);
    // Start returning the pitch to its rest angle, the eye to its rest height.
    void LevelView();
    void LevelHeight();
    // Rows 0-2 of the speed presets; another row is ignored.
    void SetSpeedPreset(int row);
    // One frame of motion over 'ms' milliseconds, through collision and stairs.
    void IntegrateMotion(uint32_t ms);
    const MotionRates& Rates() const { return rates_; }
    const MotionRates& Speeds() const { return speeds_; }
    float Heading() const { return heading_; }
    float PitchDegrees() const { return pitch_; }
    int PitchLevelling() const { return pitchLevelling_; }
    int HeightLevelling() const { return heightLevelling_; }

    // The texture budget for a load: the free texture memory less 512 KB scaled by the texture
    // detail, plus 512 KB; E_OUTOFMEMORY in 'status' below 512 KB free.
    int64_t TextureBudget(int32_t* status) const;
    // The flags the world's textures are prepared for (square, 15/16 bits, side below 512).
    uint32_t TextureFlags() const;
    // The statistics lines the frame draws now.
    std::vector<OverlayLine> StatisticsLines(int screenHeight) const;
    // The image record of texture n at its chosen level (clamped to the stored levels), and the
    // shift its loaded size has below the image's; null for none.
    const TextureImage* TextureImageOf(int n, int* shift = nullptr) const;

    // True when the point lies inside the polygon's projected outline (crossings counted).
    static bool PointInPolygon(const DisplayList& list, int x, int y, int first, int count);
    // The weights of the first three vertices at the point, and their sum in weights[3].
    static void EdgeWeights(const DisplayList& list, int x, int y, int first, float weights[4]);

    // 1 while a world is loaded.
    int HasWorld() const { return world_ ? 1 : 0; }
    World* GetWorld() const { return world_.get(); }
    Camera& GetCamera() { return *camera_; }
    Rasterizer* GetRasterizer() const { return rasterizer_; }
    int Loading() const { return loading_; }
    int TextureHandle(int k) const { return k >= 0 && k < kMaxWorldTextures ? handles_[k] : 0; }
    int AnimatedTexturesOn() const { return animTextures_; }
    const char* Stem() const { return stem_.c_str(); }

    // What the scripts do with the world's objects, animated textures, collision groups and
    // zones (engine/world_view_forwarders.cpp). An object id outside 0 .. the world's id count
    // - 1, or any id while no world is loaded, is answered as an id that is not a moving object.
    virtual void StartObjectPath(int id, int key);
    virtual void SetObjectKey(int id, int key);
    virtual void StopObjectPath(int id);
    virtual void SetObjectPathDuration(int id, int milliseconds);
    // -1 for an id that is not a moving object.
    virtual int GetObjectKey(int id);
    virtual int GetObjectKeyCount(int id);
    // Non-zero when the object is not travelling (or there is no world).
    virtual int IsObjectPathDone(int id);
    // A moving object's x, z and height into the record; other ids, those outside the world
    // included, leave it as it is. 0, or E_INVALIDARG for a null record.
    virtual int GetObjectPosition(int id, CameraState* record);
    virtual void ShowObject(int id);
    virtual void HideObject(int id);
    // All motion rates zero.
    virtual void StopMotion();
    // The per-frame pass over the animated textures while they are on: each one that is not
    // paused counts 'ms' off its countdown and steps one frame when a period ran out.
    void StepAnimTextures(uint32_t ms);
    virtual void RestartAnimTexture(int n);
    virtual void PauseAnimTexture(int n);
    virtual void ResumeAnimTexture(int n);
    virtual void ReplayAnimTexture(int n);
    virtual void SetAnimTextureMode(int n, int mode);
    // 0 out of range.
    virtual int GetAnimTextureFrame(int n);
    // Non-zero at the last frame; 1 out of range.
    virtual int IsAnimTextureDone(int n);
    virtual void SetCollisionGroup(int group, int on);
    virtual void SetZoneFlag(int zone, int value);

    // ---- further forwarders for scripts, the configuration and developers ----
    // Not called by the game: 1 while the moving object's path plays; 0 for other ids and
    // without a world.
    int IsObjectPathRunning(int id) const;
    // The world's positioned sound n; null for n outside 0 .. count - 1 or without a world.
    const SoundSource3D* GetSoundSource(int n) const;
    // Not called by the game: a group's state (0 off, 1 on, -1 pending); 0 without a world or
    // for an unknown group.
    int GetCollisionGroup(int group) const;
    // Not called by the game: the zone count (0 without a world or zones) and the two zone
    // modes.
    int GetZoneCount() const;
    void SetZoneUnionMode();
    void SetZoneMaskMode();
    // The operand reader's object query: the world never answers it.
    int QueryObject(uint8_t) const { return 0; }
    // The rasterizer's status; E_INVALIDARG, with nothing changed, without a rasterizer.
    int SetFilterSettings(int trilinear, int bilinear, int mipMapping);
    // Not called by the game: the Z-buffer switched on or off.
    int ToggleZBuffer();
    // Not called by the game: the compare functions 1 .. 8 in turn.
    int NextZFunction();
    // Not called by the game: the rasterizer's render target set again; 0 without a rasterizer.
    int ResetRenderTarget();
    // Not called by the game: replaces the first 'count' palette entries (4 bytes each) of the
    // texture of object n's first polygon. E_INVALIDARG without a world, entries or count (or
    // fewer entries than count); kPaletteTextureNotFound when the texture is not loaded.
    int SetObjectPalette(int id, std::span<const uint8_t> entries, int count);
    // Not called by the game: the world's next brightness table (after the last, the first) laid
    // over the palettes of the loaded textures; the images stay as they are. The new table's
    // index, or -1 without a world or rasterizer or when the texture library cannot be opened
    // again (the index has then moved on while the textures keep their palettes).
    int CycleGamma();
    // Kept for the operation table; they do nothing.
    int ReservedOperation(int, int) { return 0; }
    int ReservedOperationA() { return 0; }
    int ReservedOperationB() { return 0; }
    // Not called by the game: paused at frame f, stepped forward to it or replayed from the
    // first frame.
    void SeekAnimTexture(int n, int frame);
    // 0 without a world.
    int GetAnimTextureCount() const;

private:
    int LoadTextures(float step, bool everyTexture, bool* retry);
    void EndProgress();
    std::string LocationTitle(int stringId) const;
    void FrameTiming();
    // The frame's motion step: integrate, then end a one-frame step.
    void MoveViewer();
    // The eye from the camera after it moved.
    void TakeEyeFromCamera();

    int zOn_ = 1;
    int zFunction_ = 4;
    std::string stem_;
    int location_ = 0;
    int loading_ = 0;
    Rasterizer* rasterizer_ = nullptr;
    std::unique_ptr<Camera> camera_;
    std::unique_ptr<World> world_;
    int handles_[kMaxWorldTextures] = {};
    int animTextures_ = 1;
    // The viewer: eye (y up), heading in [0, 360) and pitch in degrees, the eye limits and rest
    // height in units, the levelling directions (+1, -1, 0 none), rates and preset speeds.
    float eyeX_ = 0, eyeY_ = 0, eyeZ_ = 0;
    float heading_ = 0;
    float pitch_ = kRestPitch;
    float upperLimit_ = 0, lowerLimit_ = 0;
    float restHeight_ = 0;
    int pitchLevelling_ = 0, heightLevelling_ = 0;
    MotionRates rates_;
    MotionRates speeds_ = kSpeedPresets[kDefaultSpeedPreset];
    int oneFrameStep_ = 0;
    int viewX_ = 0, viewY_ = 0, viewHeight_ = 0, viewWidth_ = 0;
    int rasterMode_ = 0;
    int gamma_ = 0;
    int texturesReadable_ = 1;
    std::unique_ptr<LoadProgress> progress_;
};

extern WorldView* pgWorldView;

// Set by window handlers that run inside a frame (through the rasterizer's message pump) to drop
// the rest of that frame; cleared at the start of every frame.
extern int gFrameAbandoned;
// The progress window of the load in progress; null when none. A reload that finds one running
// ends it, which ends that load's texture loop.
extern LoadProgress* gLoadProgress;
extern uint32_t gFrameCount;
// Back to the state at start: no frame counted, no time measured.
void ResetFrameTiming();
extern uint32_t gFrameTime;
extern float gFramesPerSecond;
extern uint32_t gTextureMemTotal;
extern uint32_t gTextureMemFree;
// Developer displays of the frame (set by the start-up and the debug keys).
extern int gDebugDisplay;
