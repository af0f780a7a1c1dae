/*
 * Checks the helpers that map a flag word to its buttons, to the answer Enter gives and to the
 * answer Escape gives. It also checks that the headless back end answers message boxes from its
 * queued answers first and then with the default answer. Each request and its answer are kept in a
 * history and logged to debug output.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include "platform/debug_output.h"
#include "platform/headless_backend.h"

namespace {

using namespace plat;

// One row: the flags passed, the buttons expected in order, the answer Enter should give and the
// answer Escape should give.
struct ButtonCase {
    unsigned flags;
    std::vector<int> buttons;
    int enter;
    int escape;
};

TEST(MessageBoxTest, ButtonSetsAndTheirKeys) {
    // In every row Escape gives the last button. Enter gives the button chosen by the
    // default-button flag, or the first button when that flag names one the set lacks.
    const ButtonCase cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDNO},  // no third button: the first
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
    };
    for (const ButtonCase& c : cases) {
        // Prints the flags of the row that fails.
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(MessageBoxButtons(c.flags), c.buttons);
        EXPECT_EQ(MessageBoxDefaultAnswer(c.flags), c.enter);
        EXPECT_EQ(MessageBoxEscapeAnswer(c.flags), c.escape);
    }
}

TEST(MessageBoxTest, HeadlessAnswersFromItsScriptThenWithTheDefault) {
    auto headless = std::make_unique<HeadlessBackend>();
    HeadlessBackend& backend = *headless;
    // The scoped object owns the back end after the move, and the reference taken before it stays
    // usable while scoped lives.
    ScopedBackend scoped(std::move(headless));
    // There is only one scripted answer, so the first box gets IDNO and the next ones fall back to
    // the default, which is yes for MB_YESNO.
    backend.MessageBoxes().QueueAnswer(IDNO);
    ScopedDebugCapture capture;
    // Any non-null value will do, since only hasOwner is checked.
    struct HWND__* owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));
    EXPECT_EQ(MessageBox(owner, "Continue?", "Game In Progress", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Again?", "Game In Progress", MB_YESNO), IDYES);
    // Null text and caption are recorded as empty text and the caption "Error".
    EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK | MB_ICONERROR), IDOK);

    const auto shown = backend.MessageBoxes().History();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].request.hasOwner);
    EXPECT_EQ(shown[0].request.text, "Continue?");
    EXPECT_EQ(shown[0].request.caption, "Game In Progress");
    EXPECT_EQ(shown[0].answer, IDNO);
    EXPECT_FALSE(shown[1].request.hasOwner);
    EXPECT_EQ(shown[1].answer, IDYES);
    EXPECT_EQ(shown[2].request.text, "");
    EXPECT_EQ(shown[2].request.caption, "Error");  // the system's caption when none is given
    EXPECT_EQ(shown[2].request.flags, MB_OK | MB_ICONERROR);
    // The log line holds the quoted caption, the text, an arrow and the answer as a number.
    EXPECT_TRUE(capture.Contains("MessageBox \"Game In Progress\": Continue? -> 7"));
}

}  // namespace
