// The layers of the program: a source may include its own folder and the folders of lower
// layers, never a higher layer nor another folder of its own level; inside a folder no headers
// include each other in a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& LayerOfFolder() {
    static const std::map<std::string, int> kLayers = {
        {"platform", 1}, {"core", 2},   {"graphics", 3}, {"windows", 4},
        {"game", 5},     {"engine", 6}, {"media", 6},    {"interface", 7},
        {"puzzles", 7},  {"menus", 7},  {"app", 8},
    };
    return kLayers;
}

// Folders beside the layers that no layer may include.
bool IsBesideTheLayers(const std::string& folder) {
    return folder == "testkit" || folder == "tests" || folder == "tools" || folder == "bench" ||
           folder == "fuzz" || folder == "sample";
}

// "file:line: includes X" for every include of a layer source that its layer may not make.
std::vector<std::string> ForbiddenIncludes(const fs::path& root) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
    std::vector<std::string> found;
    for (const auto& [folder, layer] : LayerOfFolder()) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (!std::regex_search(line, match, kInclude)) continue;
                const std::string target = match[1];
                if (target == folder) continue;
                const auto it = LayerOfFolder().find(target);
                const bool allowed =
                    it != LayerOfFolder().end() ? it->second < layer : !IsBesideTheLayers(target);
                if (!allowed)
                    found.push_back(fs::relative(entry.path(), root).string() + ":" +
                                    std::to_string(number) + ": includes " + match[0].str());
            }
        }
    }
    return found;
}

// Each circle of headers of one layer folder that include one another, as "a.h -> b.h -> a.h"
// from its smallest name. Only headers count: a source file including its own header closes
// nothing.
std::vector<std::string> HeaderCycles(const fs::path& root) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+\.h)")re");
    std::set<std::string> cycles;
    for (const auto& [folder, layer] : LayerOfFolder()) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        std::map<std::string, std::vector<std::string>> includes;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".h")
                includes[fs::relative(entry.path(), root).generic_string()];
        for (auto& [header, targets] : includes) {
            std::ifstream in(root / header);
            std::string line;
            while (std::getline(in, line)) {
                std::smatch match;
                if (std::regex_search(line, match, kInclude) && includes.count(match[1].str()))
                    targets.push_back(match[1].str());
            }
        }
        // Depth first; an include of a header still on the path closes a circle.
        std::map<std::string, int> state;  // 1 on the path, 2 done
        std::vector<std::string> path;
        std::function<void(const std::string&)> visit = [&](const std::string& header) {
            state[header] = 1;
            path.push_back(header);
            for (const std::string& next : includes[header]) {
                if (state[next] == 0) {
                    visit(next);
                } else if (state[next] == 1) {
                    std::vector<std::string> circle(std::find(path.begin(), path.end(), next),
                                                    path.end());
                    std::rotate(circle.begin(), std::min_element(circle.begin(), circle.end()),
                                circle.end());
                    std::string text;
                    for (const std::string& h : circle)
                        text += h + " -> ";
                    cycles.insert(text + circle.front());
                }
            }
            path.pop_back();
            state[header] = 2;
        };
        for (const auto& [header, targets] : includes)
            if (state[header] == 0) visit(header);
    }
    return {cycles.begin(), cycles.end()};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(LayersTest, NoSourceIncludesAHigherLayerOrAFolderOfItsOwnLevel) {
    const std::vector<std::string> found = ForbiddenIncludes(WARDHALL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << Joined(found);
}

TEST(LayersTest, NoHeadersOfAFolderIncludeEachOtherInACircle) {
    const std::vector<std::string> found = HeaderCycles(WARDHALL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << Joined(found);
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The checker itself, on a small tree with one include of each kind.
TEST(LayersTest, PlantedIncludesAreFoundByFileAndLine) {
    testkit::ScopedTempDir dir;
    const fs::path root = dir.Path();
    Write(root / "core/a.cpp", "#include \"core/a.h\"\n#include \"platform/files.h\"\n");
    Write(root / "graphics/b.cpp", "#include <vector>\n\n  #include \"game/script_vm.h\"\n");
    Write(root / "engine/c.h", "#include \"media/music.h\"\n#include \"game/game_state.h\"\n");
    Write(root / "windows/d.cpp", "#include \"testkit/tga_writer.h\"\n");
    Write(root / "app/e.cpp", "#include \"puzzles/x.h\"\n#include \"interface/y.h\"\n");
    std::vector<std::string> found = ForbiddenIncludes(root);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "engine/c.h:1: includes #include \"media/music.h\"",
        "graphics/b.cpp:3: includes   #include \"game/script_vm.h\"",
        "windows/d.cpp:1: includes #include \"testkit/tga_writer.h\"",
    };
    EXPECT_EQ(found, expected);
}

// The circle checker on a small tree: a circle of three headers and one of two are found; a
// header included along two ways, a source including its own header and a header including
// itself through a source are not circles.
TEST(LayersTest, PlantedHeaderCirclesAreFound) {
    testkit::ScopedTempDir dir;
    const fs::path root = dir.Path();
    Write(root / "interface/b.h", "#pragma once\n#include \"interface/c.h\"\n");
    Write(root / "interface/c.h", "#include \"interface/a.h\"\n#include \"windows/w.h\"\n");
    Write(root / "interface/a.h", "#include \"interface/b.h\"\n");
    Write(root / "interface/a.cpp", "#include \"interface/a.h\"\n");
    Write(root / "interface/d.h", "#include \"interface/e.h\"\n#include \"interface/f.h\"\n");
    Write(root / "interface/e.h", "#include \"interface/f.h\"\n");
    Write(root / "interface/f.h", "#include <vector>\n");
    Write(root / "interface/f.cpp", "#include \"interface/f.h\"\n#include \"interface/d.h\"\n");
    Write(root / "game/x.h", "  #  include \"game/sub/y.h\"\n");
    Write(root / "game/sub/y.h", "#include \"game/x.h\"\n");
    Write(root / "windows/w.h", "#include \"interface/c.h\"\n");
    const std::vector<std::string> expected = {
        "game/sub/y.h -> game/x.h -> game/sub/y.h",
        "interface/a.h -> interface/b.h -> interface/c.h -> interface/a.h",
    };
    EXPECT_EQ(HeaderCycles(root), expected);
}

}  // namespace
