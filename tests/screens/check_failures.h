// For the tests of the tour's own checks: the failures a walk reports, and what each must be.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screens {

// A failure a walk must report: at the step, a message holding 'part'.
struct ExpectedFailure {
    std::string step;
    std::string part;
};

// Each expected failure is reported exactly once, and nothing else is: every message names the
// step ("step <name>: ") of one expected failure and holds its part.
inline void ExpectFailures(const testing::TestPartResultArray& failures,
                           const std::vector<ExpectedFailure>& expected) {
    std::vector<int> seen(expected.size(), 0);
    for (int i = 0; i < failures.size(); ++i) {
        const std::string message = failures.GetTestPartResult(i).message();
        bool known = false;
        for (size_t k = 0; k < expected.size(); ++k)
            if (message.find("step " + expected[k].step + ": ") != std::string::npos &&
                message.find(expected[k].part) != std::string::npos) {
                ++seen[k];
                known = true;
                break;
            }
        EXPECT_TRUE(known) << "a failure not expected: " << message;
    }
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(seen[k], 1) << "step " << expected[k].step << ": \"" << expected[k].part << "\"";
}

}  // namespace screens
