#include "EndDeadline.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// An end that is held past its time ends the process, with status 0 as every end of the
// program's; one that finishes in time leaves the process to end its own way.
TEST(EndDeadline, AnEndHeldPastItsTimeEndsTheProcessWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const EndDeadline deadline(100ms);
            std::this_thread::sleep_for(30s); // a page that never lets go
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            { const EndDeadline deadline(30s); }
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
