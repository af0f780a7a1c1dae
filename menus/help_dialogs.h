// The dialogs of the help system: the topic viewer (1008), its keyword search (1010), its
// history (1009) and the about box (1035). All are modal and nest over the viewer.
#pragma once

#include <memory>
#include <string>

#include "windows/dialog.h"

class AAFont;
class HelpSystem;
class HelpTextList;

inline constexpr int kHelpDlgTemplate = 1008;
inline constexpr int kHelpHistoryTemplate = 1009;
inline constexpr int kHelpSearchTemplate = 1010;
inline constexpr int kAboutTemplate = 1035;

enum : int {
    kHelpListId = 2050,
    kHelpSearchEntryId = 2051,
    kHelpSearchListId = 2052,
    kHelpHistoryListId = 2053,
    kHelpOkId = 2054,
    kHelpClearId = 2055,
    kHelpContentsId = 2056,
    kHelpSearchId = 2057,
    kHelpHistoryId = 2058,
    kHelpBackId = 2059,
    kHelpForwardId = 2060,
    kHelpAboutId = 2097,
    kAboutVersionId = 2098,
    kAboutBuildId = 2099,
};

// The heading font of the topic rows, from fonts.ls.
inline constexpr const char* kHelpHeadingFont = "bed24.mfa";

class HelpDlg : public Dialog {
public:
    // The topic it opens with, shown whatever its kind.
    HelpDlg(HelpSystem* help, int topic, const char* title, const char* text);
    ~HelpDlg() override;

    // Reads and shows a topic (without touching the history): text and movie topics fill the
    // list; a title-only topic changes the remembered title alone; one that cannot be read
    // empties the list.
    void ShowTopic(int topic);
    int CurrentTopic() const { return topic_; }
    const std::string& Title() const { return title_; }
    HelpTextList* Rows() const { return rows_.get(); }

    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;
    void OnOwnerDraw(odstruct* od) override;

protected:
    void Init() override;
    // The nested dialogs, each run modally: the chosen topic or -1; the history also gives the
    // chosen row's position (-1 for none).
    virtual int RunSearch();
    virtual int RunHistory(int& position);
    virtual void RunAbout();
    // Plays the movie a movie topic names, with the screen saved around it.
    virtual void PlayTopicMovie(const char* name);

private:
    void Fill(const char* text);

    HelpSystem* help_;
    int topic_;
    std::string title_;
    std::string text_;
    std::unique_ptr<HelpTextList> rows_;
    AAFont* headingFont_ = nullptr;
};

class HelpSearchDlg : public Dialog {
public:
    explicit HelpSearchDlg(HelpSystem* help);
    // The topic chosen, -1 until one is.
    int Chosen() const { return chosen_; }
    void OnCommand(Window* sender, int code) override;
    void OnKeyDown(int key) override;

protected:
    void Init() override;

private:
    void ChooseRow(int row);
    HelpSystem* help_;
    int chosen_ = -1;
};

class HelpHistoryDlg : public Dialog {
public:
    explicit HelpHistoryDlg(HelpSystem* help);
    int Chosen() const { return chosen_; }
    // The history position of the chosen row, -1 for none.
    int ChosenPosition() const { return position_; }
    void OnCommand(Window* sender, int code) override;

protected:
    void Init() override;

private:
    HelpSystem* help_;
    int chosen_ = -1;
    int position_ = -1;
};

class AboutDlg : public Dialog {
public:
    AboutDlg();
    void OnCommand(Window* sender, int code) override;

protected:
    void Init() override;
};
