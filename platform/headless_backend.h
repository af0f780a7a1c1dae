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
    // the order of their times, and the order of injection among equal times. A WaitStill event
    // holds back every event after it until the frames shown stand still, then moves their
    // times on by as long as that took.
    void Inject(const InputEvent& event);
    size_t PendingInput() const;

    Frame LastFrame() const;
    int PresentCount() const;

private:
    // A wait for still frames: from its time 'begun' it ends once no frame shown has differed
    // from the one before for 'quiet' ms, or after 'limit' ms.
    struct StillWait {
        bool active = false;
        uint32_t begun = 0;
        uint32_t quiet = 0;
        uint32_t limit = 0;
    };
    // The caller holds the mutex. Whether a wait for still frames goes on at 'now'; one that has
    // ended moves every later event on by its length.
    bool Holding(uint32_t now);
    // Takes the due events that need nothing of the game (a wait for still frames, a frame to
    // write) from the front of the queue.
    void TakeOwnEvents(uint32_t now);

    VirtualClock clock_;
    mutable std::mutex mutex_;
    std::deque<InputEvent> input_;
    Frame last_;
    Frame spare_;  // the frame before last, its pixels reused by the next present
    int presents_ = 0;
    uint32_t changedAt_ = 0;  // when a frame that differed from the one before was last shown
    StillWait still_;
    std::string title_;
    MessageBoxLog boxes_;
};

}  // namespace plat
