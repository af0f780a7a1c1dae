// The program's own string table as the tests read it: the ids the program names in it (read
// from windows/string_ids.h) and a scoped copy of the shipped table installed as pgRes, to which
// a test may add only the texts the game's data brings (an item's name, a topic's text).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_module.h"
#include "testkit/scoped_install.h"
#include "windows/resource32.h"

namespace testkit {

// One name of windows/string_ids.h: a single id (first == last), a First/Last pair (every id
// between them), or a First alone, which starts a run up to the first missing id (toGap).
struct NamedStringIds {
    std::string name;
    int first = 0;
    int last = 0;
    bool toGap = false;
};

// Every name of windows/string_ids.h but the ...Base ones. Empty, with the line in 'error',
// when a line naming a kStr id does not read as "inline constexpr int kStrName = number;".
std::vector<NamedStringIds> ReadNamedStringIds(std::string* error = nullptr);

class ScopedProgramStrings {
public:
    ScopedProgramStrings();
    ScopedProgramStrings(const ScopedProgramStrings&) = delete;
    ScopedProgramStrings& operator=(const ScopedProgramStrings&) = delete;

    // False when the program's resources could not be installed.
    bool Ok() const { return ok_; }
    // Adds a text the game's data would bring. False, and nothing added, for an id the program
    // names itself: a test reads those as the program ships them.
    [[nodiscard]] bool AddGameText(int id, std::string_view text);

private:
    bool ok_ = false;
    plat::ResourceModule module_;
    std::unique_ptr<Resource32> res_;
    std::optional<ScopedInstall<Resource32>> install_;
};

}  // namespace testkit
