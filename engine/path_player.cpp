/*
 * Steps a moving object's current key by the clock milliseconds elapsed since startTime_. Start
 * sets the target (stopKey_, wrap or loop) and, when stopped, back-dates startTime_ so that time
 * resumes at the current key. Advance maps elapsed seconds to a key each frame, and ShowKey writes
 * it, clamped, into the object.
 */
#include "engine/path_player.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"

namespace {

// Key times are read as 0 to 2,000,000 s; the clamp keeps any other value defined.
uint32_t KeyTimeMs(float seconds) {
    // Example: 1.5 s gives 1500 ms and -3 s gives 0.
    return static_cast<uint32_t>(std::clamp(seconds, 0.0f, 2'000'000.0f) * 1000);
}

}  // namespace

PathPlayer::PathPlayer(MovingObject* object) : object_(object) {
    keyCount_ = object->KeyCount();
    duration_ = LastKeyDurationMs();
    object->currentKey = 0;
}

int32_t PathPlayer::LastKeyDurationMs() const {
    if (object_->keys.empty()) return 0;
    return static_cast<int32_t>(KeyTimeMs(object_->keys.back().time));
}

// The player may count one past the last key; the object always shows a key it has.
void PathPlayer::ShowKey(int32_t key) {
    object_->currentKey = std::clamp(key, 0, std::max(0, object_->KeyCount() - 1));
}

void PathPlayer::Start(int32_t key) {
    if (!object_ || object_->keys.empty() || key < -1) return;
    const int32_t count = object_->KeyCount();
    if (key == -1) {
        stopKey_ = count - 1;
        loop_ = 1;
    } else {
        loop_ = 0;
        if (key == currentKey_) {
            running_ = 0;
            return;
        }
        const int32_t c = std::min(key, count - 1);
        // A target behind the current key runs to the last key first; Advance then restarts
        // towards wrapTarget_.
        if (c < currentKey_) {
            stopKey_ = keyCount_ - 1;
            wrap_ = 1;
            wrapTarget_ = c;
        } else {
            stopKey_ = c;
            wrap_ = 0;
        }
        keyCount_ = count;
        duration_ = LastKeyDurationMs();
    }
    if (!running_) {
        const int32_t k = std::clamp(currentKey_, 0, count - 1);
        // Back-dates the start by the current key's time: key time 2 s at clock 10,000 ms gives
        // startTime_ 8,000, so elapsed time resumes at 2 s.
        startTime_ = plat::timeGetTime() - KeyTimeMs(object_->keys[k].time);
        running_ = 1;
    }
}

void PathPlayer::SetKey(int32_t key) {
    if (!object_ || object_->keys.empty() || key < 0) return;
    running_ = 0;
    currentKey_ = std::min(key, keyCount_ - 1);
    ShowKey(currentKey_);
}

void PathPlayer::SetDuration(uint32_t ms) {
    if (!object_ || object_->keys.empty() || ms == 0) return;
    // Key i gets (i + 1) x step seconds: 3,000 ms over 3 keys gives 1, 2 and 3 s.
    const float step = static_cast<float>(ms) / (static_cast<float>(object_->KeyCount()) * 1000);
    for (size_t i = 0; i < object_->keys.size(); ++i)
        object_->keys[i].time = static_cast<float>(i + 1) * step;
}

void PathPlayer::Advance() {
    if (!running_ || !object_ || object_->keys.empty()) return;
    const std::vector<PathKey>& keys = object_->keys;
    const int32_t n = object_->KeyCount();
    const float k0 = keys[0].time;
    const uint32_t now = plat::timeGetTime();
    // Unsigned subtraction keeps the elapsed time right across a clock wrap.
    const uint32_t e = now - startTime_;
    const float t = static_cast<float>(e) / 1000;

    int32_t key;
    if (k0 > 0) {
        if (t < k0) {
            key = 0;
        } else if (t <= n * k0) {
            // Keys at 1, 2 and 3 s with t = 1.5 give t / k0 = key 1, whose time 2 is not below t,
            // so key 1 stands. Past n x k0 the key is one past the last.
            key = std::min(static_cast<int32_t>(t / k0), n - 1);
            while (key > 0 && keys[key].time < t)
                --key;
        } else {
            key = keyCount_;
        }
    } else {
        // A first key at time 0 would divide by zero: show the first key not yet passed.
        const auto next =
            std::find_if(keys.begin(), keys.end(), [t](const PathKey& k) { return k.time >= t; });
        key = next == keys.end() ? keyCount_ : static_cast<int32_t>(next - keys.begin());
    }
    currentKey_ = key;

    if (!loop_) {
        if (currentKey_ >= stopKey_) {
            if (!wrap_) {
                currentKey_ = stopKey_;
                running_ = 0;
                // Stopping on the last key leaves key 0 shown.
                if (currentKey_ >= keyCount_ - 1) currentKey_ = 0;
            } else {
                running_ = 0;
                currentKey_ = 0;
                ShowKey(0);
                wrap_ = 0;
                // With currentKey_ now 0 and the player stopped, Start re-bases the clock at key
                // 0; a wrapTarget_ of 0 simply stops there.
                Start(wrapTarget_);
            }
        }
        ShowKey(currentKey_);
        return;
    }
    if (currentKey_ > stopKey_) {
        currentKey_ = 0;
        // A looping path of no length restarts at every step instead of dividing by zero.
        startTime_ = duration_ > 0 ? now - (e % static_cast<uint32_t>(duration_)) : now;
        stopKey_ = keyCount_ - 1;
    }
    ShowKey(currentKey_);
}

void PathPlayer::GetPosition(Vector3* position) const {
    if (!position || !object_) return;
    TransformPoint(*position, object_->object.centre, object_->ComputeMatrix());
}
