/*
 * Looks up the items of dialog templates in the .rc scripts under the source tree's resources
 * folder. Items reads every script once, on first use, and keeps each CONTROL line that follows a
 * "<number> DIALOG" header, together with that dialog number. TemplateControl finds an item by
 * dialog and id, TemplateControlAt by dialog and position. Both re-run Split on the stored caption
 * at each call, which separates key:value words from the plain text.
 */
#include "tests/screens/program_texts.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/shipped_string.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

// One item line: CONTROL "caption", id, CLASS, styles, x, y, w, h.
bool ReadControlLine(const std::string& line, std::string& caption, int& id) {
    // The offset of 9 is the length of `CONTROL "`. The caption runs to the next quote, so it
    // cannot hold one. The id must follow a comma, and >> skips spaces: `CONTROL "Go x:4", 12,
    // BUTTON` gives caption "Go x:4" and id 12.
    const size_t open = line.find("CONTROL \"");
    if (open == std::string::npos) return false;
    const size_t first = open + 9;
    const size_t close = line.find('"', first);
    if (close == std::string::npos) return false;
    caption = line.substr(first, close - first);
    std::istringstream rest(line.substr(close + 1));
    char comma = 0;
    return static_cast<bool>(rest >> comma >> id) && comma == ',';
}

TemplateItem Split(const std::string& caption) {
    TemplateItem item;
    item.found = true;
    std::istringstream words(caption);
    std::string word;
    int placed = 0;
    while (words >> word) {
        // A key is one of the listed letters, in either case, then a colon and at least one more
        // character. "x:" alone stays text.
        const bool key =
            word.size() > 2 && word[1] == ':' &&
            std::string("xywhfsnadoij")
                    .find(static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])))) !=
                std::string::npos;
        if (!key) {
            item.text += (item.text.empty() ? "" : " ") + word;
            continue;
        }
        // std::stoi throws when a numeric key has no leading number, e.g. "x:abc".
        const std::string value = word.substr(2);
        switch (std::tolower(static_cast<unsigned char>(word[0]))) {
            case 'x':
                item.x = std::stoi(value);
                placed |= 1;
                break;
            case 'y':
                item.y = std::stoi(value);
                placed |= 2;
                break;
            case 'w':
                item.width = std::stoi(value);
                placed |= 4;
                break;
            case 'h':
                item.height = std::stoi(value);
                placed |= 8;
                break;
            case 'f':
                item.library = value;
                break;
            case 's':
                item.picture = value;
                break;
            case 'n':
                item.frames = std::stoi(value);
                break;
            // Keys a, d, o, i and j are dropped, going neither into the text nor into any field.
            default:
                break;
        }
    }
    // Bits 1, 2, 4 and 8 record x, y, w and h. "Start x:10 y:20 w:30 h:8" gives 15 and text
    // "Start", while a missing h gives 7 and leaves the item unplaced.
    item.placed = placed == 15;
    return item;
}

struct Line {
    int dialog;
    int id;
    std::string caption;
};

// Every item of every template, in the scripts' order.
const std::vector<Line>& Items() {
    // Built once, by a static local. Within a file, items follow its lines, but the order between
    // files is directory_iterator's, which the standard leaves unspecified.
    static const std::vector<Line> items = [] {
        std::vector<Line> all;
        for (const auto& entry :
             fs::directory_iterator(fs::path(WARDHALL_SOURCE_DIR) / "resources")) {
            if (entry.path().extension() != ".rc") continue;
            std::ifstream in(entry.path());
            std::string line;
            // Reset for each file, so CONTROL lines before that file's first DIALOG header are
            // skipped.
            int dialog = -1;
            while (std::getline(in, line)) {
                std::istringstream words(line);
                int number = 0;
                std::string keyword;
                if (words >> number >> keyword && keyword == "DIALOG") {
                    dialog = number;
                    continue;
                }
                std::string caption;
                int id = 0;
                if (dialog >= 0 && ReadControlLine(line, caption, id))
                    all.push_back({dialog, id, caption});
            }
        }
        return all;
    }();
    return items;
}

}  // namespace

// The first match wins. Split marks any match as found; otherwise the result is a
// default-constructed TemplateItem.
TemplateItem TemplateControl(int dialog, int id) {
    for (const Line& line : Items())
        if (line.dialog == dialog && line.id == id) return Split(line.caption);
    return {};
}

TemplateItem TemplateControlAt(int dialog, int x, int y) {
    for (const Line& line : Items()) {
        if (line.dialog != dialog) continue;
        const TemplateItem item = Split(line.caption);
        // Only items with all four of x, y, w and h can match a position, the first one in Items
        // order.
        if (item.placed && item.x == x && item.y == y) return item;
    }
    return {};
}

std::string ShippedText(int id) {
    return testkit::ShippedString(id);
}

}  // namespace screens
