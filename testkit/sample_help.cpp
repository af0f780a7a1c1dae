// The sample game's help file: the contents page and one short page for every screen's topic,
// with links between them, and a few search topics.
#include <map>

#include "testkit/help_file_writer.h"
#include "testkit/sample_game.h"

namespace testkit {

// Builds the help topics in a map keyed by topic number and passes it to WriteHelpFile; a link is
// written "^text^" plus the four-digit number of its target, and every number linked here (0030,
// 0060, 0160, 0743, 0900 and the rest) is a key of the map.
std::vector<uint8_t> SampleHelpFile() {
    // The link back to topic 30, the contents; it is added to every page that 'page' makes, so
    // only the contents itself lacks it.
    const char* const back = "\n^Back to the contents^0030\n";
    // Makes an ordinary page: the text with the back link after it, and the same last field, 1,
    // that the contents topic uses.
    auto page = [&](const char* title, std::string text) {
        return HelpTopic{title, text + back, 1};
    };
    // The std::map keeps the topics sorted by number, so WriteHelpFile receives them in ascending
    // order whatever order they are listed in here; for example, 500 to 502 come after 390 and
    // before 710. Topics 500 to 502 are the search topics, their titles listing words after '|',
    // and each one links on to its full page.
    std::map<int, HelpTopic> topics = {
        {30,
         {"Contents",
          "\\*Wardhall Help\n"
          "Press F1 on any screen for help about it.\n"
          "\\*Playing\n"
          "^The console^0060\n"
          "^Moving about^0090\n"
          "^Things you can do^0100\n"
          "^What you carry^0110\n"
          "^Conversations^0150\n"
          "^Travelling^0270\n"
          "^The notebook^0390\n"
          "^The video phone^0743\n"
          "^Puzzles^0900\n"
          "\\*Games\n"
          "^Starting a new game^0080\n"
          "^Saving a game^0160\n"
          "^Loading a game^0240\n"
          "^Hints^0190\n"
          "\\*Settings\n"
          "^Brightness^0710\n"
          "^Sound^0720\n"
          "^Keys^0730\n"
          "^Display^0740\n"
          "Keys|F1 help|F4 hints\n",
          1}},
        {60, page("The console",
                  "The console at the top of the screen holds the game's "
                  "buttons: new game, load, save, hints, settings, help and quit.")},
        {80, page("Starting a new game", "Type your name and choose how hard the game is.")},
        {90, page("Moving about", "Use the arrow keys or the movement panel to walk and turn.")},
        {100, page("Things you can do", "Click on a thing to choose what to do with it.")},
        {110, page("What you carry", "The inventory holds what you have picked up.")},
        {150, page("Conversations", "Click one of the replies to answer.")},
        {160, page("Saving a game", "Give the game a name and press Save.")},
        {190, page("Hints", "Hints tell you what to try next, a little at a time.")},
        {240, page("Loading a game", "Choose a saved game and press Load.")},
        {270, page("Travelling",
                   "Push the pointer against the left edge of the screen and hold it there: the "
                   "travel panel slides in with the places you know. The arrows and the slider "
                   "scroll them. Click a place to see it, then double-click it or press Go to go "
                   "there at once. Move the pointer away and the panel closes again. The padlock "
                   "leaves a strip of the panel at the edge; the double arrow opens it again. "
                   "At times the story opens the panel itself, and you must choose where to go.")},
        {390, page("The notebook", "The notebook keeps what you have learnt.")},
        {710, page("Brightness", "Move the slider until the grey steps can all be told apart.")},
        {720, page("Sound", "Set the loudness of speech, sound effects and music.")},
        {730, page("Keys", "Choose the keys you move with.")},
        {740, page("Display", "Choose the screen size and the detail of the pictures.")},
        {743, page("The video phone",
                   "Pick a name and press Dial to call, or press Message to hear what was left.")},
        {500,
         page("Saving|save|store", "Press F2 or the console's save button.\n^Saving a game^0160")},
        {501, page("Loading|load|restore",
                   "Press F3 or the console's load button.\n^Loading a game^0240")},
        {502, page("Hints|help|stuck", "Press F4 when you are stuck.\n^Hints^0190")},
    };
    // Each puzzle screen asks for a topic of its own between 900 and 930.
    for (int topic = 900; topic <= 930; ++topic)
        topics.emplace(topic, page("Puzzles", "Press F4 for a hint, or Exit to leave the puzzle."));
    // All 31 puzzle topics, 900 to 930, are in the map by now: emplace would leave an existing key
    // untouched, but none of these numbers is listed above.
    return WriteHelpFile(topics);
}

}  // namespace testkit
