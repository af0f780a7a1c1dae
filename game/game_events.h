// Game events: numbered facts of the story, each achieved once and worth a point when new.
// Achieving one can imply others and opens or uses up hints of the hint screen.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int kEventCount = 1024;
inline constexpr int kHintCount = 128;
inline constexpr uint8_t kHintAvailable = 1;
inline constexpr uint8_t kHintUsed = 2;

// Achieves event |n|: one point of score when it is new and n is not negative, its hints, then
// (new or not) the events it implies. Events outside the 1,024 flags are ignored.
void MarkEventDone(int n);
// Applies the hint unlock and use-up lists of the event.
void UnlockHints(int event);
// Achieves, with points, the events the hint links to; the hint screen calls it when a hint is
// used.
void MarkLinkedEvents(int hint);
// Opens the hint screen; 1 when it was shown, else 0.
int RunHintScreen();

// The fixed tables, in their stored form: pairs {cause, implied} ending with a cause of -1; lists
// {event, hint, ..., -1} ending with an event of -1; lists {hint, event, ..., -1} ending with a
// hint of -1.
extern const std::span<const int16_t> kEventImplications;
extern const std::span<const int16_t> kHintUnlocks;
extern const std::span<const int16_t> kHintUseUps;
extern const std::span<const int16_t> kHintLinks;
