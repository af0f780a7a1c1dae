/*
 * Plays an AVI file in a centred rectangle of the primary DirectDraw surface, with its sound
 * streamed through the wave-out device. Open finds the first video and first audio stream and
 * readies a 16-bit frame decompressor. Play runs a loop that pumps messages, turns the
 * milliseconds since startTime_ into a video sample, draws each new sample, refills the wave
 * buffers and updates subtitles. Sound is queued in a ring of wave buffers, each a locked global
 * block holding its header and its data; the device's callback counts finished buffers down in
 * queued_. The static stopFlag_ lets a destructor run from inside the pumped messages end Play
 * without Play touching the destroyed object.
 */
#include "media/avi_player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/game_host.h"
#include "media/avi_text.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "windows/dd_video.h"
#include "windows/mouse_man.h"
#include "windows/win_man.h"

// Shared by every player: each constructor clears it, and a destructor that runs while playing
// sets it.
std::atomic<int> AVI::stopFlag_{0};

namespace {

// Each wave buffer is one block: the header, then its data.
constexpr size_t kWaveBlockSize = sizeof(plat::WAVEHDR) + kAviWaveDataSize;

// Each call adds a lock to the block. Callers that only want the pointer unlock right after, so a
// kept block holds just the one lock it got in OpenAudio.
plat::WAVEHDR* HeaderOf(plat::HGLOBAL block) {
    return static_cast<plat::WAVEHDR*>(plat::GlobalLock(block));
}

// Shows the pointer only when Play hid it.
void ShowPointerAgain(bool hidden) {
    if (!hidden) return;
    if (MouseMan* mouse = Mouse()) mouse->ShowMouse();
}

}  // namespace

// AVIFileInit here pairs with AVIFileExit in the destructor. Clearing stopFlag_ also drops a stop
// left by an earlier player.
AVI::AVI(plat::HWND window) : window_(window) {
    plat::AVIFileInit();
    if (pgAviText) pgAviText->ClearNoSubtitles();
    stopFlag_ = 0;
}

AVI::~AVI() {
    // A Play loop may still be on the stack below the message pump that destroys this player; the
    // flag tells it to leave without touching members.
    if (playing_) stopFlag_ = 1;
    if (IsValid()) Close();
    if (drawDib_) plat::DrawDibClose(drawDib_);
    drawDib_ = nullptr;
    plat::AVIFileExit();
}

int AVI::Open(const char* file, int value) {
    if (IsValid()) Close();
    valid_ = kAviValidMark;
    value_ = value;
    // On failure nothing was opened, so the object is only marked invalid.
    if (plat::AVIFileOpenA(&file_, file, plat::OF_READ, nullptr) != plat::AVIERR_OK) {
        plat::OutputDebugString("AVI::Could not open specified AVI\n");
        file_ = nullptr;
        valid_ = 0;
        return 0;
    }
    if (!FindStreams()) {
        valid_ = 0;
        // Close releases whatever streams FindStreams collected before it failed.
        Close();
        return 0;
    }
    return 1;
}

bool AVI::FindStreams() {
    // Streams are numbered from 0 and read until AVIFileGetStream fails or the array is full. Each
    // is kept in streams_ even when its info cannot be read, so CloseStreams releases it.
    while (streamCount_ < kAviMaxStreams) {
        plat::PAVISTREAM s = nullptr;
        if (plat::AVIFileGetStream(file_, &s, 0, streamCount_) != plat::AVIERR_OK) break;
        streams_[streamCount_++] = s;
        plat::AVISTREAMINFOA info;
        if (plat::AVIStreamInfoA(s, &info, sizeof(info)) != plat::AVIERR_OK) continue;
        // Only the first video stream and the first audio stream are used.
        if (info.fccType == plat::streamtypeVIDEO && !video_) {
            video_ = s;
            source_ = info.rcFrame;
            const int32_t w = source_.right - source_.left;
            const int32_t h = source_.bottom - source_.top;
            // Centres the frame on a 640 x 480 screen, edges inclusive. A frame of (0, 0, 320,
            // 240) gets left 160, top 120, right 479 and bottom 359.
            destination_.left = 320 - source_.right / 2;
            destination_.top = 240 - source_.bottom / 2;
            destination_.right = destination_.left + w - 1;
            destination_.bottom = destination_.top + h - 1;
            // The decompressor is asked for uncompressed 16-bit RGB at the frame's size, two bytes
            // a pixel.
            plat::BITMAPINFOHEADER wanted;
            wanted.biWidth = w;
            wanted.biHeight = h;
            wanted.biPlanes = 1;
            wanted.biBitCount = 16;
            wanted.biCompression = plat::BI_RGB;
            wanted.biSizeImage = static_cast<plat::DWORD>(w * h * 2);
            frames_ = plat::AVIStreamGetFrameOpen(s, &wanted);
            // The DrawDib context is kept across Opens and closed only in the destructor.
            if (frames_ && !drawDib_) drawDib_ = plat::DrawDibOpen();
        } else if (info.fccType == plat::streamtypeAUDIO && !audio_) {
            audio_ = s;
        }
    }
    // Without a decompressor no frame could be drawn.
    return streamCount_ > 0 && video_ && frames_;
}

void AVI::Close() {
    // CloseStreams comes first: it stops the sound and releases the streams before the file that
    // holds them.
    CloseStreams();
    if (file_) plat::AVIFileRelease(file_);
    file_ = nullptr;
}

void AVI::CloseStreams() {
    if (playing_) StopAudio();
    // The buffers are unprepared before the device closes, since unpreparing needs the open
    // device.
    FreeWaveBuffers();
    if (wave_) plat::waveOutClose(wave_);
    wave_ = nullptr;
    // The frame decompressor is closed before the video stream it reads from is released.
    if (frames_) plat::AVIStreamGetFrameClose(frames_);
    frames_ = nullptr;
    for (int i = 0; i < streamCount_; ++i)
        plat::AVIStreamRelease(streams_[i]);
    streamCount_ = 0;
    video_ = nullptr;
    audio_ = nullptr;
}

void AVI::FreeWaveBuffers() {
    for (int i = bufferCount_ - 1; i >= 0; --i) {
        // A kept block holds one lock from OpenAudio plus one from HeaderOf here, hence the two
        // unlocks. The header was placement-constructed, so it is destroyed by hand.
        if (plat::WAVEHDR* h = HeaderOf(buffers_[i])) {
            if (wave_) plat::waveOutUnprepareHeader(wave_, h, sizeof(plat::WAVEHDR));
            h->~WAVEHDR();
            plat::GlobalUnlock(buffers_[i]);
            plat::GlobalUnlock(buffers_[i]);
        }
        plat::GlobalFree(buffers_[i]);
        buffers_[i] = nullptr;
    }
    bufferCount_ = 0;
}

void AVI::WaveDone(plat::HWAVEOUT, plat::UINT message, plat::DWORD_PTR instance, plat::DWORD_PTR,
                   plat::DWORD_PTR) {
    // Runs on the device's thread, which is why queued_ is atomic. instance is the player
    // OpenAudio passed, and only WOM_DONE, one finished buffer, is counted.
    if (message == plat::WOM_DONE) reinterpret_cast<AVI*>(instance)->queued_.fetch_sub(1);
}

bool AVI::OpenAudio() {
    plat::AVISTREAMINFOA info;
    // A negative stream start is refused.
    if (plat::AVIStreamInfoA(audio_, &info, sizeof(info)) != plat::AVIERR_OK ||
        static_cast<int32_t>(info.dwStart) < 0)
        return false;
    plat::LONG size = 0;
    // This first read asks only for the size of the format.
    if (plat::AVIStreamReadFormat(audio_, 0, nullptr, &size) != plat::AVIERR_OK || size <= 0)
        return false;
    // At least a WAVEFORMATEX is allocated and zeroed, so a shorter format still gives the device
    // a full structure whose extra fields are zero.
    const size_t bytes = std::max(static_cast<size_t>(size), sizeof(plat::WAVEFORMATEX));
    plat::HGLOBAL formatBlock =
        plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE | plat::GMEM_ZEROINIT, bytes);
    void* format = plat::GlobalLock(formatBlock);
    bool opened = false;
    // The format block is needed only while the device opens; it is freed right after.
    if (format && plat::AVIStreamReadFormat(audio_, 0, format, &size) == plat::AVIERR_OK) {
        opened = plat::waveOutOpen(&wave_, plat::WAVE_MAPPER,
                                   static_cast<const plat::WAVEFORMATEX*>(format),
                                   reinterpret_cast<plat::DWORD_PTR>(&AVI::WaveDone),
                                   reinterpret_cast<plat::DWORD_PTR>(this),
                                   plat::CALLBACK_FUNCTION) == plat::MMSYSERR_NOERROR;
    }
    plat::GlobalUnlock(formatBlock);
    plat::GlobalFree(formatBlock);
    if (!opened) {
        wave_ = nullptr;
        return false;
    }
    // Buffers are made until kAviMaxWaveBuffers or the first failure. Each block stays locked and
    // holds the header at its start, with kAviWaveDataSize bytes of data after it.
    for (bufferCount_ = 0; bufferCount_ < kAviMaxWaveBuffers; ++bufferCount_) {
        plat::HGLOBAL block =
            plat::GlobalAlloc(plat::GMEM_MOVEABLE | plat::GMEM_SHARE, kWaveBlockSize);
        void* memory = block ? plat::GlobalLock(block) : nullptr;
        if (!memory) {
            plat::GlobalFree(block);
            break;
        }
        auto* header = new (memory) plat::WAVEHDR;
        header->lpData = static_cast<char*>(memory) + sizeof(plat::WAVEHDR);
        header->dwBufferLength = kAviWaveDataSize;
        header->dwLoops = 1;
        if (plat::waveOutPrepareHeader(wave_, header, sizeof(plat::WAVEHDR)) !=
            plat::MMSYSERR_NOERROR) {
            header->~WAVEHDR();
            plat::GlobalUnlock(block);
            plat::GlobalFree(block);
            break;
        }
        buffers_[bufferCount_] = block;
    }
    if (bufferCount_ < 2) {
        // Too few to keep the device fed: everything opened is given back, so that a later
        // play tries again from the start.
        StopAudio();
        FreeWaveBuffers();
        plat::waveOutClose(wave_);
        wave_ = nullptr;
        return false;
    }
    nextBuffer_ = 0;
    queued_ = 0;
    return true;
}

void AVI::FillAudio() {
    // Buffers are written in ring order and the device finishes them in that order, so while fewer
    // than bufferCount_ are queued, the one at nextBuffer_ is free. With 4 buffers and nextBuffer_
    // at 3, the next write moves nextBuffer_ to 0.
    while (queued_.load() < bufferCount_) {
        plat::WAVEHDR* h = HeaderOf(buffers_[nextBuffer_]);
        if (!h) break;
        // The pointer stays usable after this unlock because the block keeps its lock from
        // OpenAudio.
        plat::GlobalUnlock(buffers_[nextBuffer_]);
        plat::LONG bytes = 0;
        plat::LONG samples = 0;
        // Reads up to kAviWaveDataSize bytes from the next sample. The buffer's length becomes
        // what was read, and the position moves on by the samples read.
        if (plat::AVIStreamRead(audio_, nextAudioSample_, plat::AVISTREAMREAD_CONVENIENT, h->lpData,
                                kAviWaveDataSize, &bytes, &samples) != plat::AVIERR_OK)
            break;
        // At the end of the sound there is nothing to queue.
        if (bytes <= 0) break;
        h->dwBufferLength = static_cast<plat::DWORD>(bytes);
        // A failed read or write leaves the remaining buffers unqueued until the next call.
        if (plat::waveOutWrite(wave_, h, sizeof(plat::WAVEHDR)) != plat::MMSYSERR_NOERROR) break;
        nextAudioSample_ += samples;
        queued_.fetch_add(1);
        nextBuffer_ = (nextBuffer_ + 1) % bufferCount_;
    }
}

bool AVI::StartAudio() {
    nextBuffer_ = 0;
    queued_ = 0;
    plat::AVISTREAMINFOA info;
    if (plat::AVIStreamInfoA(audio_, &info, sizeof(info)) != plat::AVIERR_OK) return false;
    audioLength_ = static_cast<int32_t>(info.dwLength);
    audioStart_ = static_cast<int32_t>(info.dwStart);
    if (!wave_ && !OpenAudio()) return false;
    // The device is paused while the first buffers are queued and restarted only after startTime_
    // is set, so sound and frames start on the same clock.
    plat::waveOutPause(wave_);
    // Sound resumes where the last Play stopped, since lastPositionMs_ is the time of the last
    // frame drawn.
    nextAudioSample_ = plat::AVIStreamTimeToSample(audio_, lastPositionMs_);
    // A rate of 1000 is the normal-speed hint.
    plat::AVIStreamBeginStreaming(audio_, nextAudioSample_, audioStart_ + audioLength_, 1000);
    FillAudio();
    startTime_ = plat::timeGetTime() - static_cast<uint32_t>(lastPositionMs_);
    plat::waveOutRestart(wave_);
    return true;
}

void AVI::StopAudio() {
    // waveOutReset hands back every queued buffer, each one through WaveDone.
    if (wave_) plat::waveOutReset(wave_);
    if (audio_) plat::AVIStreamEndStreaming(audio_);
}

void AVI::DrawFrame(plat::HDC dc) {
    // currentSample_ picks the frame, and a frame that cannot be decompressed is skipped. The
    // destination's inclusive edges give its width and height, so the frame is drawn at its own
    // size.
    const plat::BITMAPINFOHEADER* frame = plat::AVIStreamGetFrame(frames_, currentSample_);
    if (!frame) return;
    plat::DrawDibDraw(drawDib_, dc, destination_.left, destination_.top,
                      destination_.right - destination_.left + 1,
                      destination_.bottom - destination_.top + 1, frame, nullptr, 0, 0,
                      frame->biWidth, frame->biHeight, 0);
}

int AVI::Play(int hidePointer) {
    if (!IsValid()) return 0;
    skipped_ = 0;
    if (audio_) {
        if (!StartAudio()) return 0;
    } else {
        // Without sound nothing else sets the clock the frames follow.
        startTime_ = plat::timeGetTime() - static_cast<uint32_t>(lastPositionMs_);
    }
    plat::AVISTREAMINFOA info;
    plat::AVIStreamInfoA(video_, &info, sizeof(info));
    // end is one past the last video sample.
    const int32_t end = static_cast<int32_t>(info.dwLength + info.dwStart);

    plat::IDirectDrawSurface* surface = nullptr;
    if (pgDDVideo) pgDDVideo->GetPrimarySurface(&surface);
    // hidden records whether the pointer was really hidden, so every exit shows it again only in
    // that case.
    const bool hidden = hidePointer != 0 && Mouse() != nullptr;
    if (hidden) Mouse()->HideMouse(1);
    plat::HDC dc = nullptr;
    // Drawing needs the primary surface's DC. Without it Play gives up, with the pointer shown
    // again and the sound stopped.
    if (!surface || plat::GetSurfaceDC(surface, &dc) != plat::DD_OK) {
        ShowPointerAgain(hidden);
        if (audio_) StopAudio();
        return 0;
    }

    playing_ = 1;
    // currentSample_ is kept from an earlier Play, so playing resumes where it stopped.
    plat::AVIStreamBeginStreaming(video_, currentSample_, end, 1000);
    if (pgAviText) {
        pgAviText->SetTime(0);
        pgAviText->DrawSubtitle();
    }
    for (;;) {
        if (currentSample_ >= end) break;
        Host().PumpPendingMessages();
        // The pump may have destroyed this player: past this test only locals are touched.
        if (stopFlag_) {
            plat::ReleaseSurfaceDC(surface, dc);
            ShowPointerAgain(hidden);
            return 0;
        }
        if ((pgWinMan && pgWinMan->IsQuitting()) || !playing_) break;
        // Elapsed milliseconds become a sample. If the clock says sample 13 while 10 was the last
        // drawn, 11 and 12 are counted as skipped and only 13 is drawn.
        const auto t = static_cast<int32_t>(plat::timeGetTime() - startTime_);
        const int32_t s = plat::AVIStreamTimeToSample(video_, t);
        if (s != currentSample_) {
            if (s - currentSample_ > 1) skipped_ += s - currentSample_ - 1;
            currentSample_ = s;
            DrawFrame(dc);
            // lastPositionMs_ follows only drawn frames; StartAudio and the clock resume from it.
            lastPositionMs_ = t;
        }
        // Buffers finished since the last pass are refilled on each pass.
        if (audio_) FillAudio();
        if (pgAviText) {
            pgAviText->SetTime(currentSample_);
            pgAviText->DrawSubtitle();
        }
    }
    // The skipped count is printed on the screen only when the clip ran to its end.
    if (currentSample_ >= end) {
        char text[64];
        std::snprintf(text, sizeof(text), "Skipped %d frames", skipped_);
        plat::TextOutA(dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    }
    plat::ReleaseSurfaceDC(surface, dc);
    ShowPointerAgain(hidden);
    if (stopFlag_) return 0;
    // Streaming ends and playing_ is cleared only on this path; the destructor reads playing_ to
    // know whether a loop may still be running.
    plat::AVIStreamEndStreaming(video_);
    playing_ = 0;
    if (audio_) StopAudio();
    return 1;
}
