// The small box that shows the captions of a spoken line while it plays: the timed records of
// the sound file's "Ttlr" block, stepped on an 88 ms window timer, each drawn in its speaker's
// colour over a one-pixel black shadow, until the watched sound channel stops. Nothing happens
// while the "Captioning" preference is off. Times are milliseconds since Start; tracks and end
// times are not looked at.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/footer_blocks.h"
#include "windows/button.h"

class Canvas;

class CaptionBox : public Button {
public:
    static constexpr int kTimerId = 340;
    static constexpr int kTimerMs = 88;
    // Draw flags.
    static constexpr uint8_t kFill = 1;
    static constexpr uint8_t kBorder = 2;
    static constexpr uint8_t kKeepBackground = 4;

    CaptionBox(int x, int y, int w, int h, Window* parent);
    ~CaptionBox() override;

    // Reads the file's captions and starts showing them; saveBackground != 0 keeps the screen
    // under the box to draw under the text and to put back on Stop.
    void Start(const char* file, int saveBackground);
    void Stop();
    // The sound channel whose end stops the captions; -1 none.
    void SetChannel(int channel) { channel_ = channel; }
    int Channel() const { return channel_; }
    // The box on the screen, or on the given canvas.
    void Draw();
    void DrawTo(Canvas* canvas);
    void DrawFrame(Canvas* canvas);
    void Place(int x, int y, int w, int h);

    void SetFillColor(uint8_t r, uint8_t g, uint8_t b);
    void SetFillColor(Color24 colour);
    void GetFillColor(Color24* out) const;
    void SetBorderColor(uint8_t r, uint8_t g, uint8_t b);
    void SetBorderColor(Color24 colour);
    void GetBorderColor(Color24* out) const;

    void OnRefresh(int repaint) override;
    void OnTimer(int id) override;
    void Paint() override { Draw(); }

    int RecordIndex() const { return recordIndex_; }
    int RecordCount() const { return records_.count; }
    int Speaker() const { return speaker_; }
    bool HasSavedBackground() const { return saveUnder_ != nullptr; }

    uint8_t drawFlags = 0;  // set directly by the box's users

private:
    void DrawOn(Canvas* canvas);
    void ReleaseRecords();

    int timerGuard_ = 0;
    int speaker_ = 0;
    uint32_t startTime_ = 0;
    int recordIndex_ = 0;
    int64_t nextOffset_ = -1;  // byte offset of the next record to show; -1 none
    CaptionRecords records_;
    int channel_ = -1;
};
