// The sample game's speech and the other files of the disc its screens name: every narration
// its puzzle screens name, the remarks, the keeper's answers in scene 1 and the fight game's
// tune, as sound files of the game's own format (testkit/speech_writer.h), and the terminal's
// message clip, in the disc's data folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct SampleSpeech {
    int directory;  // data folder number (96 is SOUND)
    int file;       // the file's number, its three-digit extension
    int speaker;    // 0 the narrator, 1 the keeper
    const char* text;
};

// The spoken lines, each with the caption that shows its text.
const std::vector<SampleSpeech>& SampleSpeechLines();

// The keeper's answers in scene 1, as lines of the scene's speech table: "Who are you?", a
// notebook topic, and something shown that is not the letter.
inline constexpr int kKeeperSpeechFolder = 1;  // C01
inline constexpr int kKeeperWhoLine = 0;
inline constexpr int kKeeperTopicLine = 1;
inline constexpr int kKeeperNotThisLine = 2;
inline constexpr int kKeeperSpeechFiles[] = {1, 2, 3};

// What the gatehouse says, as lines of the room's speech table: of its chest looked at while the
// lamp is in it, looked at once it is taken, and the lamp taken; and of the lamp oil bought at the
// stair's top. The narrator speaks them; the files lie in the gatehouse's own data folder (R58).
inline constexpr int kGatehouseSpeechFolder = 58;
inline constexpr int kChestLookLine = 0;
inline constexpr int kChestEmptyLine = 1;
inline constexpr int kChestTakenLine = 2;
inline constexpr int kOilBoughtLine = 3;
inline constexpr int kGatehouseSpeechFiles[] = {10, 11, 12, 13};
inline constexpr char kOilBoughtText[] = "You buy the lamp oil. Now the lantern can burn again.";

// The fight game's tune (SOUND.019): a short phrase of square-wave notes, not speech.
inline constexpr int kFightTuneFolder = 96;
inline constexpr int kFightTuneFile = 19;

// The computer terminal's message clip (R10.099), which its row 1 replays: a FLIC animation.
inline constexpr int kTerminalClipFolder = 66;
inline constexpr int kTerminalClipFile = 99;

// Writes every line, the tune and the clip under 'folder'/CD/DATA/<data folder>/; false on failure.
// standIn: every line the stand-in chime, whether espeak-ng is there or not.
bool WriteSampleSpeech(const std::filesystem::path& folder, bool standIn = false);

}  // namespace testkit
