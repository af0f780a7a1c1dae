/*
 * Reads the string ids the program names in windows/string_ids.h and keeps a scoped copy of the
 * program's string table, installed as pgRes, to which a test can add only ids the program leaves
 * free. ReadNamedStringIds matches lines with a regex, keeps them in file order, then turns each
 * ...First/...Last pair into one range and drops the Base and Last names. AddGameText checks the
 * id against every range before it sets the text in module_.
 */
#include "testkit/program_strings.h"

#include <fstream>
#include <map>
#include <regex>

#include "core/program_resources.h"
#include "testkit/build_paths.h"

namespace testkit {

std::vector<NamedStringIds> ReadNamedStringIds(std::string* error) {
    static const std::regex kLine(R"(^inline constexpr int (kStr\w+) = (\d+);(\s*//.*)?$)");
    std::ifstream in(std::string(kWardhallSourceDir) + "/windows/string_ids.h");
    std::map<std::string, int> ids;
    std::vector<std::string> order;
    std::string line;
    while (std::getline(in, line)) {
        // Whole-line comments and lines without "kStr" are skipped. Any other line must match the
        // pattern exactly, or the whole read fails.
        if (line.find("kStr") == std::string::npos || line.rfind("//", 0) == 0) continue;
        std::smatch match;
        if (!std::regex_match(line, match, kLine)) {
            if (error != nullptr) *error = line;
            return {};
        }
        // A name declared twice keeps its later value in ids but appears twice in order, so it
        // gives two entries.
        ids[match[1]] = std::stoi(match[2]);
        order.push_back(match[1]);
    }
    std::vector<NamedStringIds> named;
    auto endsWith = [](const std::string& s, std::string_view tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const std::string& name : order) {
        if (endsWith(name, "Base") || endsWith(name, "Last")) continue;
        NamedStringIds entry{name, ids[name], ids[name], false};
        if (endsWith(name, "First")) {
            // Drops the five letters of "First", so kStrFooFirst looks up kStrFooLast.
            const auto last = ids.find(name.substr(0, name.size() - 5) + "Last");
            if (last != ids.end())
                entry.last = last->second;
            else
                entry.toGap = true;
        }
        named.push_back(entry);
    }
    if (named.empty() && error != nullptr) *error = "no names read";
    return named;
}

ScopedProgramStrings::ScopedProgramStrings() {
    ok_ = InstallProgramResources();
    module_ = *plat::GetModuleHandle(nullptr);
    res_ = std::make_unique<Resource32>(&module_);
    install_.emplace(pgRes, res_.get());
}

bool ScopedProgramStrings::AddGameText(int id, std::string_view text) {
    // Read once, on the first call. An empty list then refuses every id for the rest of the
    // process.
    static const std::vector<NamedStringIds> kNamed = ReadNamedStringIds();
    if (kNamed.empty()) return false;  // the list cannot be read: nothing is known to be free
    const plat::ResourceModule& shipped = *plat::GetModuleHandle(nullptr);
    std::string unused;
    for (const NamedStringIds& named : kNamed) {
        int last = named.last;
        if (named.toGap) {
            // A First with no Last grows while the shipped table has a string at the next id. With
            // First 200 and strings at 201 and 202 but not 203, the range is 200..202.
            while (shipped.GetString(static_cast<uint32_t>(last + 1), unused))
                ++last;
        }
        if (id >= named.first && id <= last) return false;
    }
    return module_.SetString(static_cast<uint32_t>(id), text);
}

}  // namespace testkit
