#include "platform/sound_output.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/sound_runtime.h"

namespace plat {
namespace {

constexpr uint32_t kWaveHeaderBytes = 44;
constexpr uint32_t kFrameBytes = 4;  // 16-bit stereo
// The sizes in the header are brought up to date this often (and when an output closes), so a
// run that ends without closing its output still leaves a file that reads to nearly its end.
constexpr uint64_t kPatchEveryBytes = uint64_t{kSoundRate} * kFrameBytes;

void PutLe16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* at, uint32_t value) {
    PutLe16(at, value);
    PutLe16(at + 2, value >> 16);
}

// The recording of the whole process: one file, which every headless output adds to.
class WaveRecorder {
public:
    static WaveRecorder& Get() {
        // Never destroyed: an output may close during static teardown.
        static WaveRecorder* recorder = new WaveRecorder();
        return *recorder;
    }

    // Starts the file the first time it is named; false when it cannot be written.
    bool Start(const std::string& path) {
        std::lock_guard lock(mutex_);
        if (path == path_) return file_ != nullptr;
        if (file_ != nullptr) {
            PatchLocked();
            std::fclose(file_);
        }
        path_ = path;
        dataBytes_ = patchedAt_ = 0;
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) {
            OutputDebugString("Sound: cannot write the recording " + path + "\n");
            return false;
        }
        WriteHeaderLocked();
        return true;
    }

    void Append(const int16_t* frames, size_t count) {
        std::lock_guard lock(mutex_);
        if (file_ == nullptr) return;
        uint8_t bytes[4096];
        size_t done = 0;
        while (done < count) {
            const size_t n = std::min(count - done, sizeof(bytes) / kFrameBytes);
            for (size_t i = 0; i < n * 2; ++i)
                PutLe16(bytes + 2 * i, static_cast<uint16_t>(frames[done * 2 + i]));
            std::fwrite(bytes, kFrameBytes, n, file_);
            done += n;
        }
        dataBytes_ += static_cast<uint64_t>(count) * kFrameBytes;
        if (dataBytes_ - patchedAt_ >= kPatchEveryBytes) PatchLocked();
    }

    void Patch() {
        std::lock_guard lock(mutex_);
        if (file_ != nullptr) PatchLocked();
    }

private:
    void WriteHeaderLocked() {
        uint8_t h[kWaveHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                                       'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
        PutLe16(h + 20, 1);  // PCM
        PutLe16(h + 22, 2);
        PutLe32(h + 24, kSoundRate);
        PutLe32(h + 28, kSoundRate * kFrameBytes);
        PutLe16(h + 32, kFrameBytes);
        PutLe16(h + 34, 16);
        h[36] = 'd';
        h[37] = 'a';
        h[38] = 't';
        h[39] = 'a';
        const uint32_t data =
            static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
        PutLe32(h + 4, data + 36);
        PutLe32(h + 40, data);
        std::fwrite(h, 1, sizeof(h), file_);
    }

    void PatchLocked() {
        std::fseek(file_, 0, SEEK_SET);
        WriteHeaderLocked();
        std::fseek(file_, 0, SEEK_END);
        std::fflush(file_);
        patchedAt_ = dataBytes_;
    }

    std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    uint64_t patchedAt_ = 0;
};

// Renders only when pumped by the clock (platform/sound_runtime.cpp keeps the timing); with a
// recording asked for, keeps what it renders.
class HeadlessSoundOutput final : public SoundOutput {
public:
    HeadlessSoundOutput() {
        const std::string file = SoundRecordingFile();
        records_ = !file.empty() && WaveRecorder::Get().Start(file);
    }
    ~HeadlessSoundOutput() override {
        if (records_) WaveRecorder::Get().Patch();
    }
    bool Headless() const override { return true; }
    bool Records() const override { return records_; }
    void Record(const int16_t* frames, size_t count) override {
        WaveRecorder::Get().Append(frames, count);
    }

private:
    bool records_ = false;
};

std::mutex gRecordingSourceMutex;
RecordingSource gRecordingSource = nullptr;
// Calls of the source running now; a change waits for them instead of holding the mutex over
// them, since the source takes locks of its own that a thread changing it may hold.
std::atomic<int> gRecordingSourceCalls{0};

}  // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput() {
#ifdef WARDHALL_HAVE_SDL
    if (GetBackend().Kind() == BackendKind::Sdl) return OpenSdlSoundOutput();
#endif
    return std::make_unique<HeadlessSoundOutput>();
}

std::string SoundRecordingFile() {
    const char* file = std::getenv("WARDHALL_SOUND_FILE");
    return file != nullptr ? file : "";
}

void SetRecordingSource(RecordingSource source) {
    {
        std::lock_guard lock(gRecordingSourceMutex);
        gRecordingSource = source;
    }
    while (gRecordingSourceCalls.load() > 0)
        std::this_thread::yield();
}

void MixRecordingSource(int16_t* mix, size_t frames, uint32_t endMs) {
    RecordingSource source;
    {
        std::lock_guard lock(gRecordingSourceMutex);
        source = gRecordingSource;
        if (source == nullptr) return;
        gRecordingSourceCalls.fetch_add(1);
    }
    source(mix, frames, endMs);
    gRecordingSourceCalls.fetch_sub(1);
}

}  // namespace plat
