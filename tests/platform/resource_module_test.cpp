/*
 * Tests plat's in-memory ResourceModule and the Win32-style calls over it. Strings are kept in
 * RT_STRING blocks of 16 ids, and typed entries are found by number or by case-free name. A
 * serialized container must round-trip byte for byte and reject damaged input. LoadLibrary reads
 * such a container from a file, and SetProgramModule installs the module GetModuleHandle(nullptr)
 * returns.
 */
#include "platform/resource_module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/debug_output.h"

namespace {

using namespace plat;

// Ids 15 and 16 fall in neighbouring string blocks and 47 is the last id of the block for 32-47.
// The other entries use a number name, a text name and a predefined type.
ResourceModule SmallModule() {
    ResourceModule module;
    module.SetString(16002, "Only one copy of the game can be run at a time.");
    module.SetString(15, "last of block 0");
    module.SetString(16, "first of block 1");
    module.SetString(47, "caf\xE9 \x93quoted\x94");  // 8-bit text beyond ASCII
    module.Add("TARNFONT", 30008, {1, 2, 3});
    module.Add("tga", "Logo", {4, 5});
    module.Add(RT_DIALOG, 2, {6});
    return module;
}

TEST(ResourceModuleTest, LoadStringCopiesAtMostBufferMinusOne) {
    const ResourceModule module = SmallModule();
    struct Case {
        uint32_t id;
        int bufferMax;
        int result;
        const char* text;
    } cases[] = {
        {16002, 512, 47, "Only one copy of the game can be run at a time."},
        {16002, 5, 4, "Only"},
        {16002, 1, 0, ""},
        {15, 64, 15, "last of block 0"},
        {16, 64, 16, "first of block 1"},
        {47, 64, 13, "caf\xE9 \x93quoted\x94"},
        {14, 64, 0, ""},     // a missing id in a block that exists
        {16003, 64, 0, ""},  // a block that does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char buffer[512];
        // Filled with 'x' so STREQ proves a terminator was written, also for the missing ids that
        // return 0.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(LoadString(&module, c.id, buffer, c.bufferMax), c.result);
        EXPECT_STREQ(buffer, c.text);
    }
    char untouched = 'x';
    // bufferMax 0 leaves even the first byte untouched, and a null module gives 0.
    EXPECT_EQ(LoadString(&module, 16002, &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(LoadString(nullptr, 16002, &untouched, 1), 0);
}

TEST(ResourceModuleTest, StringBlocksKeepTheSystemsLayout) {
    ResourceModule module;
    module.SetString(33, "AB");
    // Block 3 holds ids 32-47, so a block's number is id / 16 + 1.
    const ResourceEntry* block = module.Find(RT_STRING, 3);  // ids 32-47
    ASSERT_NE(block, nullptr);
    // Each of the 16 slots is a 16-bit length followed by that many 16-bit characters, low byte
    // first. An empty slot is 2 zero bytes and "AB" is 6, so the block is 2 + 6 + 28 = 36 bytes.
    std::vector<uint8_t> expected(2, 0);  // id 32: empty
    expected.insert(expected.end(), {2, 0, 'A', 0, 'B', 0});
    expected.resize(expected.size() + 14 * 2, 0);  // ids 34-47: empty
    EXPECT_EQ(block->data, expected);
    // Emptying the only string in the block drops the whole block.
    module.SetString(33, "");
    EXPECT_EQ(module.Find(RT_STRING, 3), nullptr);
    EXPECT_FALSE(module.SetString(0x100000, "beyond"));
}

TEST(ResourceModuleTest, FindsByNumberOrNameWithoutRegardToCase) {
    const ResourceModule module = SmallModule();
    // The name comes before the type; both compare without regard to case.
    HRSRC font = FindResource(&module, 30008, "tarnfont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(SizeofResource(&module, font), 3u);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(&module, font)));
    EXPECT_EQ(bytes[2], 3);
    EXPECT_NE(FindResource(&module, "LOGO", "TGA"), nullptr);
    // "#2" names the number 2, while "2" is a text name and does not match the numbered dialog.
    EXPECT_NE(FindResource(&module, "#2", RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(&module, "2", RT_DIALOG), nullptr);  // a name, not the number
    EXPECT_EQ(FindResource(&module, 30008, "AAFONT"), nullptr);
    EXPECT_EQ(FindResource(nullptr, 30008, "TARNFONT"), nullptr);
    EXPECT_EQ(SizeofResource(&module, nullptr), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(ResourceModuleTest, ContainerRoundTrips) {
    const ResourceModule module = SmallModule();
    const std::vector<uint8_t> bytes = module.Serialize();
    auto copy = ResourceModule::Deserialize(bytes.data(), bytes.size());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Count(), module.Count());
    for (const ResourceEntry* entry : module.Entries()) {
        const ResourceEntry* other = copy->Find(entry->type, entry->name);
        ASSERT_NE(other, nullptr) << entry->name.ToString();
        EXPECT_EQ(other->data, entry->data);
    }
    // Serializing the copy gives the same bytes, so entry order and encoding match on both sides.
    EXPECT_EQ(copy->Serialize(), bytes);
}

TEST(ResourceModuleTest, DamagedContainersAreRefused) {
    const std::vector<uint8_t> good = SmallModule().Serialize();
    ScopedDebugCapture capture;
    // Every cut short of the whole fails, as does a byte too many.
    for (size_t size = 0; size < good.size(); ++size) {
        EXPECT_EQ(ResourceModule::Deserialize(good.data(), size), nullptr) << size;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(ResourceModule::Deserialize(longer.data(), longer.size()), nullptr);
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    EXPECT_EQ(ResourceModule::Deserialize(badMagic.data(), badMagic.size()), nullptr);
    std::vector<uint8_t> hugeCount = good;
    // Bytes 8 to 11 hold the entry count; all 0xFF claims far more entries than the data holds.
    hugeCount[8] = hugeCount[9] = hugeCount[10] = hugeCount[11] = 0xFF;
    EXPECT_EQ(ResourceModule::Deserialize(hugeCount.data(), hugeCount.size()), nullptr);
    // The same entry twice.
    ResourceModule one;
    one.Add(RT_RCDATA, 1, {9});
    std::vector<uint8_t> twice = one.Serialize();
    // Byte 8 is set to 2 as the count, and the single entry, which follows the 12-byte header, is
    // appended a second time.
    twice[8] = 2;
    const std::vector<uint8_t> entry(twice.begin() + 12, twice.end());
    twice.insert(twice.end(), entry.begin(), entry.end());
    EXPECT_EQ(ResourceModule::Deserialize(twice.data(), twice.size()), nullptr);
    EXPECT_TRUE(capture.Contains("resource container"));
}

TEST(ResourceModuleTest, LoadLibraryReadsAContainerFile) {
    // The process id in the name keeps parallel runs apart.
    const auto path = std::filesystem::temp_directory_path() /
                      ("wardhall-module-" + std::to_string(getpid()) + ".wres");
    {
        const std::vector<uint8_t> bytes = SmallModule().Serialize();
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before LoadLibrary.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    HMODULE module = LoadLibrary(path.c_str());
    ASSERT_NE(module, nullptr);
    char text[64];
    EXPECT_EQ(LoadString(module, 16, text, sizeof(text)), 16);
    EXPECT_TRUE(FreeLibrary(module));
    // FreeLibrary refuses the program's own module.
    EXPECT_FALSE(FreeLibrary(GetModuleHandle(nullptr)));  // the program's own stays
    std::filesystem::remove(path);
    ScopedDebugCapture capture;
    // Once the file is gone, LoadLibrary fails and logs, as it does for a null path.
    EXPECT_EQ(LoadLibrary(path.c_str()), nullptr);
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
}

TEST(ResourceModuleTest, ProgramModuleIsWhatWasInstalled) {
    auto installed = std::make_unique<ResourceModule>(SmallModule());
    const ResourceModule* raw = installed.get();
    // SetProgramModule returns the module it replaces, which is put back at the end so later tests
    // see the program module as before.
    auto previous = SetProgramModule(std::move(installed));
    EXPECT_EQ(GetModuleHandle(nullptr), raw);
    EXPECT_EQ(GetModuleHandle("other.dll"), nullptr);
    SetProgramModule(std::move(previous));
    EXPECT_NE(GetModuleHandle(nullptr), nullptr);  // an empty module when none is installed
}

}  // namespace
