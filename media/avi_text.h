// The subtitles of one AVI movie: the entries of one track of the "SUBT" chunk that follows the
// movie's RIFF header, their texts packed into one fixed buffer, and the drawing of the entry
// that covers the movie's current frame in a rectangle of the screen. The AVI player sets the
// time and asks for the drawing on every pass of its loop.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/rect.h"

class AAFont;

constexpr int kAviTextDataSize = 20000;
constexpr int kAviTextMaxElements = 100;

// Flag bits.
constexpr uint8_t kAviTextNone = 0x1;   // no subtitles loaded
constexpr uint8_t kAviTextShown = 0x2;  // a subtitle is on the screen

struct AviTextEntry {
    int32_t first = 0;
    int32_t last = 0;  // inclusive
    uint8_t style = 0;
    const char* text = nullptr;  // into the text buffer
};

class AVIText {
public:
    AVIText();
    ~AVIText();
    AVIText(const AVIText&) = delete;
    AVIText& operator=(const AVIText&) = delete;

    // Not called by the game: the loading operations, from here to Reset, so the track stays
    // empty. Reads the track's entries from the file's "SUBT" chunk: 0, or -1 when the file
    // cannot be opened or has no such chunk.
    int LoadSubtitles(const char* file);
    void Setup(const char* file, const Rect& rect, AAFont* font, int lineHeight);
    // Setup without a new rectangle, font or line height.
    void Reset(const char* file);
    // A frame before the current time starts the search again at the first entry.
    void SetTime(int32_t frame);
    void DrawSubtitle();
    // Not called by the game: the text on the screen, or null.
    const char* GetCurrentText() const;
    // Not called by the game: the rectangle moved, keeping its size.
    void MoveTo(int x, int y);

    uint8_t Flags() const { return flags_; }
    // The AVI player's constructor lets the loop draw whatever is loaded.
    void ClearNoSubtitles() { flags_ &= static_cast<uint8_t>(~kAviTextNone); }
    int EntryCount() const { return count_; }
    const AviTextEntry& Entry(int n) const { return entries_[n]; }
    int CurrentEntry() const { return current_; }
    int32_t CurrentTime() const { return time_; }
    int32_t LastDrawn() const { return lastDrawn_; }
    const Rect& Rectangle() const { return rect_; }

private:
    // Shows the "too small" box for one of the two limits.
    static void ReportLimit(const char* what);
    void Erase();
    void Draw(const AviTextEntry& entry);

    std::unique_ptr<char[]> text_;
    int used_ = 0;
    uint8_t flags_ = kAviTextNone;
    int32_t lastDrawn_ = -1;
    int32_t time_ = 0;
    int32_t track_ = 0;
    int count_ = 0;
    AviTextEntry entries_[kAviTextMaxElements];
    int current_ = 0;
    int lineHeight_ = 0;
    AAFont* font_ = nullptr;
    Rect rect_;
};

// Made at start-up and destroyed at shutdown; null before and after.
extern AVIText* pgAviText;
