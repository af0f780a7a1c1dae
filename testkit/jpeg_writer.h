// A small baseline JPEG encoder for fixtures: JFIF APP0, quantisation tables from the standard's
// example tables scaled by a quality, the standard's example Huffman tables, one scan over all
// components (interleaved when there are several), optional restart intervals, and switches for
// the segment layouts and damaged forms that tests need.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "testkit/rgb_image.h"

namespace testkit {

struct JpegSampling {
    int h = 1;
    int v = 1;
};

struct JpegSegment {
    uint8_t marker = 0;            // the byte after 0xFF
    std::vector<uint8_t> payload;  // without the length field, which is added
};

struct JpegOptions {
    int components = 3;  // 1 grey (luminance), 3 YCbCr, 4 YCbCr and the alpha as a fourth
    // Sampling factors per component (1-4, the largest a multiple of each); empty: 2x2 for the
    // luminance and 1x1 for the others of a colour picture, 1x1 for grey.
    std::vector<JpegSampling> sampling;
    int quality = 75;                // 1-100, scales the example tables
    bool sixteenBitQuant = false;    // quantisation entries of 16 bits
    bool quantLowByteFirst = false;  // 16-bit entries low byte first (the standard: high first)
    bool oneDqtSegment = true;       // all quantisation tables in one segment
    bool oneDhtSegment = true;       // all Huffman tables in one segment
    int restartInterval = 0;         // MCUs between restart markers; 0: none
    bool jfif = true;                // the JFIF APP0 segment right after the start marker
    int thumbnailWidth = 0;          // a grey RGB thumbnail in the APP0 segment
    int thumbnailHeight = 0;
    std::vector<JpegSegment> segmentsBeforeApp0;  // e.g. an APP1 (EXIF) segment
    std::vector<JpegSegment> segmentsAfterApp0;   // e.g. comments
    uint8_t frameMarker = 0xC0;  // 0xC2 labels the frame progressive (the data stay baseline)
    bool endMarker = true;
};

JpegSegment JpegComment(std::string_view text);

// The encoded file; empty when the options cannot be encoded (bad sampling or component count).
std::vector<uint8_t> WriteJpeg(const RgbImage& image, const JpegOptions& options = {});

// The tables the encoder uses, for tests: natural index of each zig-zag position, the example
// quantisation tables (natural order) before scaling, and Huffman code counts and symbols.
const std::vector<int>& JpegZigZag();
const std::vector<int>& JpegExampleQuant(int table);  // 0 luminance, 1 chrominance
struct JpegHuffmanCodes {
    std::vector<uint8_t> counts;  // 16: codes of length 1-16
    std::vector<uint8_t> symbols;
};
const JpegHuffmanCodes& JpegExampleHuffman(bool ac, int table);

}  // namespace testkit
