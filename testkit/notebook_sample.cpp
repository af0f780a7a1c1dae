/*
 * Draws the sample notebook page as an indexed picture returned as a GIF member, writes scene 3's
 * program text, and makes that scene's still as a TGA member.
 */
#include "testkit/notebook_sample.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "testkit/gif_writer.h"
#include "testkit/rgb_image.h"
#include "testkit/tga_writer.h"

namespace testkit {
namespace {

constexpr int kWidth = 227;
constexpr int kHeight = 253;
constexpr uint32_t kKey = 0xFC00FC;

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Inside the convex quadrilateral given clockwise (on the screen, y down).
bool Inside(const int (&q)[8], int x, int y) {
    // Each edge's cross product with the point must not be negative. With y down and corners
    // clockwise, the inside lies on that side of every edge, and points on an edge count as
    // inside.
    for (int i = 0; i < 4; ++i) {
        const int x0 = q[2 * i], y0 = q[2 * i + 1];
        const int x1 = q[(2 * i + 2) % 8], y1 = q[(2 * i + 3) % 8];
        if ((x1 - x0) * (y - y0) - (y1 - y0) * (x - x0) < 0) return false;
    }
    return true;
}

void Line(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index) {
    // Steps along the longer axis with integer division: (0,0) to (4,2) sets (0,0), (1,0), (2,1),
    // (3,1), (4,2). A zero-length line still sets its one point, and points off the image are
    // skipped.
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / std::max(steps, 1);
        const int y = y0 + (y1 - y0) * i / std::max(steps, 1);
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.Set(x, y, index);
    }
}

}  // namespace

LibraryMember NotebookPage() {
    IndexedImage image(kWidth, kHeight, 0);
    // Key, paper, ruling, margin, edge.
    image.palette = {kKey, 0xF2E9CC, 0x9FB4D8, 0xD88A8A, 0x7A6446};
    // The page leans: its top edge climbs to the right like the written lines.
    const int page[8] = {2, 56, 204, 20, 226, 248, 26, 252};
    const int tab[8] = {122, 0, 174, 0, 174, 40, 122, 40};
    // The tab takes the paper's index and gets no edge line.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Inside(page, x, y) || Inside(tab, x, y)) image.Set(x, y, 1);
    // A ruled line under each of the twelve written lines, and the margin.
    constexpr int kRules[12][4] = {{8, 76, 179, 47},    {10, 90, 182, 60},   {12, 104, 185, 74},
                                   {14, 118, 188, 87},  {16, 132, 191, 101}, {18, 146, 195, 115},
                                   {20, 161, 198, 130}, {22, 176, 202, 144}, {24, 192, 205, 159},
                                   {26, 207, 209, 174}, {28, 223, 212, 189}, {30, 240, 216, 204}};
    for (const auto& r : kRules)
        Line(image, r[0], r[1], r[2] + 6, r[3] - 1, 2);
    Line(image, 18, 52, 40, 250, 3);
    // The edge goes last, so it covers any rule or margin pixel it crosses.
    for (int i = 0; i < 4; ++i)
        Line(image, page[2 * i], page[2 * i + 1], page[(2 * i + 2) % 8], page[(2 * i + 3) % 8], 4);
    return {"notebook.gif", Text(WriteGif(image))};
}

std::string NotebookSceneProgram() {
    std::string text = "entry 0\n";
    for (int t = 1; t <= kSampleNotebookTopics; ++t)
        text += " SETTOPIC " + std::to_string(t) + " 1\n";
    // Reply 3 jumps to done and reply 1 back to ask. Any other reply, the notebook one, falls
    // through to set the picked variable and ask again.
    text +=
        "ask:\n"
        " CHOICE3 \"Good evening.\" \"^1 Ask about something in the notebook\" \"Goodbye.\"\n"
        " JREPLY 3 done\n"
        " JREPLY 1 ask\n"
        " SETB " +
        std::to_string(kSampleTopicPickedVar) +
        " 1\n"
        " JMP ask\n"
        "done:\n"
        " SETB " +
        std::to_string(kSampleSceneLeftVar) +
        " 1\n"
        " STOP\n"
        "entry 1\n"
        " STOP\n";
    return text;
}

std::vector<LibraryMember> SceneStills() {
    RgbImage still(320, 200, 0xFF203040u);
    // The lower 80 rows become a checkerboard of 16-pixel squares in two colours.
    for (int y = 120; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            still.Set(x, y, (x / 16 + y / 16) % 2 ? 0xFF504030u : 0xFF403020u);
    return {{"C03.TGA", Text(WriteTga(still, TgaOptions{}))}};
}

}  // namespace testkit
