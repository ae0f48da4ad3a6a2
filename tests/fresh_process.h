#pragma once

// For what a test program does once per process (building the catalogue,
// loading a font, registering the plug-ins), which another test of the same
// run may have done already: the check runs in a process of its own, this
// test program started again for this one test.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace orbelin::test {

namespace detail {
// Runs the check and ends the process, failed when the check failed; its
// failures go to the stderr that the test shows.
[[noreturn]] inline void checkAndExit(const std::function<void()> &check)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter collect(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        check();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult &result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        failed = true;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                     result.message());
    }
    std::fflush(nullptr);
    std::_Exit(failed ? EXIT_FAILURE : EXIT_SUCCESS);
}
} // namespace detail

inline void inFreshProcess(const std::function<void()> &check)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(detail::checkAndExit(check), ::testing::ExitedWithCode(EXIT_SUCCESS), "")
        << "the check failed in a process of its own";
}

} // namespace orbelin::test
