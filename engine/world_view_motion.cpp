// The engine view's viewer: the camera record it exchanges with rooms, scripts and saved games,
// the motion rates and presets, levelling, and the per-frame integration through collision and
// stairs. The motion model itself (rates, presets, levelling) is engine/viewer_motion.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/debug_log.h"
#include "engine/camera.h"
#include "engine/collision.h"
#include "engine/stairs.h"
#include "engine/viewer_motion.h"
#include "engine/world.h"
#include "engine/world_view.h"
#include "platform/direct_draw.h"

namespace {

// Truncates toward zero; values outside 32 bits (and NaN) do not reach the conversion.
int32_t Truncate(float value) {
    // A NaN is the only value that is not equal to itself, so it maps to 0.
    if (!(value == value)) return 0;
    const float bound = 2147483520.0f;  // the largest float below 2^31
    // Clamping before the cast keeps the conversion defined: 3e9 becomes 2147483520.
    return static_cast<int32_t>(std::clamp(value, -bound, bound));
}

// The record's 16-bit fields keep the low 16 bits of the truncated value.
int16_t Truncate16(float value) {
    // Going through unsigned types keeps the low 16 bits: 70000 becomes 4464, and -1 stays -1.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(Truncate(value))));
}

float FromRecordUnits(int16_t value) {
    return static_cast<float>(value) / kRecordUnitsPerUnit;
}

float LimitFromHeight(int16_t height) {
    // GetLowerHeightLimit and GetUpperHeightLimit undo this scaling.
    return static_cast<float>(int32_t{height} * kLimitFromHeight) / kLimitScale;
}

}  // namespace

// ---- the camera record ---------------------------------------------------------------------

int WorldView::GetCameraState(CameraState* record) const {
    // A null record is refused and nothing is written.
    if (!record) return plat::E_INVALIDARG;
    record->x = Truncate16(eyeX_ * kRecordUnitsPerUnit);
    record->z = Truncate16(eyeZ_ * kRecordUnitsPerUnit);
    record->height = Truncate16(eyeY_ * kRecordUnitsPerUnit);
    record->restHeight = Truncate16(restHeight_ * kRecordUnitsPerUnit);
    // Yaw and pitch are stored as whole degrees, truncated toward zero: 359.7 becomes 359.
    record->yaw = Truncate16(heading_);
    record->pitch = Truncate16(pitch_);
    // In single precision: a limit set from h x 4096 comes back as exactly h x 4096.
    record->lowerLimit = Truncate(lowerLimit_ * kLimitScale);
    record->upperLimit = Truncate(upperLimit_ * kLimitScale);
    // Without a world, the stair field keeps whatever the caller put in it.
    if (world_) {
        const StairData* stairs = world_->Stairs();
        record->stair = stairs ? static_cast<int16_t>(stairs->GetSelector()) : int16_t{0};
    }
    return 0;
}

// A moving object's place in record units; the rest of the record, and the record of any other
// object, is left as it was.
int WorldView::GetObjectPosition(int id, CameraState* record) {
    if (!record) return plat::E_INVALIDARG;
    // With no world, or an id that is not a moving object, the call still returns 0 and leaves the
    // record untouched.
    if (!world_ || !world_->IsMovingObjectId(id)) return 0;
    float x = 0, y = 0, z = 0;
    world_->GetObjectPosition(id, &x, &y, &z);
    record->x = Truncate16(x * kRecordUnitsPerUnit);
    record->z = Truncate16(z * kRecordUnitsPerUnit);
    record->height = Truncate16(y * kRecordUnitsPerUnit);
    return 0;
}

// A field of -1 means "keep the current value". Because of this, a record cannot place the eye at
// exactly -1 record units.
int WorldView::SetCameraState(const CameraState* record) {
    if (!record) return plat::E_INVALIDARG;
    const CameraState& r = *record;
    if (r.x != -1) eyeX_ = FromRecordUnits(r.x);
    if (r.z != -1) eyeZ_ = FromRecordUnits(r.z);
    if (r.height != -1) eyeY_ = FromRecordUnits(r.height);
    if (r.yaw != -1) heading_ = r.yaw;
    if (r.pitch != -1) pitch_ = r.pitch;
    if (r.restHeight != -1) restHeight_ = FromRecordUnits(r.restHeight);
    if (r.lowerLimit != -1) lowerLimit_ = static_cast<float>(r.lowerLimit) / kLimitScale;
    if (r.upperLimit != -1) upperLimit_ = static_cast<float>(r.upperLimit) / kLimitScale;
    if (world_) {
        // The stair field is always applied; one naming no stair step of this world (-1
        // included) leaves the viewer off the stairs.
        if (StairData* stairs = world_->Stairs())
            stairs->SetSelector(static_cast<uint16_t>(r.stair));
        // This runs after the limits are copied, so the collision set is chosen from the new lower
        // limit.
        if (world_->Collision()) world_->SelectCollisionSet(lowerLimit_);
    }
    // The camera is placed at the eye first, then turned by the stored heading and then by the
    // stored pitch.
    camera_->ResetToPosition(eyeX_, eyeY_, eyeZ_);
    // The listener faces +z for now; the next frame gives it the camera's orientation.
    const float position[3] = {eyeX_, eyeY_, eyeZ_};
    const float front[3] = {0, 0, 1};
    const float up[3] = {0, 1, 0};
    GetWorldViewHost().UpdateListener(position, front, up, world_.get());
    camera_->Yaw(heading_ * kDegreesToRadians);
    camera_->Pitch(pitch_ * kDegreesToRadians);
    return 0;
}

void WorldView::SetRestHeight(int16_t height) {
    restHeight_ = FromRecordUnits(height);
}

void WorldView::SetLowerHeightLimit(int16_t height) {
    lowerLimit_ = LimitFromHeight(height);
}

void WorldView::SetUpperHeightLimit(int16_t height) {
    upperLimit_ = LimitFromHeight(height);
}

int16_t WorldView::GetRestHeight() const {
    return Truncate16(restHeight_ * kRecordUnitsPerUnit);
}

int16_t WorldView::GetLowerHeightLimit() const {
    return Truncate16(lowerLimit_ * kLimitScale / kLimitFromHeight);
}

int16_t WorldView::GetUpperHeightLimit() const {
    return Truncate16(upperLimit_ * kLimitScale / kLimitFromHeight);
}

// ---- rates, steps and presets --------------------------------------------------------------

void WorldView::StopMotion() {
    // Only the rates are zeroed. The speeds and any levelling in progress are kept, so the next
    // IntegrateMotion can give a levelling rate back.
    rates_ = MotionRates{};
}

void WorldView::SetMoveRate(float factor) {
    rates_.move = speeds_.move * factor;
}

void WorldView::SetSlideRate(float factor) {
    rates_.slide = speeds_.slide * factor;
}

void WorldView::SetLookRate(float factor) {
    rates_.look = speeds_.look * std::min(factor, kMaxLookTurnFactor);
    // A look rate set by hand cancels pitch levelling.
    pitchLevelling_ = 0;
}

void WorldView::SetTurnRate(float factor) {
    rates_.turn = speeds_.turn * std::min(factor, kMaxLookTurnFactor);
}

void WorldView::SetRiseRate(float factor) {
    rates_.rise = speeds_.rise * factor;
    // A rise rate set by hand cancels height levelling.
    heightLevelling_ = 0;
}

void WorldView::StepForward(float factor) {
    SetMoveRate(factor);
    // A step sets a rate for one frame only; MoveViewer clears it after the next integration.
    // Backward, slide left, look down, turn right and lower pass the factor negated.
    oneFrameStep_ = 1;
}
void WorldView::StepBackward(float factor) {
    SetMoveRate(-factor);
    oneFrameStep_ = 1;
}
void WorldView::StepSlideLeft(float factor) {
    SetSlideRate(-factor);
    oneFrameStep_ = 1;
}
void WorldView::StepSlideRight(float factor) {
    SetSlideRate(factor);
    oneFrameStep_ = 1;
}
void WorldView::StepLookUp(float factor) {
    SetLookRate(factor);
    oneFrameStep_ = 1;
}
void WorldView::StepLookDown(float factor) {
    SetLookRate(-factor);
    oneFrameStep_ = 1;
}
void WorldView::StepTurnLeft(float factor) {
    SetTurnRate(factor);
    oneFrameStep_ = 1;
}
void WorldView::StepTurnRight(float factor) {
    SetTurnRate(-factor);
    oneFrameStep_ = 1;
}
void WorldView::StepRise(float factor) {
    SetRiseRate(factor);
    oneFrameStep_ = 1;
}
void WorldView::StepLower(float factor) {
    SetRiseRate(-factor);
    oneFrameStep_ = 1;
}

void WorldView::LevelView() {
    const int direction = LevellingDirection(kRestPitch - pitch_);
    // A direction of 0 leaves any levelling already running as it is.
    if (direction != 0) pitchLevelling_ = direction;
}

void WorldView::LevelHeight() {
    const int direction = LevellingDirection(restHeight_ - eyeY_);
    if (direction != 0) heightLevelling_ = direction;
}

void WorldView::SetSpeedPreset(int row) {
    if (row < 0 || row >= kSpeedPresetCount) {
        // An unknown walking-speed word reads as -1: the speeds stay as they are.
        DebugPrint(1, "World view: no speed preset %d\n", row);
        return;
    }
    speeds_ = kSpeedPresets[row];
}

// ---- the frame's motion --------------------------------------------------------------------

void WorldView::MoveViewer() {
    // The one-frame step is stopped only after the frame's time has been integrated.
    IntegrateMotion(gFrameTime);
    if (oneFrameStep_) {
        StopMotion();
        oneFrameStep_ = 0;
    }
}

void WorldView::TakeEyeFromCamera() {
    camera_->GetPosition(&eyeX_, &eyeY_, &eyeZ_);
}

// The order is: levelling first sets the look and rise rates, the rates are capped and scaled by
// the frame time, then the camera moves horizontally through collision and stairs, pitches, yaws
// and rises within the height limits. Finally the eye and the angles are read back. For example,
// 20 ms gives dt = 0.02, so a move rate of 5 walks 0.1 units.
void WorldView::IntegrateMotion(uint32_t ms) {
    const float dt = static_cast<float>(ms) / 1000.0f;

    if (heightLevelling_ != 0) {
        const float d = restHeight_ - eyeY_;
        if (LevellingArrived(heightLevelling_, d)) {
            // On arrival the height snaps exactly to the rest height rather than stopping near it.
            eyeY_ = restHeight_;
            camera_->SetPosition(eyeX_, eyeY_, eyeZ_);
            rates_.rise = 0;
            heightLevelling_ = 0;
        } else {
            rates_.rise = LevellingRate(speeds_.rise, d, kHeightSlowZone);
        }
    }
    if (pitchLevelling_ != 0) {
        const float d = kRestPitch - pitch_;
        if (LevellingArrived(pitchLevelling_, d)) {
            // The camera is rebuilt from its position and heading, then pitched to the rest pitch.
            camera_->ResetToPosition(eyeX_, eyeY_, eyeZ_);
            camera_->Yaw(heading_ * kDegreesToRadians);
            pitch_ = kRestPitch;
            camera_->Pitch(kRestPitch * kDegreesToRadians);
            rates_.look = 0;
            pitchLevelling_ = 0;
        } else {
            rates_.look = LevellingRate(speeds_.look, d, kPitchSlowZone);
        }
    }

    CapSpeeds(speeds_);

    const float move = rates_.move * dt;
    const float slide = rates_.slide * dt;
    float look = rates_.look * dt;
    const float turn = rates_.turn * dt;
    float rise = rates_.rise * dt;

    Vector3 p;
    camera_->GetPosition(&p.x, &p.y, &p.z);
    const Vector3 old = p;
    if (slide != 0 || move != 0) {
        Vector3 v;
        // The step is turned by the yaw alone (slide on x, move on z), so looking up or down does
        // not tilt the walk.
        TransformPoint(v, Vector3{slide, 0, move}, camera_->YawBasis());
        CollisionSet* set = world_ ? world_->CurrentCollisionSet() : nullptr;
        if (set && gCollisionOn) {
            // One slide along the wall that stopped the step, no more.
            Vector3 remainder;
            // The sweep returns the part of the step that is allowed, plus the part a wall
            // stopped. The second sweep starts where the first ended, and what that second sweep
            // leaves over is dropped.
            const Vector3 a = set->SweepMove(p, v, &remainder);
            if (remainder.x != 0 || remainder.z != 0) {
                Vector3 unused;
                v = a + set->SweepMove(p + a, remainder, &unused);
            } else {
                v = a;
            }
        }
        p = p + v;
        StairData* stairs = world_ ? world_->Stairs() : nullptr;
        if (stairs && gCollisionOn) {
            // The stairs see the old and new positions and may change the limits and the rest
            // height. A nonzero height lifts or drops the eye onto the step.
            const float h = stairs->Update(&lowerLimit_, &upperLimit_, &restHeight_, old, p);
            if (h != 0) {
                p.y += h;
                // The collision set is chosen again for the lower limit the stairs just set.
                if (world_->CurrentCollisionSet()) world_->SelectCollisionSet(lowerLimit_);
            }
        }
        camera_->SetPosition(p.x, p.y, p.z);
    }

    // A pitch step past straight up or down is dropped for this frame, not clamped.
    const float q = pitch_ + look;
    if (q > kMaxPitch || q < -kMaxPitch) look = 0;
    // If a levelling step would pass the rest pitch, it is shortened to land on it. With pitch 2,
    // rest 0 and look -3, look becomes -2.
    if (pitchLevelling_ != 0 && (pitch_ - kRestPitch >= 0) != (q - kRestPitch >= 0)) {
        look = kRestPitch - pitch_;
        pitchLevelling_ = 0;
        rates_.look = 0;
    }
    camera_->Pitch(look * kDegreesToRadians);
    camera_->Yaw(turn * kDegreesToRadians);

    const float y = p.y;
    float n = y + rise;
    // Height levelling lands exactly on the rest height in the same way.
    if (heightLevelling_ != 0 && (y - restHeight_ >= 0) != (n - restHeight_ >= 0)) {
        rise = restHeight_ - y;
        n = restHeight_;
        heightLevelling_ = 0;
        rates_.rise = 0;
    }
    // A rise that would leave the limits is dropped whole for this frame, not clamped. With
    // collision off, no limit applies.
    if ((lowerLimit_ + kEyeClearance <= n && n <= upperLimit_) || !gCollisionOn)
        camera_->MoveUp(rise);

    // The eye is read back from the camera, so the stored eye matches where collision, stairs and
    // the rise put the camera.
    TakeEyeFromCamera();
    pitch_ += look;
    heading_ += turn;
    // Keeps the heading in [0, 360): 358 turned by 5 becomes 3.
    if (heading_ >= 360)
        heading_ -= 360;
    else if (heading_ < 0)
        heading_ += 360;
}
