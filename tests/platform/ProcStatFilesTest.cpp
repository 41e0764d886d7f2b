/*
 * Tests ProcStatFiles, which keeps open descriptors on pids' stat files up to a budget and must
 * read exactly what ProcReader reads by a fresh open. keepOnly closes the descriptors of pids it
 * is not given, a pid past the budget is still read, and a pid whose process ended reads as
 * nothing and loses its descriptor. Kernel threads are remembered as such once read.
 */
#include "platform/ProcStatFiles.h"

#include "support/FakeProc.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tidra::sys {
namespace {

using test::FakeProc;
using test::FakeProcess;
using test::TempHome;

// Compares presence, then name, parent, flags, ticks and start; resident pages are not compared.
void expectSame(const std::optional<ProcStat>& kept, const std::optional<ProcStat>& fresh, const char* what) {
    ASSERT_EQ(kept.has_value(), fresh.has_value()) << what;
    if (!kept) return;
    EXPECT_EQ(kept->comm, fresh->comm) << what;
    EXPECT_EQ(kept->parent, fresh->parent) << what;
    EXPECT_EQ(kept->flags, fresh->flags) << what;
    EXPECT_EQ(kept->cpuTicks, fresh->cpuTicks) << what;
    EXPECT_EQ(kept->startTicks, fresh->startTicks) << what;
}

// Whatever happens to a process between readings, a kept descriptor reads what a fresh open would.
TEST(ProcStatFilesTest, ReadsWhatAFreshOpenReads) {
    TempHome home;
    FakeProc proc{home};
    ProcReader reader(proc.root());
    const struct {
        const char* what;
        FakeProcess process;
    } steps[] = {
        {"first reading", {.pid = 7, .comm = "sh", .userTicks = 10, .startTicks = 100}},
        {"ran", {.pid = 7, .comm = "sh", .userTicks = 25, .systemTicks = 3, .startTicks = 100}},
        {"exec'd under a longer name", {.pid = 7, .comm = "node (server)", .userTicks = 26, .startTicks = 100}},
        {"adopted", {.pid = 7, .comm = "node (server)", .parent = 1, .userTicks = 26, .startTicks = 100}},
        {"pid reused", {.pid = 7, .comm = "x", .parent = 9, .startTicks = 900}},
        {"pid reused by a kernel thread", {.pid = 7, .comm = "kworker/0:1", .parent = 2, .flags = 0x00200000, .startTicks = 950}},
        {"and by a process again", {.pid = 7, .comm = "sh", .parent = 1, .startTicks = 990}},
    };
    // One ProcStatFiles follows pid 7 while FakeProc rewrites its stat file: it runs, takes a
    // longer name with a ")", gets a new parent, and its pid is reused with new start times, once
    // by a kernel thread.
    ProcStatFiles files(reader);
    for (const auto& step : steps) {
        proc.add(step.process);
        expectSame(files.stat(7), reader.stat(7), step.what);
    }
    // Seven readings of one pid leave a single descriptor open.
    EXPECT_EQ(files.openCount(), 1u);
    files.keepOnly({8, 9});
    EXPECT_EQ(files.openCount(), 0u) << "an unlisted pid's descriptor closed";
    // Pid 8 has no stat file, so nothing is read and nothing is opened.
    EXPECT_FALSE(files.stat(8)) << "no such process";
    EXPECT_EQ(files.openCount(), 0u);
}

TEST(ProcStatFilesTest, PastTheBudgetReadsTheOrdinaryWay) {
    TempHome home;
    FakeProc proc{home};
    ProcReader reader(proc.root());
    for (pid_t pid : {3, 4, 5}) proc.add({.pid = pid, .userTicks = std::uint64_t(pid)});
    // A budget of 2: pids 3 and 4 keep descriptors, and pid 5 is still read correctly without one.
    ProcStatFiles files(reader, 2);
    for (pid_t pid : {3, 4, 5}) EXPECT_EQ(files.stat(pid)->cpuTicks, std::uint64_t(pid));
    EXPECT_EQ(files.openCount(), 2u);
}

// Raised as far as the program raises its limit, the budget holds every process of a busy desktop.
TEST(ProcStatFilesTest, TheBudgetFollowsTheSoftLimit) {
    const struct {
        rlim_t softLimit;
        std::size_t budget;
    } cases[] = {{1024, 256}, {8192, 2048}, {524288, 2048}, {RLIM_INFINITY, 2048}, {16, 4}};
    // The budget is a quarter of the soft limit, at most 2048: 1024 gives 256 and 16 gives 4,
    // while 8192, 524288 and an infinite limit all give 2048.
    for (const auto& c : cases) EXPECT_EQ(ProcStatFiles::budgetFor(c.softLimit), c.budget) << c.softLimit;
}

// A sampler reads every pid's line at every sampling, kernel threads' too, so they keep theirs.
TEST(ProcStatFilesTest, KernelThreadsKeepADescriptor) {
    TempHome home;
    FakeProc proc{home};
    ProcReader reader(proc.root());
    proc.add({.pid = 2, .comm = "kthreadd", .flags = 0x00200000, .systemTicks = 4});
    proc.add({.pid = 3, .comm = "sh", .userTicks = 3});
    // With a budget of 2, the kernel thread holds one of the two descriptors like any process.
    ProcStatFiles files(reader, 2);
    EXPECT_TRUE(files.stat(2)->isKernelThread());
    EXPECT_EQ(files.stat(3)->cpuTicks, 3u);
    files.keepOnly({2, 3});
    EXPECT_EQ(files.openCount(), 2u);
    proc.add({.pid = 2, .comm = "kthreadd", .flags = 0x00200000, .systemTicks = 9});
    EXPECT_EQ(files.stat(2)->cpuTicks, 9u) << "read through the kept descriptor";
    EXPECT_FALSE(files.isRunningKernelThread(2)) << "a fixture's threads are no one's to watch";
}

std::optional<pid_t> someKernelThread(const ProcReader& reader) {
    // The first pid whose stat line marks a kernel thread, or nothing when none is visible.
    for (const pid_t pid : reader.pids())
        if (const auto stat = reader.stat(pid); stat && stat->isKernelThread()) return pid;
    return std::nullopt;
}

// A kernel thread stays one for life: once read, it is only watched for its end, and a process
// never is.
TEST(ProcStatFilesLiveTest, KernelThreadsAreReadOnce) {
    ProcReader reader;
    const auto thread = someKernelThread(reader);
    if (!thread) GTEST_SKIP() << "no kernel thread is visible here";
    ProcStatFiles files(reader);
    EXPECT_FALSE(files.isRunningKernelThread(*thread)) << "not read yet";
    ASSERT_TRUE(files.stat(*thread));
    EXPECT_TRUE(files.isRunningKernelThread(*thread));
    ASSERT_TRUE(files.stat(::getpid()));
    EXPECT_FALSE(files.isRunningKernelThread(::getpid()));
    // One descriptor for the thread and one for this process.
    EXPECT_EQ(files.openCount(), 2u);
    files.keepOnly({::getpid()});
    // keepOnly forgets that the thread was one, along with closing its descriptor.
    EXPECT_FALSE(files.isRunningKernelThread(*thread)) << "an unlisted pid is forgotten";
    EXPECT_EQ(files.openCount(), 1u);
}

// The kernel fails a descriptor of a process that ended, so its pid is looked up anew.
TEST(ProcStatFilesLiveTest, AProcessThatEndedReadsAsNothing) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child waits in pause until the signal kills it.
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ProcReader reader;
    ProcStatFiles files(reader);
    const auto running = files.stat(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // It was read while running, then killed and reaped before the second read, whose kept
    // descriptor the kernel fails; the count of 0 shows that descriptor was closed.
    ASSERT_TRUE(running);
    EXPECT_EQ(running->parent, ::getpid());
    EXPECT_FALSE(files.stat(child));
    EXPECT_EQ(files.openCount(), 0u);
}

TEST(ProcStatFilesLiveTest, SeesItsOwnTimeMove) {
    ProcReader reader;
    ProcStatFiles files(reader);
    const auto before = files.stat(::getpid());
    ASSERT_TRUE(before);
    // Spin until the kernel has counted a tick more; each reading is through the kept descriptor.
    volatile unsigned long spin = 0;
    std::optional<ProcStat> after = before;
    while (after && after->cpuTicks == before->cpuTicks) {
        // The volatile counter keeps the busy loop from being optimized away; the loop ends on a
        // new tick count or a failed read.
        for (int i = 0; i < 1'000'000; ++i) spin = spin + 1;
        after = files.stat(::getpid());
    }
    ASSERT_TRUE(after);
    // An unchanged start time shows the same process was read.
    EXPECT_EQ(after->startTicks, before->startTicks);
    EXPECT_EQ(files.openCount(), 1u);
}

} // namespace
} // namespace tidra::sys
