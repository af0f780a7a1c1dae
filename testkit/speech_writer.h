// Spoken lines for the sample game: the text said by espeak-ng (when it is installed) as 16-bit
// mono samples at 22050 Hz, written as the game's sound files with the line's caption in a
// caption block behind them. Without espeak-ng a short kit-made tone stands in, so that writing
// the sample never fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct SpokenLine {
    std::vector<int16_t> samples;
    bool synthesized = false;  // false: the stand-in tone
};

// The text spoken at 22050 Hz. The same text is spoken once per process.
SpokenLine SpeakText(const std::string& text);

// A falling two-note chime of about 'ms' milliseconds, the stand-in for a missing voice.
std::vector<int16_t> StandInTone(int ms);

// A sound file in the game's compressed blocks, then a caption block (milliseconds) whose one
// record shows 'caption' in 'speaker''s colour from the start to the end of the sound.
std::vector<uint8_t> WriteSpeechFile(const std::vector<int16_t>& samples,
                                     const std::string& caption, int speaker);

// SpeakText and WriteSpeechFile together.
std::vector<uint8_t> SpeechFile(const std::string& text, int speaker);

}  // namespace testkit
