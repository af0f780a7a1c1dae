/*
 * Carries out the script opcodes that act on the 3-D world. Each handler reads all of its operands
 * from the interpreter first, maps object, group and animated-texture operands to ids, and only
 * then checks for a missing world view or id, so an instruction is consumed whole even when it
 * does nothing. Object tests ask the view for live keys and positions, while viewer tests and the
 * height opcodes read and write the camera copy kept in the game-state record, which opcode 37
 * refreshes. Opcodes 124 and 125 share one file-level camera, and RegisterWorldScriptHandlers
 * binds every handler to its number.
 */
#include "engine/script_world_ops.h"

#include <algorithm>
#include <cstdint>

#include "core/debug_log.h"
#include "engine/world_view.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/script_vm.h"

namespace {

// The remembered camera of opcodes 124 and 125: the interpreter's own, not saved.
CameraState gRememberedCamera;

// The world view is a global that can be null; every handler that calls into it tests this first.
WorldView* View() {
    return pgWorldView;
}

// The world object id of an object operand; -1 for an absent object, which every opcode
// leaves alone.
int ReadObject(ScriptVM& vm) {
    return vm.ObjectId(vm.ReadWord());
}

// Only a moving object has a key path and a position the view reports; a static one is
// treated as absent so that nothing is compared with a record the view never filled.
bool IsMoving(int id) {
    return id >= 0 && View() && View()->GetObjectKeyCount(id) >= 0;
}

// Decoded afresh from the game-state record on each call; this is the stored copy, not the view's
// live camera.
CameraState StoredCamera() {
    return ReadCameraState(gGameState.Record() + kCameraOffset);
}

// Moving objects.

void OpObjectPath(ScriptVM& vm) {
    const int id = ReadObject(vm);
    int key = vm.ReadInt16();
    if (id < 0 || !View()) return;
    if (key == 1) key = View()->GetObjectKeyCount(id) / 2;
    View()->StartObjectPath(id, key);
}

void OpObjectSetKey(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const int key = vm.ReadInt16();
    if (id >= 0 && View()) View()->SetObjectKey(id, key);
}

void OpObjectMiddleKey(ScriptVM& vm) {
    const int id = ReadObject(vm);
    if (id >= 0 && View()) View()->SetObjectKey(id, View()->GetObjectKeyCount(id) / 2);
}

// The operand is scaled by 100 before the view gets it: 25 becomes 2500.
void OpObjectDuration(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const uint16_t tenths = vm.ReadWord();
    if (id >= 0 && View()) View()->SetObjectPathDuration(id, tenths * 100);
}

// One body serves opcodes 64, 68 and 69; the member function to call is the template argument.
template <void (WorldView::*action)(int)>
void OpObjectAction(ScriptVM& vm) {
    const int id = ReadObject(vm);
    if (id >= 0 && View()) (View()->*action)(id);
}

// Key tests: keys compare as signed numbers with the zero-extended operands.
void OpJumpOnKey(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const int32_t key = vm.ReadWord();
    const uint16_t target = vm.ReadWord();
    if (id >= 0 && View() && View()->GetObjectKey(id) == key) vm.Jump(target);
}

// An absent object or view counts as not done; the jump itself is left to JumpIf.
void OpJumpOnPathDone(ScriptVM& vm) {
    const int id = ReadObject(vm);
    vm.JumpIf(id >= 0 && View() && View()->IsObjectPathDone(id));
}

// A range a > b wraps past the last key.
void OpJumpOnKeyRange(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const int32_t a = vm.ReadWord();
    const int32_t b = vm.ReadWord();
    const uint16_t target = vm.ReadWord();
    if (id < 0 || !View()) return;
    const int32_t k = View()->GetObjectKey(id);
    // With a = 10 and b = 2, keys 10 and up and keys 0 to 2 jump while key 5 does not; with a = 2
    // and b = 10 only 2 through 10 jump.
    const bool inside = a <= b ? (a <= k && k <= b) : (k >= a || k <= b);
    if (inside) vm.Jump(target);
}

void OpJumpOnKeyBetween(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const int32_t a = vm.ReadWord();
    const int32_t b = vm.ReadWord();
    const uint16_t target = vm.ReadWord();
    if (id < 0 || !View()) return;
    const int32_t k = View()->GetObjectKey(id);
    // Unlike opcode 77, the bounds may come in either order: a = 10, b = 2 tests 2 through 10
    // inclusive.
    if (std::min(a, b) <= k && k <= std::max(a, b)) vm.Jump(target);
}

void OpJumpOnObjectHeight(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const int16_t h = vm.ReadInt16();
    const uint16_t target = vm.ReadWord();
    if (!IsMoving(id)) return;
    CameraState position;
    View()->GetObjectPosition(id, &position);
    // Jumps only when the object is strictly higher than the operand.
    if (position.height > h) vm.Jump(target);
}

// Strictly inside the box around the object.
void OpJumpNearObject(ScriptVM& vm) {
    const int id = ReadObject(vm);
    int16_t box[6];
    for (int16_t& value : box)
        value = vm.ReadInt16();
    const uint16_t target = vm.ReadWord();
    if (!IsMoving(id)) return;
    CameraState o;
    View()->GetObjectPosition(id, &o);
    const CameraState viewer = StoredCamera();
    // box[0] and box[1] reach below and above the object's x, box[2] and box[3] its height, box[4]
    // and box[5] its z; with o.x = 100, box[0] = 10 and box[1] = 20 the viewer's x must lie in 91
    // to 119.
    const auto within = [](int low, int value, int high) { return low < value && value < high; };
    if (within(o.x - box[0], viewer.x, o.x + box[1]) &&
        within(o.height - box[2], viewer.height, o.height + box[3]) &&
        within(o.z - box[4], viewer.z, o.z + box[5]))
        vm.Jump(target);
}

// A ceiling over the viewer while the object is above: the upper limit and the eye come down.
void OpCeiling(ScriptVM& vm) {
    const int id = ReadObject(vm);
    const int16_t a = vm.ReadInt16();
    const int16_t b = vm.ReadInt16();
    if (!IsMoving(id)) return;
    CameraState o;
    View()->GetObjectPosition(id, &o);
    const CameraState stored = StoredCamera();
    // The stored upper limit is shifted down 12 bits to the operand's scale: 0x64000 gives 100.
    // With object height 150, a = 40 gives 110 >= 100 and nothing changes; a = 60 gives 90, so the
    // limit becomes 100 - b.
    const int u = stored.upperLimit >> 12;
    if (o.height - a >= u) return;
    const int16_t limit = static_cast<int16_t>(u - b);
    gGameState.SetUpperHeightLimit(limit);
    if (StoredCamera().height > limit) gGameState.SetEyeHeight(limit);
}

// Viewer tests on the stored camera.

void OpJumpOnViewerHeight(ScriptVM& vm) {
    const int16_t h = vm.ReadInt16();
    vm.JumpIf(StoredCamera().height > h);
}

void OpJumpInBox(ScriptVM& vm) {
    const int16_t x1 = vm.ReadInt16();
    const int16_t z1 = vm.ReadInt16();
    const int16_t x2 = vm.ReadInt16();
    const int16_t z2 = vm.ReadInt16();
    const CameraState viewer = StoredCamera();
    // Inclusive on all four sides, and either corner may come first.
    vm.JumpIf(std::min(x1, x2) <= viewer.x && viewer.x <= std::max(x1, x2) &&
              std::min(z1, z2) <= viewer.z && viewer.z <= std::max(z1, z2));
}

// In 64 bits: r² of a 16-bit radius does not fit a signed 32-bit number.
void OpJumpNear(ScriptVM& vm) {
    const int16_t x = vm.ReadInt16();
    const int16_t z = vm.ReadInt16();
    const uint16_t r = vm.ReadWord();
    const CameraState viewer = StoredCamera();
    const int64_t dx = x - viewer.x;
    const int64_t dz = z - viewer.z;
    // Strictly inside: x = 10, z = 0 against a viewer at 13, 4 gives 25, which jumps for r = 6 but
    // not for r = 5.
    vm.JumpIf(dx * dx + dz * dz < static_cast<int64_t>(r) * r);
}

// Camera and heights.

void OpSetCamera(ScriptVM& vm) {
    CameraState camera;
    camera.x = vm.ReadInt16();
    camera.height = vm.ReadInt16();
    camera.z = vm.ReadInt16();
    camera.yaw = vm.ReadInt16();
    // Only position and yaw come from the operands; the other fields get these fixed values before
    // the view takes the whole state.
    camera.pitch = -1;
    camera.restHeight = -1;
    camera.lowerLimit = -1;
    camera.upperLimit = -1;
    camera.stair = 0;
    if (View()) View()->SetCameraState(&camera);
}

void OpEyeHeight(ScriptVM& vm) {
    gGameState.SetEyeHeight(vm.ReadInt16());
}

void OpLowerLimit(ScriptVM& vm) {
    const int16_t h = vm.ReadInt16();
    gGameState.SetLowerHeightLimit(h);
    // Raising the floor also lifts an eye that the new limit leaves below it; OpUpperLimit is the
    // mirror case.
    if (StoredCamera().height < h) gGameState.SetEyeHeight(h);
}

void OpUpperLimit(ScriptVM& vm) {
    const int16_t h = vm.ReadInt16();
    gGameState.SetUpperHeightLimit(h);
    if (StoredCamera().height > h) gGameState.SetEyeHeight(h);
}

// Moves both limits, the rest height and the eye by d from the stored camera; the limits are held
// there shifted 12 bits, the rest and eye heights are not. For a positive d when raising and a
// negative d when lowering, setting the limit on the moving side first keeps the lower limit at or
// below the upper one between the two calls.
void ShiftHeights(int16_t d, bool raise) {
    const CameraState c = StoredCamera();
    const int16_t lower = static_cast<int16_t>((c.lowerLimit >> 12) + d);
    const int16_t upper = static_cast<int16_t>((c.upperLimit >> 12) + d);
    if (raise) {
        gGameState.SetUpperHeightLimit(upper);
        gGameState.SetLowerHeightLimit(lower);
    } else {
        gGameState.SetLowerHeightLimit(lower);
        gGameState.SetUpperHeightLimit(upper);
    }
    gGameState.SetRestHeight(static_cast<int16_t>(c.restHeight + d));
    gGameState.SetEyeHeight(static_cast<int16_t>(c.height + d));
}

void OpLowerAll(ScriptVM& vm) {
    // The operand is the distance to go down, so it is negated before the shared shift.
    ShiftHeights(static_cast<int16_t>(-vm.ReadInt16()), false);
}

void OpRaiseAll(ScriptVM& vm) {
    ShiftHeights(vm.ReadInt16(), true);
}

void OpStopMotion(ScriptVM&) {
    if (View()) View()->StopMotion();
}

// Makes the stored camera current.
void OpRender(ScriptVM&) {
    // Nothing happens while the scene byte is set or when no room is recorded; otherwise one frame
    // is rendered and then the camera is stored.
    if (gGameState.Byte(kSceneActiveOffset) != 0 || gGameState.Word(kRoomOffset) == 0) return;
    if (View()) View()->RenderFrame(nullptr, nullptr);
    gGameState.StoreCamera();
}

// Saves the view's live camera and copies the current room word into the remembered-room slot;
// opcode 125 restores only the camera.
void OpRemember(ScriptVM&) {
    if (View()) View()->GetCameraState(&gRememberedCamera);
    gGameState.SetWord(kRememberedRoomOffset, gGameState.Word(kRoomOffset));
}

void OpRecallCamera(ScriptVM&) {
    if (View()) View()->SetCameraState(&gRememberedCamera);
}

// Collision groups, animated textures and zones.

template <int on>
void OpCollisionGroup(ScriptVM& vm) {
    // Opcode 128 passes 1 and 129 passes 0 as 'on'; the byte operand is mapped to a group id and a
    // negative id is ignored.
    const int group = vm.CollisionGroupId(vm.ReadByte());
    if (group >= 0 && View()) View()->SetCollisionGroup(group, on);
}

template <void (WorldView::*action)(int)>
void OpAnimTexture(ScriptVM& vm) {
    const int n = vm.AnimTextureId(vm.ReadByte());
    if (n >= 0 && View()) (View()->*action)(n);
}

void OpAnimTextureMode(ScriptVM& vm) {
    const int n = vm.AnimTextureId(vm.ReadByte());
    const uint8_t mode = vm.ReadByte();
    if (n < 0 || !View()) return;
    View()->SetAnimTextureMode(n, mode);
    View()->ReplayAnimTexture(n);
}

void OpJumpOnAnimFrame(ScriptVM& vm) {
    const int n = vm.AnimTextureId(vm.ReadByte());
    const int32_t frame = vm.ReadWord();
    // The frame operand is zero-extended; a missing texture or view never jumps.
    vm.JumpIf(n >= 0 && View() && View()->GetAnimTextureFrame(n) == frame);
}

void OpJumpOnAnimDone(ScriptVM& vm) {
    const int n = vm.AnimTextureId(vm.ReadByte());
    vm.JumpIf(n >= 0 && View() && View()->IsAnimTextureDone(n));
}

void OpZone(ScriptVM& vm) {
    const uint8_t zone = vm.ReadByte();
    const uint8_t value = vm.ReadByte();
    // The zone byte goes to the view as it stands, with no id mapping, unlike the other byte
    // operands here.
    if (View()) View()->SetZoneFlag(zone, value);
}

}  // namespace

// Binds each opcode number to its handler; each template instance is its own function, so 128 and
// 129 share OpCollisionGroup's body with 'on' fixed at 1 and 0.
void RegisterWorldScriptHandlers() {
    SetScriptHandler(11, OpObjectPath);
    SetScriptHandler(15, OpSetCamera);
    SetScriptHandler(21, OpJumpOnKey);
    SetScriptHandler(22, OpJumpOnPathDone);
    SetScriptHandler(24, OpJumpOnViewerHeight);
    SetScriptHandler(26, OpJumpInBox);
    SetScriptHandler(37, OpRender);
    SetScriptHandler(64, OpObjectAction<&WorldView::StopObjectPath>);
    SetScriptHandler(68, OpObjectAction<&WorldView::HideObject>);
    SetScriptHandler(69, OpObjectAction<&WorldView::ShowObject>);
    SetScriptHandler(77, OpJumpOnKeyRange);
    SetScriptHandler(90, OpJumpNear);
    SetScriptHandler(100, OpLowerLimit);
    SetScriptHandler(101, OpUpperLimit);
    SetScriptHandler(103, OpEyeHeight);
    SetScriptHandler(106, OpJumpOnObjectHeight);
    SetScriptHandler(112, OpLowerAll);
    SetScriptHandler(113, OpCeiling);
    SetScriptHandler(119, OpJumpNearObject);
    SetScriptHandler(124, OpRemember);
    SetScriptHandler(125, OpRecallCamera);
    SetScriptHandler(128, OpCollisionGroup<1>);
    SetScriptHandler(129, OpCollisionGroup<0>);
    SetScriptHandler(135, OpRaiseAll);
    SetScriptHandler(144, OpStopMotion);
    SetScriptHandler(147, OpObjectDuration);
    SetScriptHandler(149, OpAnimTexture<&WorldView::RestartAnimTexture>);
    SetScriptHandler(150, OpAnimTexture<&WorldView::PauseAnimTexture>);
    SetScriptHandler(151, OpAnimTexture<&WorldView::ResumeAnimTexture>);
    SetScriptHandler(152, OpAnimTextureMode);
    SetScriptHandler(153, OpJumpOnAnimFrame);
    SetScriptHandler(154, OpJumpOnAnimDone);
    SetScriptHandler(155, OpJumpOnKeyBetween);
    SetScriptHandler(157, OpZone);
    SetScriptHandler(164, OpObjectSetKey);
    SetScriptHandler(165, OpObjectMiddleKey);
}
