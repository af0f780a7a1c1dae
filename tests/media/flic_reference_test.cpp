// Kit-written animations decode to the indices and palette that FFmpeg's FLIC decoder reads
// from the same bytes. Skipped where libavcodec is not installed (scripts/deps installs it).
// Only the published chunk types are compared. Two differences are the game's own and kept out
// of the films here: BLACK draws nothing (FFmpeg clears the picture), and a BYTE_RUN repeat of
// colour 0 leaves the target as it is (FFmpeg writes 0). The last-pixel word of odd widths is
// checked against the format's description in flic_decoder_test.cpp instead.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/library_header.h"
#include "flic_fixture.h"
#include "media/flic_decoder.h"

#ifdef WARDHALL_HAVE_LIBAVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}
#endif

namespace {

using namespace flictest;
using testkit::FlicFrame;

struct Reference {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint32_t>> palettes;  // 0xRRGGBB
};

#ifdef WARDHALL_HAVE_LIBAVCODEC
Reference DecodeWithFfmpeg(const std::vector<uint8_t>& bytes, int w, int h, int frames) {
    Reference out;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLIC);
    if (codec == nullptr) return out;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = w;
    context->height = h;
    context->extradata = static_cast<uint8_t*>(av_mallocz(128 + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context->extradata, bytes.data(), 128);
    context->extradata_size = 128;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(context, codec, nullptr) == 0) {
        size_t at = static_cast<uint32_t>(ReadLe32(bytes.data() + 80));
        for (int f = 0; f < frames; ++f) {
            const size_t size = static_cast<uint32_t>(ReadLe32(bytes.data() + at));
            if (av_new_packet(packet, static_cast<int>(size)) != 0) break;
            std::memcpy(packet->data, bytes.data() + at, size);
            at += size;
            if (avcodec_send_packet(context, packet) != 0 ||
                avcodec_receive_frame(context, frame) != 0) {
                av_packet_unref(packet);
                break;
            }
            av_packet_unref(packet);
            std::vector<uint8_t> picture(static_cast<size_t>(w * h));
            for (int y = 0; y < h; ++y)
                std::memcpy(&picture[y * w], frame->data[0] + y * frame->linesize[0], w);
            std::vector<uint32_t> palette(256);
            std::memcpy(palette.data(), frame->data[1], 1024);
            for (uint32_t& e : palette)
                e &= 0xFFFFFF;
            out.pictures.push_back(std::move(picture));
            out.palettes.push_back(std::move(palette));
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return out;
}
#endif

void CrossCheck(const std::vector<uint8_t>& bytes, int w, int h, int frames) {
#ifndef WARDHALL_HAVE_LIBAVCODEC
    (void)bytes, (void)w, (void)h, (void)frames;
    GTEST_SKIP() << "libavcodec is not installed";
#else
    const Reference reference = DecodeWithFfmpeg(bytes, w, h, frames);
    ASSERT_EQ(static_cast<int>(reference.pictures.size()), frames);
    Canvas8 target(w, h + 1);  // one more row: the target's last row is never drawn
    FlicDecoder decoder(&target, bytes, 0, 0, 256);
    ASSERT_TRUE(decoder.IsValid());
    for (int f = 0; f < frames; ++f) {
        ASSERT_EQ(decoder.NextFrame(), 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(At(target, x, y), reference.pictures[f][y * w + x])
                    << "frame " << f + 1 << " at " << x << "," << y;
        for (int i = 0; i < 256; ++i) {
            const uint8_t* e = decoder.Palette() + 3 * i;
            ASSERT_EQ((uint32_t{e[0]} << 16) | (e[1] << 8) | e[2], reference.palettes[f][i])
                << "frame " << f + 1 << " colour " << i;
        }
    }
#endif
}

TEST(FlicReference, PicturesDeltasCopiesAndPalettesDecodeAsFfmpegReadsThem) {
    // A width that is a multiple of 4: FFmpeg puts a delta line's last-pixel word at the end of
    // its padded row rather than at column width - 1, and reads FLI_COPY rows padded to 4 bytes,
    // so the two readings differ on other widths.
    const int w = 40, h = 23;
    std::vector<FlicFrame> frames;
    auto before = Image(w, h, 3);
    for (int i = 0; i < w * h; i += 7)
        before[i] = 0;  // colour 0 too, in runs and literals
    frames.push_back(
        {{testkit::FullPaletteChunk(TestPalette()), testkit::ByteRunImage(before, w, h)}});
    for (int f = 1; f < 6; ++f) {
        auto after = before;
        for (int y = f; y < h; y += 3)
            for (int x = f * 2; x < w && x < f * 2 + 9 + f; ++x)
                after[y * w + x] = static_cast<uint8_t>(x + y * f);
        for (int x = 0; x < w; ++x)
            after[(f * 4) % h * w + x] = static_cast<uint8_t>(40 + f);  // a repeat line
        std::vector<testkit::FlicChunk> chunks = {testkit::DeltaImage(before, after, w, h)};
        if (f == 3)
            chunks.push_back(testkit::PaletteChunk({{10, {1, 2, 3, 4, 5, 6}}, {100, {9, 8, 7}}}));
        frames.push_back({chunks});
        before = std::move(after);
    }
    frames.push_back({{testkit::CopyChunk(Image(w, h, 11))}});
    frames.push_back({{testkit::DeltaImage(Image(w, h, 11), Image(w, h, 12), w, h)}});
    CrossCheck(testkit::WriteFlic(w, h, frames), w, h, static_cast<int>(frames.size()));
}

}  // namespace
