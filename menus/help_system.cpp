/*
 * Reads topics from the help command file and shows them modally. Open checks the header's topic
 * count against the file size and loads the table of head offsets. ReadTopic seeks to a head,
 * parses it and reads the text into a buffer owned here, which TopicTitle and TopicText expose
 * until the next read. ShowHelpTopic runs the steps in a fixed order: pause the background, open,
 * read, record history, run HelpDlg, close, resume. Every failure path also resumes. The history
 * is a fixed array of kHelpHistorySize topics with a current position and a count.
 */
#include "menus/help_system.h"

#include <cstring>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "media/movie_player.h"
#include "menus/help_dialogs.h"
#include "platform/files.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"
#include "windows/window.h"

HelpSystem* pgHelp = nullptr;
char gszHelpSearchText[kHelpSearchTextSize] = {};

namespace {

// Both callbacks start null, so the pause and resume helpers do nothing until SetHelpSystemCalls
// registers them.
HelpSystemCalls gCalls;

void PauseBackground() {
    if (gCalls.pauseBackground != nullptr) gCalls.pauseBackground();
}

void ResumeBackground() {
    if (gCalls.resumeBackground != nullptr) gCalls.resumeBackground();
}

// Without pgRes the text and caption stay empty. Without a caller the root window owns the box,
// and with neither nothing is shown.
void ShowFailure(Window* caller, int textId) {
    char text[256] = {};
    char caption[64] = {};
    if (pgRes != nullptr) {
        pgRes->GetString(textId, text, sizeof text);
        pgRes->GetString(kStrHelpTitle, caption, sizeof caption);
    }
    Window* owner = caller != nullptr ? caller : pgWinMan != nullptr ? pgWinMan->Root() : nullptr;
    if (owner != nullptr) (void)owner->Message_Box(text, caption, 2);  // OK only
}

}  // namespace

void SetHelpSystemCalls(const HelpSystemCalls* calls) {
    // A null argument resets both callbacks to null rather than keeping the old ones.
    gCalls = calls != nullptr ? *calls : HelpSystemCalls{};
}

// Example: n = 10 needs 274 + 40 = 314 bytes, so a 300-byte file gives -1. The 64-bit product
// cannot overflow for any n.
int32_t HelpTopicCount(std::span<const uint8_t> header, int64_t fileSize) {
    ByteReader in(header);
    in.Skip(kHelpCountOffset);
    const int32_t n = in.I32();
    if (in.Failed() || header.size() < size_t{kHelpHeaderSize}) {
        DebugPrint(1, "HelpSystem: the header is short\n");
        return -1;
    }
    if (n <= 0 || kHelpHeaderSize + 4 * int64_t{n} > fileSize) {
        DebugPrint(1, "HelpSystem: a topic count of %d does not fit the file\n", n);
        return -1;
    }
    return n;
}

// The four fields take 4 + 2 + 2 + 256 = 264 bytes, matching kHelpTopicHeadSize.
bool ParseHelpTopicHead(std::span<const uint8_t> bytes, HelpTopicHead& head) {
    ByteReader in(bytes);
    head.textOffset = in.I32();
    head.length = in.U16();
    head.kind = in.U16();
    const uint8_t* title = in.Take(kHelpTitleSize);
    if (in.Failed() || title == nullptr) return false;
    std::memcpy(head.title, title, kHelpTitleSize);
    head.title[kHelpTitleSize - 1] = '\0';
    return true;
}

HelpSystem::HelpSystem(const char* commandFile) : commandFile_(commandFile ? commandFile : "") {}

HelpSystem::~HelpSystem() {
    Close();
}

// An already open file returns at once, so the loaded table is kept.
int HelpSystem::Open() {
    if (file_ != nullptr) return 1;
    if (pgFileManager == nullptr) return 0;
    file_ = pgFileManager->Open(commandFile_.c_str(), plat::OF_READ);
    if (file_ == nullptr) {
        DebugPrint(1, "HelpSystem: %s cannot be opened\n", commandFile_.c_str());
        return 0;
    }
    // The size first: finding it moves the position back to the start.
    const int32_t size = pgFileManager->Size(file_);
    uint8_t header[kHelpHeaderSize];
    const int32_t n = pgFileManager->Read(file_, header, kHelpHeaderSize) == kHelpHeaderSize
                          ? HelpTopicCount(header, size)
                          : -1;
    if (n < 0) {
        Close();
        return 0;
    }
    // The size check in HelpTopicCount bounds 274 + 4n by an int32 size, so n * 4 here cannot
    // overflow int32.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(n) * 4]);
    if (pgFileManager->Read(file_, bytes.get(), n * 4) != n * 4) {
        DebugPrint(1, "HelpSystem: the topic table of %s is short\n", commandFile_.c_str());
        Close();
        return 0;
    }
    table_.reset(new int32_t[static_cast<size_t>(n)]);
    ByteReader in(bytes.get(), static_cast<size_t>(n) * 4);
    for (int32_t i = 0; i < n; ++i)
        table_[static_cast<size_t>(i)] = in.I32();
    count_ = n;
    return 1;
}

void HelpSystem::Close() {
    if (file_ != nullptr && pgFileManager != nullptr) pgFileManager->Close(file_);
    file_ = nullptr;
    table_.reset();
    count_ = 0;
}

// A negative table entry marks a missing topic and is reported as -1, like an out-of-range number.
int32_t HelpSystem::HeadOffset(int topic) const {
    if (file_ == nullptr || topic < 0 || topic >= count_) return -1;
    const int32_t offset = table_[static_cast<size_t>(topic)];
    return offset >= 0 ? offset : -1;
}

bool HelpSystem::ReadAt(int32_t offset, void* buffer, int32_t size) {
    // The seek must land exactly on the offset. A shorter position means the offset lies past the
    // end.
    if (pgFileManager->Seek(file_, offset, 0) != offset) return false;
    return pgFileManager->Read(file_, buffer, size) == size;
}

const char* HelpSystem::ReadTopic(int topic) {
    // The old head and text are cleared first, so after a failure TopicTitle is empty and
    // TopicText is null.
    text_.reset();
    head_ = HelpTopicHead{};
    const int32_t offset = HeadOffset(topic);
    uint8_t bytes[kHelpTopicHeadSize];
    HelpTopicHead head;
    if (offset < 0 || !ReadAt(offset, bytes, kHelpTopicHeadSize) ||
        !ParseHelpTopicHead(bytes, head) || head.textOffset < 0) {
        DebugPrint(1, "HelpSystem: topic %d cannot be read\n", topic);
        return nullptr;
    }
    // The stored length counts a closing zero that the file may not hold: one more, terminated.
    std::unique_ptr<char[]> text(new char[size_t{head.length} + 1]());
    if (head.length > 0 && !ReadAt(head.textOffset, text.get(), head.length)) {
        DebugPrint(1, "HelpSystem: the text of topic %d cannot be read\n", topic);
        return nullptr;
    }
    // "Maps|terrain|grid" keeps only "Maps". ReadTopicTitle returns the uncut string.
    if (char* bar = std::strchr(head.title, '|')) *bar = '\0';
    head_ = head;
    text_ = std::move(text);
    return text_.get();
}

// Unlike ReadTopic, this leaves head_ and text_ untouched, so the last topic read stays current.
int HelpSystem::ReadTopicTitle(int topic, char* buffer) {
    const int32_t offset = HeadOffset(topic);
    uint8_t bytes[kHelpTopicHeadSize];
    HelpTopicHead head;
    if (buffer == nullptr || offset < 0 || !ReadAt(offset, bytes, kHelpTopicHeadSize) ||
        !ParseHelpTopicHead(bytes, head))
        return 0;
    std::memcpy(buffer, head.title, kHelpTitleSize);
    return 1;
}

// The topic is inserted after the position, not written over what follows. Example: [5,7,9] at
// position 0 becomes [5,4,7,9] at position 1, and Forward then gives 7. When the array is full,
// the oldest entry is dropped and the position stays at 49.
void HelpSystem::AddToHistory(int topic) {
    ++historyPosition_;
    if (historyPosition_ >= kHelpHistorySize) {
        std::memmove(history_, history_ + 1, sizeof(int) * (kHelpHistorySize - 1));
        historyPosition_ = kHelpHistorySize - 1;
    }
    // The entries from the position on move up one; those ahead are kept.
    std::memmove(history_ + historyPosition_ + 1, history_ + historyPosition_,
                 sizeof(int) * static_cast<size_t>(kHelpHistorySize - 1 - historyPosition_));
    history_[historyPosition_] = topic;
    if (historyCount_ < kHelpHistorySize) ++historyCount_;
}

int HelpSystem::Back() {
    // At position 0 or -1 there is no earlier entry.
    if (historyPosition_ < 1) return -1;
    return history_[--historyPosition_];
}

int HelpSystem::Forward() {
    if (historyPosition_ + 1 >= historyCount_) return -1;
    return history_[++historyPosition_];
}

int HelpSystem::HistoryAt(int position) const {
    return position >= 0 && position < historyCount_ ? history_[position] : -1;
}

void HelpSystem::SetHistoryPosition(int position) {
    if (position >= 0 && position < historyCount_) historyPosition_ = position;
}

void HelpSystem::ClearHistory() {
    // Entries are not zeroed, but a count of 0 makes HistoryAt return -1 everywhere.
    historyCount_ = 0;
    historyPosition_ = -1;
}

int HelpSystem::ShowHelpTopic(Window* caller, int topic) {
    PauseBackground();
    if (!Open()) {
        ShowFailure(caller, kStrHelpNoFile);
        ResumeBackground();
        return 0;
    }
    // The history is only extended once the topic has been read successfully.
    if (ReadTopic(topic) == nullptr) {
        // The file is closed here too, so a damaged one is not held open until the next call.
        Close();
        ShowFailure(caller, kStrHelpNoTopic);
        ResumeBackground();
        return 0;
    }
    AddToHistory(topic);
    if (pgMoviePlayer != nullptr) (void)pgMoviePlayer->CloseMciDevice(1);
    {
        // The title and text point into this object's buffers from the last ReadTopic. The block
        // ends the dialog before the file is closed.
        HelpDlg dialog(this, topic, TopicTitle(), TopicText());
        (void)dialog.DoModal();
        if (caller != nullptr) (void)caller->SetFocus();
    }
    Close();
    ResumeBackground();
    return 1;
}
