/*
 * Simulates the waveOut sound device: open devices live in one shared table keyed by handle values
 * it makes up, and each device queues the buffers written to it. Queued bytes are used up by
 * elapsed clock time at the format's byte rate, either when PumpWaveOutAt runs or when a pause
 * settles what was due. Finished buffers are flagged done under the data mutex, and their WOM_DONE
 * callbacks run after that mutex is released but while the delivery mutex is still held. Played
 * bytes are kept, up to a cap, for tests to inspect, and with the SDL backend they are also
 * resampled to 22,050 Hz stereo and sent to a movie sound output.
 */
#include "platform/wave_out.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/movie_sound.h"

namespace plat {
namespace {

// Once the log holds 4096 lines, later lines are dropped.
constexpr size_t kLogLimit = 4096;
// The played bytes kept for tests stop at 8 MiB (8,388,608 bytes); playedBytes still counts every
// byte.
constexpr size_t kPlayedLimit = 8u << 20;
constexpr int kHeardRate = 22050;

struct Device {
    WAVEFORMATEX format;
    WaveOutProc callback = nullptr;
    DWORD_PTR instance = 0;
    std::deque<WAVEHDR*> queue;
    DWORD headOffset = 0;  // bytes of the first queued buffer already played
    bool paused = false;
    // Clock time up to which this device's queue has been accounted for.
    uint32_t lastPumpMs = 0;
    uint64_t remainder = 0;  // byte-rate fraction carried between pumps, in 1/1000 bytes
    std::unique_ptr<MovieSoundOut> heard;
    double heardStep = 0;  // source frames per heard frame
    double heardAt = 0;
};

struct WaveOut {
    // Held while callbacks are delivered, and by waveOutClose: once a close returns no callback
    // of that device is still on its way (a thread that read the clock may be delivering one).
    // Recursive, because a callback may read the clock.
    std::recursive_mutex delivery;
    // Guards the table, log and played bytes; it is released before any callback runs.
    std::mutex mutex;
    std::map<uintptr_t, Device> devices;
    // Each open adds 0x10 before use, so the first handle is 0x110; handles are not reused while
    // the process runs.
    uintptr_t next = 0x100;
    std::vector<std::string> log;
    std::vector<uint8_t> played;
    size_t playedBytes = 0;
    // -1 means no limit; n above 0 allows n more prepares, and 0 refuses each one with
    // MMSYSERR_NOMEM.
    int prepareLimit = -1;
};

// Kept outside the mutex so PumpWaveOutAt can return without locking while no device is open.
std::atomic<int> gOpenDevices{0};

WaveOut& W() {
    static WaveOut w;
    return w;
}

void Log(WaveOut& w, std::string line) {
    if (w.log.size() < kLogLimit) w.log.push_back(std::move(line));
}

Device* Find(WaveOut& w, HWAVEOUT h) {
    auto it = w.devices.find(reinterpret_cast<uintptr_t>(h));
    return it == w.devices.end() ? nullptr : &it->second;
}

// Also requires consistent block and byte rates: 16-bit stereo at 22,050 Hz needs blockAlign 4 and
// avgBytesPerSec 88,200.
bool FormatUsable(const WAVEFORMATEX& f) {
    if (f.formatTag != WAVE_FORMAT_PCM) return false;
    if (f.channels < 1 || f.channels > 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 192000) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

// A channel past the last reads the last one, so mono is copied to both sides. An 8-bit byte of
// 255 becomes (255 - 128) << 8 = 32,512, and 0 becomes -32,768.
int16_t SampleAt(const WAVEFORMATEX& f, const uint8_t* frame, int channel) {
    const int c = std::min<int>(channel, f.channels - 1);
    if (f.bitsPerSample == 8) return static_cast<int16_t>((frame[c] - 128) << 8);
    return static_cast<int16_t>(frame[2 * c] | (frame[2 * c + 1] << 8));
}

// Sends played bytes to the audio device as 16-bit stereo at its rate, nearest sample.
void Hear(Device& d, const uint8_t* bytes, size_t count) {
    // heardStep example: an 11,025 Hz source gives a step of 0.5, so each source frame is sent
    // twice; 44,100 Hz gives 2, so every other frame is sent.
    if (!d.heard) return;
    const size_t frames = count / d.format.blockAlign;
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames / d.heardStep + 2) * 2);
    // Invariant: heardAt is the position, in source frames of this piece, of the next output.
    while (d.heardAt < static_cast<double>(frames)) {
        const uint8_t* frame = bytes + static_cast<size_t>(d.heardAt) * d.format.blockAlign;
        out.push_back(SampleAt(d.format, frame, 0));
        out.push_back(SampleAt(d.format, frame, 1));
        d.heardAt += d.heardStep;
    }
    // The fraction left over carries into the next piece, so the resampling does not drift across
    // pieces.
    d.heardAt -= static_cast<double>(frames);
    if (!out.empty()) d.heard->Queue(out);
}

// Takes what is due from the queue; the finished buffers are collected to be reported once the
// lock is let go.
void Play(WaveOut& w, Device& d, uint32_t nowMs, std::vector<WAVEHDR*>& finished) {
    // Unsigned subtraction keeps the difference correct across a clock wraparound.
    const uint32_t elapsed = nowMs - d.lastPumpMs;
    // A clock that has not moved, or has moved back, changes nothing, and lastPumpMs stays as it
    // was.
    if (static_cast<int32_t>(elapsed) <= 0) return;
    d.lastPumpMs = nowMs;
    // While paused, the clock is still advanced, so the paused time is never played later.
    if (d.paused) return;
    // At 44,100 bytes/s, 15 ms gives 661,500, so 661 bytes are due with 500 carried over; the next
    // 15 ms gives 662,000, so 662 bytes are due.
    const uint64_t scaled = static_cast<uint64_t>(elapsed) * d.format.avgBytesPerSec + d.remainder;
    uint64_t due = scaled / 1000;
    d.remainder = scaled % 1000;
    // A device that runs dry does not catch up later: the time passed in silence.
    while (due > 0 && !d.queue.empty()) {
        WAVEHDR* h = d.queue.front();
        const DWORD left = h->dwBufferLength - d.headOffset;
        const DWORD take = static_cast<DWORD>(std::min<uint64_t>(due, left));
        const auto* bytes = reinterpret_cast<const uint8_t*>(h->lpData) + d.headOffset;
        // Only as many bytes as the cap still allows are copied.
        const size_t keep =
            std::min<size_t>(take, kPlayedLimit - std::min(kPlayedLimit, w.played.size()));
        w.played.insert(w.played.end(), bytes, bytes + keep);
        w.playedBytes += take;
        Hear(d, bytes, take);
        d.headOffset += take;
        due -= take;
        if (d.headOffset >= h->dwBufferLength) {
            d.queue.pop_front();
            d.headOffset = 0;
            h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            finished.push_back(h);
            Log(w, "done " + std::to_string(h->dwBufferLength));
        }
    }
    // An empty queue drops the leftover fraction, just as it drops the time spent silent.
    if (d.queue.empty()) d.remainder = 0;
}

void Report(const Device& d, HWAVEOUT h, UINT message, const std::vector<WAVEHDR*>& headers) {
    if (!d.callback) return;
    for (WAVEHDR* header : headers)
        d.callback(h, message, d.instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

std::string Num(uint32_t n) {
    return std::to_string(n);
}

}  // namespace

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    // Clearing the handle first means every failure leaves it null.
    if (out) *out = nullptr;
    if (device != WAVE_MAPPER && device != 0) return MMSYSERR_BADDEVICEID;
    if (!format || !out) return MMSYSERR_INVALPARAM;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    WaveOut& w = W();
    // The clock is read before the lock is taken.
    const uint32_t now = GetBackend().GetClock().NowMs();
    Device d;
    d.format = *format;
    if (!FormatUsable(d.format)) {
        std::lock_guard lock(w.mutex);
        Log(w, "open refused: bad format");
        return WAVERR_BADFORMAT;
    }
    d.callback = kind == CALLBACK_FUNCTION ? reinterpret_cast<WaveOutProc>(callback) : nullptr;
    d.instance = instance;
    d.lastPumpMs = now;
    // Only the SDL backend makes sound heard; if OpenMovieSound returns null, Hear does nothing.
    if (GetBackend().Kind() == BackendKind::Sdl) {
        d.heard = OpenMovieSound();
        if (d.heard) d.heard->Pause(false);
        d.heardStep = static_cast<double>(d.format.samplesPerSec) / kHeardRate;
    }
    HWAVEOUT h;
    const Device* opened;
    {
        std::lock_guard lock(w.mutex);
        w.next += 0x10;
        h = reinterpret_cast<HWAVEOUT>(w.next);
        // std::map keeps an element's address stable, so the pointer still holds after the lock is
        // released.
        opened = &w.devices.emplace(w.next, std::move(d)).first->second;
        Log(w, "open " + Num(format->samplesPerSec) + " Hz " + Num(format->channels) + " ch " +
                   Num(format->bitsPerSample) + " bit");
        gOpenDevices.fetch_add(1);
    }
    *out = h;
    if (opened->callback) opened->callback(h, WOM_OPEN, opened->instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    WaveOut& w = W();
    // The delivery lock is taken before the data mutex, in the same order as pause, reset and
    // pump.
    std::lock_guard delivering(w.delivery);
    WaveOutProc callback = nullptr;
    DWORD_PTR instance = 0;
    {
        std::lock_guard lock(w.mutex);
        Device* d = Find(w, device);
        if (!d) return MMSYSERR_INVALHANDLE;
        // The queue must be emptied by playing or by waveOutReset before the device can close.
        if (!d->queue.empty()) return WAVERR_STILLPLAYING;
        callback = d->callback;
        instance = d->instance;
        w.devices.erase(reinterpret_cast<uintptr_t>(device));
        gOpenDevices.fetch_sub(1);
        Log(w, "close");
    }
    if (callback) callback(device, WOM_CLOSE, instance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    if (!Find(w, device)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    // A limit of 0 refuses the prepare before any flag is changed.
    if (w.prepareLimit == 0) return MMSYSERR_NOMEM;
    if (w.prepareLimit > 0) --w.prepareLimit;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    if (!Find(w, device)) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // A buffer still queued keeps its prepared flag.
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    Device* d = Find(w, device);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // Only whole sample frames are played.
    header->dwBufferLength -= header->dwBufferLength % d->format.blockAlign;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    // Writing into an empty queue restarts the clock, so idle time is not counted as playing.
    if (d->queue.empty()) d->lastPumpMs = GetBackend().GetClock().NowMs();
    d->queue.push_back(header);
    Log(w, "write " + Num(header->dwBufferLength));
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device) {
    const uint32_t now = GetBackend().GetClock().NowMs();
    WaveOut& w = W();
    std::lock_guard delivering(w.delivery);
    std::vector<WAVEHDR*> finished;
    Device copy;
    {
        std::lock_guard lock(w.mutex);
        Device* d = Find(w, device);
        if (!d) return MMSYSERR_INVALHANDLE;
        // Bytes due up to now are played, and finished buffers reported, before the pause takes
        // effect.
        Play(w, *d, now, finished);
        d->paused = true;
        if (d->heard) d->heard->Pause(true);
        Log(w, "pause");
        // Only the callback and instance are copied, so the report after unlocking does not touch
        // the table.
        copy.callback = d->callback;
        copy.instance = d->instance;
    }
    Report(copy, device, WOM_DONE, finished);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    Device* d = Find(w, device);
    if (!d) return MMSYSERR_INVALHANDLE;
    d->paused = false;
    // Resuming from now skips the paused time and drops the leftover fraction.
    d->lastPumpMs = GetBackend().GetClock().NowMs();
    d->remainder = 0;
    if (d->heard) d->heard->Pause(false);
    Log(w, "restart");
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device) {
    WaveOut& w = W();
    std::lock_guard delivering(w.delivery);
    std::vector<WAVEHDR*> finished;
    Device copy;
    {
        std::lock_guard lock(w.mutex);
        Device* d = Find(w, device);
        if (!d) return MMSYSERR_INVALHANDLE;
        // Every queued buffer is flagged done, including one that was partly played.
        for (WAVEHDR* h : d->queue) {
            h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            finished.push_back(h);
        }
        d->queue.clear();
        d->headOffset = 0;
        d->remainder = 0;
        if (d->heard) d->heard->Clear();
        Log(w, "reset");
        copy.callback = d->callback;
        copy.instance = d->instance;
    }
    Report(copy, device, WOM_DONE, finished);
    return MMSYSERR_NOERROR;
}

void PumpWaveOutAt(uint32_t nowMs) {
    if (gOpenDevices.load(std::memory_order_relaxed) == 0) return;
    WaveOut& w = W();
    struct Finished {
        HWAVEOUT device;
        WaveOutProc callback;
        DWORD_PTR instance;
        std::vector<WAVEHDR*> headers;
    };
    std::lock_guard delivering(w.delivery);
    std::vector<Finished> all;
    {
        std::lock_guard lock(w.mutex);
        // All devices are played up to the same nowMs.
        for (auto& [key, d] : w.devices) {
            Finished f{reinterpret_cast<HWAVEOUT>(key), d.callback, d.instance, {}};
            Play(w, d, nowMs, f.headers);
            if (!f.headers.empty()) all.push_back(std::move(f));
        }
    }
    // Callbacks run in handle order, then in queue order, outside the data mutex.
    for (const Finished& f : all) {
        if (!f.callback) continue;
        for (WAVEHDR* h : f.headers)
            f.callback(f.device, WOM_DONE, f.instance, reinterpret_cast<DWORD_PTR>(h), 0);
    }
}

std::vector<std::string> WaveOutLog() {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    return w.log;
}

std::vector<uint8_t> WaveOutPlayed() {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    return w.played;
}

size_t WaveOutPlayedBytes() {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    return w.playedBytes;
}

void SetWaveOutPrepareLimit(int count) {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    w.prepareLimit = count;
}

// Open devices are left as they are; only the log, the played bytes and the prepare limit are
// reset.
void ResetWaveOutLog() {
    WaveOut& w = W();
    std::lock_guard lock(w.mutex);
    w.log.clear();
    w.played.clear();
    w.playedBytes = 0;
    w.prepareLimit = -1;
}

int OpenWaveOutDevices() {
    return gOpenDevices.load();
}

}  // namespace plat
