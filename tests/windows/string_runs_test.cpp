/*
 * Checks JoinStrings, StringRunLength and FindShort against an in-memory resource module installed
 * as the global resources. JoinStrings copies consecutive string ids into a caller buffer with no
 * separators. It stops at a missing id, at the last id, or when the next string and its terminator
 * would not fit, and returns the first id not copied and the length written. StringRunLength gives
 * the same joined length without a buffer. With no resources installed, both produce nothing.
 * FindShort is a bounded linear search of 16-bit values.
 */
#include "windows/string_runs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/resource_module.h"
#include "testkit/scoped_install.h"
#include "windows/resource32.h"

namespace {

// A run 300-303 ("one", "two", "three", "four"), a gap at 304, then 305; a long string at 400.
class StringRunsTest : public testing::Test {
protected:
    // Id 304 is deliberately absent, so an unbounded run from 300 ends there. The 300-character
    // string at 400 tests joining beyond typical line lengths.
    void SetUp() override {
        module_.SetString(300, "one");
        module_.SetString(301, "two");
        module_.SetString(302, "three");
        module_.SetString(303, "four");
        module_.SetString(305, "after the gap");
        module_.SetString(400, std::string(300, 'L'));
        module_.SetString(401, "!");
        installRes_.emplace(pgRes, &res_);
    }
    // Ends the pgRes installation before res_ and module_ are destroyed.
    void TearDown() override { installRes_.reset(); }

    plat::ResourceModule module_;
    Resource32 res_{&module_};
    std::optional<testkit::ScopedInstall<Resource32>> installRes_;
};

// The size counts the terminator. At 7, "onetwo" plus '\0' is exactly 7 and "three" would need 12.
// At 3, even "one" does not fit, so nothing is written, the length is 0 and the first id is
// returned.
TEST_F(StringRunsTest, JoinsWithoutSeparators) {
    struct Case {
        int first, last, size;
        const char* text;
        int length, next;
    } cases[] = {
        {300, 301, 64, "onetwo", 6, 302},
        {300, -1, 64, "onetwothreefour", 15, 304},  // unbounded: ends at the gap
        {301, 303, 64, "twothreefour", 12, 304},
        {300, 300, 64, "one", 3, 301},
        {300, 303, 7, "onetwo", 6, 302},  // "three" would not fit
        {300, 303, 4, "one", 3, 301},     // exactly fills "one" and its terminator
        {300, 303, 3, "@@@", 0, 300},     // "one" without its terminator does not fit
    };
    for (const Case& c : cases) {
        char buffer[80];
        // The buffer is pre-filled with '@' so that any byte written at or past index size is
        // detected.
        std::memset(buffer, '@', sizeof buffer);
        int length = -1;
        EXPECT_EQ(JoinStrings(c.first, c.last, buffer, c.size, &length), c.next) << c.first;
        EXPECT_EQ(length, c.length) << c.first << "-" << c.last << " in " << c.size;
        EXPECT_EQ(std::string(buffer, std::strlen(c.text)), c.text);
        if (c.length > 0) {
            EXPECT_EQ(buffer[c.length], '\0');
        }
        EXPECT_EQ(buffer[c.size], '@') << "written past the buffer";
    }
}

// A gap at the first id returns that id with length 0 and leaves the buffer untouched, not even
// terminated.
TEST_F(StringRunsTest, AMissingFirstStringLeavesTheBufferAsItWas) {
    char buffer[16] = "previous";
    int length = -1;
    EXPECT_EQ(JoinStrings(304, 305, buffer, sizeof buffer, &length), 304);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(buffer, "previous");
}

// No single string is cut to a shorter line length: 300 + 1 characters are joined, and 402 is the
// next id after the run.
TEST_F(StringRunsTest, LongStringsAreJoinedWhole) {
    char buffer[400];
    int length = 0;
    EXPECT_EQ(JoinStrings(400, 401, buffer, sizeof buffer, &length), 402);
    EXPECT_EQ(length, 301);
    EXPECT_EQ(std::string(buffer), std::string(300, 'L') + "!");
    EXPECT_EQ(StringRunLength(400, -1), 301);
}

// From 302 to 310 only "three" and "four" (9 characters) are counted before the gap at 304. A last
// id below the first gives 0.
TEST_F(StringRunsTest, RunLengths) {
    EXPECT_EQ(StringRunLength(300, 301), 6);
    EXPECT_EQ(StringRunLength(300, -1), 15);
    EXPECT_EQ(StringRunLength(302, 310), 9);
    EXPECT_EQ(StringRunLength(304, -1), 0);
    EXPECT_EQ(StringRunLength(301, 300), 0);
}

// With pgRes null, JoinStrings behaves as for a missing first id: it returns 300, the length is 0
// and the buffer is kept.
TEST_F(StringRunsTest, NoResourcesMeansNoStrings) {
    testkit::ScopedInstall<Resource32> noResources(pgRes, nullptr);
    char buffer[8] = "kept";
    int length = -1;
    EXPECT_EQ(JoinStrings(300, 303, buffer, sizeof buffer, &length), 300);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(StringRunLength(300, -1), 0);
}

// Returns a pointer to the first match within count elements; a count of 0 or less finds nothing.
// The non-const form gives a writable pointer into the same array.
TEST(FindShortTest, FirstEqualElementOrNull) {
    int16_t values[] = {5, -3, 7, -3, 32767};
    EXPECT_EQ(FindShort(values, -3, 5), &values[1]);
    EXPECT_EQ(FindShort(values, 32767, 5), &values[4]);
    EXPECT_EQ(FindShort(values, 32767, 4), nullptr);
    EXPECT_EQ(FindShort(values, 5, 0), nullptr);
    EXPECT_EQ(FindShort(values, 5, -1), nullptr);
    EXPECT_EQ(FindShort(values, 9, 5), nullptr);
    const int16_t* constValues = values;
    EXPECT_EQ(FindShort(constValues, 7, 5), &values[2]);
    *FindShort(values, 7, 5) = 8;
    EXPECT_EQ(values[2], 8);
}

}  // namespace
