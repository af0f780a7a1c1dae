// An AVI movie played through Video for Windows without the media commands: its frames
// decompressed to 16-bit bitmaps and drawn, centred on a 640 x 480 area, into a device context of
// the primary surface; its first sound stream fed to the wave-output device through a ring of
// prepared buffers; its subtitles drawn by frame number through pgAviText.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/global_memory.h"
#include "platform/video_for_windows.h"
#include "platform/wave_out.h"
#include "platform/win_types.h"

constexpr uint32_t kAviValidMark = 0x1976BABE;
constexpr int kAviMaxStreams = 20;
constexpr int kAviMaxWaveBuffers = 16;
constexpr int kAviWaveDataSize = 0x4000;

// Not called by the game: nothing makes an AVI, as movies play through the media commands.
class AVI {
public:
    explicit AVI(plat::HWND window);
    ~AVI();
    AVI(const AVI&) = delete;
    AVI& operator=(const AVI&) = delete;

    // 1 when the file opened with a video stream.
    int Open(const char* file, int value);
    // 1 when the movie was played to its end (or stopped), 0 when it could not play or was
    // ended by the stop flag.
    int Play(int hidePointer);
    // Ends the play loop at its next test.
    void Stop() { playing_ = 0; }
    void Close();

    bool IsValid() const { return valid_ == kAviValidMark; }
    int SkippedFrames() const { return skipped_; }
    int WaveBufferCount() const { return bufferCount_; }
    int QueuedBuffers() const { return queued_.load(); }
    bool HasAudio() const { return audio_ != nullptr; }
    int StreamCount() const { return streamCount_; }
    int32_t CurrentSample() const { return currentSample_; }
    // Inclusive.
    plat::RECT Destination() const { return destination_; }

    // The process-wide stop flag: set when a player is destroyed while it plays.
    static bool StopRequested() { return stopFlag_.load(); }

private:
    static void WaveDone(plat::HWAVEOUT device, plat::UINT message, plat::DWORD_PTR instance,
                         plat::DWORD_PTR p1, plat::DWORD_PTR p2);
    bool FindStreams();
    void CloseStreams();
    bool OpenAudio();
    void FreeWaveBuffers();
    void FillAudio();
    bool StartAudio();
    void StopAudio();
    void DrawFrame(plat::HDC dc);

    static std::atomic<int> stopFlag_;

    plat::HWND window_ = nullptr;
    uint32_t valid_ = 0;
    int value_ = 0;
    plat::PAVIFILE file_ = nullptr;
    plat::PAVISTREAM streams_[kAviMaxStreams] = {};
    int streamCount_ = 0;
    plat::PAVISTREAM video_ = nullptr;
    plat::PAVISTREAM audio_ = nullptr;
    plat::PGETFRAME frames_ = nullptr;
    plat::HDRAWDIB drawDib_ = nullptr;
    plat::RECT source_;
    plat::RECT destination_;
    std::atomic<int> playing_{0};
    uint32_t startTime_ = 0;
    int32_t currentSample_ = 0;
    int skipped_ = 0;
    // Sound.
    plat::HWAVEOUT wave_ = nullptr;
    plat::HGLOBAL buffers_[kAviMaxWaveBuffers] = {};
    int bufferCount_ = 0;
    int nextBuffer_ = 0;
    int32_t audioStart_ = 0;
    int32_t audioLength_ = 0;
    int32_t nextAudioSample_ = 0;
    // Lowered on the wave-output device's thread, read on the player's.
    std::atomic<int> queued_{0};
    int32_t lastPositionMs_ = 0;
};
