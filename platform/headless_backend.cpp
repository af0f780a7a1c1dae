#include "platform/headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/atomic_file.h"

namespace plat {

HeadlessBackend::HeadlessBackend(const Options& options)
    : clock_(options.startMs, options.stepPerReadMs) {}

bool HeadlessBackend::Present(const FrameView& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(frame.width) * 2;
    if (frame.pitch > -rowBytes && frame.pitch < rowBytes) return false;

    // The frame before last lends its pixels, so that a steady size allocates nothing.
    Frame copy;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        copy = std::move(spare_);
    }
    copy.width = frame.width;
    copy.height = frame.height;
    copy.layout = frame.layout;
    copy.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    const auto* row = static_cast<const uint8_t*>(frame.pixels);
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(&copy.pixels[static_cast<size_t>(y) * frame.width], row, rowBytes);
        row += frame.pitch;
    }
    const uint32_t now = clock_.Peek();
    std::lock_guard<std::mutex> lock(mutex_);
    // A frame to write at a time now past shows what was shown until now.
    TakeOwnEvents(now);
    if (copy.width != last_.width || copy.height != last_.height || copy.layout != last_.layout ||
        copy.pixels != last_.pixels)
        changedAt_ = now;
    spare_ = std::move(last_);
    last_ = std::move(copy);
    ++presents_;
    return true;
}

void HeadlessBackend::Inject(const InputEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto later = std::upper_bound(
        input_.begin(), input_.end(), event,
        [](const InputEvent& a, const InputEvent& b) { return a.timeMs < b.timeMs; });
    input_.insert(later, event);
}

namespace {

// The frame as an uncompressed 16-bit TGA, rows top first, in the screen dump's 5-5-5 layout,
// under the first free name FRAM0000.TGA ... FRAM9999.TGA of the current folder.
void WriteFrame(const HeadlessBackend::Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return;
    char name[16];
    int n = 0;
    std::error_code error;
    for (; n <= 9999; ++n) {
        std::snprintf(name, sizeof name, "FRAM%04d.TGA", n);
        if (!std::filesystem::exists(name, error)) break;
    }
    if (n > 9999) return;
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;  // uncompressed true colour
    bytes[12] = static_cast<uint8_t>(frame.width & 0xFF);
    bytes[13] = static_cast<uint8_t>(frame.width >> 8);
    bytes[14] = static_cast<uint8_t>(frame.height & 0xFF);
    bytes[15] = static_cast<uint8_t>(frame.height >> 8);
    bytes[16] = 16;
    bytes[17] = 0x20;  // rows top first
    bytes.reserve(bytes.size() + frame.pixels.size() * 2);
    for (const uint16_t pixel : frame.pixels) {
        const uint16_t value =
            frame.layout == PixelLayout::Rgb555
                ? pixel
                : static_cast<uint16_t>(((pixel >> 1) & 0xFFE0) | (pixel & 0x1F));
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    // Whole or not at all, so that whoever waits for the file never reads half a frame.
    (void)ReplaceFileAtomically(name, bytes);
}

// Due when its time is not ahead of now; compared as a difference to survive the wrap.
bool Due(const InputEvent& event, uint32_t now) {
    return static_cast<int32_t>(event.timeMs - now) <= 0;
}

// When a wait for still frames ends, the frame shown having last changed at 'changedAt'.
uint32_t StillEnd(uint32_t begun, uint32_t quiet, uint32_t limit, uint32_t changedAt) {
    const uint32_t since = static_cast<int32_t>(changedAt - begun) > 0 ? changedAt : begun;
    return static_cast<int32_t>(since + quiet - (begun + limit)) < 0 ? since + quiet
                                                                     : begun + limit;
}

}  // namespace

bool HeadlessBackend::Holding(uint32_t now) {
    if (!still_.active) return false;
    const uint32_t end = StillEnd(still_.begun, still_.quiet, still_.limit, changedAt_);
    if (static_cast<int32_t>(end - now) > 0) return true;
    still_.active = false;
    // What was scripted after the wait keeps its distance from the wait's own time.
    for (InputEvent& event : input_)
        event.timeMs += end - still_.begun;
    return false;
}

void HeadlessBackend::TakeOwnEvents(uint32_t now) {
    while (!Holding(now) && !input_.empty() && Due(input_.front(), now)) {
        const InputEvent& event = input_.front();
        if (event.kind == InputKind::WaitStill) {
            still_ = StillWait{true, event.timeMs, event.stillMs, event.stillLimitMs};
        } else if (event.kind == InputKind::SaveFrame) {
            WriteFrame(last_);
        } else {
            return;
        }
        input_.pop_front();
    }
}

bool HeadlessBackend::PollInput(InputEvent& out) {
    const uint32_t now = clock_.Peek();
    std::lock_guard<std::mutex> lock(mutex_);
    TakeOwnEvents(now);
    if (Holding(now) || input_.empty() || !Due(input_.front(), now)) return false;
    out = input_.front();
    input_.pop_front();
    return true;
}

void HeadlessBackend::WaitForInput(uint32_t ms) {
    {
        const uint32_t now = clock_.Peek();
        std::lock_guard<std::mutex> lock(mutex_);
        TakeOwnEvents(now);
        if (Holding(now)) {
            // Nothing comes before the wait ends: rest until it could.
            const uint32_t end = StillEnd(still_.begun, still_.quiet, still_.limit, changedAt_);
            ms = std::max<uint32_t>(1, std::min(ms, end - now));
        } else if (!input_.empty()) {
            const int32_t due = static_cast<int32_t>(input_.front().timeMs - now);
            if (due <= 0) return;
            ms = std::min(ms, static_cast<uint32_t>(due));
        }
    }
    clock_.SleepMs(ms);
}

void HeadlessBackend::SetTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    title_ = title;
}

std::string HeadlessBackend::Title() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return title_;
}

size_t HeadlessBackend::PendingInput() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return input_.size();
}

HeadlessBackend::Frame HeadlessBackend::LastFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

int HeadlessBackend::PresentCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return presents_;
}

}  // namespace plat
