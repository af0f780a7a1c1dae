// The hint dialog (1032): the game's graded hint book. Its directory lists the hint topics the
// story has made available; a topic shows its hints in the order of play: steps achieved in green
// with a marker, hints bought earlier in red, and the next step behind a row button, which
// reveals it for four points. Only one unachieved hint of a topic is open at a time. Opening the
// dialog costs a point. Every change to the game state is made at once and stays.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "windows/dialog.h"

class Canvas;
class HintScreen;

inline constexpr int kHintTemplate = 1032;
inline constexpr int kHintRowFirstId = 2201;  // row buttons 2201-2212
inline constexpr int kHintRows = 12;
inline constexpr int kHintPageUpId = 2213;
inline constexpr int kHintPageDownId = 2214;
inline constexpr int kHintDirectoryId = 2093;
inline constexpr int kHintHelpTopic = 190;
inline constexpr int kHintTopicTitleBase = 12000;  // + topic
inline constexpr int kHintTextBase = 13000;        // + event
inline constexpr int kHintTopicCount = 82;         // topics 0-81 in the table
inline constexpr int kHintRetiredTopics = 81;      // topics 0-80 can be completed here

inline constexpr char kHintLibrary[] = "graphics.ls";
inline constexpr char kHintBackground[] = "hint.gif";
inline constexpr char kHintMarker[] = "hint06.gif";

// Topic states (game-state bytes 4091 + topic).
inline constexpr uint8_t kTopicLocked = 0;
inline constexpr uint8_t kTopicAvailable = 1;
inline constexpr uint8_t kTopicCompleted = 2;
// Event state bits (game-state bytes 3067 + event).
inline constexpr uint8_t kEventAchieved = 1;
inline constexpr uint8_t kEventRevealed = 2;

// A rectangle of the dialog, both ends inclusive.
struct HintArea {
    int left, top, right, bottom;
};

// The dialog's two tables in their stored form: per topic a list of game events in the order of
// play ending with -1 (empty: the topic has no hints); and groups {event, topic, ..., -1} of the
// topics a revealed hint opens, the table ended by an event of -1.
struct HintTables {
    std::span<const std::span<const int16_t>> topics;
    std::span<const int16_t> followUps;
};
// The game's tables.
const HintTables& GameHintTables();

// Makes every topic that the follow-up table lists for the event available, unless completed.
void UnlockFollowUpTopics(int event, const HintTables& tables = GameHintTables());

class HintDlg : public Dialog {
public:
    // Loads both pictures (Failed() when either is missing, and nothing else is done), then
    // takes the opening point off the score.
    explicit HintDlg(const HintTables& tables = GameHintTables());
    ~HintDlg() override;

    int Failed() const { return failed_; }
    // 1 while the directory shows, 0 in a topic's hints.
    int InTopicList() const { return topicList_; }
    // The topic of directory row r (-1 for an empty row).
    int RowTopic(int row) const;
    int SelectedTopic() const;
    // The list position of the hint offered behind its row button, -1 for none.
    int OfferedPosition() const { return offeredPosition_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }

    void OnHelp() override;
    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;

    // Topics whose every listed event is achieved become completed, each with its linked events.
    void RetireCompletedTopics();

protected:
    void Init() override;

private:
    void ResetScreen(int show);
    void DrawScore(int show);
    void ShowTopicList(int show);
    void EnterTopic();
    void DrawTopicTitle();
    void ShowHintPage(int start);
    bool HintFits(int position, int row, int width);
    void DrawHintText(int position, int row);
    void DrawLines(int position, int row, uint32_t rgb);
    void DrawRowMarker(int row);
    void DrawMarker(int row);
    void ClearArea(const HintArea& area, int show);
    void CopyToScreen(const HintArea& area);
    void PushPage(int start);
    int TopPage() const;
    int PopPage();
    void Reveal();
    void PageUp();
    void PageDown();
    void TopicPage(int step);

    std::span<const int16_t> TopicEvents(int topic) const;
    bool HasHints(int topic) const;
    int EventAt(int position) const;
    int EventCount() const;
    // The hint's text wrapped to the width, one string per line.
    std::vector<std::string> HintLines(int position, int width);
    void ShowItem(int id, bool show);
    void HideRowButtons();

    const HintTables& tables_;
    std::unique_ptr<Canvas> background_;
    std::unique_ptr<Canvas> marker_;
    int failed_ = 0;
    int topicList_ = 1;
    int rowTopic_[kHintRows];
    int rowCount_ = 0;
    // The first available topic the directory shows: it pages by twelve.
    int firstListed_ = 0;
    int moreTopics_ = 0;
    int selectedRow_ = 0;
    std::vector<int> pages_;
    int offeredPosition_ = -1;
    int offeredRow_ = 0;
    int offered_ = 0;
};

// The hint screen as the game's hint launcher runs it: a HintDlg, built.
std::unique_ptr<HintScreen> MakeHintScreen();
