/*
 * Checks ByteFormat::string and ByteFormat::memory against tables of byte counts and their
 * expected text, in decimal units of 1,000. Per the table, bytes and KB are whole numbers, MB has
 * up to one decimal, and GB and above have up to two, with trailing zeros dropped. Values that
 * round up move to the next unit: 999,500 bytes is "1 MB", not "1000 KB". The int64 extremes read
 * "9,223.37 PB" with a thousands comma, and a count of ±1 takes the singular "byte".
 */
#include "fs/ByteFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace tidra {
namespace {

struct Case {
    std::int64_t bytes;
    const char* text;
};

TEST(ByteFormatTest, FileStyleDecimalUnits) {
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1'000, "1 KB"},
        {1'499, "1 KB"},
        {1'500, "2 KB"},
        {12'345, "12 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'049'999, "1 MB"},
        {1'050'000, "1.1 MB"},
        {85'400'000, "85.4 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1 GB"},
        {1'000'000'000, "1 GB"},
        {31'740'000'000, "31.74 GB"},
        {85'400'000'000, "85.4 GB"},
        {1'005'000'000, "1.01 GB"},
        {1'004'999'999, "1 GB"},
        {999'995'000'000, "1 TB"},
        {2'500'000'000'000, "2.5 TB"},
        {1'000'000'000'000'000, "1 PB"},
        {-1, "-1 byte"},
        {-1'500, "-2 KB"},
        {-85'400'000, "-85.4 MB"},
        {std::numeric_limits<std::int64_t>::max(), "9,223.37 PB"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223.37 PB"},
    };
    for (const auto& c : cases) EXPECT_EQ(ByteFormat::string(c.bytes), c.text) << c.bytes;
}

// Memory is written in the units of the disk figures: "GB" is 10^9 bytes on every screen, so
// a machine with 25.27 GB of memory does not read "23.54 GB".
TEST(ByteFormatTest, MemoryInTheDiskFiguresDecimalUnits) {
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1'024, "1 KB"},
        {1'048'576, "1 MB"},
        {1'073'741'824, "1.07 GB"},
        {17'179'869'184, "17.18 GB"},
        {25'270'000'000, "25.27 GB"},
        {-1'073'741'824, "-1.07 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ByteFormat::memory(c.bytes), c.text) << c.bytes;
        // memory must agree with string on every row, so 1,024 bytes is "1 KB" and not a binary
        // unit.
        EXPECT_EQ(ByteFormat::memory(c.bytes), ByteFormat::string(c.bytes)) << c.bytes;
    }
}

} // namespace
} // namespace tidra
