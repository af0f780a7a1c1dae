// The refill thread and the channels' fills: after a sound has started, every half the runtime
// reports done is refilled with the next block here, or the sound loops, chains or ends.
#include <algorithm>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "media/sound_3d.h"
#include "media/sound_block.h"
#include "media/sound_lock.h"

bool SoundChannel::FillBuffer(int half) {
    blockMark = readPosition;
    SoundBlockSpan block;
    const std::span<const uint8_t> all(data, data ? static_cast<size_t>(dataLength) : 0);
    if (readPosition < 0 || !NextSoundBlock(all, static_cast<size_t>(readPosition), block)) {
        // A damaged block ends the sound as if its data had run out.
        readPosition = dataLength;
        return false;
    }
    readPosition = static_cast<int32_t>(block.next);
    const size_t bytes = DecodeSoundBlock(block.bytes, halves[half].data);
    return Submit(half, bytes);
}

bool StreamChannel::Prime() {
    // The first bytes go to the window's end and are parsed there, bounded by what was read.
    constexpr int32_t primeAt = kSoundHalfBytes - kStreamPrimeBytes;
    const int32_t got =
        pgFileManager ? pgFileManager->Read(file, window.data() + primeAt, kStreamPrimeBytes) : -1;
    if (got <= 0) return false;
    const size_t offset =
        ParseWaveHeader(std::span<const uint8_t>(window.data() + primeAt, got), header);
    // The data has to start within the bytes read.
    if (offset == 0 || offset > static_cast<size_t>(got)) return false;
    int64_t length = header.dataSize;
    if (file->fileSize > 0)
        length = std::min<int64_t>(length, std::max<int64_t>(0, file->fileSize - int64_t(offset)));
    dataLength = static_cast<int32_t>(std::min<int64_t>(length, 0x7FFFFFFF));
    cursor = primeAt + static_cast<int32_t>(offset);
    windowEnd = primeAt + got;
    bytesRead = got - static_cast<int32_t>(offset);
    return true;
}

bool StreamChannel::FillBuffer(int half) {
    // Move what is left of the window to its start, then top it up from the file.
    const int32_t left = std::max(0, windowEnd - cursor);
    if (left > 0 && cursor > 0) std::memmove(window.data(), window.data() + cursor, left);
    cursor = 0;
    windowEnd = left;
    if (bytesRead < dataLength) {
        const int32_t want = std::min(dataLength - bytesRead, kSoundHalfBytes - windowEnd);
        const int32_t got = want > 0 && pgFileManager
                                ? pgFileManager->Read(file, window.data() + windowEnd, want)
                                : 0;
        if (got < want) {
            // The file is shorter than its header says: the stream is finished.
            readPosition = bytesRead = dataLength;
            return false;
        }
        bytesRead += got;
        windowEnd += got;
    }
    blockMark = readPosition;
    const std::span<const uint8_t> held(window.data(), static_cast<size_t>(windowEnd));
    SoundBlockSpan block;
    if (!NextSoundBlock(held, 0, block)) {
        // A block longer than the window, or cut off: the end of the stream.
        readPosition = dataLength;
        return false;
    }
    readPosition += static_cast<int32_t>(block.next);
    cursor = static_cast<int32_t>(block.next);
    const size_t bytes = DecodeSoundBlock(block.bytes, halves[half].data);
    return Submit(half, bytes);
}

plat::DWORD Sound3D::SoundRefillThread(void* manager) {
    auto* self = static_cast<Sound3D*>(manager);
    for (;;) {
        const plat::DWORD result = plat::WaitForMultipleObjects(kSoundEventCount, self->events_,
                                                                plat::FALSE, plat::INFINITE);
        if (result == plat::WAIT_FAILED) return 1;  // the events are gone: waiting again would spin
        if (result >= static_cast<plat::DWORD>(kSoundEventCount)) continue;
        if (!self->HandleRefillEvent(static_cast<int>(result))) return 0;
    }
}

int Sound3D::ServiceRefillEvents() {
    if (!eventsCreated_) return 0;
    int handled = 0;
    for (;;) {
        const plat::DWORD result =
            plat::WaitForMultipleObjects(kSoundEventCount, events_, plat::FALSE, 0);
        if (result >= static_cast<plat::DWORD>(kSoundEventCount)) return handled;
        ++handled;
        if (!HandleRefillEvent(static_cast<int>(result))) return handled;
    }
}

bool Sound3D::HandleRefillEvent(int index) {
    if (index == kSoundQuitEvent) return false;
    if (index < 0 || index >= 2 * (kStreamChannel + 1) || !lockInitialised_) return true;
    SoundLock lock(*this);
    const int n = index / 2;
    const int half = index % 2;
    SoundChannel& ch = *channels_[n];
    // The report was taken from the event before a restart submitted this half again: the
    // half's new buffer is still queued, and refilling it now would queue a third buffer that
    // the end of the sound cuts off.
    if (ch.inFlight[half] && ch.current && ch.current->IsQueued(events_[index])) return true;
    ch.inFlight[half] = false;
    if (ch.state.load() != kSoundPlaying) return true;
    if (ch.readPosition < ch.dataLength) ch.FillBuffer(half);
    // The sound ends once its data is used up and the half with the last block has played.
    if (ch.readPosition >= ch.dataLength && !ch.inFlight[0] && !ch.inFlight[1]) {
        if (n == kStreamChannel) {
            DebugPrint(2, "Sound3D: the stream played to its end (%d bytes)\n",
                       static_cast<int>(ch.dataLength));
            Stop(kStreamChannel);
        } else {
            EndSound(n);
        }
    }
    return true;
}

void Sound3D::EndSound(int n) {
    SoundChannel& ch = *channels_[n];
    Stop(n);
    if (ch.loopCount == -1) {
        StartChannel(n, 0);
        return;
    }
    // Only a decrement that reaches exactly 0 ends it, so a count of 0 goes on without end;
    // such a count is not decremented further, so it cannot wrap.
    if (ch.loopsLeft <= 0 || --ch.loopsLeft != 0) {
        StartChannel(n, 0);
        return;
    }
    if (ch.nextChannel != -1) Play(ch.nextChannel);
    if (ch.flags & kSoundFreeAtEnd) ch.state = kSoundFree;
}
