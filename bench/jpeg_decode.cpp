// JpegDecoder against libjpeg-turbo (float transform, replicating upsampling, the same bytes,
// 16 rows a call): pixels per second of each, and both in one iteration with the ratio of their
// times as the counter "ratio". Built only when libjpeg is found.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <jpeglib.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/jpeg_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A photo-like picture (gradients, edges, noise) compressed by the reference library at quality
// 85; 'components' 1 for grey, else YCbCr with the luminance sampled h x v.
Bytes Encode(int width, int height, int components, int h, int v) {
    // The fixed seed gives the same noise, and so the same file, on every run. Each sample is a
    // per-channel gradient, plus 50 on alternate cells of a 37 x 23 checkerboard, plus noise of 0
    // to 11, masked to 0..255. For x = 40, y = 0, c = 0 that is 40 / 4 = 10, plus 50 because cell
    // 1 + 0 is odd, giving 60 plus noise.
    std::mt19937 random(3);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c) {
                const int edge = ((x / 37 + y / 23) & 1) ? 50 : 0;
                rgb[(static_cast<size_t>(y) * width + x) * components + c] = static_cast<uint8_t>(
                    ((x * (c + 1) + y * (3 - c)) / 4 + edge + random() % 12) & 255);
            }
        }
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // libjpeg's standard error manager ends the program on a fatal error, so none of the calls
    // below report failure here.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow it. It also resets the sampling
    // factors, so they are set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    // Only the luminance factors change and the chroma components keep 1 x 1, so h = v = 2 gives
    // 4:2:0 and 1, 1 gives 4:4:4.
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The library allocated the output buffer with malloc, so the bytes are copied out before it
    // is freed.
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

const Bytes& Picture(int which) {
    // All four are encoded together on first use and shared afterwards; 'which' must be 0 to 3, in
    // the order listed above the BENCHMARK lines.
    static const Bytes pictures[] = {Encode(800, 600, 3, 2, 2), Encode(2048, 1536, 3, 2, 2),
                                     Encode(640, 480, 3, 1, 1), Encode(640, 480, 1, 1, 1)};
    return pictures[which];
}

int64_t DecodeOurs(const Bytes& jpeg) {
    JpegDecoder decoder;
    decoder.DecodeBytes(jpeg.data(), jpeg.size());
    std::unique_ptr<Canvas> canvas(decoder.MakeCanvas());
    benchmark::DoNotOptimize(canvas.get());
    // Width times height in 64 bits, because callers sum it over every iteration: 2048 x 1536 is
    // 3,145,728 a call, so a 32-bit sum would overflow after 683 calls.
    return int64_t{decoder.Width()} * decoder.Height();
}

int64_t DecodeReference(const Bytes& jpeg) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
    jpeg_read_header(&cinfo, TRUE);
    // These must be set after jpeg_read_header, which fills in the defaults, and before
    // jpeg_start_decompress.
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    std::vector<uint8_t> out(stride * cinfo.output_height);
    // Rows past the last one point at the last row, so no pointer leaves the buffer: with 600 rows
    // and scanline 592, the pointers are rows 592 to 599 and then 599 eight times. They are
    // rebuilt from output_scanline on each pass because a call may return fewer rows.
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        for (int i = 0; i < 16; ++i) {
            const size_t y = std::min<size_t>(cinfo.output_scanline + i, cinfo.output_height - 1);
            rows[i] = out.data() + stride * y;
        }
        jpeg_read_scanlines(&cinfo, rows, 16);
    }
    const int64_t pixels = int64_t{cinfo.output_width} * cinfo.output_height;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.data());
    return pixels;
}

void Ours(benchmark::State& state) {
    const Bytes& jpeg = Picture(static_cast<int>(state.range(0)));
    int64_t pixels = 0;
    for (auto _ : state)
        pixels += DecodeOurs(jpeg);
    // kIsRate divides the summed megapixels by the run's seconds, giving megapixels per second.
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void Reference(benchmark::State& state) {
    const Bytes& jpeg = Picture(static_cast<int>(state.range(0)));
    int64_t pixels = 0;
    for (auto _ : state)
        pixels += DecodeReference(jpeg);
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Both decoders on the same file in each iteration: the counter is our time over theirs.
void OursOverReference(benchmark::State& state) {
    const Bytes& jpeg = Picture(static_cast<int>(state.range(0)));
    // Each decoder's time is summed separately, split by one clock reading between them. The
    // counter is ours over theirs, so above 1 means ours is slower, and it is 0 when nothing was
    // measured.
    std::chrono::duration<double> ours{}, theirs{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeOurs(jpeg));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DecodeReference(jpeg));
        theirs += std::chrono::steady_clock::now() - middle;
        ours += middle - start;
    }
    state.counters["ratio"] = theirs.count() > 0 ? ours.count() / theirs.count() : 0;
}

// Argument: 0 800x600 4:2:0, 1 2048x1536 4:2:0, 2 640x480 4:4:4, 3 640x480 grey.
BENCHMARK(Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(OursOverReference)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
