// FLIC decoding of a 320 x 200 animation of 40 frames (a BYTE_RUN picture, then deltas of
// moving shapes over a still background, as the game's animations are), frame by frame onto
// an 8-bit and a 16-bit canvas, against FFmpeg's FLIC decoder on the same bytes when libavcodec
// is installed. The "vs_ffmpeg" counter is our time over FFmpeg's for the whole animation (below
// 1: faster), both timed in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/library_header.h"
#include "graphics/canvas16.h"
#include "graphics/canvas8.h"
#include "media/flic_decoder.h"
#include "testkit/flic_writer.h"

#ifdef WARDHALL_HAVE_LIBAVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}
#endif

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kFrames = 40;

std::vector<uint8_t> Picture(int frame) {
    std::vector<uint8_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[y * kWidth + x] = static_cast<uint8_t>(16 + ((x / 8 + y / 8) & 7) * 4 + (y >> 5));
    // Three shapes move; one of them is textured, so deltas carry literals and repeats.
    for (int s = 0; s < 3; ++s) {
        const int cx = 40 + s * 90 + frame * (s + 1) % 60, cy = 30 + s * 50 + (frame * 2) % 40;
        for (int y = cy; y < cy + 40 && y < kHeight; ++y)
            for (int x = cx; x < cx + 50 && x < kWidth; ++x)
                p[y * kWidth + x] =
                    static_cast<uint8_t>(s == 1 ? 128 + ((x * 3 + y) & 63) : 200 + s);
    }
    return p;
}

const std::vector<uint8_t>& Animation() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> palette(768);
        for (int i = 0; i < 768; ++i)
            palette[i] = static_cast<uint8_t>(i * 5);
        std::vector<testkit::FlicFrame> frames;
        std::vector<uint8_t> before = Picture(0);
        frames.push_back(
            {{testkit::FullPaletteChunk(palette), testkit::ByteRunImage(before, kWidth, kHeight)}});
        for (int f = 1; f < kFrames; ++f) {
            std::vector<uint8_t> after = Picture(f);
            frames.push_back({{testkit::DeltaImage(before, after, kWidth, kHeight)}});
            before = std::move(after);
        }
        return testkit::WriteFlic(kWidth, kHeight, frames);
    }();
    return bytes;
}

// The frames' byte ranges, for the reference decoder's packets.
std::vector<std::span<const uint8_t>> Frames(const std::vector<uint8_t>& bytes) {
    std::vector<std::span<const uint8_t>> frames;
    size_t at = static_cast<uint32_t>(ReadLe32(bytes.data() + 80));
    for (int f = 0; f < kFrames; ++f) {
        const size_t size = static_cast<uint32_t>(ReadLe32(bytes.data() + at));
        frames.emplace_back(bytes.data() + at, size);
        at += size;
    }
    return frames;
}

double Ours(Canvas& target, const std::vector<uint8_t>& bytes) {
    const auto start = std::chrono::steady_clock::now();
    FlicDecoder decoder(&target, bytes, 0, 0, 256);
    while (decoder.NextFrame() != 0 && decoder.FrameIndex() < kFrames) {
    }
    benchmark::DoNotOptimize(target.pixels[kWidth + 5]);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#ifdef WARDHALL_HAVE_LIBAVCODEC
// FFmpeg's decoder over the same frames, the 128-byte header as its extra data.
double Reference(const std::vector<uint8_t>& bytes,
                 const std::vector<std::span<const uint8_t>>& frames) {
    const auto start = std::chrono::steady_clock::now();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLIC);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;  // one thread, as ours
    context->width = kWidth;
    context->height = kHeight;
    context->extradata = static_cast<uint8_t*>(av_mallocz(128 + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, bytes.data(), 128);
    context->extradata_size = 128;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(context, codec, nullptr) == 0) {
        for (const auto& bytesOfFrame : frames) {
            if (av_new_packet(packet, static_cast<int>(bytesOfFrame.size())) != 0) break;
            std::memcpy(packet->data, bytesOfFrame.data(), bytesOfFrame.size());
            if (avcodec_send_packet(context, packet) == 0) avcodec_receive_frame(context, frame);
            av_packet_unref(packet);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
#endif

void Run(benchmark::State& state, Canvas& target) {
    const auto& bytes = Animation();
    const auto frames = Frames(bytes);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        ours += Ours(target, bytes);
#ifdef WARDHALL_HAVE_LIBAVCODEC
        reference += Reference(bytes, frames);
#endif
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kWidth * kHeight);
    state.counters["bytes_per_frame"] = static_cast<double>(bytes.size()) / kFrames;
    if (reference > 0) state.counters["vs_ffmpeg"] = ours / reference;
}

void BM_FlicDecode8(benchmark::State& state) {
    Canvas8 target(kWidth, kHeight + 1);
    Run(state, target);
}
BENCHMARK(BM_FlicDecode8)->Unit(benchmark::kMillisecond);

void BM_FlicDecode16(benchmark::State& state) {
    Canvas16 target(kWidth, kHeight + 1);
    Run(state, target);
}
BENCHMARK(BM_FlicDecode16)->Unit(benchmark::kMillisecond);

}  // namespace
