// The screen tour of the story's first steps: the keeper's scene, its replies, the notebook and
// the inventory offered there, the letter carried onto the scene; then the gatehouse in 3-D.
#include "testkit/sample_game.h"
#include "testkit/sample_story.h"
#include "tests/screens/screen_tour.h"
#include "windows/string_ids.h"

namespace {

using screens::Caption;
using screens::Pointer;
using screens::Rect;
using screens::Step;

// A point on reply row i of the keeper's menu, inside the row's box.
int ReplyRowY(int i) {
    return screens::KeeperReplyY(i);
}

class StoryTour : public screens::ScreenTour {
protected:
    // The notebook's page (227 x 253) at the lower right: its first topic's line (the first
    // words of topic 2's text, written after three blanks), its Done tab.
    static constexpr int kPageLeft = 639 - 227;
    static constexpr int kPageTop = 479 - 253;
    static constexpr Rect kFirstTopic{kPageLeft + 70, kPageTop + 48, 50, 14};
    static constexpr Rect kDoneTab{kPageLeft + 135, kPageTop + 2, 26, 14};
    static Caption FirstTopic() {
        return screens::Handwritten({kPageLeft + 10, kPageTop + 20, 190, 50},
                                    "   " + FirstWords(screens::ShippedText(10002), 3),
                                    screens::kNotebookInk, {"NotebookPanel"});
    }
    static Caption DoneTab() {
        return screens::Handwritten({kPageLeft + 120, kPageTop, 60, 20},
                                    screens::ShippedText(kStrDone), screens::kNotebookLabelInk,
                                    {"NotebookPanel"});
    }
    static std::string FirstWords(const std::string& text, int words) {
        size_t end = 0;
        for (int k = 0; k < words && end != std::string::npos; ++k)
            end = text.find(' ', end + (k > 0 ? 1 : 0));
        return text.substr(0, end);
    }
    // An item in an inventory slot when the panel is open: slots 56 square, 64 apart, the first
    // at (368, 128).
    static screens::Face Slot(int column, int row, int item) {
        return screens::Item(item, 368 + 64 * column, 128 + 64 * row);
    }
    static Caption Reply(int i) { return screens::KeeperReply(i); }
    // The gatehouse's chest, seen from the first viewpoint.
    static constexpr Rect kChest{450, 318, 16, 16};
    // The chest's verb icons, Look and Get, above the click that opened them: where a click
    // goes, and Look's picture (under the pointer, brightening) with its top-left.
    static constexpr Rect kLook{411, 264, 24, 24};
    static constexpr Rect kGet{481, 264, 24, 24};
    static screens::Icon LookIcon() { return {"LOOK.FLC", 401, 261}; }
    // Get's picture beside it, but for its lower left corner, under Look's tip.
    static screens::Icon GetIcon() { return {"GET.FLC", 475, 257, {475, 257, 45, 34}}; }
    // The inventory's magnifier at rest (where a drag begins, and its picture whole), and its
    // lock as the button draws itself.
    static constexpr Rect kMagnifier{573, 68, 12, 12};
    static screens::Face Magnifier() { return {"InvGlass.gif", 1, 0, 567, 62, {}}; }
    static screens::Face InventoryLock() { return screens::Released("invlock.gif", 360, 450); }
    // The lock, pressed, in the peek strip (the panel's first 109 columns at the right edge).
    static screens::Face PeekLock() { return screens::Pressed("invlock.gif", 531 + 40, 450); }
    // The open inventory's four buttons, released: up, down, lock and expand.
    static Step WithInventoryButtons(Step step) {
        return step.Control(screens::Released("invup.gif", 330, 124))
            .Control(screens::Released("invdn.gif", 329, 397))
            .Control(InventoryLock())
            .Control(screens::Released("invexp.gif", 329, 450));
    }

    void IntoTheGatehouse(bool shots);
};

// Scene 1 as a player meets it: the keeper's replies, her answer, a notebook topic asked about,
// the letter shown from the inventory; then the gatehouse it leads to. Without 'shots' the same
// input reaches the gatehouse at the same time with no dump taken.
void StoryTour::IntoTheGatehouse(bool shots) {
    const auto shot = [&](int ms, const Step& step) {
        if (shots) Shot(ms, step);
    };
    Move(3000, 480, ReplyRowY(0));
    shot(3200, Step("scene-reply-pointed").Control(Reply(0)).Control(Reply(1)));
    Click(3500, 480, ReplyRowY(0));
    shot(4500, Step("scene-keeper-answers").Control(Reply(1)));
    Click(5000, 480, ReplyRowY(1));
    shot(5500, Step("scene-notebook").Control(FirstTopic()));
    Click(6000, kFirstTopic.x + 22, kFirstTopic.y + 7);
    shot(6600, Step("scene-topic-answered").Control(DoneTab()));
    Click(7000, kDoneTab.x + 13, kDoneTab.y + 7);
    shot(7600, Step("scene-notebook-closed").Control(Reply(2)));
    Click(8000, 480, ReplyRowY(2));
    shot(8600,
         WithInventoryButtons(Step("scene-inventory").Target(Slot(0, 1, testkit::kStoryLetter))));
    Click(9000, 396, 156 + 64);
    shot(9300, Step("scene-letter-carried").FrameOnly());
    Click(9400, 200, 150);
    Shot(11000, Step("gatehouse").Target(kChest, testkit::kStoryChestObject));
}

TEST_F(StoryTour, TheKeepersSceneIntoTheGatehouse) {
    IntoTheGatehouse(true);
    Walk({"/D", "/C1", "/I"}, 12000);
}

// "Show her something" opens the inventory for a pick; the player takes the pointer away without
// an item: the panel slides away and the replies are offered again, drawn after the panel's
// closing has put back the screen under it (drawn before, they were wiped but for a column).
TEST_F(StoryTour, TheInventoryOfAPickLeftWithoutAnItem) {
    Move(3000, 480, ReplyRowY(2));
    Shot(3200, Step("scene-reply-pointed").Control(Reply(2)));
    Click(3500, 480, ReplyRowY(2));
    Move(4200, 560, 300);
    Move(4500, 300, 200);
    Move(4600, 200, 200);
    // Where the panel stood, right of the title picture and under the replies, black again.
    Shot(6000, Step("scene-inventory-left")
                   .Cleared({562, 0, 78, 350})
                   .Cleared({330, 424, 300, 56})
                   .Control(Reply(0))
                   .Control(Reply(2)));
    Walk({"/D", "/C1", "/I"}, 7000);
}

// In the gatehouse: the chest's verb menu with the tip of the icon under the pointer; Look and
// Get (the lamp); the inventory at the right edge, an item carried, the wick and the lamp
// combined into the lantern, the letter examined with the magnifier; the panel's lock and its
// peek strip; then the travel panel at the left edge and its own peek strip.
TEST_F(StoryTour, TheGatehousesVerbsInventoryAndTravel) {
    IntoTheGatehouse(false);
    Click(11500, kChest.x + 8, kChest.y + 8);
    Move(11800, kLook.x + 12, kLook.y + 12);
    Shot(12800, Step("gatehouse-verb-menu").Target(LookIcon()).Control(GetIcon()));
    Click(13000, kLook.x + 12, kLook.y + 12);
    Shot(14000, Step("gatehouse-verb-chosen").Target(kChest, testkit::kStoryChestObject));
    Click(14500, kChest.x + 8, kChest.y + 8);
    Click(15500, kGet.x + 12, kGet.y + 12);
    Move(16500, 600, 240);
    Move(16550, 639, 240);
    Click(16600, 639, 240);
    Move(17000, 560, 330);
    Shot(17500, WithInventoryButtons(Step("inventory-open")
                                         .Target(Slot(0, 1, testkit::kStoryWick))
                                         .Target(Slot(0, 0, testkit::kStoryLamp))));
    Click(18000, 396, 220);
    Shot(18300, Step("inventory-item-carried").FrameOnly());
    Click(18600, 396, 156);
    Shot(23500,
         Step("inventory-combined").Target(Magnifier()).Target(Slot(0, 2, testkit::kStoryLetter)));
    Drag(24000, kMagnifier.x + 6, kMagnifier.y + 6, 396, 284);
    Shot(26000, Step("inventory-letter-examined"));
    Key(26500, "ESCAPE");
    Shot(27500, Step("inventory-after-examining").Control(InventoryLock()));
    Click(28000, InventoryLock().x + 12, InventoryLock().y + 16);
    Move(28500, 300, 240);
    Move(28600, 150, 120);
    Shot(30000, Step("inventory-peek").Control(PeekLock()));
    Walk({"/D", "/C1", "/I"}, 31000);
}

}  // namespace
