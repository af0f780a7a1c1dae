// The back end for tests and CI: frames kept in memory, input injected by the caller,
// a virtual clock. Everything it does is repeatable.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace plat {

class HeadlessBackend final : public Backend {
public:
    struct Options {
        uint32_t startMs = 0;
        uint32_t stepPerReadMs = 0;  // how far every clock read moves time
    };

    // A copy of a presented frame, rows packed.
    struct Frame {
        int width = 0;
        int height = 0;
        PixelLayout layout = PixelLayout::Rgb565;
        std::vector<uint16_t> pixels;

        uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    };

    HeadlessBackend() : HeadlessBackend(Options{}) {}
    explicit HeadlessBackend(const Options& options);

    BackendKind Kind() const override { return BackendKind::Headless; }
    Clock& GetClock() override { return clock_; }
    bool Present(const FrameView& frame) override;
    bool PollInput(InputEvent& out) override;
    // Moves the clock on by 'ms', or only to the next scripted input when that comes sooner.
    void WaitForInput(uint32_t ms) override;
    void SetTitle(const std::string& title) override;
    // The title the window would carry.
    std::string Title() const;
    int ShowMessageBox(const MessageBoxRequest& request) override { return boxes_.Show(request); }

    VirtualClock& Time() { return clock_; }
    // Scripted answers and the record of every system message box.
    MessageBoxLog& MessageBoxes() { return boxes_; }

    // Queues input to arrive at event.timeMs (at once when that time has passed). Events keep
    // the order of their times, and the order of injection among equal times.
    void Inject(const InputEvent& event);
    size_t PendingInput() const;

    Frame LastFrame() const;
    int PresentCount() const;

private:
    VirtualClock clock_;
    mutable std::mutex mutex_;
    std::deque<InputEvent> input_;
    Frame last_;
    Frame spare_;  // the frame before last, its pixels reused by the next present
    int presents_ = 0;
    std::string title_;
    MessageBoxLog boxes_;
};

}  // namespace plat
