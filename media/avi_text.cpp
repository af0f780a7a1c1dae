/*
 * Loads one subtitle track from a movie file and draws the entry that covers the current frame
 * into a screen rectangle. LoadSubtitles reads the chunk through a scoped file handle. It packs
 * each kept text, terminated, into the fixed text buffer and records its frame range in the entry
 * table. Setup and Reset call it and clear the time and drawing state. After that, SetTime and
 * DrawSubtitle move one shared index forward through the entries. A new entry is drawn, and the
 * rectangle is blacked out once no entry is due. Nothing is drawn while captioning is off in the
 * user settings.
 */
#include "media/avi_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "graphics/canvas.h"
#include "graphics/word_wrap.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

AVIText* pgAviText = nullptr;

namespace {

constexpr int32_t kChunkOffset = 12;
constexpr int32_t kHeaderOffset = 20;
constexpr int32_t kHeaderSize = 32;
constexpr int32_t kTrackSize = 72;
constexpr int32_t kHeadSize = 20;
constexpr int kStringBufferSize = 100;
constexpr int kLineSize = 512;

// Closes the file whatever way the load ends.
class OpenFile {
public:
    // With no file manager or no path, nothing is opened and get() returns null, which the load
    // treats as a missing file.
    explicit OpenFile(const char* path)
        : entry_(pgFileManager && path ? pgFileManager->Open(path, 0) : nullptr) {}
    ~OpenFile() {
        if (entry_) pgFileManager->Close(entry_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FileEntry* get() const { return entry_; }
    // Offsets outside the int32 range are refused, and a seek only counts as done when the manager
    // lands exactly on the requested offset.
    bool SeekTo(int64_t offset) const {
        return offset >= 0 && offset <= INT32_MAX &&
               pgFileManager->Seek(entry_, static_cast<int32_t>(offset), 0) == offset;
    }
    bool ReadAll(void* buffer, int32_t count) const {
        return pgFileManager->Read(entry_, buffer, count) == count;
    }

private:
    FileEntry* entry_;
};

bool CaptioningOn() {
    return pgUserSettings != nullptr && pgUserSettings->captioning != 0;
}

}  // namespace

AVIText::AVIText() : text_(new char[kAviTextDataSize]) {
    std::memset(text_.get(), 0, kAviTextDataSize);
}

AVIText::~AVIText() = default;

void AVIText::ReportLimit(const char* what) {
    char caption[kStringBufferSize] = "";
    char format[kStringBufferSize] = "";
    if (pgRes) {
        pgRes->GetString(kStrError, caption, kStringBufferSize);
        pgRes->GetString(kStrTooSmall, format, kStringBufferSize);
    }
    // The format comes from the program's own string table; only %s is filled in.
    char text[kStringBufferSize * 2];
    // Only the first %s is replaced: the text before it, then the limit's name, then the rest of
    // the format. A format without %s is shown as it is.
    const char* mark = std::strstr(format, "%s");
    if (mark) {
        std::snprintf(text, sizeof(text), "%.*s%s%s", static_cast<int>(mark - format), format, what,
                      mark + 2);
    } else {
        std::snprintf(text, sizeof(text), "%s", format);
    }
    // The shown message is capped at 99 characters, even though the buffer holds twice that.
    text[kStringBufferSize - 1] = '\0';
    MsgBox(text, caption, 2).DoModal();
}

int AVIText::LoadSubtitles(const char* file) {
    count_ = 0;
    used_ = 0;
    current_ = 0;
    // The player counts as having no subtitles until the chunk name has been checked. Every
    // failure before that check leaves the flag set.
    flags_ |= kAviTextNone;
    OpenFile in(file);
    if (!in.get()) return -1;
    uint8_t word[4];
    if (!in.SeekTo(kChunkOffset) || !in.ReadAll(word, 4) || std::memcmp(word, "SUBT", 4) != 0)
        return -1;
    flags_ &= static_cast<uint8_t>(~kAviTextNone);

    uint8_t header[kHeaderSize];
    if (!in.SeekTo(kHeaderOffset) || !in.ReadAll(header, kHeaderSize)) {
        DebugPrint(1, "AVIText: short subtitle header\n");
        return 0;
    }
    ByteReader h(header, sizeof(header));
    // The header skips its first 8 bytes, then gives the track count and the entry count as
    // little-endian words.
    h.Skip(8);
    const uint32_t tracks = h.U32();
    const uint32_t entries = h.U32();
    // Entries start after the header and the fixed-size track records. For example, 2 tracks give
    // 20 + 32 + 2 × 72 = 196.
    int64_t at = kHeaderOffset + kHeaderSize + static_cast<int64_t>(tracks) * kTrackSize;
    for (uint32_t n = 0; n < entries; ++n) {
        uint8_t head[kHeadSize];
        if (!in.SeekTo(at) || !in.ReadAll(head, kHeadSize)) {
            DebugPrint(1, "AVIText: subtitle entry %u cut short\n", n);
            break;
        }
        ByteReader r(head, sizeof(head));
        const uint32_t size = r.U32();
        const int32_t first = r.I32();
        const int32_t last = r.I32();
        const uint32_t style = r.U32();
        const int32_t track = r.I32();
        // A size below its own head would make the text's length negative.
        if (size < static_cast<uint32_t>(kHeadSize)) {
            DebugPrint(1, "AVIText: subtitle entry %u has size %u\n", n, size);
            break;
        }
        const int64_t length = static_cast<int64_t>(size) - kHeadSize;
        // The position moves past each entry before any filtering, so entries of other tracks, and
        // entries refused for a limit, are skipped without breaking the walk.
        at += size;
        if (track != track_) continue;
        if (count_ >= kAviTextMaxElements) {
            ReportLimit("AVIText: MAX_ELEMENTS");
            continue;
        }
        // The space left in the shared buffer. A text longer than this is refused whole, never
        // truncated.
        const int room = kAviTextDataSize - used_;
        if (length > room) {
            ReportLimit("AVIText:  AVI_TEXT_DATA_SIZE");
            continue;
        }
        char* text = text_.get() + used_;
        if (length > 0 && !in.ReadAll(text, static_cast<int32_t>(length))) {
            DebugPrint(1, "AVIText: subtitle text %u cut short\n", n);
            break;
        }
        // A text stored without its terminator gets one, so it cannot run into the next.
        int taken = static_cast<int>(length);
        // For example, with length 5 and room 100, and a last byte that is not zero, a terminator
        // goes at index 5 and 6 bytes are used. When the text fills the room exactly, its last
        // character is overwritten instead.
        if (length == 0 || text[length - 1] != '\0') {
            if (taken < room) {
                text[taken++] = '\0';
            } else {
                text[taken - 1] = '\0';
            }
        }
        used_ += taken;
        // Only the low byte of the stored style is kept.
        entries_[count_++] = AviTextEntry{first, last, static_cast<uint8_t>(style & 0xFF), text};
    }
    return 0;
}

void AVIText::Setup(const char* file, const Rect& rect, AAFont* font, int lineHeight) {
    Reset(file);
    lineHeight_ = lineHeight;
    rect_ = rect;
    font_ = font;
}

void AVIText::Reset(const char* file) {
    if (LoadSubtitles(file) != 0) {
        flags_ |= kAviTextNone;
    } else {
        flags_ &= static_cast<uint8_t>(~kAviTextNone);
    }
    // A time of -1 means no frame has been set yet. lastDrawn_ of -1 lets the first due entry be
    // drawn.
    time_ = -1;
    lastDrawn_ = -1;
    current_ = 0;
}

void AVIText::SetTime(int32_t frame) {
    // DrawSubtitle only moves the index forward, so jumping back in the movie has to start the
    // search again from the first entry.
    if (frame < time_) current_ = 0;
    time_ = frame;
}

const char* AVIText::GetCurrentText() const {
    if (!(flags_ & kAviTextShown) || current_ >= count_) return nullptr;
    return entries_[current_].text;
}

void AVIText::MoveTo(int x, int y) {
    const int32_t w = rect_.right - rect_.left;
    const int32_t h = rect_.bottom - rect_.top;
    rect_ = Rect(x, y, x + w, y + h, 0);
}

void AVIText::DrawSubtitle() {
    // Entries are taken in file order. Each one whose last frame is before the current time is
    // passed over. For example, with ranges 0–10 and 20–30 at frame 15, the index moves to the
    // second entry, which is not yet due.
    while (current_ < count_ && entries_[current_].last < time_)
        ++current_;
    const bool due = current_ < count_ && entries_[current_].first <= time_;
    // The index keeps moving even when captioning is off, so switching it on later shows the right
    // entry.
    if (!CaptioningOn()) return;
    if (!due) {
        if (flags_ & kAviTextShown) {
            Erase();
            flags_ &= static_cast<uint8_t>(~kAviTextShown);
        }
        return;
    }
    const AviTextEntry& entry = entries_[current_];
    // An entry is known by its first frame, so a due entry that is already on the screen is not
    // drawn again on every pass.
    if (entry.first == lastDrawn_ && (flags_ & kAviTextShown)) return;
    Draw(entry);
    lastDrawn_ = entry.first;
    flags_ |= kAviTextShown;
}

void AVIText::Erase() {
    if (!pgWinMan) return;
    if (Canvas* screen = pgWinMan->BeginPaint(nullptr)) {
        screen->fillFlag = 1;
        screen->SetColorRGB(0, 0, 0);
        screen->Rectangle(rect_.left, rect_.top, rect_.right, rect_.bottom);
    }
    // EndPaint is called even when BeginPaint gave no canvas, keeping the two paired.
    pgWinMan->EndPaint();
}

void AVIText::Draw(const AviTextEntry& entry) {
    if (!pgWinMan) return;
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen) {
        const Rect savedClip = screen->clip;
        AAFont* savedFont = screen->aaFont;
        // Drawing is clipped to the part of the rectangle that lies on the screen. The canvas's
        // own clip and font are put back afterwards.
        screen->clip = rect_.Intersect(screen->extent);
        if (!screen->clip.IsEmpty()) {
            screen->fillFlag = 1;
            screen->SetColorRGB(0, 0, 0);
            screen->Rectangle(rect_.left, rect_.top, rect_.right, rect_.bottom);
            screen->SetColorRGB(0, 255, 0);
            if (font_) {
                screen->aaFont = font_;
                // The rectangle is inclusive, so its width is right − left + 1.
                const int width = std::abs(rect_.right - rect_.left) + 1;
                char line[kLineSize];
                int32_t y = rect_.top + 2;
                // Lines are wrapped to the width one after another, starting 2 pixels in from the
                // left and the top. Drawing stops at the end of the text or once a line would
                // start below the rectangle.
                for (const char* rest = entry.text; rest && *rest && y <= rect_.bottom;) {
                    int lineWidth = 0;
                    rest = WordWrap(rest, width, 0, line, sizeof(line), &lineWidth, font_, 1);
                    screen->penX = rect_.left + 2;
                    screen->penY = y;
                    screen->DrawText(line, 0);
                    y += lineHeight_;
                }
            }
        }
        screen->aaFont = savedFont;
        screen->clip = savedClip;
    }
    pgWinMan->EndPaint();
}
