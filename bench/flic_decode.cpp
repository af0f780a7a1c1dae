// FLIC decoding of a 320 x 200 animation of 40 frames (a BYTE_RUN picture, then deltas of
// moving shapes over a still background, as the game's animations are), frame by frame onto
// an 8-bit and a 16-bit canvas, against FFmpeg's FLIC decoder on the same bytes when libavcodec
// is installed. Each bench first decodes the animation with both, frame by frame, and skips with
// an error unless every frame has the same pixels (the indices on 8 bits, FFmpeg's palette
// colour as 5-6-5 on 16). The two are then timed in alternated slices (bench/alternate.h) over
// the whole animation, decoder set-up included; "ratio" is our time over FFmpeg's (below 1:
// faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "alternate.h"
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

void Ours(Canvas& target, const std::vector<uint8_t>& bytes) {
    FlicDecoder decoder(&target, bytes, 0, 0, 256);
    while (decoder.NextFrame() != 0 && decoder.FrameIndex() < kFrames) {
    }
    benchmark::DoNotOptimize(target.PixelBytes()[kWidth + 5]);
}

#ifdef WARDHALL_HAVE_LIBAVCODEC
// FFmpeg's decoder over the same frames, the 128-byte header as its extra data. 'seen' is
// called with each decoded frame.
template <typename Seen>
bool Reference(const std::vector<uint8_t>& bytes,
               const std::vector<std::span<const uint8_t>>& frames, Seen seen) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLIC);
    if (codec == nullptr) return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;  // one thread, as ours
    context->width = kWidth;
    context->height = kHeight;
    context->extradata = static_cast<uint8_t*>(av_mallocz(128 + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, bytes.data(), 128);
    context->extradata_size = 128;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int decoded = 0;
    if (avcodec_open2(context, codec, nullptr) == 0) {
        for (const auto& bytesOfFrame : frames) {
            if (av_new_packet(packet, static_cast<int>(bytesOfFrame.size())) != 0) break;
            std::memcpy(packet->data, bytesOfFrame.data(), bytesOfFrame.size());
            if (avcodec_send_packet(context, packet) == 0 &&
                avcodec_receive_frame(context, frame) == 0) {
                seen(*frame);
                ++decoded;
            }
            av_packet_unref(packet);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded == kFrames;
}

// Frame by frame, our target against FFmpeg's picture.
bool SamePixels(Canvas& target, const std::vector<uint8_t>& bytes,
                const std::vector<std::span<const uint8_t>>& frames) {
    FlicDecoder decoder(&target, bytes, 0, 0, 256);
    bool same = true;
    const bool decoded = Reference(bytes, frames, [&](const AVFrame& picture) {
        if (decoder.NextFrame() == 0 || picture.format != AV_PIX_FMT_PAL8) {
            same = false;
            return;
        }
        const auto* colors = reinterpret_cast<const uint32_t*>(picture.data[1]);
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* indices =
                picture.data[0] + static_cast<ptrdiff_t>(y) * picture.linesize[0];
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t ours = target.ReadPixel(target.PixelAddress(x, y));
                const uint32_t c = colors[indices[x]];
                const uint32_t expected =
                    target.bitsPerPixel == 8
                        ? indices[x]
                        : ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
                if (ours != expected) same = false;
            }
        }
    });
    return decoded && same;
}
#endif

void Run(benchmark::State& state, Canvas& target) {
    const auto& bytes = Animation();
    state.counters["bytes_per_frame"] = static_cast<double>(bytes.size()) / kFrames;
#ifdef WARDHALL_HAVE_LIBAVCODEC
    const auto frames = Frames(bytes);
    if (!SamePixels(target, bytes, frames)) {
        state.SkipWithError("the decoders did not give the same pixels");
        return;
    }
    benchalt::Alternate(
        state, [&] { Reference(bytes, frames, [](const AVFrame&) {}); },
        [&] { Ours(target, bytes); }, 4, "ffmpeg", "ours");
#else
    for (auto _ : state)
        Ours(target, bytes);
#endif
    state.SetItemsProcessed(state.iterations() * kFrames * kWidth * kHeight);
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
