// JpegDecoder against libjpeg-turbo (float transform, replicating upsampling, the same bytes):
// pixels per second of each and the ratio of their times. Built only when libjpeg is found.
#include <benchmark/benchmark.h>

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
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.next_scanline) * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

const Bytes& Picture(int which) {
    static const Bytes pictures[] = {Encode(640, 480, 3, 2, 2), Encode(800, 600, 3, 2, 2),
                                     Encode(640, 480, 3, 1, 1), Encode(640, 480, 1, 1, 1)};
    return pictures[which];
}

void Ours(benchmark::State& state) {
    const Bytes& jpeg = Picture(static_cast<int>(state.range(0)));
    int64_t pixels = 0;
    for (auto _ : state) {
        JpegDecoder decoder;
        decoder.DecodeBytes(jpeg.data(), jpeg.size());
        std::unique_ptr<Canvas> canvas(decoder.MakeCanvas());
        benchmark::DoNotOptimize(canvas.get());
        pixels += int64_t{decoder.Width()} * decoder.Height();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void Reference(benchmark::State& state) {
    const Bytes& jpeg = Picture(static_cast<int>(state.range(0)));
    int64_t pixels = 0;
    for (auto _ : state) {
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr error;
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, jpeg.data(), jpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        cinfo.dct_method = JDCT_FLOAT;
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
        const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
        std::vector<uint8_t> out(stride * cinfo.output_height);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out.data() + stride * cinfo.output_scanline;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        pixels += int64_t{cinfo.output_width} * cinfo.output_height;
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Argument: 0 640x480 4:2:0, 1 800x600 4:2:0, 2 640x480 4:4:4, 3 640x480 grey. The ratio is
// Ours time / Reference time for the same argument.
BENCHMARK(Ours)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(Reference)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
