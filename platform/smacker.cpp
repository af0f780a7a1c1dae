#include "platform/smacker.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/direct_draw_surface.h"
#include "platform/paths.h"
#include "platform/wave_out.h"

namespace plat {

#ifndef WARDHALL_HAVE_FFMPEG
std::unique_ptr<SmackerDecoder> OpenSmackerDecoder(const std::string&) {
    static bool said = false;
    if (!said) OutputDebugString("not built yet: Smacker decoding without FFmpeg\n");
    said = true;
    return nullptr;
}
#endif

namespace {

constexpr size_t kLogLimit = 4096;

std::mutex gLogMutex;
std::deque<std::string> gLog;
int gOpen = 0;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.emplace_back(line);
    if (gLog.size() > kLogLimit) gLog.pop_front();
}

uint32_t BytesPerPixel(uint32_t type) {
    switch (type) {
        case kSmackSurface555:
        case kSmackSurface565:
            return 2;
        case kSmackSurface8888:
            return 4;
        default:
            return 0;
    }
}

uint32_t Convert(uint32_t rgb, uint32_t type) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (type) {
        case kSmackSurface555:
            return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        case kSmackSurface565:
            return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        default:
            return rgb;
    }
}

// One track's sound output: a wave device playing 16-bit stereo at the track's rate, and the
// buffers queued to it, each freed once the device has played it.
class TrackOut {
public:
    static std::unique_ptr<TrackOut> Open(uint32_t rate) {
        WAVEFORMATEX format;
        format.formatTag = WAVE_FORMAT_PCM;
        format.channels = 2;
        format.samplesPerSec = rate;
        format.bitsPerSample = 16;
        format.blockAlign = 4;
        format.avgBytesPerSec = rate * 4;
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return nullptr;
        return std::unique_ptr<TrackOut>(new TrackOut(device, format.avgBytesPerSec));
    }
    ~TrackOut() {
        (void)timeGetTime();  // what was due up to now has been heard
        waveOutReset(device_);
        Reap();
        waveOutClose(device_);
    }
    TrackOut(const TrackOut&) = delete;
    TrackOut& operator=(const TrackOut&) = delete;

    void Queue(std::vector<int16_t> stereo) {
        Reap();
        if (stereo.empty()) return;
        // A player keeps no more than a frame or two ahead; a file that asks for more than
        // this much at once is not heard beyond it.
        if (queuedBytes_ + stereo.size() * 2 > static_cast<size_t>(bytesPerSecond_) * 10) {
            OutputDebugString("Smacker: sound too far ahead of the pictures is dropped\n");
            return;
        }
        auto buffer = std::make_unique<Buffer>();
        buffer->samples = std::move(stereo);
        buffer->header.lpData = reinterpret_cast<char*>(buffer->samples.data());
        buffer->header.dwBufferLength = static_cast<DWORD>(buffer->samples.size() * 2);
        if (waveOutPrepareHeader(device_, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            return;
        if (waveOutWrite(device_, &buffer->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            waveOutUnprepareHeader(device_, &buffer->header, sizeof(WAVEHDR));
            return;
        }
        queuedBytes_ += buffer->samples.size() * 2;
        queued_.push_back(std::move(buffer));
    }
    void Pause() { waveOutPause(device_); }
    void Restart() { waveOutRestart(device_); }
    // Drops what is queued and not yet played.
    void Drop() {
        (void)timeGetTime();
        waveOutReset(device_);
        Reap();
    }
    // True once everything queued has played.
    bool Idle() {
        Reap();
        return queued_.empty();
    }

private:
    struct Buffer {
        WAVEHDR header;
        std::vector<int16_t> samples;
    };

    TrackOut(HWAVEOUT device, uint32_t bytesPerSecond)
        : device_(device), bytesPerSecond_(bytesPerSecond) {}

    // The device plays the buffers in order; the first it still holds ends the played ones.
    void Reap() {
        while (!queued_.empty() && waveOutUnprepareHeader(device_, &queued_.front()->header,
                                                          sizeof(WAVEHDR)) == MMSYSERR_NOERROR) {
            queuedBytes_ -= queued_.front()->samples.size() * 2;
            queued_.pop_front();
        }
    }

    HWAVEOUT device_;
    uint32_t bytesPerSecond_;
    size_t queuedBytes_ = 0;
    std::deque<std::unique_ptr<Buffer>> queued_;
};

}  // namespace

struct SmackState {
    std::unique_ptr<SmackerDecoder> decoder;
    SmackerFrame frame;
    // Where SmackToBuffer said the next frame goes.
    uint8_t* memory = nullptr;
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t pitch = 0;
    uint32_t destHeight = 0;
    uint32_t surfaceType = 0;
    // The frame clock, in hundredths of a millisecond from 'origin' (a timeGetTime value): the
    // current frame is due at 'due'; each frame adds the exact frame time, so the pictures keep
    // pace with the sound, which plays at its own rate on the same clock.
    uint32_t origin = 0;
    int64_t due = 0;
    uint32_t frameTime = 10000;
    uint32_t sound = 1;
    int64_t offAt = 0;  // when the sound went off
    // Set by moving on from the last frame: the movie has ended, and its sound may play out.
    bool ended = false;
    // The current frame's sound is queued (a second decode of it queues nothing).
    bool soundQueued = false;
    // Per sound track: its output (null when not chosen or not opened), level and pan.
    std::unique_ptr<TrackOut> tracks[kSmackMaxTracks];
    uint32_t channels[kSmackMaxTracks] = {};
    uint32_t level[kSmackMaxTracks] = {};
    uint32_t pan[kSmackMaxTracks] = {};

    int64_t Now() const { return static_cast<int64_t>(timeGetTime() - origin) * 100; }
};

Smack::~Smack() = default;

uint32_t SmackDDSurfaceType(IDirectDrawSurface* surface) {
    uint32_t type = 0;
    DDSURFACEDESC desc;
    if (surface != nullptr && surface->GetSurfaceDesc(&desc) == DD_OK) {
        if (desc.bitCount == 16 && desc.greenMask == 0x7E0)
            type = kSmackSurface565;
        else if ((desc.bitCount == 16 || desc.bitCount == 15) && desc.greenMask == 0x3E0)
            type = kSmackSurface555;
        else if (desc.bitCount == 32)
            type = kSmackSurface8888;
    }
    Log("SmackDDSurfaceType %u", type);
    return type;
}

void SmackSoundUseDirectSound(void* directSound) {
    Log("SmackSoundUseDirectSound %d", directSound != nullptr ? 1 : 0);
}

namespace {

// The decoded frame into the buffer, cut to the rows given and the columns the pitch holds.
void WriteFrame(const Smack& movie, const SmackState& s) {
    const uint32_t bpp = BytesPerPixel(s.surfaceType);
    if (s.memory == nullptr || bpp == 0 || s.frame.indices.empty()) return;
    const uint32_t rowPixels = s.pitch / bpp;
    if (s.left >= rowPixels || s.top >= s.destHeight) return;
    const uint32_t columns = std::min(movie.width, rowPixels - s.left);
    const uint32_t rows = std::min(movie.height, s.destHeight - s.top);
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = Convert(s.frame.palette[i], s.surfaceType);
    // Per row: one source row of indices to one destination row of the surface's format.
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* in = s.frame.indices.data() + static_cast<size_t>(y) * movie.width;
        uint8_t* out =
            s.memory + static_cast<size_t>(s.top + y) * s.pitch + static_cast<size_t>(s.left) * bpp;
        if (bpp == 2) {
            auto* p = reinterpret_cast<uint16_t*>(out);
            for (uint32_t x = 0; x < columns; ++x)
                p[x] = static_cast<uint16_t>(colours[in[x]]);
        } else {
            auto* p = reinterpret_cast<uint32_t*>(out);
            for (uint32_t x = 0; x < columns; ++x)
                p[x] = colours[in[x]];
        }
    }
}

// The frame's samples of a track (its channels interleaved) as 16-bit stereo at the track's
// level and pan: a gain in 1/65536 for each side; full level at the centre is the sound as
// recorded, pan 0 the left side alone and 0xFFFF the right alone.
std::vector<int16_t> ToStereo(const std::vector<int16_t>& samples, uint32_t channels,
                              uint32_t level, uint32_t pan) {
    const int64_t gain =
        static_cast<int64_t>(std::min(level, kSmackFullLevel)) * 65536 / kSmackFullLevel;
    const int64_t p = std::min<uint32_t>(pan, 0xFFFF);
    const auto left = static_cast<int32_t>(gain * std::min<int64_t>(0xFFFF - p, 0x7FFF) / 0x7FFF);
    const auto right = static_cast<int32_t>(gain * std::min<int64_t>(p, 0x8000) / 0x8000);
    const size_t frames = channels == 2 ? samples.size() / 2 : samples.size();
    std::vector<int16_t> out(frames * 2);
    // Per sample frame: the left and right source samples (the same one for mono), scaled
    // toward zero so that both signs come out alike.
    for (size_t i = 0; i < frames; ++i) {
        const int32_t l = channels == 2 ? samples[2 * i] : samples[i];
        const int32_t r = channels == 2 ? samples[2 * i + 1] : samples[i];
        out[2 * i] = static_cast<int16_t>(l * left / 65536);
        out[2 * i + 1] = static_cast<int16_t>(r * right / 65536);
    }
    return out;
}

void QueueSound(SmackState& s) {
    if (s.soundQueued || !s.sound) return;
    s.soundQueued = true;
    for (int t = 0; t < kSmackMaxTracks; ++t)
        if (s.tracks[t] != nullptr && !s.frame.sound[t].empty())
            s.tracks[t]->Queue(ToStereo(s.frame.sound[t], s.channels[t], s.level[t], s.pan[t]));
}

// After the last frame, the last frame's sound (and whatever the file put ahead of it) plays
// out before the movie closes, for at most two seconds.
void PlayOut(SmackState& s) {
    const uint32_t start = timeGetTime();
    for (;;) {
        const uint32_t now = timeGetTime();  // plays what is due
        bool idle = true;
        for (const std::unique_ptr<TrackOut>& t : s.tracks)
            if (t != nullptr && !t->Idle()) idle = false;
        if (idle || now - start >= 2000) return;
        Sleep(1);
    }
}

}  // namespace

Smack* SmackOpen(const char* name, uint32_t flags, int32_t extraBuffers) {
    Log("SmackOpen %s 0x%X %d", name != nullptr ? name : "(null)", flags, extraBuffers);
    if (name == nullptr) return nullptr;
    HostPath host;
    if (ResolveHostPath(name, host) != ERROR_SUCCESS || !host.exists || host.isDirectory)
        return nullptr;
    std::unique_ptr<SmackerDecoder> decoder = OpenSmackerDecoder(host.path);
    if (decoder == nullptr || decoder->Frames() == 0) return nullptr;
    auto* movie = new Smack;
    movie->width = decoder->Width();
    movie->height = decoder->Height();
    movie->frames = decoder->Frames();
    movie->msPerFrame = decoder->MsPerFrame();
    movie->state = std::make_unique<SmackState>();
    SmackState& s = *movie->state;
    s.frameTime = std::max<uint32_t>(decoder->FrameTime(), 1);
    const std::vector<SmackerSoundTrack> tracks = decoder->SoundTracks();
    for (size_t t = 0; t < tracks.size() && t < static_cast<size_t>(kSmackMaxTracks); ++t) {
        s.level[t] = kSmackFullLevel;
        s.pan[t] = kSmackCentre;
        s.channels[t] = tracks[t].channels;
        if (!(flags & (kSmackTrack0 << t))) continue;
        s.tracks[t] = TrackOut::Open(tracks[t].rate);
        if (s.tracks[t] == nullptr)
            OutputDebugString("Smacker: no sound output for a track; it is not heard\n");
    }
    s.decoder = std::move(decoder);
    s.origin = timeGetTime();
    s.due = 0;
    ++gOpen;
    return movie;
}

void SmackToBuffer(Smack* movie, uint32_t left, uint32_t top, uint32_t pitch, uint32_t destHeight,
                   void* memory, uint32_t surfaceType) {
    Log("SmackToBuffer %u %u %u %u %u", left, top, pitch, destHeight, surfaceType);
    if (movie == nullptr) return;
    SmackState& s = *movie->state;
    s.memory = static_cast<uint8_t*>(memory);
    s.left = left;
    s.top = top;
    s.pitch = pitch;
    s.destHeight = destHeight;
    s.surfaceType = surfaceType;
}

uint32_t SmackDoFrame(Smack* movie) {
    Log("SmackDoFrame %u", movie != nullptr ? movie->frameNum : 0u);
    if (movie == nullptr) return 1;
    SmackState& s = *movie->state;
    s.ended = false;
    if (!s.decoder->Decode(movie->frameNum, s.frame)) return 1;
    WriteFrame(*movie, s);
    QueueSound(s);
    return 0;
}

void SmackNextFrame(Smack* movie) {
    Log("SmackNextFrame");
    if (movie == nullptr) return;
    SmackState& s = *movie->state;
    s.ended = movie->frameNum + 1 >= movie->frames;
    movie->frameNum = s.ended ? 0 : movie->frameNum + 1;
    s.due += s.frameTime;
    s.soundQueued = false;
}

uint32_t SmackWait(Smack* movie) {
    if (movie == nullptr) return 0;
    const SmackState& s = *movie->state;
    if (s.Now() >= s.due) return 0;
    // Callers loop on this; a short sleep keeps them from spinning.
    Sleep(1);
    return 1;
}

uint32_t SmackSoundOnOff(Smack* movie, uint32_t on) {
    Log("SmackSoundOnOff %u", on);
    if (movie == nullptr) return 0;
    SmackState& s = *movie->state;
    on = on ? 1 : 0;
    if (on == s.sound) return 1;
    s.sound = on;
    if (!on) {
        s.offAt = s.Now();
        for (const std::unique_ptr<TrackOut>& t : s.tracks)
            if (t != nullptr) t->Pause();
    } else {
        // The frame clock goes on from where the sound stopped, as the sound does.
        s.due += std::max<int64_t>(s.Now() - s.offAt, 0);
        for (const std::unique_ptr<TrackOut>& t : s.tracks)
            if (t != nullptr) t->Restart();
    }
    return 1;
}

void SmackGoto(Smack* movie, uint32_t frame) {
    Log("SmackGoto %u", frame);
    if (movie == nullptr) return;
    SmackState& s = *movie->state;
    movie->frameNum = std::min(frame, movie->frames - 1);
    // The sound queued was the old place's; the new frame is due now.
    for (const std::unique_ptr<TrackOut>& t : s.tracks)
        if (t != nullptr) t->Drop();
    s.due = s.Now();
    s.offAt = s.due;
    s.ended = false;
    s.soundQueued = false;
}

void SmackVolumePan(Smack* movie, uint32_t trackFlags, uint32_t volume, uint32_t pan) {
    Log("SmackVolumePan 0x%X 0x%X 0x%X", trackFlags, volume, pan);
    if (movie == nullptr) return;
    SmackState& s = *movie->state;
    for (int t = 0; t < kSmackMaxTracks; ++t) {
        if (!(trackFlags & (kSmackTrack0 << t))) continue;
        s.level[t] = volume;
        s.pan[t] = pan;
    }
}

uint32_t SmackToBufferRect(Smack* movie, uint32_t surfaceType) {
    Log("SmackToBufferRect %u", surfaceType);
    return movie != nullptr ? 1 : 0;
}

void SmackClose(Smack* movie) {
    Log("SmackClose");
    if (movie == nullptr) return;
    if (movie->state->ended && movie->state->sound) PlayOut(*movie->state);
    delete movie;
    --gOpen;
}

std::vector<std::string> SmackCallLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    return {gLog.begin(), gLog.end()};
}

void ClearSmackCallLog() {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.clear();
}

int OpenSmackCount() {
    return gOpen;
}

}  // namespace plat
