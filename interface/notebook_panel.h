// The notebook: the handwritten page of conversation topics that rises at the bottom right of
// the game screen when a reply asks about something. It lists the topics the player has
// collected, twelve lines to a page, marks those the current character has been asked, and
// hands the picked topic to the waiting scene script. The response menu and the script's choice
// step open it; it never opens from the screen edge.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "interface/slide_panel.h"
#include "windows/hot_quad.h"
#include "windows/string_ids.h"

class AAFont;

// The lines of the notebook, page by page. A line with a topic holds (part of) that topic's
// text; a blank line has topic -1.
struct NotebookLines {
    static constexpr int kSlots = 128;
    static constexpr int kLinesPerPage = 12;

    std::array<std::string, kSlots> text;
    std::array<int, kSlots> topic;
    int count = 0;
    int pages = 0;

    NotebookLines() { Clear(); }
    // Every line blank; the count stays until the next build.
    void Clear();
};

// Cuts the next line of 'text' into 'line' (NUL-terminated, at most 'capacity' bytes) and
// returns where the rest starts, or null / the end when nothing is left.
using NotebookWrap = std::function<const char*(const char* text, char* line, size_t capacity)>;

// Fills the lines from the topics in order, each topic's text from 'textOf'. A topic that runs
// on past the end of a page it did not begin at the top of moves whole to the next page, leaving
// blank lines behind; one longer than a page simply continues. At most kSlots lines are made:
// what does not fit is left out.
void BuildNotebookLines(NotebookLines& lines, std::span<const int> topics,
                        const std::function<std::string(int)>& textOf, const NotebookWrap& wrap);

// One step of the notebook's opening: the page rises from the bottom while it moves left. After
// 'step' of 'steps' steps the top 'shown' rows of a picture 'height' high are drawn at (x, y) of
// the open rectangle; the last step shows the whole page at (0, 0).
struct NotebookRise {
    int shown = 0;
    int x = 0;
    int y = 0;
};
inline constexpr int kNotebookRiseSteps = 20;
inline constexpr int kNotebookRiseShift = 33;
NotebookRise NotebookRiseStep(int step, int steps, int height);

// The still picture of a character scene in "Stills.ls" ("C03.TGA" ... "C09.TGA", "C11.TGA"),
// or null for a scene that has none.
const char* SceneStillName(int scene, char (&name)[16]);

class NotebookPanel : public SlidePanel {
public:
    static constexpr int kHelpTopic = 390;
    static constexpr int kTopicStringBase = 10000;
    static constexpr int kWrapWidth = 295;
    static constexpr int kLineQuads = 12;
    // The twelve line quads, then copies of the next-page and close quads, then those two.
    static constexpr int kQuadCount = 16;
    static constexpr int kNextQuad = 14;
    static constexpr int kCloseQuad = 15;

    // On the game screen (null: the root).
    explicit NotebookPanel(Window* parent = nullptr);
    ~NotebookPanel() override;

    // Redraws the page canvas, building the lines from the topic list first when 'rebuild' is
    // set.
    virtual void DrawEntries(int rebuild);
    // Closes (sliding when 'animate' is set), disables the panel and blanks every line.
    virtual void CloseAndClear(int animate = 0);
    // With 0 the window is first marked not visible; an open, enabled notebook is then closed
    // and cleared at once.
    void Reset(int flag);
    void SetPage(int page);
    void BuildLines();
    // Opens for a topic pick from a reply: the panel comes back from wherever it was, keeps the
    // screen under it, rises and the script waits for a topic.
    void OpenForPick();
    // The script's choice step while it waits for a topic: the lines are built again and the
    // page comes back, opened when it was closed or shown again where a pick hid it.
    void ShowEntries();

    void OnLBDown(int x, int y) override;
    int OnHitTest(int x, int y) override;
    void OnKeyDown(int key) override;
    void OnHelp() override;
    void OnRefresh(int repaint) override;
    void Paint() override;
    // While movies play through the video device the screen may still hold the last movie
    // frame: the scene's still (or the first title picture) goes under the notebook first.
    void Show() override;

    void ComputeRects() override;
    void PreparePicture() override;
    // The page rises from the bottom while moving left, over the screen kept under it; without
    // 'animate' only the last step is drawn.
    void SlideIn(int animate) override;
    void OnOpened() override;

    const NotebookLines& Lines() const { return lines_; }
    int PageCount() const { return lines_.pages; }
    int Page() const { return page_; }
    int PickedTopic() const { return pickedTopic_; }
    Canvas* PageCanvas() const { return pageCanvas_.get(); }
    const HotQuad& Quad(int i) const { return quads_[i]; }
    // The width of the handwritten text: the font's, narrowed per character.
    int HandwritingWidth(const char* text) const;

protected:
    // Where the lines come from: the game state's topic list, the topics' texts and the
    // handwriting font's wrapping. Tests put their own in.
    virtual std::vector<int> Topics() const;
    virtual std::string TopicText(int topic) const;
    virtual const char* WrapLine(const char* text, char* line, size_t capacity) const;
    // The characters one at a time, each a little narrower than the font's and rising to the
    // right.
    void DrawHandwriting(Canvas* canvas, int x, int y, const char* text);

private:
    int Narrowing() const;
    // The scene's still centred on the screen; false when the scene has none or it is not read.
    bool DrawSceneStill();
    // One step of the rise composed in 'work' over 'under' and copied to the screen.
    void DrawRiseStep(Canvas* work, Canvas* under, int step);

    std::unique_ptr<Canvas> pageCanvas_;
    AAFont* font_ = nullptr;
    std::array<HotQuad, kQuadCount> quads_;
    int letterSpacing_ = 0;
    NotebookLines lines_;
    int page_ = 0;
    int pickedTopic_ = 1;
};
