#include "platform/headless_backend.h"

#include <algorithm>
#include <cstring>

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
    std::lock_guard<std::mutex> lock(mutex_);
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

bool HeadlessBackend::PollInput(InputEvent& out) {
    const uint32_t now = clock_.Peek();
    std::lock_guard<std::mutex> lock(mutex_);
    if (input_.empty()) return false;
    // Due when its time is not ahead of now; compared as a difference to survive the wrap.
    if (static_cast<int32_t>(input_.front().timeMs - now) > 0) return false;
    out = input_.front();
    input_.pop_front();
    return true;
}

void HeadlessBackend::WaitForInput(uint32_t ms) {
    {
        const uint32_t now = clock_.Peek();
        std::lock_guard<std::mutex> lock(mutex_);
        if (!input_.empty()) {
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
