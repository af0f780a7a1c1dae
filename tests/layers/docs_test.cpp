// The documents stay findable and true to the tree: every page of docs/ is in the architecture
// index, every folder a row of the index names holds sources, every source a page names in back
// quotes (`core/file_manager.h`, `graphics/font.{h,cpp}`) exists, and so does every name it
// writes in back quotes, called or not (`NotBuiltYet(what)`, `Dialog::Item<T>(id)`,
// `ByteWriter`, `FileManager::Open`): each part is written in a source, a build file or a
// script, and a member is written where its class is.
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

// Whether a folder holds, at any depth, a source file: C++ or a resource script.
bool HoldsSource(const fs::path& folder) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".rc")) return true;
    }
    return false;
}

// "ARCHITECTURE.md:line: `folder/`" for every top-level folder that a table row of the index
// names in back quotes and that holds no source file, unless the row says the folder holds only
// its README: a folder the layout describes that has nothing in it.
std::vector<std::string> FoldersWithoutSources(const fs::path& root) {
    static const std::regex kFolder("`([A-Za-z0-9_]+)/`");
    std::vector<std::string> empty;
    std::ifstream in(root / "docs/ARCHITECTURE.md");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.starts_with("|") || line.find("README") != std::string::npos) continue;
        for (std::sregex_iterator it(line.begin(), line.end(), kFolder), end; it != end; ++it)
            if (!HoldsSource(root / (*it)[1].str()))
                empty.push_back("ARCHITECTURE.md:" + std::to_string(number) + ": `" +
                                (*it)[1].str() + "/`");
    }
    return empty;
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

bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The identifiers of a text.
std::unordered_set<std::string> WordsOf(const std::string& text) {
    std::unordered_set<std::string> words;
    for (size_t i = 0; i < text.size();) {
        if (!IsWordChar(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && IsWordChar(text[end]))
            ++end;
        if (!(text[i] >= '0' && text[i] <= '9')) words.insert(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// Every identifier written in the tree's C++ sources (build trees and hidden folders left out),
// in its build file and scripts, each source's text and words, and the sources' file names.
struct SourceNames {
    struct Source {
        std::string text;
        std::unordered_set<std::string> words;
    };
    std::unordered_set<std::string> words;
    std::unordered_set<std::string> files;
    std::vector<Source> sources;
};

SourceNames ReadSourceNames(const fs::path& root) {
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
        SourceNames::Source source{ReadAll(it->path()), {}};
        source.words = WordsOf(source.text);
        names.words.insert(source.words.begin(), source.words.end());
        names.sources.push_back(std::move(source));
    }
    // Targets, options and variables: the build files, the scripts and the CI's.
    std::vector<fs::path> others = {root / "CMakeLists.txt", root / "resources/CMakeLists.txt"};
    for (const char* folder : {"scripts", ".ci"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root / folder, error))
            if (entry.is_regular_file()) others.push_back(entry.path());
    }
    for (const fs::path& other : others) {
        const std::unordered_set<std::string> words = WordsOf(ReadAll(other));
        names.words.insert(words.begin(), words.end());
    }
    // The programs the build makes of a folder's files: bench_<name>, fuzz_<name>, test_<folder>.
    for (const auto& [folder, prefix] : {std::pair{"bench", "bench_"}, {"fuzz", "fuzz_"}}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root / folder, error))
            if (entry.path().extension() == ".cpp")
                names.words.insert(prefix + entry.path().stem().string());
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root / "tests", error))
        if (entry.is_directory()) names.words.insert("test_" + entry.path().filename().string());
    return names;
}

// Whether a source declares 'owner' (a class, struct, union, enum or namespace) and writes
// 'member', or writes "owner::member".
bool MemberIsWritten(const SourceNames& names, const std::string& owner,
                     const std::string& member) {
    for (const SourceNames::Source& source : names.sources) {
        if (!source.words.contains(owner) || !source.words.contains(member)) continue;
        if (source.text.find(owner + "::" + member) != std::string::npos) return true;
        for (const char* kind : {"class ", "struct ", "union ", "enum ", "namespace "}) {
            const std::string declared = kind + owner;
            for (size_t at = source.text.find(declared); at != std::string::npos;
                 at = source.text.find(declared, at + 1)) {
                // The definition, not a declaration ahead of it ("class Owner;").
                const size_t end = at + declared.size();
                const size_t next = source.text.find_first_not_of(" \t\n", end);
                if (!IsWordChar(source.text[end]) && next != std::string::npos &&
                    source.text[next] != ';')
                    return true;
            }
        }
    }
    return false;
}

// Names a page writes on purpose although no source spells them: pieces of the game that are
// not built, which the pages say so of, and benchmark counters made of a side's name and "_us".
const std::unordered_set<std::string> kNamedButNotWritten = {"PollMouseButtons", "ScanKeyboard",
                                                             "PolygonSpanMMX",   "malloc_us",
                                                             "read_settings_us", "read_bytes_us"};

// "page:line: `Name(`" for every back-quoted call whose last name no source writes,
// "page:line: `Name`" for every other back-quoted name (maybe qualified or with template
// arguments) of which a part is written nowhere, "page:line: `Owner::member`" for a member no
// source writes where its owner is, and "page:line: `name.h`" for every back-quoted source file
// named without its folder that no folder holds. A family (`WS_`) and a pattern (`fuzz_<name>`)
// are not names.
std::vector<std::string> DeadNames(const fs::path& root) {
    static const std::regex kBareFile("`([A-Za-z0-9_]+\\.(?:h|cpp))`");
    static const std::regex kName(
        "`((?:[A-Za-z_][A-Za-z0-9_]*::)*[A-Za-z_][A-Za-z0-9_]*)(?:<([^`>]*)>)?([(`])");
    static const std::regex kFamily("[A-Z0-9_]*_");
    static const std::regex kPlaceholder("[a-z]+");
    const SourceNames names = ReadSourceNames(root);
    std::vector<std::string> dead;
    for (const fs::path& page : Pages(root)) {
        std::ifstream in(page);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where =
                page.filename().string() + ":" + std::to_string(number) + ": ";
            for (std::sregex_iterator it(line.begin(), line.end(), kName), end; it != end; ++it) {
                const std::string name = (*it)[1];
                const bool call = (*it)[3] == "(";
                if (!call && ((*it)[2].matched ? std::regex_match((*it)[2].str(), kPlaceholder)
                                               : std::regex_match(name, kFamily)))
                    continue;
                std::vector<std::string> parts;
                for (size_t from = 0;;) {
                    const size_t colons = name.find("::", from);
                    parts.push_back(name.substr(from, colons - from));
                    if (colons == std::string::npos) break;
                    from = colons + 2;
                }
                if (call && !names.words.contains(parts.back())) {
                    dead.push_back(where + "`" + parts.back() + "(`");
                    continue;
                }
                const bool unwritten = std::any_of(parts.begin(), parts.end(), [&](const auto& p) {
                    return !names.words.contains(p) && !kNamedButNotWritten.contains(p);
                });
                if (unwritten)
                    dead.push_back(where + "`" + name + "`");
                else if (parts.size() >= 2 &&
                         !MemberIsWritten(names, parts[parts.size() - 2], parts.back()))
                    dead.push_back(where + "`" + parts[parts.size() - 2] + "::" + parts.back() +
                                   "`");
            }
            for (std::sregex_iterator it(line.begin(), line.end(), kBareFile), end; it != end;
                 ++it) {
                const std::string name = (*it)[1];
                if (!names.files.contains(name)) dead.push_back(where + "`" + name + "`");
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

TEST(DocsTest, EveryFolderTheIndexDescribesHoldsSources) {
    const std::vector<std::string> empty = FoldersWithoutSources(WARDHALL_SOURCE_DIR);
    EXPECT_TRUE(empty.empty()) << Joined(empty);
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

// A folder a row describes that holds only a README, or nothing, is found; one whose sources
// lie deeper, and one whose row says it holds only its README, are not.
TEST(DocsTest, PlantedFoldersWithoutSourcesAreFoundByLine) {
    testkit::ScopedTempDir dir;
    const fs::path root = dir.Path();
    Write(root / "code/deep/part.cpp", "");
    Write(root / "scripts/forms.rc", "");
    Write(root / "hollow/README.md", "Sources of something.\n");
    Write(root / "spare/README.md", "Nothing yet.\n");
    Write(root / "docs/ARCHITECTURE.md",
          "| folder | holds |\n|---|---|\n| `code/` | sources, `hollow/` beside them |\n"
          "| 2 | `scripts/`, `gone/` |\n| `spare/` | only its README |\nProse on `hollow/`.\n");
    const std::vector<std::string> expected = {"ARCHITECTURE.md:3: `hollow/`",
                                               "ARCHITECTURE.md:4: `gone/`"};
    EXPECT_EQ(FoldersWithoutSources(root), expected);
}

TEST(DocsTest, PlantedDeadFunctionsAndFilesAreFoundByPageAndLine) {
    testkit::ScopedTempDir dir;
    const fs::path root = dir.Path();
    Write(root / "core/real.h",
          "class Real {\n    template <class T> T* Item(int id);\n    void Run();\n"
          "    int count_;\n};\n");
    Write(root / "core/other.h", "class Real;\nclass Other {\n    int tag_;\n};\n");
    Write(root / "docs/ARCHITECTURE.md", "");
    Write(root / "docs/page.md",
          "`Real::Run()` and `Gone(3)`\n`Real::Item<T>(id)`, `Real::Walk()`, `Run` alone\n");
    Write(root / "docs/files.md", "`real.h` and `gone.cpp`\n");
    // Names without parentheses: a class, a member where its class is, a member of another
    // class, a name no source writes; families and patterns are passed over.
    Write(root / "docs/plain.md",
          "`Real`, `Real::count_`, `Real::tag_`, `Ghost`\n`WS_` and `fuzz_<name>`, `Real<T>`\n");
    const std::vector<std::string> expected = {"files.md:1: `gone.cpp`", "page.md:1: `Gone(`",
                                               "page.md:2: `Walk(`", "plain.md:1: `Real::tag_`",
                                               "plain.md:1: `Ghost`"};
    EXPECT_EQ(DeadNames(root), expected);
}

}  // namespace
