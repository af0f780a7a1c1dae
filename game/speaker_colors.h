// The caption colours of the speakers of a scene: the narrator (speaker 0) green, every other
// speaker blue. Captions, caption boxes and list lines draw a speaker's text in its colour.
#pragma once

#include <cstdint>

inline constexpr int kSpeakerCount = 70;

// The colour of speaker n as 0xRRGGBB (Canvas::SetColor takes it). A number outside 0-69,
// negative ones included, gives speaker 0's colour.
uint32_t SpeakerColorRgb(int speaker);
