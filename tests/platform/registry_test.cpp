/*
 * Tests plat's registry calls, which keep keys and values in a text file of [ROOT\path] headers
 * followed by "name"="value" lines, with @ for the unnamed value. SetRegistryFile loads a file and
 * each set writes it back, so calling SetRegistryFile again acts as a new run that rereads what
 * was written. The fixture plants a file with one HKEY_CURRENT_USER key and one HKEY_LOCAL_MACHINE
 * key, installs it in SetUp and reinstalls the previous file in TearDown. The tests cover
 * case-free names, handles and access rights, size reporting, and refusals that leave an
 * unreadable, read-only or oversized file, and the values in memory, as they were.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "testkit/scoped_temp_dir.h"

namespace {

using testkit::ReadTextFile;
using testkit::WriteTextFile;

// Matches the HKEY_LOCAL_MACHINE header of the planted file.
constexpr const char* kRsxKey = "Software\\INTEL\\Realistic Sound Experience\\2.0";

class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = plat::GetRegistryFile();
        ASSERT_TRUE(WriteTextFile(file_,
                                  "[HKEY_CURRENT_USER\\Control Panel\\desktop]\n"
                                  "\"ScreenSaveActive\"=\"1\"\n"
                                  "\"ScreenSaveTimeOut\"=\"900\"\n"
                                  "\n"
                                  "[HKEY_LOCAL_MACHINE\\Software\\INTEL\\Realistic Sound "
                                  "Experience\\2.0]\n"
                                  "@=\"unnamed \\\"quoted\\\" \\\\ value\"\n"));
        plat::SetRegistryFile(file_);
    }
    void TearDown() override { plat::SetRegistryFile(previous_); }

    std::string Query(plat::HKEY key, const char* name, plat::LONG* result = nullptr) {
        uint8_t data[256] = {};
        uint32_t size = sizeof(data);
        uint32_t type = 0;
        const plat::LONG r = plat::RegQueryValueEx(key, name, nullptr, &type, data, &size);
        if (result) *result = r;
        if (r != plat::ERROR_SUCCESS) return "<none>";
        EXPECT_EQ(type, plat::REG_SZ);
        EXPECT_EQ(size, std::string(reinterpret_cast<char*>(data)).size() + 1);
        return reinterpret_cast<char*>(data);
    }

    testkit::ScopedTempDir dir_;
    std::string file_ = dir_.File("registry.txt");
    std::string previous_;
};

TEST_F(RegistryTest, OpensAndReadsPreloadedKeysWithoutRegardToCase) {
    plat::HKEY key = 0;
    // The path and, below, the value names match without regard to case.
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "control panel\\DESKTOP", 0,
                                 plat::KEY_READ, &key),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "screensaveactive"), "1");
    EXPECT_EQ(Query(key, "ScreenSaveTimeOut"), "900");
    plat::LONG result = 0;
    EXPECT_EQ(Query(key, "Missing", &result), "<none>");
    EXPECT_EQ(result, plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_SUCCESS);
    // A handle is good for one close only; after that, a second close and a query on it both give
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_INVALID_HANDLE);
    EXPECT_EQ(Query(key, "ScreenSaveTimeOut", &result), "<none>");
    EXPECT_EQ(result, plat::ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, MissingKeysAndRootsFailToOpen) {
    // Starts at 99 to show that a failed open writes 0 to the out handle.
    plat::HKEY key = 99;
    EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "Software\\Nobody", 0,
                                 plat::KEY_ALL_ACCESS, &key),
              plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    // "desk" is only a prefix of "desktop"; path parts must match whole.
    EXPECT_EQ(
        plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Control Panel\\desk", 0, plat::KEY_READ, &key),
        plat::ERROR_FILE_NOT_FOUND);
    // 0x1234 is not one of the root handles.
    EXPECT_EQ(plat::RegOpenKeyEx(0x1234, "Software", 0, plat::KEY_READ, &key),
              plat::ERROR_INVALID_HANDLE);
    // A key on the way to a stored one exists, as its parents do in the system.
    ASSERT_EQ(
        plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\intel", 0, plat::KEY_READ, &key),
        plat::ERROR_SUCCESS);
    plat::RegCloseKey(key);
}

TEST_F(RegistryTest, QueryReportsTheSizeAndAShortBuffer) {
    plat::HKEY key = 0;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kRsxKey, 0, plat::KEY_READ, &key),
              plat::ERROR_SUCCESS);
    // An empty name and a null name both reach the @ value.
    EXPECT_EQ(Query(key, ""), "unnamed \"quoted\" \\ value");
    EXPECT_EQ(Query(key, nullptr), "unnamed \"quoted\" \\ value");
    uint32_t size = 0;
    // With null data the call only reports the size, 25, and succeeds.
    EXPECT_EQ(plat::RegQueryValueEx(key, "", nullptr, nullptr, nullptr, &size),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(size, 25u);
    uint8_t small[4] = {};
    size = sizeof(small);
    // A 4-byte buffer is too small: ERROR_MORE_DATA, with size set to the 25 bytes needed.
    EXPECT_EQ(plat::RegQueryValueEx(key, "", nullptr, nullptr, small, &size),
              plat::ERROR_MORE_DATA);
    EXPECT_EQ(size, 25u);
    plat::RegCloseKey(key);
}

TEST_F(RegistryTest, SetStoresStringsAndLastsBetweenRuns) {
    plat::HKEY key = 0;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kRsxKey, 0, plat::KEY_ALL_ACCESS, &key),
              plat::ERROR_SUCCESS);
    // Only the given bytes count: four of a longer setting, as the start-up writes them.
    const char* setting = "A3D2-extra";
    // Only the first 4 bytes of the 10-character setting are passed, so "A3D2" is stored and the
    // query adds its own terminator.
    EXPECT_EQ(plat::RegSetValueEx(key, "Device Type", 0, plat::REG_SZ,
                                  reinterpret_cast<const uint8_t*>(setting), 4),
              plat::ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "device type"), "A3D2");
    // A type other than REG_SZ is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(plat::RegSetValueEx(key, "Number", 0, 4, reinterpret_cast<const uint8_t*>("x"), 1),
              plat::ERROR_INVALID_PARAMETER);
    plat::RegCloseKey(key);

    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kRsxKey, 0, plat::KEY_READ, &key),
              plat::ERROR_SUCCESS);
    // The handle was opened with KEY_READ, so setting through it is denied.
    EXPECT_EQ(plat::RegSetValueEx(key, "Device Type", 0, plat::REG_SZ,
                                  reinterpret_cast<const uint8_t*>("B"), 2),
              plat::ERROR_ACCESS_DENIED);
    plat::RegCloseKey(key);

    // The accepted set reached the file in the same "name"="value" form the loader reads.
    EXPECT_NE(ReadTextFile(file_).find("\"Device Type\"=\"A3D2\""), std::string::npos);
    plat::SetRegistryFile(file_);  // a new run reads the file again
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_LOCAL_MACHINE, kRsxKey, "DEVICE TYPE"), "A3D2");
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "Control Panel\\desktop",
                                      "ScreenSaveTimeOut"),
              "900");
}

// The orphan value comes before any key header and "not a value" is no name=value pair; both are
// skipped and the rest of the file still loads.
TEST_F(RegistryTest, SetUpHelperCreatesKeysAndBadLinesAreSkipped) {
    ASSERT_TRUE(WriteTextFile(file_,
                              "\"orphan\"=\"x\"\n[HKEY_CURRENT_USER\\K]\nnot a value\n"
                              "\"ok\"=\"yes\"\n"));
    plat::SetRegistryFile(file_);
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "k", "OK"), "yes");
    // Creates the missing keys A and A\B; the value's newline survives the write and the reload.
    EXPECT_TRUE(plat::RegistrySetString(plat::HKEY_CURRENT_USER, "A\\B", "line", "one\ntwo"));
    plat::SetRegistryFile(file_);
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "a\\b", "line"), "one\ntwo");
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "a\\b", "other"), std::nullopt);
}

}  // namespace

namespace {

// A registry file that exists but cannot be read (a link looping on itself) is kept: writes
// fail instead of replacing it with the one new value.
TEST_F(RegistryTest, AFileThatCannotBeReadIsNotWrittenOver) {
    const std::string looped = dir_.File("looped.txt");
    // The link's target is its own name, so opening it loops.
    std::filesystem::create_symlink("looped.txt", looped);
    plat::SetRegistryFile(looped);
    // The failed set leaves nothing in memory either, as the next two checks show.
    EXPECT_FALSE(plat::RegistrySetString(plat::HKEY_CURRENT_USER, "K", "v", "1"));
    // The value that was not written is not kept either, nor the key it would have made.
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "K", "v"), std::nullopt);
    plat::HKEY key = 0;
    EXPECT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "K", 0, plat::KEY_SET_VALUE, &key),
              plat::ERROR_FILE_NOT_FOUND);
    // An empty subkey opens the root itself, giving a handle to try a set through.
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "", 0, plat::KEY_ALL_ACCESS, &key),
              plat::ERROR_SUCCESS);
    const uint8_t value[] = "2";
    // The set through a handle fails too, and the query shows it left nothing.
    EXPECT_NE(plat::RegSetValueEx(key, "w", 0, plat::REG_SZ, value, sizeof(value)),
              plat::ERROR_SUCCESS);
    uint32_t size = 0;
    EXPECT_EQ(plat::RegQueryValueEx(key, "w", nullptr, nullptr, nullptr, &size),
              plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::RegCloseKey(key), plat::ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_symlink(looped));
}

// A read-only registry file is refused and kept; the value that was not written is not read back.
TEST_F(RegistryTest, AReadOnlyFileIsNotReplacedAndItsValueNotKept) {
    const std::string before = ReadTextFile(file_);
    // Owner read permission only; full permissions are given back at the end of the test.
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
    EXPECT_FALSE(plat::RegistrySetString(plat::HKEY_CURRENT_USER, "Control Panel\\desktop",
                                         "ScreenSaveTimeOut", "60"));
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "Control Panel\\desktop",
                                      "ScreenSaveTimeOut"),
              "900");
    EXPECT_EQ(ReadTextFile(file_), before);
    std::filesystem::permissions(file_, std::filesystem::perms::owner_all);
}

// A registry file above the size limit is not read (an 8 GB one would exhaust the memory): it is
// named as unreadable, its values are not used, and no set replaces it. A readable one is not
// named.
TEST_F(RegistryTest, AFileAboveTheLimitIsNamedAndLeftAsItIs) {
    EXPECT_EQ(plat::UnreadableRegistryFile(), "");
    // 8 << 30 bytes, far above kMaxSmallFileBytes.
    std::filesystem::resize_file(file_, uintmax_t{8} << 30);
    plat::SetRegistryFile(file_);
    // A readable file gave "" above; after this reload the oversized file is named.
    EXPECT_EQ(plat::UnreadableRegistryFile(), file_);
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "Control Panel\\desktop",
                                      "ScreenSaveActive"),
              std::nullopt);
    // No set may replace the oversized file, as the unchanged size shows.
    EXPECT_FALSE(plat::RegistrySetString(plat::HKEY_CURRENT_USER, "K", "v", "1"));
    EXPECT_EQ(std::filesystem::file_size(file_), uintmax_t{8} << 30);
}

// A set that would make the file larger than a load takes is refused and not kept.
TEST_F(RegistryTest, ASetThatWouldGrowTheFileAboveTheLimitIsRefused) {
    const std::string before = ReadTextFile(file_);
    // The value alone is kMaxSmallFileBytes characters, so the file holding it would be larger
    // than the limit.
    EXPECT_FALSE(plat::RegistrySetString(plat::HKEY_CURRENT_USER, "K", "v",
                                         std::string(plat::kMaxSmallFileBytes, 'x')));
    EXPECT_EQ(plat::RegistryGetString(plat::HKEY_CURRENT_USER, "K", "v"), std::nullopt);
    EXPECT_EQ(ReadTextFile(file_), before);
    // A small value afterwards is accepted, so a refused set does not block later ones.
    EXPECT_TRUE(plat::RegistrySetString(plat::HKEY_CURRENT_USER, "K", "v", "x"));
}

}  // namespace
