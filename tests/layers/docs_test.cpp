// The documents stay findable and true to the tree: every page of docs/ is in the architecture
// index, every source a page names in back quotes (`core/file_manager.h`,
// `graphics/font.{h,cpp}`) exists, and so does every function it names in back quotes with its
// parentheses (`NotBuiltYet(what)`, `Dialog::Item<T>(id)`).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "testkit/build_paths.h"
#include "testkit/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> Pages(const fs::path& root) {
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        if (entry.is_regular_file() && entry.path().extension() == ".md")
            pages.push_back(entry.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The pages of docs/ that docs/ARCHITECTURE.md does not name in back quotes.
std::vector<std::string> PagesNotInTheIndex(const fs::path& root) {
    const std::string index = ReadAll(root / "docs/ARCHITECTURE.md");
    std::vector<std::string> missing;
    for (const fs::path& page : Pages(root)) {
        const std::string name = page.filename().string();
        if (name == "ARCHITECTURE.md") continue;
        if (index.find("`" + name + "`") == std::string::npos) missing.push_back(name);
    }
    return missing;
}

// "page:line: `path`" for every back-quoted source path of a page that does not exist.
std::vector<std::string> DeadSourcePaths(const fs::path& root) {
    static const std::regex kQuoted(
        "`([A-Za-z0-9_][A-Za-z0-9_./-]*/[A-Za-z0-9_.-]+)\\.(h|cpp|\\{h,cpp\\})`");
    std::vector<std::string> dead;
    for (const fs::path& page : Pages(root)) {
        std::ifstream in(page);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            for (std::sregex_iterator it(line.begin(), line.end(), kQuoted), end; it != end; ++it) {
                const std::string stem = (*it)[1];
                const std::string ext = (*it)[2];
                std::vector<std::string> files;
                if (ext == "{h,cpp}")
                    files = {stem + ".h", stem + ".cpp"};
                else
                    files = {stem + "." + ext};
                for (const std::string& file : files)
                    if (!fs::exists(root / file))
                        dead.push_back(page.filename().string() + ":" + std::to_string(number) +
                                       ": `" + file + "`");
            }
        }
    }
    return dead;
}

// Every identifier written in the tree's C++ sources and their file names (build trees and
// hidden folders left out).
struct SourceNames {
    std::unordered_set<std::string> words;
    std::unordered_set<std::string> files;
};

SourceNames ReadSourceNames(const fs::path& root) {
    static const std::regex kWord("[A-Za-z_][A-Za-z0-9_]*");
    SourceNames names;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with(".") || name.starts_with("build"))) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        names.files.insert(name);
        const std::string text = ReadAll(it->path());
        for (std::sregex_iterator w(text.begin(), text.end(), kWord), end; w != end; ++w)
            names.words.insert(w->str());
    }
    return names;
}

// "page:line: `Name(`" for every back-quoted call (a name, maybe qualified or with template
// arguments, then an opening parenthesis) whose last name no source of the tree writes, and
// "page:line: `name.h`" for every back-quoted source file named without its folder that no
// folder holds.
std::vector<std::string> DeadNames(const fs::path& root) {
    static const std::regex kBareFile("`([A-Za-z0-9_]+\\.(?:h|cpp))`");
    static const std::regex kCall(
        "`(?:[A-Za-z_][A-Za-z0-9_]*::)*([A-Za-z_][A-Za-z0-9_]*)(?:<[^`>]*>)?\\(");
    const SourceNames names = ReadSourceNames(root);
    std::vector<std::string> dead;
    for (const fs::path& page : Pages(root)) {
        std::ifstream in(page);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            for (std::sregex_iterator it(line.begin(), line.end(), kCall), end; it != end; ++it) {
                const std::string name = (*it)[1];
                if (!names.words.contains(name))
                    dead.push_back(page.filename().string() + ":" + std::to_string(number) + ": `" +
                                   name + "(`");
            }
            for (std::sregex_iterator it(line.begin(), line.end(), kBareFile), end; it != end;
                 ++it) {
                const std::string name = (*it)[1];
                if (!names.files.contains(name))
                    dead.push_back(page.filename().string() + ":" + std::to_string(number) + ": `" +
                                   name + "`");
            }
        }
    }
    return dead;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(DocsTest, EveryPageIsInTheArchitectureIndex) {
    const std::vector<std::string> missing = PagesNotInTheIndex(WARDHALL_SOURCE_DIR);
    EXPECT_TRUE(missing.empty()) << Joined(missing);
}

TEST(DocsTest, EverySourceAPageNamesExists) {
    const std::vector<std::string> dead = DeadSourcePaths(WARDHALL_SOURCE_DIR);
    EXPECT_TRUE(dead.empty()) << Joined(dead);
}

TEST(DocsTest, EveryFunctionAndFileAPageNamesExists) {
    const std::vector<std::string> dead = DeadNames(WARDHALL_SOURCE_DIR);
    EXPECT_TRUE(dead.empty()) << Joined(dead);
}

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The checks themselves, on a small tree with one fault of each kind.
TEST(DocsTest, PlantedFaultsAreFoundByPageAndLine) {
    testkit::ScopedTempDir dir;
    const fs::path root = dir.Path();
    Write(root / "core/real.h", "");
    Write(root / "core/pair.h", "");
    Write(root / "docs/ARCHITECTURE.md", "| `indexed.md` | a page |\n");
    Write(root / "docs/indexed.md",
          "See `core/real.h` and `core/gone.h`.\n\n`core/pair.{h,cpp}`, `fuzz/<name>.cpp`\n");
    Write(root / "docs/orphan.md", "Mentions indexed.md but is not itself indexed.\n");
    EXPECT_EQ(PagesNotInTheIndex(root), std::vector<std::string>{"orphan.md"});
    const std::vector<std::string> expected = {"indexed.md:1: `core/gone.h`",
                                               "indexed.md:3: `core/pair.cpp`"};
    EXPECT_EQ(DeadSourcePaths(root), expected);
}

TEST(DocsTest, PlantedDeadFunctionsAndFilesAreFoundByPageAndLine) {
    testkit::ScopedTempDir dir;
    const fs::path root = dir.Path();
    Write(root / "core/real.h",
          "class Real {\n    template <class T> T* Item(int id);\n    void Run();\n};\n");
    Write(root / "docs/ARCHITECTURE.md", "");
    Write(root / "docs/page.md",
          "`Real::Run()` and `Gone(3)`\n`Dialog::Item<T>(id)`, `Real::Walk()`, `Run` alone\n");
    Write(root / "docs/files.md", "`real.h` and `gone.cpp`\n");
    const std::vector<std::string> expected = {"files.md:1: `gone.cpp`", "page.md:1: `Gone(`",
                                               "page.md:2: `Walk(`"};
    EXPECT_EQ(DeadNames(root), expected);
}

}  // namespace
