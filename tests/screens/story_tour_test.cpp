// The screen tour of the story's first steps: the keeper's scene, its replies, the notebook and
// the inventory offered there, the letter carried onto the scene; then the gatehouse in 3-D.
#include "testkit/sample_game.h"
#include "tests/screens/screen_tour.h"

namespace {

using screens::Pointer;
using screens::Rect;
using screens::Step;

// The middle of reply row i (from 0) of a three-row reply menu at the lower right, above the
// caption band.
int ReplyRowY(int i) {
    const int fontHeight = testkit::SampleInterfaceFontHeight();
    const int line = fontHeight + 2 * (fontHeight / 8);
    int top = 480 - (5 * line + 2 * 5);
    const int bottom = 3 * line + top + 2 * 5 - 1;
    if (bottom >= 420) top -= bottom - 420 + 4;
    return top + i * line + line / 2;
}

class StoryTour : public screens::ScreenTour {
protected:
    // The notebook's page (227 x 253) at the lower right: its first topic's line, its Done tab.
    static constexpr int kPageLeft = 639 - 227;
    static constexpr int kPageTop = 479 - 253;
    static constexpr Rect kFirstTopic{kPageLeft + 70, kPageTop + 48, 50, 14};
    static constexpr Rect kDoneTab{kPageLeft + 135, kPageTop + 2, 26, 14};
    // Inventory slots when the panel is open: 56 square, 64 apart, the first at (368, 128).
    static Rect Slot(int column, int row) { return {368 + 64 * column, 128 + 64 * row, 56, 56}; }
    static Rect Reply(int i) { return {340, ReplyRowY(i) - 5, 150, 10}; }
};

// Scene 1 as a player meets it: the keeper's replies, her answer, a notebook topic asked about,
// the letter shown from the inventory; then the gatehouse it leads to.
TEST_F(StoryTour, TheKeepersSceneIntoTheGatehouse) {
    Move(3000, 480, ReplyRowY(0));
    Shot(3200, Step("scene-reply-pointed").Control(Reply(0)).Control(Reply(1)));
    Click(3500, 480, ReplyRowY(0));
    Shot(4500, Step("scene-keeper-answers").Control(Reply(1)));
    Click(5000, 480, ReplyRowY(1));
    Shot(5500, Step("scene-notebook").Control(kFirstTopic));
    Click(6000, kFirstTopic.x + 22, kFirstTopic.y + 7);
    Shot(6600, Step("scene-topic-answered").Control(kDoneTab));
    Click(7000, kDoneTab.x + 13, kDoneTab.y + 7);
    Shot(7600, Step("scene-notebook-closed").Control(Reply(2)));
    Click(8000, 480, ReplyRowY(2));
    Shot(8600, Step("scene-inventory").Control(Slot(0, 1)));
    Click(9000, 396, 156 + 64);
    Shot(9300, Step("scene-letter-carried").FrameOnly());
    Click(9400, 200, 150);
    Shot(11000, Step("gatehouse"));
    Walk({"/D", "/C1", "/I"}, 12000);
}

}  // namespace
