// The help system: numbered topics in the help command file (DakHelp.CMD), shown in the modal
// help dialog with contents, keyword search, a history with back and forward, links between
// topics, movie topics and an about box. One instance, pgHelp, made by start-up and deleted by
// shutdown; every screen's F1 key or help button calls ShowHelpTopic with its own topic.
//
// The command file (little-endian): a 274-byte header whose bytes 11-14 hold the topic count n;
// at 274 a table of n signed offsets of topic heads (negative: no such topic); a head is the
// text's offset (i32), its length with the closing zero (u16), the kind (u16: 1 text, 2 movie,
// 3 title only) and a 256-byte title "title|keyword|keyword...".
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct FileEntry;
class Window;

inline constexpr int kHelpHeaderSize = 274;
inline constexpr int kHelpCountOffset = 11;
inline constexpr int kHelpTopicHeadSize = 264;
inline constexpr int kHelpTitleSize = 256;
inline constexpr int kHelpHistorySize = 50;
inline constexpr int kHelpContentsTopic = 30;
// Only topics from here on take part in the search.
inline constexpr int kHelpFirstSearchTopic = 500;
inline constexpr int kHelpSearchTextSize = 64;

enum : int { kHelpKindText = 1, kHelpKindMovie = 2, kHelpKindTitle = 3 };

struct HelpTopicHead {
    int32_t textOffset = 0;
    uint16_t length = 0;
    uint16_t kind = 0;
    char title[kHelpTitleSize] = {};  // always terminated
};

// The topic count of a header, checked against the file's size (0 < n, and the table fits): n,
// or -1 with a debug line.
int32_t HelpTopicCount(std::span<const uint8_t> header, int64_t fileSize);
// A head from its 264 bytes; false when there are fewer. The title is cut at its last byte.
bool ParseHelpTopicHead(std::span<const uint8_t> bytes, HelpTopicHead& head);

// Calls around a showing, registered by the program: the background pause and the stop of a
// kept movie device. Null: nothing is done.
struct HelpSystemCalls {
    void (*pauseBackground)() = nullptr;
    void (*resumeBackground)() = nullptr;
};
void SetHelpSystemCalls(const HelpSystemCalls* calls);

// The keyword the search dialog took last, kept for the whole run.
extern char gszHelpSearchText[kHelpSearchTextSize];

class HelpSystem {
public:
    explicit HelpSystem(const char* commandFile);
    virtual ~HelpSystem();
    HelpSystem(const HelpSystem&) = delete;
    HelpSystem& operator=(const HelpSystem&) = delete;

    // Shows the topic in the help dialog modally over the caller (which owns the message boxes
    // and gets the focus back): 1, or 0 after a failure message. The background is paused
    // meanwhile.
    virtual int ShowHelpTopic(Window* caller, int topic);

    // 1 when open (or already open), 0 when the file is missing or its header or table damaged.
    int Open();
    void Close();
    int IsOpen() const { return file_ != nullptr; }

    // Reads the topic's head and text: the text, or null (no such topic, a failed read).
    const char* ReadTopic(int topic);
    // The whole title string with its keywords into a buffer of kHelpTitleSize: 1, or 0.
    int ReadTopicTitle(int topic, char* buffer);
    // Of the topic last read: the title cut at its first bar, the text, the kind.
    const char* TopicTitle() const { return head_.title; }
    const char* TopicText() const { return text_ ? text_.get() : nullptr; }
    int TopicKind() const { return head_.kind; }
    int TopicCount() const { return count_; }

    void AddToHistory(int topic);
    // The topic one step back or forward, or -1 when there is none.
    int Back();
    int Forward();
    // The topic at a position, -1 at or beyond the count.
    int HistoryAt(int position) const;
    int HistoryCount() const { return historyCount_; }
    int HistoryPosition() const { return historyPosition_; }
    void SetHistoryPosition(int position);
    void ClearHistory();

    const std::string& CommandFile() const { return commandFile_; }

private:
    // The offset of a topic's head, or -1.
    int32_t HeadOffset(int topic) const;
    bool ReadAt(int32_t offset, void* buffer, int32_t size);

    std::string commandFile_;
    FileEntry* file_ = nullptr;
    int32_t count_ = 0;
    std::unique_ptr<int32_t[]> table_;
    HelpTopicHead head_;
    std::unique_ptr<char[]> text_;
    int history_[kHelpHistorySize] = {};
    int historyPosition_ = -1;
    int historyCount_ = 0;
};

extern HelpSystem* pgHelp;
