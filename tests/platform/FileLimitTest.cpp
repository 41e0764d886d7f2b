/*
 * Checks the soft open-file limit that FileLimit::raised picks from a limit pair, and that raise
 * applies that pick to this process while its hard limit stays put.
 */
#include "platform/FileLimit.h"

#include <gtest/gtest.h>

namespace tidra::sys {
namespace {

TEST(FileLimitTest, RaisesTheSoftLimitTowardsTheHardOne) {
    const struct {
        const char* what;
        rlimit limit;
        rlim_t raised;
    } cases[] = {
        {"a desktop session's default", {1024, 524288}, 8192},
        {"a hard limit below the ceiling", {1024, 4096}, 4096},
        {"no room to raise", {1024, 1024}, 1024},
        {"no hard limit", {1024, RLIM_INFINITY}, 8192},
        {"already past the ceiling", {20000, 20000}, 20000},
        {"no soft limit", {RLIM_INFINITY, RLIM_INFINITY}, RLIM_INFINITY},
    };
    // The table implies a ceiling of 8192: a soft 1024 under an ample or infinite hard limit rises
    // to 8192, a hard limit of 4096 caps it, and a soft limit already at 20000 or infinite is left
    // alone.
    for (const auto& c : cases) EXPECT_EQ(FileLimit::raised(c.limit), c.raised) << c.what;
}

TEST(FileLimitTest, RaiseKeepsTheHardLimit) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    FileLimit::raise();
    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &after), 0);
    // The old limit is set back afterwards, so later tests start from the limit the process had.
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    EXPECT_EQ(after.rlim_cur, FileLimit::raised(before));
    ::setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace
} // namespace tidra::sys
