#include "testkit/sample_speech.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "core/disc_locator.h"
#include "testkit/flic_writer.h"
#include "testkit/sound_file_writer.h"
#include "testkit/speech_writer.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

// Data folder numbers given to DataFile; the table uses them next to the folder constants from
// sample_speech.h.
constexpr int kSound = 96;   // SOUND
constexpr int kAlarm = 62;   // R06: the circuit board's alarm
constexpr int kKeypad = 66;  // R10
constexpr int kBrain = 73;   // R17

// A little march: each note a square wave with a short fade, 22050 Hz.
std::vector<int16_t> FightTune() {
    // Key numbers on the scale of the frequency formula below, where 69 is 440 Hz; 0 is a rest.
    // The tune has 16 notes and 2 rests.
    const int notes[] = {64, 67, 71, 67, 64, 62, 64, 0, 64, 67, 71, 74, 72, 71, 69, 0};
    std::vector<int16_t> out;
    // 4410 samples, a fifth of a second per note, so the 16 entries give 70560 samples, 3.2
    // seconds in all.
    const int noteSamples = 22050 / 5;
    for (int key : notes) {
        for (int i = 0; i < noteSamples; ++i) {
            int16_t v = 0;
            if (key != 0) {
                const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
                // For key 64: 440 * 2^(-5/12) is about 329.6 Hz, so 22050 / 329.6 = 66.9 truncates
                // to a period of 66 samples.
                const int period = static_cast<int>(22050 / hz);
                // Fades linearly from 3000 at the note's first sample toward 0. At i = 4409 the
                // integer division gives 3000 * 1 / 4410 = 0.
                const int level = 3000 * (noteSamples - i) / noteSamples;
                // The first half of each period is +level and the second half -level.
                v = static_cast<int16_t>((i % period) < period / 2 ? level : -level);
            }
            out.push_back(v);
        }
    }
    return out;
}

// The terminal's message clip (R10.099): a FLIC of a bar of light sweeping down a dark screen.
std::vector<uint8_t> TerminalClip() {
    constexpr int kW = 160, kH = 96, kFrames = 8;
    // A 256-entry RGB palette, all black except entry 1 (bytes 3 to 5), the colour of the bar.
    std::vector<uint8_t> palette(768, 0);
    palette[3] = 0x30;
    palette[4] = 0xE0;
    palette[5] = 0x60;
    std::vector<FlicFrame> film;
    for (int f = 0; f < kFrames; ++f) {
        std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH, 0);
        // A band of 96 / 8 = 12 rows: rows 0 to 11 in frame 0, rows 84 to 95 in frame 7. Each
        // frame is drawn fresh on black, so the bar moves rather than grows.
        for (int y = f * kH / kFrames; y < (f + 1) * kH / kFrames; ++y)
            for (int x = 0; x < kW; ++x)
                pixels[static_cast<size_t>(y) * kW + x] = 1;
        FlicFrame frame;
        // Only the first frame carries the palette.
        if (f == 0) frame.chunks.push_back(FullPaletteChunk(palette));
        // Every frame is stored as a complete byte-run image, not as a change from the frame
        // before.
        frame.chunks.push_back(ByteRunImage(pixels, kW, kH));
        film.push_back(frame);
    }
    return WriteFlic(kW, kH, film);
}

// Makes any missing parent folders, then writes the bytes. The result is true only when the folder
// step reported no error and the stream is still good after the write.
bool Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return !error && static_cast<bool>(out);
}

// For file 3 of folder 96 the path is CD/DATA/N/N.003, where N is DataDirName(96); numbers below
// 1000 give three digits.
fs::path DataFile(const fs::path& folder, int directory, int file) {
    const std::string name = DataDirName(directory);
    char extension[8];
    std::snprintf(extension, sizeof extension, ".%03d", file);
    return folder / "CD" / "DATA" / name / (name + extension);
}

}  // namespace

// Each entry names the data folder and file number it is written to, the speaker passed with it
// and its words.
const std::vector<SampleSpeech>& SampleSpeechLines() {
    static const std::vector<SampleSpeech> lines = {
        {kKeeperSpeechFolder, kKeeperSpeechFiles[kKeeperWhoLine], 1,
         "I am Mara, keeper of the Wardhall lantern. Nobody has lit it for forty winters."},
        {kKeeperSpeechFolder, kKeeperSpeechFiles[kKeeperTopicLine], 1,
         "Write down what you learn. Your notebook remembers what I forget."},
        {kKeeperSpeechFolder, kKeeperSpeechFiles[kKeeperNotThisLine], 1,
         "That is not what I am waiting for."},
        {kGatehouseSpeechFolder, kGatehouseSpeechFiles[kChestLookLine], 0,
         "An old oak chest. A brass lamp lies inside it."},
        {kGatehouseSpeechFolder, kGatehouseSpeechFiles[kChestEmptyLine], 0,
         "The chest is empty now."},
        {kGatehouseSpeechFolder, kGatehouseSpeechFiles[kChestTakenLine], 0,
         "You take the brass lamp."},
        {kGatehouseSpeechFolder, kGatehouseSpeechFiles[kOilBoughtLine], 0, kOilBoughtText},
        {kSound, 3, 0, "Three handles hold the cell door. Slide each one until the bolts line up."},
        {kSound, 5, 0, "Every side of the square must add up to the same number."},
        {kSound, 6, 0, "Close the circuit. Turn the pieces until the current reaches the lamp."},
        {kSound, 7, 0, "Three bricks are missing from the wall. Put each one where it fits."},
        {kSound, 8, 0,
         "Watch the pattern that flashes on the plate, then lay the key the same way."},
        {kSound, 11, 0, "The terminal is waiting for its password."},
        {kSound, 12, 0, "Checkmate. The board is yours."},
        {kSound, 13, 0, "Feel the raised dots and spell the word they hide."},
        {kSound, 14, 0, "Slide the bricks until every row is whole."},
        {kSound, 15, 0, "Each verse hides one answer. Read the passage and write it in."},
        {kSound, 16, 0, "Move the levers until the gears turn together."},
        {kSound, 17, 0, "Put each card into the slot and say its name."},
        {kSound, 20, 0, "That does not work here."},
        {kSound, 21, 0, "Nothing happens."},
        {kSound, 22, 0, "That is no use here."},
        {kSound, 26, 0, "Careful. The wall will not hold like that."},
        {kAlarm, 39, 0, "The alarm is ringing. Four minutes until the guards come."},
        {kAlarm, 40, 0, "Three and a half minutes."},
        {kAlarm, 41, 0, "Three minutes."},
        {kAlarm, 42, 0, "Two and a half minutes."},
        {kAlarm, 43, 0, "Two minutes."},
        {kAlarm, 44, 0, "Ninety seconds."},
        {kAlarm, 45, 0, "One minute."},
        {kAlarm, 46, 0, "Thirty seconds."},
        {kAlarm, 47, 0, "The guards are on the stairs."},
        {kAlarm, 48, 0, "Too late. The guards are here."},
        {kAlarm, 49, 0, "Hurry."},
        {kAlarm, 50, 0, "Footsteps in the corridor."},
        {kAlarm, 51, 0, "They are at the door."},
        {kKeypad, 32, 0, "Press the keys in the right order."},
        {kBrain, 36, 0, "The maze leads to the core. Steer the marker through the gaps."},
        {kBrain, 37, 0, "The way in is on the left."},
    };
    // Built once on first call; the reference stays valid for the rest of the program.
    return lines;
}

bool WriteSampleSpeech(const fs::path& folder, bool standIn) {
    bool ok = true;
    // Because of the &&, once a write fails no further files, including the tune and clip, are
    // attempted.
    for (const SampleSpeech& line : SampleSpeechLines())
        ok = ok && Put(DataFile(folder, line.directory, line.file),
                       standIn ? WriteSpeechFile(StandInTone(600), line.text, line.speaker)
                               : SpeechFile(line.text, line.speaker));
    ok = ok && Put(DataFile(folder, kFightTuneFolder, kFightTuneFile), WriteSoundFile(FightTune()));
    return ok && Put(DataFile(folder, kTerminalClipFolder, kTerminalClipFile), TerminalClip());
}

}  // namespace testkit
