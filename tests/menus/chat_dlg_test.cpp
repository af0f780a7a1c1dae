// The chat strip over a memory screen with the program's own template: the calls that find no
// strip, making, hiding, showing and toggling one, its start state, messages and their row
// colours, sending, the turn button and the lock.
#include "menus/chat_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "game/game_state.h"
#include "graphics/canvas.h"
#include "menu_fixture.h"
#include "windows/button.h"
#include "windows/entry.h"
#include "windows/list_box.h"

namespace {

// TearDown destroys the strip before the menu fixture's own teardown, so pgChatDlg never outlives
// the screen and window manager it was made on.
class ChatDlgTest : public menu_test::MenuTest {
protected:
    void TearDown() override {
        DestroyChatDlg();
        MenuTest::TearDown();
    }
    // Sends a Button::kClicked command for the control with that id, which is the same path a
    // mouse click takes.
    static void Click(int id) {
        ASSERT_NE(pgChatDlg, nullptr);
        pgChatDlg->OnCommand(pgChatDlg->GetDlgItem(id), Button::kClicked);
    }
    static std::string EntryText(Entry* entry) {
        // One more byte than the entry's limit leaves room for the terminator.
        char text[kChatEntryLength + 1];
        entry->GetEntry(text, sizeof text);
        return text;
    }
    // Whether any pixel of the list shows the colour.
    bool ListShows(uint32_t rgb) {
        ListBox* list = pgChatDlg->List();
        Canvas* screen = Screen();
        // The colour is set on the screen first, because IsPixelColor compares against it. The
        // scan includes both the right and bottom edges of the list's rectangle.
        screen->SetColor(rgb);
        const Rect r = list->WindowRect();
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                if (screen->IsPixelColor(x, y) == 1) return true;
        return false;
    }
};

TEST_F(ChatDlgTest, WithoutAStripEveryCallDoesNothing) {
    ASSERT_EQ(pgChatDlg, nullptr);
    EXPECT_EQ(ShowChatDlg(), 0);
    EXPECT_EQ(HideChatDlg(), 0);
    EXPECT_EQ(ToggleChatDlg(), 0);
    DestroyChatDlg();
    EXPECT_EQ(pgChatDlg, nullptr);
}

// A second CreateChatDlg returns 0 and keeps the same strip. Show and Hide return 1 only when they
// change visibility, while Toggle returns 1 every time a strip exists.
TEST_F(ChatDlgTest, OneStripIsMadeAndHidesShowsAndToggles) {
    ASSERT_EQ(CreateChatDlg(), 1);
    ChatDlg* strip = pgChatDlg;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(CreateChatDlg(), 0);
    EXPECT_EQ(pgChatDlg, strip);
    EXPECT_TRUE(strip->IsVisible());
    // It lies across the top of the screen.
    EXPECT_EQ(strip->Top(), 1);
    EXPECT_EQ(strip->Left(), 0);
    EXPECT_EQ(strip->WindowRect().Width(), 640);

    EXPECT_EQ(ShowChatDlg(), 0);
    EXPECT_EQ(HideChatDlg(), 1);
    EXPECT_FALSE(strip->IsVisible());
    EXPECT_EQ(HideChatDlg(), 0);
    EXPECT_EQ(ShowChatDlg(), 1);
    EXPECT_TRUE(strip->IsVisible());
    EXPECT_EQ(ToggleChatDlg(), 1);
    EXPECT_FALSE(strip->IsVisible());
    EXPECT_EQ(ToggleChatDlg(), 1);
    EXPECT_TRUE(strip->IsVisible());
    DestroyChatDlg();
    EXPECT_EQ(pgChatDlg, nullptr);
    EXPECT_EQ(ToggleChatDlg(), 0);
}

TEST_F(ChatDlgTest, StartsReadyToRequestControlWithAnEmptyEntry) {
    ASSERT_EQ(CreateChatDlg(), 1);
    EXPECT_EQ(pgChatDlg->TurnState(), ChatDlg::kMayRequest);
    EXPECT_STREQ(pgChatDlg->TurnButton()->GetText(), "REQUEST");
    Entry* entry = pgChatDlg->MessageEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->MaxLength(), kChatEntryLength);
    EXPECT_EQ(EntryText(entry), "");
    EXPECT_EQ(pgWinMan->InFocus(), entry);
    EXPECT_EQ(pgChatDlg->List()->GetCount(), 0);
}

// Ordinary lines alternate between the first and second colours. A system line, given with 1 as
// its second argument, takes the system colour without moving that alternation on. So the four
// lines get first, system, second and first, and the next ordinary message gets the second colour.
TEST_F(ChatDlgTest, MessagesAlternateTheirColourAndSystemLinesKeepTheirOwn) {
    ASSERT_EQ(CreateChatDlg(), 1);
    ListBox* list = pgChatDlg->List();
    EXPECT_FALSE(ListShows(0x00007F));
    EXPECT_FALSE(ListShows(0x1F1F1F));
    pgChatDlg->AddLine("first", 0);
    pgChatDlg->AddLine("a system line", 1);
    EXPECT_TRUE(ListShows(0x00007F));
    pgChatDlg->AddLine("second", 0);
    EXPECT_TRUE(ListShows(0x1F1F1F));
    pgChatDlg->AddLine("third", 0);
    ASSERT_EQ(list->GetCount(), 4);
    const uint32_t expected[] = {ChatDlg::kColourFirst, ChatDlg::kColourSystem,
                                 ChatDlg::kColourSecond, ChatDlg::kColourFirst};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetItemData(i), expected[i]) << i;

    // A long message wraps into rows that all keep its colour; its last row is the one shown.
    std::string longText;
    for (int w = 0; w < 40; ++w)
        longText += "word ";
    pgChatDlg->AddLine(longText.c_str(), 0);
    // The 40 words wrap to at least two rows, so the count must exceed the five lines added before
    // it.
    const int count = list->GetCount();
    ASSERT_GT(count, 5);
    for (int i = 4; i < count; ++i)
        EXPECT_EQ(list->GetItemData(i), uint32_t{ChatDlg::kColourSecond}) << i;
    EXPECT_TRUE(list->IsItemVisible(count - 1));

    pgChatDlg->Clear();
    EXPECT_EQ(list->GetCount(), 0);
}

// Sending with an empty entry adds nothing. A sent line is the player's name, a colon and two
// spaces, then the text. Focus returns to the cleared entry afterwards.
TEST_F(ChatDlgTest, SendAddsTheTextUnderThePlayersNameAndEmptiesTheEntry) {
    gGameState.NewPlayer("Rhea", 1);
    ASSERT_EQ(CreateChatDlg(), 1);
    Entry* entry = pgChatDlg->MessageEntry();
    ListBox* list = pgChatDlg->List();
    Click(kChatSendId);
    EXPECT_EQ(list->GetCount(), 0);
    entry->SetEntry("meet me at the gate", 0);
    Click(kChatSendId);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_STREQ(list->ItemText(0), "Rhea:  meet me at the gate");
    EXPECT_EQ(EntryText(entry), "");
    EXPECT_EQ(pgWinMan->InFocus(), entry);
    // The turn button asks for nothing by itself; Esc leaves the strip open.
    Click(kChatTurnId);
    EXPECT_EQ(pgChatDlg->TurnState(), ChatDlg::kMayRequest);
    pgChatDlg->OnCancel();
    EXPECT_FALSE(pgChatDlg->IsEnded());
}

TEST_F(ChatDlgTest, TurnMessagesSetTheStateAndTheButton) {
    ASSERT_EQ(CreateChatDlg(), 1);
    struct TurnCase {
        int code;
        int state;
        const char* caption;
    };
    // The cases trace the state step by step. The host code keeps control and empties the caption.
    // A request, and the unknown code 4100, leave the state at kHasControl while the caption reads
    // REQUEST. A request with null text adds no line to the list.
    const TurnCase cases[] = {
        {kNetTurnGiven, ChatDlg::kHasControl, "YIELD"},
        {kNetTurnWaiting, ChatDlg::kWaiting, "WAITING"},
        {kNetTurnRequestable, ChatDlg::kMayRequest, "REQUEST"},
        {kNetTurnGiven, ChatDlg::kHasControl, "YIELD"},
        {kNetTurnHost, ChatDlg::kHasControl, ""},
        {kNetTurnRequest, ChatDlg::kHasControl, "REQUEST"},
        {4100, ChatDlg::kHasControl, "REQUEST"},
    };
    for (const TurnCase& c : cases) {
        pgChatDlg->OnTurnMessage(0, c.code, nullptr);
        EXPECT_EQ(pgChatDlg->TurnState(), c.state) << c.code;
        EXPECT_STREQ(pgChatDlg->TurnButton()->GetText(), c.caption) << c.code;
    }
    EXPECT_EQ(pgChatDlg->List()->GetCount(), 0);
    pgChatDlg->OnTurnMessage(0, kNetTurnRequest, "may I?");
    ASSERT_EQ(pgChatDlg->List()->GetCount(), 1);
    EXPECT_STREQ(pgChatDlg->List()->ItemText(0), "may I?");
}

// Click the lock, then show the strip again, to check that hiding the strip does not clear its
// list.
TEST_F(ChatDlgTest, TheLockHidesTheStripAndHidingKeepsTheMessages) {
    ASSERT_EQ(CreateChatDlg(), 1);
    pgChatDlg->AddLine("kept", 0);
    Click(kChatLockId);
    EXPECT_FALSE(pgChatDlg->IsVisible());
    EXPECT_EQ(ShowChatDlg(), 1);
    ASSERT_EQ(pgChatDlg->List()->GetCount(), 1);
    EXPECT_STREQ(pgChatDlg->List()->ItemText(0), "kept");
}

}  // namespace
