// The Smacker movie library calls the game makes, written here: a movie file opened by name,
// its frames decoded one at a time into a locked surface at a given place, its frame timing,
// jumps, and its sound switched and set. Decoding uses FFmpeg's Smacker demuxer and decoder
// where FFmpeg is built in; without it no movie opens. Sound is not played yet. Every call is
// kept in a log that tests read.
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
// Chooses the sound output used by the movies opened after it.
void SmackSoundUseDirectSound(void* directSound);
// The movie at the game path, or null. extraBuffers -1 leaves the choice to the library.
Smack* SmackOpen(const char* name, uint32_t flags, int32_t extraBuffers);
// Where the next decoded frame goes: its top-left corner at (left, top) of the memory (rows
// 'pitch' bytes apart, 'destHeight' rows), in the surface type's format. Frames are cut to
// the rows given and to the columns the pitch holds.
void SmackToBuffer(Smack* movie, uint32_t left, uint32_t top, uint32_t pitch, uint32_t destHeight,
                   void* memory, uint32_t surfaceType);
// Decodes the current frame into the buffer (and would play its sound); 0 when decoded.
uint32_t SmackDoFrame(Smack* movie);
// Moves on to the next frame (after the last, back to the first) and its due time.
void SmackNextFrame(Smack* movie);
// Nonzero while it is too early for the current frame; waits a moment before answering so.
uint32_t SmackWait(Smack* movie);
// Sound off (0) or on; turning it on restarts the frame clock from now.
uint32_t SmackSoundOnOff(Smack* movie, uint32_t on);
// The current frame becomes 'frame' (cut to the last).
void SmackGoto(Smack* movie, uint32_t frame);
// Volume 0-0xBFFF (0x8000 full) of the tracks, pan 0x8000 centre.
void SmackVolumePan(Smack* movie, uint32_t trackFlags, uint32_t volume, uint32_t pan);
// Whether the frame just drawn changed anything; 1.
uint32_t SmackToBufferRect(Smack* movie, uint32_t surfaceType);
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
};
class SmackerDecoder {
public:
    virtual ~SmackerDecoder() = default;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;
    virtual uint32_t Frames() const = 0;
    virtual uint32_t MsPerFrame() const = 0;
    // Decodes frame n into 'out' (from the start again when n is behind the last decoded one);
    // false when it cannot be decoded.
    virtual bool Decode(uint32_t n, SmackerFrame& out) = 0;
};
// Null when the file is not a Smacker movie or no decoder is built in.
std::unique_ptr<SmackerDecoder> OpenSmackerDecoder(const std::string& hostPath);

}  // namespace plat
