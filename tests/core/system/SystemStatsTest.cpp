/*
 * Tests SystemStats, which turns the text of meminfo and of the optional memory pressure (PSI)
 * file into a MemorySnapshot, and statvfs block counts into a DiskUsage. memoryFrom is the pure
 * parser; memory reads meminfo and pressure/memory under a given proc folder, or the live one, and
 * gives the same result as memoryFrom on those texts. diskFromBlocks does the byte arithmetic, and
 * disk applies it to the volume of a real path, so the disk test can check it against statvfs
 * readings taken around the call.
 */
#include "system/SystemStats.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <optional>

namespace tidra {
namespace {

using Pressure = MemorySnapshot::Pressure;

// meminfo states its sizes in kB, and the snapshot holds bytes, so each expected figure is the kB
// value times 1024.
constexpr std::int64_t KiB = 1024;

// A real meminfo, trimmed to the fields read plus a few neighbours.
const char* const meminfo = R"(MemTotal:       16000000 kB
MemFree:         1000000 kB
MemAvailable:    4000000 kB
Buffers:          100000 kB
Cached:          3000000 kB
Active(file):    1500000 kB
Inactive(file):  1200000 kB
Unevictable:       20000 kB
SwapTotal:       2000000 kB
SwapFree:         500000 kB
Zswap:             30000 kB
AnonPages:       7000000 kB
Shmem:            400000 kB
SReclaimable:     300000 kB
SUnreclaim:       150000 kB
KernelStack:       16000 kB
PageTables:        60000 kB
HugePages_Total:       0
)";

// Every average is far under the thresholds tested below, so this file leaves the pressure to the
// free percent alone.
const char* const calmPsi = "some avg10=0.00 avg60=0.10 avg300=0.00 total=1234\n"
                            "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";

TEST(SystemStatsTest, MemoryFiguresFromMeminfo) {
    const auto snapshot = SystemStats::memoryFrom(meminfo, calmPsi);
    EXPECT_EQ(snapshot.total, 16'000'000 * KiB);
    // Shared memory and tmpfs files are counted in Cached but in neither file list: they cannot
    // be dropped, so they are in use, with the programs' own pages.
    EXPECT_EQ(snapshot.app, (7'000'000 + 400'000) * KiB);
    // Wired sums Unevictable, KernelStack, PageTables and SUnreclaim: 20,000 + 16,000 + 60,000 +
    // 150,000 = 246,000 kB.
    EXPECT_EQ(snapshot.wired, (20'000 + 16'000 + 60'000 + 150'000) * KiB);
    EXPECT_EQ(snapshot.compressed, 30'000 * KiB);
    // Cached is what can be dropped: both file lists plus the reclaimable slab, 1,500,000 +
    // 1,200,000 + 300,000 = 3,000,000 kB, which differs from the Cached line itself.
    EXPECT_EQ(snapshot.cached, (1'500'000 + 1'200'000 + 300'000) * KiB);
    // Swap in use is SwapTotal minus SwapFree: 2,000,000 - 500,000 = 1,500,000 kB.
    EXPECT_EQ(snapshot.swapUsed, 1'500'000 * KiB);
    // Free percent is MemAvailable over MemTotal: 4,000,000 / 16,000,000 = 25.
    EXPECT_EQ(snapshot.freePercent, 25);
    EXPECT_EQ(snapshot.pressure, Pressure::normal);
    // Cached is left out of used: only the program, wired and compressed pages count.
    EXPECT_EQ(snapshot.used(), snapshot.app + snapshot.wired + snapshot.compressed);
}

TEST(SystemStatsTest, MissingOrMalformedFieldsFallBack) {
    // An empty or unreadable meminfo: every byte figure 0, free percent unknown.
    EXPECT_EQ(SystemStats::memoryFrom("", std::nullopt), MemorySnapshot{});
    // Lines without a colon, a key with no value and a value that is not a number are all skipped,
    // so nothing is read and the snapshot equals its default.
    EXPECT_EQ(SystemStats::memoryFrom("garbage\n\n:\nMemTotal:\nMemTotal: x kB\n", std::nullopt), MemorySnapshot{});

    // No zswap, no MemAvailable (kernels before 3.14), swap off, bad units and overflow ignored.
    const auto sparse = SystemStats::memoryFrom("MemTotal: 1000 kB\nAnonPages: 10 MB\nSwapTotal: 0 kB\n"
                                                "SwapFree: 0 kB\nPageTables: 99999999999999999999 kB\n"
                                                "KernelStack: 9223372036854775807 kB\nUnevictable: -3 kB\n",
                                                std::nullopt);
    // A size in MB is not accepted, so app stays 0; PageTables exceeds a 64-bit integer,
    // KernelStack would overflow once multiplied by 1024, and Unevictable is negative, so all
    // three are dropped and wired is 0. With a total but no MemAvailable, the expected free
    // percent is 100.
    EXPECT_EQ(sparse.total, 1000 * KiB);
    EXPECT_EQ(sparse.app, 0);
    EXPECT_EQ(sparse.wired, 0);
    EXPECT_EQ(sparse.compressed, 0);
    EXPECT_EQ(sparse.swapUsed, 0);
    EXPECT_EQ(sparse.freePercent, 100);
    EXPECT_EQ(sparse.pressure, Pressure::normal);

    // More swap free than swap total cannot give negative use.
    EXPECT_EQ(SystemStats::memoryFrom("SwapTotal: 5 kB\nSwapFree: 9 kB\n", std::nullopt).swapUsed, 0);
    // A zero total gives 100 instead of dividing by zero, and an available figure above the total
    // is capped at 100.
    EXPECT_EQ(SystemStats::memoryFrom("MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt).freePercent, 100);
    EXPECT_EQ(SystemStats::memoryFrom("MemTotal: 10 kB\nMemAvailable: 20 kB\n", std::nullopt).freePercent, 100);
}

// Builds a pressure file with the given avg10 on the "some" and "full" lines and fixed values for
// every other field.
std::string psi(const char* some, const char* full) {
    return std::string("some avg10=") + some + " avg60=0.00 avg300=0.00 total=1\nfull avg10=" + full +
           " avg60=0.00 avg300=0.00 total=1\n";
}

// A "some" avg10 of 10 or more gives warning and a "full" one of 10 or more gives critical; a free
// percent under 15 gives warning and under 5 gives critical. Missing, empty or unparsable pressure
// text falls back to the free percent alone.
TEST(SystemStatsTest, PressureFromPsiAndFreePercent) {
    struct Row {
        const char* name;
        std::int64_t availableKiB;  // of 1000
        std::optional<std::string> psi;
        std::int64_t freePercent;
        Pressure pressure;
    };
    // The free percent is truncated: 149 of 1000 kB is 14.9 %, stored as 14, which is already
    // under 15 and so a warning.
    const Row rows[] = {
        {"calm", 500, psi("0.00", "0.00"), 50, Pressure::normal},
        {"some just below", 500, psi("9.99", "9.99"), 50, Pressure::normal},
        {"some at ten", 500, psi("10.00", "0.00"), 50, Pressure::warning},
        {"full at ten", 500, psi("10.00", "10.00"), 50, Pressure::critical},
        {"full alone", 500, psi("0.00", "55.5"), 50, Pressure::critical},
        {"free 15", 150, psi("0.00", "0.00"), 15, Pressure::normal},
        {"free 14", 149, psi("0.00", "0.00"), 14, Pressure::warning},
        {"free 5", 50, psi("0.00", "0.00"), 5, Pressure::warning},
        {"free 4", 49, psi("0.00", "0.00"), 4, Pressure::critical},
        {"no psi, roomy", 500, std::nullopt, 50, Pressure::normal},
        {"no psi, tight", 100, std::nullopt, 10, Pressure::warning},
        {"no psi, critical", 10, std::nullopt, 1, Pressure::critical},
        {"psi without full line", 500, std::string("some avg10=12.00 avg60=0 avg300=0 total=0\n"), 50,
         Pressure::warning},
        {"malformed psi", 500, std::string("some avg10=high\nfull avg10=\nfull avg10=50x\n"), 50, Pressure::normal},
        {"empty psi", 100, std::string(), 10, Pressure::warning},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // With a total of 1000 kB, a tenth of availableKiB is the free percent before truncation.
        const std::string text = "MemTotal: 1000 kB\nMemAvailable: " + std::to_string(row.availableKiB) + " kB\n";
        const auto snapshot = SystemStats::memoryFrom(text, row.psi);
        EXPECT_EQ(snapshot.freePercent, row.freePercent);
        EXPECT_EQ(snapshot.pressure, row.pressure);
    }
}

// Without a pressure file the result must equal memoryFrom with no PSI; once a "full" avg10 of 20
// is added it must turn critical, and an empty folder gives the default snapshot.
TEST(SystemStatsTest, MemoryReadsTheProcFolderGiven) {
    test::TempHome proc;
    proc.text("meminfo", meminfo);
    EXPECT_EQ(SystemStats::memory(proc.root()), SystemStats::memoryFrom(meminfo, std::nullopt));
    proc.text("pressure/memory", psi("0.00", "20.00"));
    EXPECT_EQ(SystemStats::memory(proc.root()).pressure, Pressure::critical);

    test::TempHome empty;
    EXPECT_EQ(SystemStats::memory(empty.root()), MemorySnapshot{});

    // The live reading changes from run to run, so only a positive total and a percent in range
    // are checked.
    const auto live = SystemStats::memory();
    EXPECT_GT(live.total, 0);
    EXPECT_GE(live.freePercent, 0);
    EXPECT_LE(live.freePercent, 100);
}

TEST(SystemStatsTest, DiskFigures) {
    // From 1000 blocks of 4096 bytes with 300 free and 250 available: total 4,096,000, available
    // 1,024,000, and the root reserve, free minus available, 50 blocks = 204,800.
    EXPECT_EQ(SystemStats::diskFromBlocks(1000, 300, 250, 4096), (DiskUsage{4'096'000, 1'024'000, 204'800}));
    EXPECT_EQ(SystemStats::diskFromBlocks(1000, 250, 250, 4096), (DiskUsage{4'096'000, 1'024'000, 0}));
    EXPECT_EQ(SystemStats::diskFromBlocks(0, 0, 0, 4096), (DiskUsage{0, 0}));
    // Both block counts overflow a signed 64-bit byte count once multiplied by the block size, so
    // no figures are given.
    EXPECT_EQ(SystemStats::diskFromBlocks(UINT64_MAX / 2, 1, 1, 4096), std::nullopt);
    EXPECT_EQ(SystemStats::diskFromBlocks(UINT64_MAX, UINT64_MAX, std::uint64_t(INT64_MAX), 2), std::nullopt);
    EXPECT_EQ(SystemStats::diskFromBlocks(1000, 200, 250, 4096), std::nullopt) << "more available than free";

    // In use agrees with df: the root reserve is free space, not used space. Other programs write
    // to this disk meanwhile, so each figure must lie between a reading taken just before and one
    // just after; the free space may also go down and up again in between, so a few tries are
    // allowed. Counting the reserve as used, or as available, misses by far more than the churn.
    test::TempHome home;
    // True when the figure lies between the two readings in bytes, whichever reading is larger.
    const auto between = [](std::int64_t figure, std::uint64_t a, std::uint64_t b, std::uint64_t unit) {
        return figure >= std::int64_t(std::min(a, b) * unit) && figure <= std::int64_t(std::max(a, b) * unit);
    };
    std::optional<DiskUsage> usage;
    bool agrees = false;
    // Stops at the first try that agrees, and gives up after 20.
    for (int attempt = 0; attempt < 20 && !agrees; ++attempt) {
        struct statvfs before {}, after {};
        ASSERT_EQ(::statvfs(home.root().c_str(), &before), 0);
        usage = SystemStats::disk(home.root());
        ASSERT_EQ(::statvfs(home.root().c_str(), &after), 0);
        ASSERT_TRUE(usage.has_value());
        // statvfs counts blocks in units of f_frsize, so all three figures are scaled by it.
        const auto unit = after.f_frsize;
        // The total must match exactly, while available and used are checked against f_bavail and
        // blocks minus f_bfree, which counts the reserve as free.
        agrees = usage->total == std::int64_t(after.f_blocks * unit) &&
                 between(usage->available, before.f_bavail, after.f_bavail, unit) &&
                 between(usage->used(), before.f_blocks - before.f_bfree, after.f_blocks - after.f_bfree, unit);
    }
    EXPECT_TRUE(agrees) << "total " << usage->total << ", available " << usage->available << ", used " << usage->used();
    // A path that does not exist gives no figures at all.
    EXPECT_EQ(SystemStats::disk(home.path("missing")), std::nullopt);
}

// Used is total minus available minus reserve, and the fraction is used over total, 0 for an empty
// volume or a full one: 1000 - 250 - 50 = 700, so 0.7.
TEST(DiskUsageTest, UsedAndUsedFraction) {
    EXPECT_EQ((DiskUsage{0, 0}).usedFraction(), 0.0);
    EXPECT_EQ((DiskUsage{0, 5}).usedFraction(), 0.0);
    EXPECT_EQ((DiskUsage{1000, 250}).used(), 750);
    EXPECT_DOUBLE_EQ((DiskUsage{1000, 250}).usedFraction(), 0.75);
    EXPECT_DOUBLE_EQ((DiskUsage{1000, 1000}).usedFraction(), 0.0);
    EXPECT_EQ((DiskUsage{1000, 250, 50}).used(), 700);
    EXPECT_DOUBLE_EQ((DiskUsage{1000, 250, 50}).usedFraction(), 0.7);
}

} // namespace
} // namespace tidra
