// The path player of one moving object: plays its keys by the multimedia clock towards a target
// key, wrapping past the end or looping, and shows one key at a time (no interpolation).
// Objects without keys are inert: every operation leaves them as they are.
#pragma once

#include <cstdint>

#include "engine/world_records.h"

class PathPlayer {
public:
    PathPlayer() = default;
    // Current key 0, stopped, duration from the last key's time.
    explicit PathPlayer(MovingObject* object);

    // Plays towards key k, or loops through all keys for k = -1; other negative keys are ignored.
    void Start(int32_t key);
    void Stop() { running_ = 0; }
    // Jumps to the key (clamped to the last one) and stops; nothing for a negative key.
    void SetKey(int32_t key);
    // Spreads the key times evenly over the duration; nothing for 0.
    void SetDuration(uint32_t ms);
    int32_t GetKeyCount() const { return keyCount_; }
    int32_t GetKey() const { return currentKey_; }
    bool IsRunning() const { return running_ != 0; }
    // The per-frame step by the clock; only while running.
    void Advance();
    // The object's centre under its current matrix; nothing for a null destination.
    void GetPosition(Vector3* position) const;

    MovingObject* Object() const { return object_; }
    int32_t Duration() const { return duration_; }
    int32_t StopKey() const { return stopKey_; }

private:
    int32_t LastKeyDurationMs() const;
    void ShowKey(int32_t key);

    int32_t currentKey_ = 0;
    MovingObject* object_ = nullptr;
    uint32_t startTime_ = 0;
    int32_t duration_ = 0;
    int32_t running_ = 0;
    int32_t loop_ = 0;
    int32_t wrap_ = 0;
    int32_t wrapTarget_ = 0;
    int32_t stopKey_ = 0;
    int32_t keyCount_ = 0;
};
