// Wave output: PCM buffers queued to the sound device and handed back, one by one, when played.
// The device plays at the format's byte rate by the platform clock: whenever the clock is read,
// what is due is taken from the queued buffers, and each finished buffer is marked done and
// reported to the callback (on the thread that read the clock, as a device's own thread would
// report it). Under the SDL back end what is played is heard; headless it is counted and kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave_format.h"
#include "platform/win_types.h"

namespace plat {

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;
using MMRESULT = UINT;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
inline constexpr DWORD CALLBACK_NULL = 0x00000;
inline constexpr DWORD CALLBACK_FUNCTION = 0x30000;
inline constexpr DWORD CALLBACK_TYPEMASK = 0x70000;

// Callback messages.
inline constexpr UINT WOM_OPEN = 0x3BB;
inline constexpr UINT WOM_CLOSE = 0x3BC;
inline constexpr UINT WOM_DONE = 0x3BD;

// Header flags.
inline constexpr DWORD WHDR_DONE = 0x01;
inline constexpr DWORD WHDR_PREPARED = 0x02;
inline constexpr DWORD WHDR_BEGINLOOP = 0x04;
inline constexpr DWORD WHDR_ENDLOOP = 0x08;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};

// (device, message, instance, parameter 1 (the header for WOM_DONE), parameter 2)
using WaveOutProc = void (*)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// Only PCM of 1 or 2 channels of 8 or 16 bits, with a consistent block size, opens
// (WAVERR_BADFORMAT otherwise). Device WAVE_MAPPER or 0. The device starts playing.
MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// Refused with WAVERR_STILLPLAYING while buffers are queued.
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
// Refused with WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
// Queues a prepared buffer (WAVERR_UNPREPARED otherwise).
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutPause(HWAVEOUT device);
MMRESULT waveOutRestart(HWAVEOUT device);
// Every queued buffer is marked done and reported; the position goes back to 0.
MMRESULT waveOutReset(HWAVEOUT device);

// Plays what is due at 'nowMs' on every open device; the clock calls it. One atomic read when
// no device is open.
void PumpWaveOutAt(uint32_t nowMs);

// ---- tests ----
// One line per call ("open 22050 Hz 2 ch 16 bit", "write 16384", "done 16384", "reset", ...).
std::vector<std::string> WaveOutLog();
// The bytes played since the last reset of the log, in order (kept up to a few megabytes).
std::vector<uint8_t> WaveOutPlayed();
size_t WaveOutPlayedBytes();
// The number of further headers waveOutPrepareHeader accepts (-1: no limit); then
// MMSYSERR_NOMEM.
void SetWaveOutPrepareLimit(int count);
// Closes nothing; clears the log, the played bytes and the limit.
void ResetWaveOutLog();
int OpenWaveOutDevices();

}  // namespace plat
