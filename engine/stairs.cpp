/*
 * Reads a room's stair file into StairData and then tracks the viewer over it. Parse fills stairs_
 * once. Update is called for each movement with the old and new positions, storing them in oldX_
 * .. newZ_ before Follow or the entry tests read them, and onStair_, stair_ and step_ carry over
 * between calls. Movement is tested only in the x-z plane with cross products: CrossesLine against
 * a front line, CrossesStep against the edge segment itself. GetSelector and SetSelector save and
 * restore a position on a stair as one 16-bit value.
 */
#include "engine/stairs.h"

#include <cmath>

#include "core/debug_log.h"
#include "engine/le_span.h"

namespace {

// A stair's head and each of its steps take 24 bytes: a stair of 3 steps at offset 4 has its head
// there, steps at 28, 52 and 76, and the next stair at 100.
constexpr int64_t kStairRecordSize = 24;

bool Fail(const char* what, int32_t stair) {
    DebugPrint(1, "Stairs: stair %d: %s\n", stair, what);
    return false;
}

bool AllFinite(const StairStep& s) {
    return std::isfinite(s.x1) && std::isfinite(s.z1) && std::isfinite(s.x2) &&
           std::isfinite(s.z2) && std::isfinite(s.length) && std::isfinite(s.height);
}

}  // namespace

std::unique_ptr<StairData> StairData::Parse(std::span<const uint8_t> bytes) {
    LeSpan in(bytes);
    const int32_t count = in.I32(0);
    if (!in.Ok() || count < 0 || count > kMaxStairs) {
        DebugPrint(1, "Stairs: no usable stair count\n");
        return nullptr;
    }
    std::unique_ptr<StairData> data(new StairData());
    data->stairs_.resize(static_cast<size_t>(count));
    int64_t at = 4;
    for (int32_t k = 0; k < count; ++k) {
        // The head: the step count as a float (truncated), four unread floats, the base height.
        const float stored = in.F32(at);
        // The truncated value is checked before the cast, so the conversion below only meets
        // values 0 .. 254.
        if (!in.Ok() || !std::isfinite(stored) || std::trunc(stored) < 0 ||
            std::trunc(stored) > kMaxStairSteps)
            return Fail("no usable step count", k), nullptr;
        const int32_t n = static_cast<int32_t>(stored);
        // The head and all n steps must lie in the file before any of them is read.
        if (!in.Covers(at, n + 1, kStairRecordSize))
            return Fail("steps run past the file", k), nullptr;
        Stair& stair = data->stairs_[static_cast<size_t>(k)];
        stair.baseHeight = in.F32(at + 20);
        if (!std::isfinite(stair.baseHeight)) return Fail("base height not finite", k), nullptr;
        stair.steps.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const int64_t s = at + kStairRecordSize * (i + 1);
            StairStep& step = stair.steps[static_cast<size_t>(i)];
            step = {in.F32(s),      in.F32(s + 4),  in.F32(s + 8),
                    in.F32(s + 12), in.F32(s + 16), in.F32(s + 20)};
            if (!AllFinite(step)) return Fail("a step value is not finite", k), nullptr;
        }
        at += kStairRecordSize * (n + 1);
    }
    return data;
}

float StairData::CrossesLine(const StairStep& step) const {
    auto f = [&step](float x, float z) {
        // f is twice the signed area of the point and the two edge ends: for an edge (0,0)-(1,0)
        // it reduces to z, so a move from z = -0.5 to 0.5 crosses and returns 0.5.
        return (step.z2 - z) * (step.x1 - x) - (step.x2 - x) * (step.z1 - z);
    };
    const float fNew = f(newX_, newZ_);
    const float fOld = f(oldX_, oldZ_);
    // Sides are told apart by signbit, so a new end exactly on the line returns a zero, which
    // fails both the > 0 and the < 0 tests of the callers.
    return std::signbit(fNew) == std::signbit(fOld) ? 0.0f : fNew;
}

float StairData::CrossesStep(const StairStep& step) const {
    // g tests the edge's two ends against the line of the motion; with CrossesLine testing the
    // motion's ends against the edge's line, a non-zero result means the two segments cross.
    auto g = [this](float x, float z) {
        return (oldZ_ - z) * (newX_ - x) - (oldX_ - x) * (newZ_ - z);
    };
    if (std::signbit(g(step.x1, step.z1)) == std::signbit(g(step.x2, step.z2))) return 0;
    return CrossesLine(step);
}

float StairData::HeightBefore(int32_t i) const {
    const Stair& stair = stairs_[static_cast<size_t>(stair_)];
    return i == 0 ? stair.baseHeight : stair.steps[static_cast<size_t>(i - 1)].height;
}

float StairData::Follow() {
    const Stair& stair = stairs_[static_cast<size_t>(stair_)];
    const int32_t n = stair.StepCount();
    int32_t i = step_;
    bool moved = false;
    // step_ counts the front edges behind the viewer, who stands on step step_ - 1. Forward
    // crossings of the following edges are taken first; only when none was crossed does the walk
    // go back over edges crossed in the negative direction.
    while (i < n && CrossesLine(stair.steps[static_cast<size_t>(i)]) > 0) {
        ++i;
        moved = true;
    }
    if (moved && i >= n) {
        onStair_ = false;
        return stair.steps[static_cast<size_t>(n - 1)].height;
    }
    if (!moved) {
        while (i > 0 && CrossesLine(stair.steps[static_cast<size_t>(i - 1)]) < 0)
            --i;
        // Going back over edge 0 leaves the stair at its base height, as going past the last edge
        // leaves it at the top height.
        if (i < 1) {
            onStair_ = false;
            return stair.baseHeight;
        }
    }
    step_ = i;
    const StairStep& prev = stair.steps[static_cast<size_t>(i - 1)];
    // An edge of zero, negative or NaN length gives no distance to divide by, so the full height
    // of the step applies.
    if (!(prev.length > 0)) return prev.height;
    // How far the viewer stands behind the front edge of the step he is on.
    const float d =
        ((prev.z2 - newZ_) * (prev.x1 - newX_) - (prev.x2 - newX_) * (prev.z1 - newZ_)) /
        prev.length;
    if (d >= kStairRamp) return prev.height;
    const float before = HeightBefore(i - 1);
    // d is the distance behind the edge line; within 0.4 the height ramps from the one before:
    // from 1.0 to 1.5 at d = 0.1 gives 1.0 + 0.5 x 0.1 / 0.4 = 1.125.
    return before + (prev.height - before) * d / kStairRamp;
}

float StairData::Update(float* lower, float* upper, float* rest, const Vector3& oldPosition,
                        const Vector3& newPosition) {
    float h = *lower;
    oldX_ = oldPosition.x;
    oldZ_ = oldPosition.z;
    newX_ = newPosition.x;
    newZ_ = newPosition.z;
    if (onStair_) h = Follow();
    // Entry is tested only while off a stair, including right after Follow has left one in this
    // call, and the first stair entered ends the loop.
    for (int32_t k = 0; !onStair_ && k < StairCount(); ++k) {
        const Stair& stair = stairs_[static_cast<size_t>(k)];
        const int32_t n = stair.StepCount();
        // A stair without steps has no edge to cross.
        if (n == 0) continue;
        // A stair whose foot and top both lie within the tolerance of the floor is entered only
        // from the bottom.
        if (std::fabs(stair.baseHeight - *lower) >= kStairFloorTolerance) {
            // Its foot is not at the viewer's floor: perhaps he comes down from the top.
            const StairStep& top = stair.steps[static_cast<size_t>(n - 1)];
            if (std::fabs(top.height - *lower) < kStairFloorTolerance && CrossesStep(top) < 0) {
                onStair_ = true;
                stair_ = k;
                // Entering from the top puts step_ past the top, and Follow then walks back over
                // the top edge just crossed.
                step_ = n;
                h = Follow();
            }
        } else if (CrossesStep(stair.steps[0]) > 0) {
            onStair_ = true;
            stair_ = k;
            step_ = 0;
            h = Follow();
        }
    }
    // An unchanged height returns 0; otherwise ceiling and rest height move with the floor, so a
    // floor going from 0 to 0.25 raises upper and rest by 0.25.
    if (h == *lower) return 0;
    const float change = h - *lower;
    *upper += change;
    *rest += change;
    *lower = h;
    return change;
}

uint16_t StairData::GetSelector() const {
    if (!onStair_) return 0;
    // Stair 2 on step 5 gives (3 << 8) | 6 = 0x0306.
    return static_cast<uint16_t>(((stair_ + 1) << 8) | (step_ + 1));
}

void StairData::SetSelector(uint16_t selector) {
    if (selector == 0) {
        onStair_ = false;
        return;
    }
    // Both bytes count from 1, so a 0 in either gives -1 and is refused below.
    const int32_t k = ((selector >> 8) & 0xFF) - 1;
    const int32_t i = (selector & 0xFF) - 1;
    if (k < 0 || k >= StairCount() || i < 0 || i >= GetStair(k).StepCount()) {
        // A saved position this room does not have: walk freely rather than on a wrong stair.
        DebugPrint(1, "Stairs: selector %u names no stair step of this room\n", selector);
        onStair_ = false;
        return;
    }
    onStair_ = true;
    stair_ = k;
    step_ = i;
}
