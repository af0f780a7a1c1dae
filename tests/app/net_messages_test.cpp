// The game message dispatcher against a recording target: what each code does with its
// parameter and payload, the codes the player's own messages reach, codes that do nothing, and
// messages whose sizes, texts or values do not fit. Then the program's own target: game state
// writes stay inside the record, and puzzle messages reach only windows of the kind they name.
#include "app/net_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_services.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "interface/game_screen_host.h"
#include "menus/chat_dlg.h"
#include "testkit/net_message_writer.h"
#include "testkit/scoped_install.h"
#include "windows/dialog.h"
#include "windows/list_box.h"
#include "windows/msg_box.h"

// The fixture uses the window classes above.
#include "../menus/menu_fixture.h"

namespace {

// Joins the values with commas and no trailing comma, so {12, 320, 200} gives "12,320,200" and an
// empty vector gives an empty string; the recorded calls use it to compare several numbers as one
// string.
std::string Join(const std::vector<int>& values) {
    std::string s;
    for (size_t i = 0; i < values.size(); ++i)
        s += (i ? "," : "") + std::to_string(values[i]);
    return s;
}

// Records each target call as a short string in call order, so a test can compare the exact
// sequence of effects a message caused, including when it caused none.
class RecordingTarget : public NetMessageTarget {
public:
    // One entry per call, in the order the dispatcher made them; tests compare the whole vector,
    // so extra or missing calls fail.
    std::vector<std::string> calls;

    void AddChatLine(const char* text, int system) override {
        calls.push_back("line " + std::string(text) + " " + std::to_string(system));
    }
    // The text may be null when the turn message has no usable line, and it is then recorded as
    // "(none)" so tests can tell that case from an empty line.
    void ChatTurn(int own, int code, const char* text) override {
        calls.push_back("turn " + std::to_string(own) + " " + std::to_string(code) + " " +
                        (text != nullptr ? text : "(none)"));
    }
    void ConnectionLost() override { calls.push_back("lost"); }
    void BeginNewGame() override { calls.push_back("new game"); }
    // Only the offset and the byte count are recorded, not the bytes themselves; the app-target
    // test checks where the bytes actually land.
    void WriteGameState(size_t offset, std::span<const uint8_t> bytes) override {
        calls.push_back("state " + std::to_string(offset) + " " + std::to_string(bytes.size()));
    }
    void SetCamera(const CameraState& s) override {
        calls.push_back("camera " + Join({s.x, s.z, s.height, s.yaw, s.pitch, s.restHeight,
                                          s.lowerLimit, s.upperLimit, s.stair}));
    }
    void ShowVerbMenu(int region, int x, int y) override {
        calls.push_back("verbs " + Join({region, x, y}));
    }
    void EndVerbMenu(int choice) override { calls.push_back("verb " + std::to_string(choice)); }
    void InventoryPanel(int open) override { calls.push_back("inventory " + std::to_string(open)); }
    void CombineItems(int a, int pa, int b, int pb) override {
        calls.push_back("combine " + Join({a, pa, b, pb}));
    }
    void ExamineItem(int item) override { calls.push_back("examine " + std::to_string(item)); }
    void RemoteExamined() override { calls.push_back("examined"); }
    void TravelPanel(int open) override { calls.push_back("travel " + std::to_string(open)); }
    void SelectDestination(int row) override { calls.push_back("select " + std::to_string(row)); }
    void TravelTo(int row) override { calls.push_back("go " + std::to_string(row)); }
    void NotebookPanel(int open) override { calls.push_back("notebook " + std::to_string(open)); }
    void ShowNotebookPage(int page) override { calls.push_back("page " + std::to_string(page)); }
    void SetReplyValue(int value) override { calls.push_back("reply " + std::to_string(value)); }
    void ChooseResponse(int n) override { calls.push_back("response " + std::to_string(n)); }
    void RunSpecialScreen(int entry, int32_t a, int32_t b) override {
        calls.push_back("screen " + Join({entry, a, b}));
    }
    // Records the payload size rather than its contents, so the cases check how much of the
    // message the dispatcher passed on.
    void PuzzleMessage(int code, int window, int kind, std::span<const uint8_t> p) override {
        calls.push_back("puzzle " + Join({code, window, kind, static_cast<int>(p.size())}));
    }
};

// Builds a whole message, header and payload, as it would arrive; the payload defaults to empty
// for codes that use only the parameter.
std::vector<uint8_t> Message(int code, int32_t param, const std::vector<uint8_t>& payload = {}) {
    return testkit::WriteNetMessage(code, param, payload);
}

// Each value takes four bytes of payload, as the state case shows: two values arrive as "state 300
// 8".
std::vector<uint8_t> Values(std::initializer_list<int32_t> values) {
    return testkit::NetValues(values);
}

// The text is written with its terminator as the last payload byte, which is what the text checks
// rely on.
std::vector<uint8_t> Text(const char* text) {
    return testkit::NetText(text);
}

// Each call gets a fresh target, so no recorded calls carry over between messages; the
// dispatcher's return value goes to result and the calls are returned.
std::vector<std::string> Dispatch(int own, const std::vector<uint8_t>& message, int* result) {
    RecordingTarget target;
    *result = DispatchNetMessage(own, message, target);
    return target.calls;
}

struct Case {
    const char* name;
    std::vector<uint8_t> message;
    std::vector<std::string> expected;
};

// Serialises a camera state with distinct, partly negative fields, so the recorded string shows
// each field was read from its own place and keeps its sign.
std::vector<uint8_t> Camera() {
    uint8_t bytes[kCameraStateSize] = {};
    CameraState s{10, -20, 30, 90, -5, 64, -1000, 2000, 7};
    WriteCameraState(s, bytes);
    return {bytes, bytes + kCameraStateSize};
}

// Each case names its code, parameter and payload, and the recorded calls it must cause, all with
// player 0 as the sender. Worked examples: state bytes with parameter (3 << 16) | 100 is written
// at offset 3 × 100 = 300; the verb menu's third value, 12, is the region ahead of x and y; the
// special screen uses the first, fourth and fifth of its five values; a puzzle message's second
// value is the window, its parameter the kind, and its whole payload is passed on.
TEST(NetMessagesTest, RemoteMessagesReachTheirEffects) {
    const Case cases[] = {
        {"chat", Message(4100, 0, Text("hello there")), {"line hello there 0"}},
        {"turn request", Message(8197, 0, Text("ask")), {"turn 0 8197 ask"}},
        {"turn request, no line", Message(8197, 0), {"turn 0 8197 (none)"}},
        {"waiting", Message(8199, 0), {"turn 0 8199 (none)"}},
        {"requestable", Message(8200, 0), {"turn 0 8200 (none)"}},
        {"host", Message(8201, 0), {"turn 0 8201 (none)", "line You are now the HOST player 1"}},
        {"new game", Message(8202, 0), {"new game"}},
        {"state bytes", Message(8203, (3 << 16) | 100, Values({1, 2})), {"state 300 8"}},
        {"host saved", Message(12300, 0), {"line HOST just saved the game 1"}},
        {"lost", Message(12301, 0), {"lost"}},
        {"camera", Message(16400, 0, Camera()), {"camera 10,-20,30,90,-5,64,-1000,2000,7"}},
        {"verb menu", Message(16401, 0, Values({320, 200, 12})), {"verbs 12,320,200"}},
        {"verb chosen", Message(16402, 3), {"verb 3"}},
        {"inventory open", Message(20499, 0), {"inventory 1"}},
        {"inventory close", Message(20500, 0), {"inventory 0"}},
        {"combine", Message(20503, 0, Values({12, 0, 20, 1})), {"combine 12,0,20,1"}},
        {"examine", Message(20504, 44), {"examine 44"}},
        {"examined", Message(20505, 44), {"examined"}},
        {"travel open", Message(24603, 0), {"travel 1"}},
        {"travel close", Message(24604, 0), {"travel 0"}},
        {"travel select", Message(24605, 5), {"select 5"}},
        {"travel", Message(24606, 6), {"go 6"}},
        {"notebook open", Message(28703, 0), {"notebook 1"}},
        {"notebook close", Message(28704, 0), {"notebook 0"}},
        {"reply value", Message(28705, 77), {"reply 77"}},
        {"notebook page", Message(28706, 2), {"page 2"}},
        {"response", Message(32805, 1), {"response 1"}},
        {"special screen", Message(36902, 0, Values({14, 9, 9, 300, -4})), {"screen 14,300,-4"}},
        {"puzzle end", Message(36903, 0, Values({0, 1014})), {"puzzle 36903,1014,0,8"}},
        {"jigsaw move",
         Message(36907, 1, Values({0, 1020, 3, 4, 5, 6})),
         {"puzzle 36907,1020,1,24"}},
    };
    for (const Case& c : cases) {
        // Starting at -1, which is neither answer, means a result left unset cannot pass as 0 or
        // 1.
        int result = -1;
        EXPECT_EQ(Dispatch(0, c.message, &result), c.expected) << c.name;
        EXPECT_EQ(result, 1) << c.name;
    }
}

// With own set to 1, only the listed acting codes have effects. Every ignored code must return 0
// and record nothing, yet still record something when player 0 sends it, which proves it is
// ignored because of who sent it and not because of the payload.
TEST(NetMessagesTest, OwnMessagesReachOnlyTheChatTheSaveTheLossAndTheExamined) {
    const int acting[] = {4100, 8197, 12300, 12301, 20505};
    const int ignored[] = {8199,  8200,  8201,  8202,  8203,  16400, 16401, 16402, 20499,
                           20500, 20503, 20504, 24603, 24604, 24605, 24606, 28703, 28704,
                           28705, 28706, 32805, 36902, 36903, 36905, 36908};
    // A payload long enough for every code, ended by a terminator.
    std::vector<uint8_t> payload(40, 'a');
    // The zero at the end makes the payload a terminated text for the chat and turn codes.
    payload.back() = 0;
    for (int code : acting) {
        int result = -1;
        EXPECT_FALSE(Dispatch(1, Message(code, 0, payload), &result).empty()) << code;
        EXPECT_EQ(result, 1) << code;
    }
    for (int code : ignored) {
        int result = -1;
        EXPECT_TRUE(Dispatch(1, Message(code, 0, payload), &result).empty()) << code;
        EXPECT_EQ(result, 0) << code;
        EXPECT_FALSE(Dispatch(0, Message(code, 0, payload), &result).empty()) << code;
    }
    // A turn request from the player still reaches the target, with own passed through as 1.
    int result = -1;
    EXPECT_EQ(Dispatch(1, Message(8197, 0, Text("x")), &result),
              std::vector<std::string>{"turn 1 8197 x"});
}

// These codes sit right next to handled ones, or at the ends of the range, and each must return 0
// with nothing recorded even though it carries a parameter and twenty bytes of values.
TEST(NetMessagesTest, OtherCodesDoNothing) {
    for (int code : {0, 4099, 4101, 8196, 8198, 8204, 16403, 20501, 20502, 24607, 28707, 32804,
                     36901, 36909, 65535}) {
        int result = -1;
        EXPECT_TRUE(Dispatch(0, Message(code, 1, Values({1, 2, 3, 4, 5})), &result).empty())
            << code;
        EXPECT_EQ(result, 0) << code;
    }
}

// The size field is overwritten after the message is built, so the bytes held stay at 40 while the
// declared size varies. Every case lies outside the range from the header size up to the bytes
// held, from negative values to INT_MAX.
TEST(NetMessagesTest, MessagesWhoseSizeDoesNotFitAreRefused) {
    struct SizeCase {
        const char* name;
        int32_t declared;
        size_t have;
    };
    const SizeCase cases[] = {
        {"negative", -1, 40}, {"most negative", INT_MIN, 40}, {"below the header", 19, 40},
        {"zero", 0, 40},      {"beyond the bytes", 41, 40},   {"largest", INT_MAX, 40},
    };
    for (const SizeCase& c : cases) {
        // The payload fills the rest of the 40 bytes after the header.
        std::vector<uint8_t> m = Message(8203, 0, std::vector<uint8_t>(c.have - kNetHeaderSize));
        testkit::SetNetMessageSize(m, c.declared);
        int result = -1;
        EXPECT_TRUE(Dispatch(0, m, &result).empty()) << c.name;
        EXPECT_EQ(result, 0) << c.name;
    }
    // Fewer bytes than a header, whatever they say.
    std::vector<uint8_t> shortMessage = Message(4100, 0);
    // One byte short of a header: the dispatcher must not read a size or code from it.
    shortMessage.resize(kNetHeaderSize - 1);
    int result = -1;
    EXPECT_TRUE(Dispatch(0, shortMessage, &result).empty());
    // Bytes after the size are not the message's: the payload ends where the size says.
    std::vector<uint8_t> longer = Message(8203, 0, std::vector<uint8_t>(8));
    // The declared size covers only four of the eight payload bytes. With parameter 0 the offset
    // is 0 × 0 = 0, so the single write is "state 0 4".
    testkit::SetNetMessageSize(longer, kNetHeaderSize + 4);
    EXPECT_EQ(Dispatch(0, longer, &result), std::vector<std::string>{"state 0 4"});
}

// The offset is the parameter's high half times its low half, and the write must end at or before
// kGameStateSize. The cases put that end at 8192: 1 × 8000 + 192 just fits, 2 × 4096 with no bytes
// sits exactly at the end, and 65535 × 65535 is far past it. A zero factor gives offset 0, which
// is accepted.
TEST(NetMessagesTest, GameStateBytesMustLieInsideTheRecord) {
    struct StateCase {
        int32_t param;
        size_t payload;
        bool accepted;
    };
    const StateCase cases[] = {
        {0, kGameStateSize, true},                      // the whole record
        {0, kGameStateSize + 1, false},                 // one byte past it
        {(1 << 16) | 8000, 192, true},                  // up to the last byte
        {(1 << 16) | 8000, 193, false},                 // one past the last
        {(2 << 16) | 4096, 0, true},                    // nothing, at the end
        {(2 << 16) | 4097, 0, false},                   // nothing, past the end
        {static_cast<int32_t>(0xFFFFFFFFu), 1, false},  // 65535 x 65535
        {static_cast<int32_t>(0x80000001u), 1, false},  // a negative parameter
        {(0x7FFF << 16) | 0, 4, true},                  // a zero factor
    };
    for (const StateCase& c : cases) {
        int result = -1;
        const auto calls =
            Dispatch(0, Message(8203, c.param, std::vector<uint8_t>(c.payload)), &result);
        EXPECT_EQ(result, c.accepted ? 1 : 0) << std::hex << c.param << " " << c.payload;
        EXPECT_EQ(calls.size(), c.accepted ? 1u : 0u) << std::hex << c.param << " " << c.payload;
    }
}

// A chat message without a terminator inside its declared size is refused outright, with result 0.
TEST(NetMessagesTest, TextsMustEndInsideTheMessage) {
    int result = -1;
    // No terminator at all.
    std::vector<uint8_t> open = {'a', 'b', 'c'};
    EXPECT_TRUE(Dispatch(0, Message(4100, 0, open), &result).empty());
    EXPECT_EQ(result, 0);
    // The terminator after the size the message gives.
    std::vector<uint8_t> m = Message(4100, 0, Text("abc"));
    // Declaring one byte less leaves the terminator just outside the message.
    testkit::SetNetMessageSize(m, static_cast<int32_t>(m.size() - 1));
    EXPECT_TRUE(Dispatch(0, m, &result).empty());
    // An empty payload has no text either.
    EXPECT_TRUE(Dispatch(0, Message(4100, 0), &result).empty());
    // The terminator as the last byte.
    EXPECT_EQ(Dispatch(0, Message(4100, 0, Text("abc")), &result),
              std::vector<std::string>{"line abc 0"});
    // A turn message's line: without an end it is left out, the turn still counts.
    EXPECT_EQ(Dispatch(0, Message(8197, 0, open), &result),
              std::vector<std::string>{"turn 0 8197 (none)"});
}

// Each code's needed length is its values at four bytes each, such as 12 for the verb menu's three
// and 20 for the special screen's five. One byte short refuses the message, and exactly the needed
// length gives a single call.
TEST(NetMessagesTest, PayloadsTooShortForTheirValuesAreRefused) {
    const std::pair<int, size_t> cases[] = {
        {16400, kCameraStateSize}, {16401, 12}, {20503, 16}, {36902, 20}, {36903, 8}, {36908, 8},
    };
    for (const auto& [code, needed] : cases) {
        int result = -1;
        EXPECT_TRUE(
            Dispatch(0, Message(code, 0, std::vector<uint8_t>(needed - 1)), &result).empty())
            << code;
        EXPECT_EQ(result, 0) << code;
        EXPECT_EQ(Dispatch(0, Message(code, 0, std::vector<uint8_t>(needed)), &result).size(), 1u)
            << code;
    }
}

// ---- the program's target ----

class AppNetMessagesTest : public menu_test::MenuTest {
protected:
    // The chat strip is a global that some tests create; destroying it before the base teardown
    // keeps it from reaching the next test.
    void TearDown() override {
        DestroyChatDlg();
        MenuTest::TearDown();
    }
};

// The record is cleared first, so a zero read later shows that nothing was written. Parameter (4
// << 16) | 2000 gives offset 8000, and the value's bytes land low byte first, 1 at 8000 through 4
// at 8003.
TEST_F(AppNetMessagesTest, GameStateBytesAreWrittenWhereTheParameterSays) {
    uint8_t* record = gGameState.Record();
    std::memset(record, 0, kGameStateSize);
    EXPECT_EQ(DispatchNetMessage(0, Message(8203, (4 << 16) | 2000, Values({0x04030201}))), 1);
    EXPECT_EQ(record[8000], 1);
    EXPECT_EQ(record[8003], 4);
    // One byte too many at the end: nothing is written, not even the bytes that would fit.
    EXPECT_EQ(DispatchNetMessage(0, Message(8203, (1 << 16) | 8190, Values({-1}))), 0);
    EXPECT_EQ(record[8190], 0);
    EXPECT_EQ(record[8191], 0);
    // The player's own copy is not written again.
    EXPECT_EQ(DispatchNetMessage(1, Message(8203, 10, Values({-1}))), 0);
    EXPECT_EQ(record[10], 0);
}

// Another player's examine reaches the inventory, which has nothing to do for it in a game of
// one player: the game state, the examined and the held item stay as they were.
TEST_F(AppNetMessagesTest, AnotherPlayersExamineChangesNothingHere) {
    Inventory inventory;
    // Installs the local inventory as pgInventory for this test only, so the dispatcher's examine
    // reaches an object whose state the test can read.
    testkit::ScopedInstall<Inventory> install(pgInventory, &inventory);
    inventory.heldItem = 3;
    const std::vector<uint8_t> before(gGameState.Record(), gGameState.Record() + kGameStateSize);
    const int examined = inventory.ExaminedItem();
    EXPECT_EQ(DispatchNetMessage(0, Message(20505, 44)), 1);
    EXPECT_EQ(std::vector<uint8_t>(gGameState.Record(), gGameState.Record() + kGameStateSize),
              before);
    EXPECT_EQ(inventory.ExaminedItem(), examined);
    EXPECT_EQ(inventory.heldItem, 3);
}

// A dialog of no puzzle kind that happens to carry the id a message names.
class PlainDialog : public Dialog {
public:
    // Built from the chat template, so its id is kChatTemplate; the test asserts this before
    // relying on it.
    PlainDialog() : Dialog(kChatTemplate, nullptr, nullptr) {}
};

// The messages name the dialog's own id as the window, under each puzzle kind and under two other
// kind values, and the dialog must not be ended by any of them.
TEST_F(AppNetMessagesTest, PuzzleMessagesReachOnlyWindowsOfTheNamedKind) {
    PlainDialog dialog;
    (void)dialog.DoModeless(0);
    const int id = dialog.GetID();
    ASSERT_EQ(id, kChatTemplate);
    // An end message would end a puzzle screen; the plain dialog must stay open under both kinds
    // and for an id no window has.
    for (int kind : {kNetPuzzleDialog, kNetPuzzleJigsaw, 2, -1}) {
        (void)DispatchNetMessage(0, Message(36903, kind, Values({0, id, 0, 0, 0, 0, 0})));
        EXPECT_FALSE(dialog.IsEnded()) << kind;
    }
    (void)DispatchNetMessage(0, Message(36903, 0, Values({0, id + 1})));
    EXPECT_FALSE(dialog.IsEnded());
}

// With no strip, chat and host messages still count as handled, returning 1, and must not create a
// strip.
TEST_F(AppNetMessagesTest, ChatMessagesWithoutAStripDoNothing) {
    ASSERT_EQ(pgChatDlg, nullptr);
    EXPECT_EQ(DispatchNetMessage(0, Message(4100, 0, Text("hello"))), 1);
    EXPECT_EQ(DispatchNetMessage(0, Message(8201, 0)), 1);
    EXPECT_EQ(pgChatDlg, nullptr);
    // The console's calls find no strip either.
    ScopedGameServices services;
    GetGameScreenHost().ShowChatDialog();
    GetGameScreenHost().ToggleChatDialog();
    GetGameScreenHost().HideChatDialog();
    EXPECT_EQ(pgChatDlg, nullptr);
}

TEST_F(AppNetMessagesTest, TheConsoleCallsShowHideAndToggleTheStrip) {
    ScopedGameServices services;
    ASSERT_EQ(CreateChatDlg(), 1);
    // Hiding first fixes a known state, so each toggle after it must flip the visibility.
    GetGameScreenHost().HideChatDialog();
    EXPECT_FALSE(pgChatDlg->IsVisible());
    GetGameScreenHost().ToggleChatDialog();
    EXPECT_TRUE(pgChatDlg->IsVisible());
    GetGameScreenHost().ToggleChatDialog();
    EXPECT_FALSE(pgChatDlg->IsVisible());
    GetGameScreenHost().ShowChatDialog();
    EXPECT_TRUE(pgChatDlg->IsVisible());
}

TEST_F(AppNetMessagesTest, ChatMessagesReachTheStrip) {
    ASSERT_EQ(CreateChatDlg(), 1);
    ASSERT_NE(pgChatDlg, nullptr);
    EXPECT_EQ(DispatchNetMessage(0, Message(4100, 0, Text("hello"))), 1);
    EXPECT_EQ(DispatchNetMessage(0, Message(8199, 0)), 1);
    // The waiting message from player 0 sets the strip's turn state.
    EXPECT_EQ(pgChatDlg->TurnState(), ChatDlg::kWaiting);
    // The player's own requestable message is ignored, so the turn state stays at waiting.
    EXPECT_EQ(DispatchNetMessage(1, Message(8200, 0)), 0);
    EXPECT_EQ(pgChatDlg->TurnState(), ChatDlg::kWaiting);
    ListBox* list = pgChatDlg->List();
    ASSERT_NE(list, nullptr);
    // Only the chat message adds a line; the waiting message changes the turn state but adds no
    // list entry.
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_STREQ(list->ItemText(0), "hello");
    // The lost connection's box is answered; the strip is gone after it.
    std::string text, caption;
    // Captures the text and caption of the box that the lost connection shows, so the test can
    // check them after the dispatch.
    AnswerBox(&text, &caption);
    EXPECT_EQ(DispatchNetMessage(0, Message(12301, 0)), 1);
    EXPECT_EQ(text, kNetLostText);
    EXPECT_EQ(caption, kNetLostCaption);
    EXPECT_EQ(pgChatDlg, nullptr);
}

}  // namespace
