#include "game/speaker_colors.h"

namespace {

constexpr uint32_t kNarratorColor = 0x00C000;   // red 0, green 192, blue 0
constexpr uint32_t kCharacterColor = 0x0094FC;  // red 0, green 148, blue 252

}  // namespace

uint32_t SpeakerColorRgb(int speaker) {
    // Speaker numbers come from caption records in the data files, so both ends are checked.
    if (speaker <= 0 || speaker >= kSpeakerCount) return kNarratorColor;
    return kCharacterColor;
}
