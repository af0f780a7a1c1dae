// A timed caption track: the caption records of a file's "Ttlr" block and the logic that, given
// the time of a movie or animation, shows the caption due then, in the black band below the
// movie (up to four lines in the speaker's colour) or as lines of an attached list box. The
// movie dialogs drive one from their timers; the examine viewer and the timed-text window fill
// the public fields themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/footer_blocks.h"

class AAFont;
class Canvas;
class ListBox;
struct odstruct;

// The movie kinds whose format-10 caption times are rescaled (MPEG, DVD, Smacker).
inline constexpr int kCaptionKindMpeg = 3;
inline constexpr int kCaptionKindDvd = 6;
inline constexpr int kCaptionKindSmacker = 8;
// Format-10 times of those kinds are scaled by this factor (truncated).
inline constexpr double kCaptionTimeScale = 134.54;

inline constexpr int kCaptionFileNameSize = 128;
inline constexpr int kCaptionMaxLines = 4;
inline constexpr int kCaptionWrapWidth = 580;

// Every record's text in place: line feeds and tabs become blanks, carriage returns are removed
// (the rest moves up, the text stays terminated). The walk stops at the first record that does
// not check out.
void CleanCaptionTexts(std::span<uint8_t> records, int count);

class MovieCaptions {
public:
    MovieCaptions();
    ~MovieCaptions();
    MovieCaptions(const MovieCaptions&) = delete;
    MovieCaptions& operator=(const MovieCaptions&) = delete;

    // Releases what the track held, keeps the settings, selects track trackMinusOne + 1 and
    // parses the file. The format value, 0 when the file has no usable caption block.
    int Load(const char* file, int kind, ListBox* list, int accumulateFlag, AAFont* captionFont,
             int lineHeight, int trackMinusOne);
    int Parse(const char* file, int kind);
    void Free();
    // 1 when the display changed.
    int Show(int32_t time);
    int ShowForFrame(int32_t frame);
    void DrawListItem(odstruct* od);

    // ---- public fields (the timed-text window and the examine viewer fill them) ----
    int32_t format = 0;  // 0: nothing loaded; every operation does nothing
    // A buffer the records may lie in, for callers that fill the track themselves.
    std::unique_ptr<uint8_t[]> ownedBlock;
    char fileName[kCaptionFileNameSize] = {};
    int32_t lastTime = -1;
    int32_t selectedTrack = 0;
    // The records read by Load; 'records' views them (or a part of ownedBlock).
    CaptionRecords loaded;
    std::span<uint8_t> records;
    int64_t lastShownOffset = -1;  // byte offset in 'records' of the record on display
    int32_t lastShownIndex = -1;
    int32_t recordCount = 0;
    ListBox* listBox = nullptr;  // not owned
    uint8_t accumulate = 0;
    AAFont* font = nullptr;  // not owned; the drawing uses the dialog font

private:
    enum class DebugPlace { Time, Frame };
    int ShowAt(int32_t time, DebugPlace place);
    void Output(Canvas* screen, const CaptionRecord& record);
    void DrawInBand(Canvas* screen, const CaptionRecord& record);
    void DrawDebugName(Canvas* screen, DebugPlace place);
};
