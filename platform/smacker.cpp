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

namespace plat {

#ifndef WARDHALL_HAVE_FFMPEG
std::unique_ptr<SmackerDecoder> OpenSmackerDecoder(const std::string&) {
    static bool said = false;
    if (!said) OutputDebugString("not built yet: Smacker decoding without FFmpeg\n");
    said = true;
    return nullptr;
}
#endif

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
    uint32_t due = 0;  // timeGetTime value the current frame is due at
    uint32_t sound = 1;
};

Smack::~Smack() = default;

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

}  // namespace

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
    movie->state->decoder = std::move(decoder);
    movie->state->due = timeGetTime();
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
    static bool said = false;
    if (!said) OutputDebugString("not built yet: Smacker movie sound\n");
    said = true;
    SmackState& s = *movie->state;
    if (!s.decoder->Decode(movie->frameNum, s.frame)) return 1;
    WriteFrame(*movie, s);
    return 0;
}

void SmackNextFrame(Smack* movie) {
    Log("SmackNextFrame");
    if (movie == nullptr) return;
    movie->frameNum = movie->frameNum + 1 < movie->frames ? movie->frameNum + 1 : 0;
    movie->state->due += movie->msPerFrame;
}

uint32_t SmackWait(Smack* movie) {
    if (movie == nullptr) return 0;
    const uint32_t now = timeGetTime();
    if (static_cast<int32_t>(now - movie->state->due) >= 0) return 0;
    // Callers loop on this; a short sleep keeps them from spinning.
    Sleep(1);
    return 1;
}

uint32_t SmackSoundOnOff(Smack* movie, uint32_t on) {
    Log("SmackSoundOnOff %u", on);
    if (movie == nullptr) return 0;
    movie->state->sound = on;
    if (on) movie->state->due = timeGetTime();
    return 1;
}

void SmackGoto(Smack* movie, uint32_t frame) {
    Log("SmackGoto %u", frame);
    if (movie == nullptr) return;
    movie->frameNum = std::min(frame, movie->frames - 1);
}

void SmackVolumePan(Smack* movie, uint32_t trackFlags, uint32_t volume, uint32_t pan) {
    Log("SmackVolumePan 0x%X 0x%X 0x%X", trackFlags, volume, pan);
    (void)movie;
}

uint32_t SmackToBufferRect(Smack* movie, uint32_t surfaceType) {
    Log("SmackToBufferRect %u", surfaceType);
    return movie != nullptr ? 1 : 0;
}

void SmackClose(Smack* movie) {
    Log("SmackClose");
    if (movie == nullptr) return;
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
