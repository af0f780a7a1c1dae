// The Smacker movie library calls the game makes, written here: a movie file opened by name,
// its frames decoded one at a time into a locked surface at a given place, its frame timing,
// jumps, and its sound tracks played, switched and set. Decoding uses FFmpeg's Smacker demuxer
// and its picture and sound decoders where FFmpeg is built in; without it no movie opens. The
// sound of each track goes to a wave output device of its own (platform/wave_out.h), queued
// frame by frame as the frames are decoded, so picture and sound run on the one platform clock.
// Every call is kept in a log that tests read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class IDirectDrawSurface;

// Surface types SmackDDSurfaceType answers (0: frames cannot be written into it).
inline constexpr uint32_t kSmackSurface555 = 1;
inline constexpr uint32_t kSmackSurface565 = 2;
inline constexpr uint32_t kSmackSurface8888 = 3;

// Open and volume flags: one bit a sound track, track 0 at 0x2000 up to track 6 at 0x80000.
inline constexpr int kSmackMaxTracks = 7;
inline constexpr uint32_t kSmackTrack0 = 0x2000;
inline constexpr uint32_t kSmackAllTracks = 0xFE000;
// Volume levels: 0 silent up to 0xBFFF, the sound as recorded (higher levels are the same).
inline constexpr uint32_t kSmackFullLevel = 0xBFFF;
// Pan: 0 left, 0x8000 centre, 0xFFFF right.
inline constexpr uint32_t kSmackCentre = 0x8000;

struct SmackState;

// An open movie. The game reads the size, the frame count and the current frame (0-based).
struct Smack {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t frames = 0;
    uint32_t frameNum = 0;
    uint32_t msPerFrame = 0;
    std::unique_ptr<SmackState> state;
    ~Smack();
};

// The type of surface frames can be written into, from its pixel format; 0 for none.
uint32_t SmackDDSurfaceType(IDirectDrawSurface* surface);
// Chooses the sound output used by the movies opened after it; null (the only choice here)
// lets the library open its own: a wave output device per track.
void SmackSoundUseDirectSound(void* directSound);
// The movie at the game path, or null. The track bits of the flags choose the sound tracks
// played (the file's tracks in their order). extraBuffers -1 leaves the choice to the library.
Smack* SmackOpen(const char* name, uint32_t flags, int32_t extraBuffers);
// Where the next decoded frame goes: its top-left corner at (left, top) of the memory (rows
// 'pitch' bytes apart, 'destHeight' rows), in the surface type's format. Frames are cut to
// the rows given and to the columns the pitch holds.
void SmackToBuffer(Smack* movie, uint32_t left, uint32_t top, uint32_t pitch, uint32_t destHeight,
                   void* memory, uint32_t surfaceType);
// Decodes the current frame into the buffer and queues its sound (while the sound is on); 0
// when decoded.
uint32_t SmackDoFrame(Smack* movie);
// Moves on to the next frame (after the last, back to the first) and its due time, one frame
// time (exact, not rounded to milliseconds) after the last.
void SmackNextFrame(Smack* movie);
// Nonzero while it is too early for the current frame; waits a moment before answering so.
uint32_t SmackWait(Smack* movie);
// Sound off (0): the sound pauses where it is and the frame clock stops. On: both go on from
// where they stopped (a frame that was due stays due).
uint32_t SmackSoundOnOff(Smack* movie, uint32_t on);
// The current frame becomes 'frame' (cut to the last); the sound queued is dropped and the
// frame is due at once.
void SmackGoto(Smack* movie, uint32_t frame);
// Volume 0-0xBFFF of the tracks chosen by the track bits, and their pan; for the frames decoded
// after it.
void SmackVolumePan(Smack* movie, uint32_t trackFlags, uint32_t volume, uint32_t pan);
// Whether the frame just drawn changed anything; 1.
uint32_t SmackToBufferRect(Smack* movie, uint32_t surfaceType);
// Closes the movie. After its last frame the sound still queued plays out first (the last
// frame's time); else the sound stops at once.
void SmackClose(Smack* movie);

// Every call made, oldest first (bounded): "<call> <arguments>" lines. For tests.
std::vector<std::string> SmackCallLog();
void ClearSmackCallLog();
// Movies open now.
int OpenSmackCount();

// ---- inside the platform: the decoder behind the calls ----
struct SmackerFrame {
    std::vector<uint8_t> indices;  // width x height palette indices, rows packed
    uint32_t palette[256] = {};    // 0xRRGGBB
    // The frame's sound of each track (the decoder's track order): 16-bit samples, channels
    // interleaved.
    std::vector<int16_t> sound[kSmackMaxTracks];
};
struct SmackerSoundTrack {
    uint32_t rate = 0;
    uint32_t channels = 0;  // 1 or 2
};
class SmackerDecoder {
public:
    virtual ~SmackerDecoder() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual uint32_t Frames() const = 0;
    virtual uint32_t MsPerFrame() const = 0;
    // The exact frame time in hundredths of a millisecond.
    virtual uint32_t FrameTime() const = 0;
    // The sound tracks that can be decoded, in the file's order (at most kSmackMaxTracks).
    virtual std::vector<SmackerSoundTrack> SoundTracks() const = 0;
    // Decodes frame n, its picture and its sound, into 'out' (from the start again when n is
    // behind the last decoded one); false when it cannot be decoded.
    virtual bool Decode(uint32_t n, SmackerFrame& out) = 0;
};
// Null when the file is not a Smacker movie or no decoder is built in.
std::unique_ptr<SmackerDecoder> OpenSmackerDecoder(const std::string& hostPath);

}  // namespace plat
