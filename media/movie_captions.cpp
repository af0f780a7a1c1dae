/*
 * Loads a movie's caption records, cleans their texts and, for some movie kinds, rescales their
 * times, then shows the records of one track as the movie's clock or frame count moves on. Load
 * resets the display state and hands the file to Parse, which keeps the records only for formats
 * 10 and 11. Show and ShowForFrame walk forward from the record last shown to the latest due
 * record of the selected track. Output adds each shown record to a list box, whose owner-drawn
 * items DrawListItem paints in speaker colours, or else draws wrapped lines in a black band at the
 * foot of the screen. lastShownIndex, lastShownOffset and lastTime carry the position from call to
 * call, and Free clears them.
 */
#include "media/movie_captions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "game/speaker_colors.h"
#include "graphics/canvas.h"
#include "graphics/word_wrap.h"
#include "windows/list_box.h"
#include "windows/text_list.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

// Byte offsets of the start time, end time and zero-ended text inside one record.
constexpr size_t kRecordStartField = 4;
constexpr size_t kRecordEndField = 8;
constexpr size_t kRecordTextField = 20;
constexpr int kLineBufferSize = 512;

// A stored time times the scale, truncated; kept inside 32 bits.
int32_t ScaleTime(int32_t t) {
    const double scaled = std::trunc(static_cast<double>(t) * kCaptionTimeScale);
    return static_cast<int32_t>(
        std::clamp(scaled, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Rewrites the times in place: a start of 1 or less becomes 1 rather than being scaled, and an end
// of -1 is left as it stands. The walk stops at the first record that does not check out.
void RescaleTimes(std::span<uint8_t> records, int count) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        CaptionRecord record;
        if (!CaptionRecordAt(records, at, record)) return;
        uint8_t* p = records.data() + at;
        PutLe32(p + kRecordStartField, record.start <= 1 ? 1 : ScaleTime(record.start));
        if (record.end != -1) PutLe32(p + kRecordEndField, ScaleTime(record.end));
        at += static_cast<size_t>(record.length);
    }
}

// The kinds whose format-10 times are rescaled.
bool Rescaled(int kind) {
    return kind == kCaptionKindMpeg || kind == kCaptionKindDvd || kind == kCaptionKindSmacker;
}

// y of each line of an n-line caption, at 640 x 480 and at 800 x 600.
constexpr int kLineY640[kCaptionMaxLines][kCaptionMaxLines] = {
    {440}, {430, 450}, {420, 440, 460}, {420, 435, 450, 465}};
// Row n-1 holds the y of each line of an n-line caption; a two-line caption at 800 x 600 draws at
// 510 and 530.
constexpr int kLineY800[kCaptionMaxLines][kCaptionMaxLines] = {
    {520}, {510, 530}, {500, 520, 540}, {500, 515, 530, 545}};

// Any width other than 640 takes the 800 x 600 layout.
bool NarrowScreen(const Canvas* screen) {
    return screen->width == 640;
}

}  // namespace

// Compacts each text in place: "a\r\nb" becomes "a b", since carriage returns are dropped and
// newlines and tabs turn into spaces.
void CleanCaptionTexts(std::span<uint8_t> records, int count) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        CaptionRecord record;
        if (!CaptionRecordAt(records, at, record)) return;
        // The record checked out, so its text ends with a zero inside it.
        uint8_t* text = records.data() + at + kRecordTextField;
        size_t out = 0;
        // out never runs ahead of in, so every write lands on a byte already read; the terminator
        // is copied too.
        for (size_t in = 0;; ++in) {
            const uint8_t c = text[in];
            if (c == '\r') continue;
            text[out++] = (c == '\n' || c == '\t') ? ' ' : c;
            if (c == 0) break;
        }
        at += static_cast<size_t>(record.length);
    }
}

MovieCaptions::MovieCaptions() = default;

MovieCaptions::~MovieCaptions() {
    Free();
}

int MovieCaptions::Load(const char* file, int kind, ListBox* list, int accumulateFlag,
                        AAFont* captionFont, int lineHeight, int trackMinusOne) {
    Free();
    font = captionFont;
    listBox = list;
    if (listBox != nullptr) listBox->SetItemHeight(lineHeight);
    accumulate = accumulateFlag != 0 ? 1 : 0;
    fileName[0] = 0;
    if (file != nullptr) {
        std::strncpy(fileName, file, kCaptionFileNameSize - 1);
        fileName[kCaptionFileNameSize - 1] = 0;
    }
    // Records number their tracks from 1, one more than the caller's value.
    selectedTrack = trackMinusOne + 1;
    lastTime = -1;
    lastShownIndex = -1;
    lastShownOffset = -1;
    return Parse(file, kind);
}

int MovieCaptions::Parse(const char* file, int kind) {
    CaptionRecords read;
    // The reader's result is the block's format, 0 when the file has none.
    const int value = file != nullptr ? ReadTtlrRecord(file, read, 0) : 0;
    if (value == 0) {
        DebugPrint(3, "Captions: no caption block in %s\n", file != nullptr ? file : "(none)");
        return 0;
    }
    std::span<uint8_t> bytes(read.bytes.get(), read.size);
    CleanCaptionTexts(bytes, read.count);
    // Format 11 keeps its stored times; format 10 is rescaled only for MPEG, DVD and Smacker
    // movies.
    if (value == 10) {
        if (Rescaled(kind)) RescaleTimes(bytes, read.count);
    } else if (value != 11) {
        DebugPrint(2, "Captions: format %d of %s is not shown\n", value, file);
        // Other formats keep no records, though format still holds their nonzero value.
        read = CaptionRecords{};
        bytes = {};
    }
    loaded = std::move(read);
    records = bytes;
    recordCount = loaded.count;
    format = value;
    return value;
}

void MovieCaptions::Free() {
    ownedBlock.reset();
    loaded = CaptionRecords{};
    records = {};
    recordCount = 0;
    lastShownOffset = -1;
    lastShownIndex = -1;
    lastTime = -1;
    format = 0;
}

int MovieCaptions::Show(int32_t time) {
    return ShowAt(time, DebugPlace::Time);
}

int MovieCaptions::ShowForFrame(int32_t frame) {
    return ShowAt(frame, DebugPlace::Frame);
}

// Example: selected-track records starting at 0, 100 and 250 with time 180 pick the second one.
// The scan stops at the first selected-track record starting after time; records of other tracks
// are stepped over.
int MovieCaptions::ShowAt(int32_t time, DebugPlace place) {
    if (format == 0) return 0;
    // A clock that went back (a restarted movie) freezes the display until it passes again.
    if (lastTime > time) return 0;
    Canvas* screen = pgWinMan != nullptr ? pgWinMan->StartPaint(nullptr) : nullptr;

    // The search starts at the record on display; when none of the selected track is due, the
    // starting record is the result.
    const size_t startOffset = lastShownIndex >= 0 ? static_cast<size_t>(lastShownOffset) : 0;
    const int startIndex = lastShownIndex >= 0 ? lastShownIndex : 0;
    size_t resultOffset = startOffset;
    int resultIndex = startIndex;
    CaptionRecord probe;
    // When the starting record does not check out, nothing is drawn and only lastTime moves.
    const bool haveStart = startIndex < recordCount && CaptionRecordAt(records, startOffset, probe);
    size_t at = startOffset;
    for (int i = startIndex; haveStart && i < recordCount; ++i) {
        CaptionRecord record;
        if (!CaptionRecordAt(records, at, record)) break;
        if (record.track == selectedTrack) {
            if (record.start > time) break;
            resultOffset = at;
            resultIndex = i;
        }
        at += static_cast<size_t>(record.length);
    }

    int changed = 0;
    // Without accumulation the display is cleared and only the result record is output; with it,
    // every record after the one last shown, up to the result, is added. Output skips other tracks
    // in both cases.
    if (haveStart && resultIndex != lastShownIndex) {
        changed = 1;
        size_t from = 0;
        int fromIndex = 0;
        if (!accumulate) {
            if (listBox != nullptr) {
                TextList(listBox).Reset();
            } else if (screen != nullptr) {
                const bool narrow = NarrowScreen(screen);
                screen->fillFlag = 1;
                screen->color = gBlackPixel;
                // Corners are inclusive: the wide band reaches column 720, under the right
                // edge of an 800-wide screen's movie rectangle.
                if (narrow)
                    screen->Rectangle(0, 420, 639, 479);
                else
                    screen->Rectangle(0, 500, 720, 599);
            }
            from = resultOffset;
            fromIndex = resultIndex;
        } else if (lastShownIndex >= 0) {
            CaptionRecord shown;
            if (CaptionRecordAt(records, static_cast<size_t>(lastShownOffset), shown)) {
                from = static_cast<size_t>(lastShownOffset) + static_cast<size_t>(shown.length);
                fromIndex = lastShownIndex + 1;
            }
        }
        at = from;
        for (int i = fromIndex; i <= resultIndex; ++i) {
            CaptionRecord record;
            if (!CaptionRecordAt(records, at, record)) break;
            Output(screen, record);
            at += static_cast<size_t>(record.length);
        }
        if (listBox != nullptr)
            listBox->Paint();
        else if (screen != nullptr && gnDebugLevel >= 3)
            DrawDebugName(screen, place);
        lastShownOffset = static_cast<int64_t>(resultOffset);
        lastShownIndex = resultIndex;
    }
    // Kept even when nothing changed, so a later, earlier time is refused by the check at the top.
    lastTime = time;
    // StopPaint is paired only with a StartPaint that returned a screen.
    if (screen != nullptr) pgWinMan->StopPaint();
    return changed;
}

// The list box, when set, takes the text and the speaker as item data; the screen is drawn on only
// without one.
void MovieCaptions::Output(Canvas* screen, const CaptionRecord& record) {
    if (record.track != selectedTrack) return;
    if (listBox != nullptr) {
        const std::string text(record.text);
        TextList(listBox).AddText(text.c_str(), static_cast<uint32_t>(record.speaker));
        return;
    }
    if (screen != nullptr) DrawInBand(screen, record);
}

// At most kCaptionMaxLines wrapped lines are drawn and any text left over is dropped. Lines start
// at x 15 on a 640-wide screen, else 80.
void MovieCaptions::DrawInBand(Canvas* screen, const CaptionRecord& record) {
    AAFont* dialogFont = pgWinMan->GetDlgFont();
    if (dialogFont == nullptr) return;
    screen->aaFont = dialogFont;
    screen->SetColor(SpeakerColorRgb(record.speaker));
    const std::string text(record.text);
    char lines[kCaptionMaxLines][kLineBufferSize];
    int n = 0;
    const char* rest = text.c_str();
    while (rest != nullptr && *rest != 0 && n < kCaptionMaxLines) {
        int width = 0;
        rest = WordWrap(rest, kCaptionWrapWidth, kWrapDropUnbroken | kWrapNewlineBlank, lines[n],
                        kLineBufferSize, &width, dialogFont, 1);
        ++n;
    }
    if (n == 0) return;
    const bool narrow = NarrowScreen(screen);
    const int x = narrow ? 15 : 80;
    for (int k = 0; k < n; ++k) {
        screen->penX = x;
        screen->penY = narrow ? kLineY640[n - 1][k] : kLineY800[n - 1][k];
        screen->DrawText(lines[k], 0);
    }
}

// Frame-driven calls put the name under the caption band's left margin; time-driven ones always
// use 10, 465.
void MovieCaptions::DrawDebugName(Canvas* screen, DebugPlace place) {
    AAFont* dialogFont = pgWinMan->GetDlgFont();
    if (dialogFont == nullptr) return;
    screen->aaFont = dialogFont;
    screen->color = gRedPixel;
    if (place == DebugPlace::Time) {
        screen->penX = 10;
        screen->penY = 465;
    } else if (NarrowScreen(screen)) {
        screen->penX = 15;
        screen->penY = 465;
    } else {
        screen->penX = 80;
        screen->penY = 580;
    }
    screen->DrawText(fileName, 0);
}

// Clears the item to the list's first control colour, then draws its text in the colour of the
// speaker held in the item data. The dialog font is used when there is one, and the canvas's own
// font is put back afterwards.
void MovieCaptions::DrawListItem(odstruct* od) {
    if (format == 0 || od == nullptr || od->canvas == nullptr || listBox == nullptr) return;
    Canvas* canvas = od->canvas;
    canvas->SetInk(0, -1);
    canvas->fillFlag = 1;
    canvas->SetColor(listBox->GetControlColors().entry[0].Rgb());
    canvas->Rectangle(od->left, od->top, od->right, od->bottom);
    canvas->SetColor(SpeakerColorRgb(static_cast<int32_t>(od->data)));
    canvas->penX = od->left + 2;
    canvas->penY = od->top;
    char text[kLineBufferSize] = {};
    listBox->GetItem(od->item, text, kLineBufferSize);
    AAFont* previous = canvas->aaFont;
    if (pgWinMan != nullptr && pgWinMan->GetDlgFont() != nullptr)
        canvas->aaFont = pgWinMan->GetDlgFont();
    canvas->DrawText(text, 0);
    canvas->aaFont = previous;
}
