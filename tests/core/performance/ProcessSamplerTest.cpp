/*
 * Tests ProcessSampler, which lists one user's processes from a proc root and returns per-process
 * snapshots plus program groups. The fixture's sampler reads a FakeProc tree and a clock returning
 * the member now in nanoseconds, so a test edits the tree, advances now and samples again. CPU
 * percent is the tick gain since the same process's previous reading over the elapsed time. Later
 * tests check which files are read again between samples and how Window objects let two callers
 * share a recent reading; the last runs against the live /proc.
 */
#include "performance/ProcessSampler.h"

#include "platform/ProcReader.h"
#include "support/FakeProc.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace tidra {
namespace {

using test::FakeProc;
using test::FakeProcess;
using test::TempHome;

// Owner uid given to the sampler; processes of other uids are left out.
constexpr uid_t kMe = 1000;
// The injected clock counts nanoseconds.
constexpr std::uint64_t kSecond = 1'000'000'000;
// Ticks per second as the reader reports them; fake CPU and start times are written in these
// ticks.
const std::uint64_t kTicks = std::uint64_t(sys::ProcReader::ticksPerSecond());

// Returns the snapshot for pid, or nullptr when the sample has none.
const ProcessSnapshot* find(const ProcessSample& sample, pid_t pid) {
    const auto it = std::find_if(sample.processes.begin(), sample.processes.end(),
                                 [pid](const ProcessSnapshot& p) { return p.pid == pid; });
    return it == sample.processes.end() ? nullptr : &*it;
}

class ProcessSamplerTest : public ::testing::Test {
protected:
    // The clock lambda captures this, so each sample sees now as it stands then, not as it was at
    // construction.
    ProcessSampler sampler() {
        return ProcessSampler({proc.root(), kMe, [this] { return now; }, "/home/me", facts});
    }

    TempHome home;
    FakeProc proc{home};
    std::uint64_t now = 50 * kSecond;
    SessionProcesses::Facts facts;
};

TEST_F(ProcessSamplerTest, ReadsTheOwnersProcesses) {
    proc.setBootTime(1'700'000'000);
    // Starts 5.5 s after boot, so started is boot time plus 5500 ms. Memory sums anon, shmem and
    // swap: 1000 + 24 + 2 = 1026 KB. The (deleted) suffix is dropped from the path, and the
    // command line with its trailing NUL gives two arguments, not three.
    proc.add({.pid = 100, .comm = "node", .parent = 40, .userTicks = 7, .startTicks = 5 * kTicks + kTicks / 2,
              .uid = kMe, .anonKB = 1000, .shmemKB = 24, .swapKB = 2, .exe = "/usr/bin/node (deleted)",
              .cwd = "/home/me/code/webshop", .cmdline = std::string("node\0server.js\0", 15),
              .cgroup = "/user.slice/user-1000.slice/session-2.scope"});
    // The space and parenthesis sit inside stat's own parentheses; the name must still come back
    // whole.
    proc.add({.pid = 101, .comm = "Web (Content)", .uid = kMe});
    // An empty command name falls back to "pid 102".
    proc.add({.pid = 102, .comm = "", .uid = kMe});
    // Owned by root, so not sampled.
    proc.add({.pid = 103, .comm = "sshd", .uid = 0, .exe = "/usr/sbin/sshd"});
    // Its flags mark it a kernel thread; it is left out though its uid matches.
    proc.add({.pid = 2, .comm = "kthreadd", .flags = 0x00200000, .uid = kMe});
    proc.add({.pid = 104, .uid = kMe});
    // Overwrites pid 104's stat with a truncated line, making it unreadable.
    home.text("proc/104/stat", "104 (broken");

    ProcessSampler s = sampler();
    const ProcessSample sample = s.sample();

    // The expected order is the directory listing's, cut down to the three readable processes of
    // kMe.
    std::vector<pid_t> listed = sys::ProcReader(proc.root()).pids();
    std::erase_if(listed, [](pid_t pid) { return pid != 100 && pid != 101 && pid != 102; });
    std::vector<pid_t> sampled;
    for (const auto& p : sample.processes) sampled.push_back(p.pid);
    EXPECT_EQ(sampled, listed) << "listing order, other users, kernel threads and unreadable processes left out";

    const ProcessSnapshot* node = find(sample, 100);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parentPID, 40);
    EXPECT_EQ(node->path, "/usr/bin/node");
    EXPECT_EQ(node->name, "node");
    EXPECT_EQ(node->memoryBytes, 1026 * 1024);
    // A first sample has no earlier reading, so CPU is 0.
    EXPECT_EQ(node->cpuPercent, 0);
    EXPECT_EQ(node->responsiblePath, "");
    EXPECT_EQ(node->started, std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)) +
                                 std::chrono::milliseconds(5500));
    EXPECT_EQ(node->arguments, (std::vector<std::string>{"node", "server.js"}));
    EXPECT_EQ(node->folder, "/home/me/code/webshop");
    EXPECT_EQ(node->cgroup, "/user.slice/user-1000.slice/session-2.scope");
    EXPECT_EQ(find(sample, 101)->name, "Web (Content)");
    EXPECT_EQ(find(sample, 101)->path, "");
    EXPECT_EQ(find(sample, 101)->cgroup, "") << "no control group file, none read";
    EXPECT_EQ(find(sample, 102)->name, "pid 102");

    // Three groups, with pid 100's first.
    ASSERT_EQ(sample.groups.size(), 3u);
    EXPECT_EQ(sample.groups.front().id, "program:100");
    EXPECT_EQ(sample.groups.front().name, "node server.js — in ~/code/webshop") << "the sampler's home names the folder";
}

// Our own processes are named from $HOME, as every other screen names folders, also when the
// password database gives the account another home.
TEST_F(ProcessSamplerTest, OurOwnProcessesAreNamedFromHome) {
    // HOME has a trailing slash and is not the sampler's default; the folder must still shorten to
    // ~/code/webshop.
    const test::ScopedVariable homeVariable{"HOME", "/work/me/"};
    proc.add({.pid = 100, .comm = "node", .uid = ::geteuid(), .exe = "/usr/bin/node", .cwd = "/work/me/code/webshop",
              .cmdline = std::string("node\0server.js\0", 15)});
    // Owner and home left empty, so the sampler has to fall back to the effective uid and to HOME.
    ProcessSampler s({proc.root(), {}, [this] { return now; }, {}, facts});
    const ProcessSample sample = s.sample();
    ASSERT_EQ(sample.groups.size(), 1u);
    EXPECT_EQ(sample.groups.front().name, "node server.js — in ~/code/webshop");
}

TEST_F(ProcessSamplerTest, MeasuresCpuSinceThePreviousSample) {
    // Each case pairs states one clock second apart; percent is ticks gained over kTicks times
    // 100, e.g. kTicks/4 user plus kTicks/4 system gives 50. Falling CPU time, a changed start
    // time and a pid new in the second sample all give 0.
    const struct {
        const char* what;
        FakeProcess before;
        FakeProcess after;
        double percent;
    } cases[] = {
        {"half a core", {.pid = 10, .userTicks = 100}, {.pid = 10, .userTicks = 100 + kTicks / 4, .systemTicks = kTicks / 4}, 50},
        {"two full cores", {.pid = 11, .userTicks = 9}, {.pid = 11, .userTicks = 9 + 2 * kTicks}, 200},
        {"idle", {.pid = 12, .userTicks = 9}, {.pid = 12, .userTicks = 9}, 0},
        {"CPU time went down", {.pid = 13, .userTicks = 900}, {.pid = 13, .userTicks = 10}, 0},
        {"pid reused by a busier process", {.pid = 14, .userTicks = 5, .startTicks = 100},
         {.pid = 14, .userTicks = 5 + kTicks, .startTicks = 200}, 0},
        {"new since the first sample", {.pid = 1}, {.pid = 15, .userTicks = 3 * kTicks}, 0},
        {"new, below the pids seen before", {.pid = 2}, {.pid = 5, .userTicks = 3 * kTicks}, 0},
    };
    // An injected clock may start at zero, as one that counts a process's own time does.
    for (const std::uint64_t start : {50 * kSecond, std::uint64_t(0)}) {
        // Resets the tree between the two clock runs: drops each after-state pid, then writes the
        // before state.
        for (const auto& c : cases) proc.remove(c.after.pid);
        for (const auto& c : cases) proc.add({.pid = c.before.pid, .userTicks = c.before.userTicks,
                                              .startTicks = c.before.startTicks, .uid = kMe});
        // The second run starts at 0, so a zero time must still count as a real earlier sample.
        now = start;
        ProcessSampler s = sampler();
        for (const auto& p : s.sample().processes) EXPECT_EQ(p.cpuPercent, 0) << "first sample, pid " << p.pid;

        for (const auto& c : cases) {
            FakeProcess after = c.after;
            after.uid = kMe;
            proc.add(after);
        }
        // Exactly one second, so percent is the ticks gained over kTicks times 100.
        now += kSecond;
        const ProcessSample second = s.sample();
        for (const auto& c : cases) {
            const ProcessSnapshot* p = find(second, c.after.pid);
            ASSERT_NE(p, nullptr) << c.what;
            EXPECT_NEAR(p->cpuPercent, c.percent, 0.001) << c.what << ", clock from " << start;
        }
    }
}

// The listing need not be in pid order: each process keeps its own figures, in the listing's order.
TEST_F(ProcessSamplerTest, AListingOutOfPidOrderKeepsEachProcesssFigures) {
    // Added out of pid order so the file system's listing may come out unsorted.
    const pid_t pids[] = {300, 200, 100, 250};
    for (const pid_t pid : pids) proc.add({.pid = pid, .comm = "p" + std::to_string(pid), .uid = kMe});
    const std::vector<pid_t> listed = sys::ProcReader(proc.root()).pids();
    // A sorted listing would prove nothing here, so the test is skipped.
    if (std::is_sorted(listed.begin(), listed.end())) GTEST_SKIP() << "this file system lists the fixture in pid order";
    ProcessSampler s = sampler();
    s.sample();
    // Each used a share of a core of its own: a hundredth of its pid.
    for (const pid_t pid : pids)
        proc.add({.pid = pid, .comm = "p" + std::to_string(pid), .userTicks = std::uint64_t(pid) * kTicks / 100, .uid = kMe});
    // Over this second pid 250 used 2.5 cores of ticks and must show 250; each percentage equals
    // its pid only when figures stay with their process.
    now += kSecond;
    const ProcessSample sample = s.sample();
    std::vector<pid_t> sampled;
    for (const auto& p : sample.processes) {
        sampled.push_back(p.pid);
        EXPECT_EQ(p.name, "p" + std::to_string(p.pid));
        EXPECT_NEAR(p.cpuPercent, p.pid, 0.001) << "pid " << p.pid;
    }
    // The sample keeps the listing's order, not pid order.
    EXPECT_EQ(sampled, listed);
}

// Two callers at their own rhythms: the slow one takes the fast one's fresh reading, and each
// sees the CPU time used since its own previous sample.
TEST_F(ProcessSamplerTest, AFreshReadingServesAnotherWindow) {
    // A reading at most this old may serve another window.
    constexpr std::uint64_t reuse = 3 * kSecond;
    ProcessSampler s = sampler();
    // Each Window keeps its own previous reading; the sampler keeps readings either can use.
    ProcessSampler::Window fast, slow;
    std::uint64_t used = 0;
    // Adds the given seconds of CPU to pid 10's running total.
    const auto run = [&](std::uint64_t seconds) {
        used += seconds * kTicks;
        proc.add({.pid = 10, .userTicks = used, .uid = kMe});
    };
    const auto percent = [](const ProcessSample& sample) { return find(sample, 10)->cpuPercent; };
    run(0);
    s.sample(fast, reuse);
    run(1);
    proc.add({.pid = 11, .uid = kMe});
    now += kSecond;
    // t=51: fast's reading from t=50 is 1 s old, under the limit, so slow takes it and pid 11,
    // added since, is absent.
    const ProcessSample first = s.sample(slow, reuse);
    EXPECT_EQ(find(first, 11), nullptr) << "taken from the fast window's reading, not read again";
    EXPECT_EQ(percent(first), 0) << "the slow window's first sample";

    now += kSecond;
    // Reuse 0 forces a read at t=52: 1 s of CPU since fast's reading at t=50, over 2 s elapsed.
    EXPECT_NEAR(percent(s.sample(fast, 0)), 50, 0.001) << "read anew: one second of CPU in two";
    run(1);
    now += 2 * kSecond;
    // t=54: the t=52 reading is 2 s old, so slow takes it and measures from its own previous
    // reading at t=50: 1 s over 2 s is 50 percent.
    const ProcessSample second = s.sample(slow, reuse);
    EXPECT_NEAR(percent(second), 50, 0.001) << "the fast window's reading, measured from the slow one's previous";
    EXPECT_NE(find(second, 11), nullptr);

    // t=54.5: the newest reading is the one slow already used, so it reads anew: 1 s more CPU
    // since t=52 over 2.5 s is 40 percent.
    now += kSecond / 2;
    EXPECT_NEAR(percent(s.sample(slow, reuse)), 40, 0.001)
        << "a reading the window has seen is read again, even when young";
    run(2);
    // t=64.5: 2 s of CPU over 10 s is 20 percent; fast then reuses that fresh reading against its
    // own previous at t=52: 3 s over 12.5 s is 24 percent.
    now += 10 * kSecond;
    EXPECT_NEAR(percent(s.sample(slow, reuse)), 20, 0.001) << "too old to serve: read anew";
    EXPECT_NEAR(percent(s.sample(fast, reuse)), 24, 0.001) << "the slow window's fresh reading";
}

TEST_F(ProcessSamplerTest, ForgetsProcessesThatEnded) {
    proc.add({.pid = 20, .userTicks = 50, .uid = kMe});
    ProcessSampler s = sampler();
    s.sample();
    // One sample without pid 20 drops its record.
    proc.remove(20);
    now += kSecond;
    EXPECT_TRUE(s.sample().processes.empty());
    // Back with the same identity after a sample without it: no reading to compare with.
    proc.add({.pid = 20, .userTicks = 50 + kTicks, .uid = kMe});
    now += kSecond;
    // Though it used a full second, nothing is left to compare with, so CPU is 0.
    EXPECT_EQ(s.sample().processes.at(0).cpuPercent, 0);
}

// An idle process is not read again, nor one that ran without its resident set moving: its memory
// and its owner come from the previous sample until that moves, it execs, or it ran and half a
// minute has passed, or two minutes have; what it runs, until it execs or on the same ages.
TEST_F(ProcessSamplerTest, RereadsOnlyWhatMayHaveMoved) {
    // The memory shown follows anonKB, while residentPages decides whether memory is read again;
    // path and argument count show whether the details were read.
    const FakeProcess first{.pid = 30, .comm = "sh", .userTicks = 10, .uid = kMe, .anonKB = 100,
                            .residentPages = 25, .exe = "/usr/bin/sh", .cmdline = std::string("sh\0", 3)};
    // Changes memory and what runs without touching CPU or the resident set, so it shows only when
    // something else triggers a read.
    const auto changed = [&](FakeProcess p) {
        p.anonKB = 900;
        p.exe = "/usr/bin/node";
        p.cmdline = std::string("node\0server.js\0", 15);
        return p;
    };
    // Also adds 5 ticks of CPU.
    const auto ran = [&](FakeProcess p) { p = changed(p); p.userTicks += 5; return p; };
    const auto grew = [](FakeProcess p) { p.residentPages = 225; return p; };
    const struct {
        const char* what;
        std::uint64_t later;
        std::function<FakeProcess(FakeProcess)> edit;
        bool memoryRead;
        bool detailsRead;
    } cases[] = {
        {"idle", kSecond, [](FakeProcess p) { return p; }, false, false},
        {"idle, its files changed behind its back", kSecond, changed, false, false},
        {"ran, its resident set unchanged", kSecond, ran, false, false},
        {"its resident set moved", kSecond, [&](FakeProcess p) { return grew(changed(p)); }, true, false},
        {"ran and its resident set moved", kSecond, [&](FakeProcess p) { return grew(ran(p)); }, true, false},
        {"exec'd", kSecond, [&](FakeProcess p) { p = changed(p); p.comm = "node"; return p; }, true, true},
        {"idle for half a minute", 30 * kSecond, changed, false, false},
        {"ran, and half a minute passed", 30 * kSecond, ran, true, true},
        {"idle for two minutes", 120 * kSecond, changed, true, true},
    };
    // Each case starts a new sampler from the same first state; only the gap between a case's two
    // samples matters.
    for (const auto& c : cases) {
        proc.add(first);
        ProcessSampler s = sampler();
        s.sample();
        proc.add(c.edit(first));
        now += c.later;
        const ProcessSample second = s.sample();
        ASSERT_EQ(second.processes.size(), 1u) << c.what;
        const ProcessSnapshot& p = second.processes.front();
        // 900 KB if memory was read again, 100 KB if kept from the first sample.
        EXPECT_EQ(p.memoryBytes, (c.memoryRead ? 900 : 100) * 1024) << c.what;
        EXPECT_EQ(p.path, c.detailsRead ? "/usr/bin/node" : "/usr/bin/sh") << c.what;
        EXPECT_EQ(p.arguments.size(), c.detailsRead ? 2u : 1u) << c.what;
    }
}

// The ages count whether it ran since its files were read, not since the previous sample.
TEST_F(ProcessSamplerTest, ARunBetweenReadsIsRemembered) {
    FakeProcess p{.pid = 30, .userTicks = 10, .uid = kMe, .anonKB = 100, .residentPages = 25, .exe = "/usr/bin/sh"};
    proc.add(p);
    ProcessSampler s = sampler();
    s.sample();
    p.userTicks += 5;
    proc.add(p);
    now += kSecond;
    // This sample sees the run, but with the resident set unchanged reads no files.
    s.sample();
    p.anonKB = 900;
    p.exe = "/usr/bin/node";
    proc.add(p);
    // 30 s after the run and 31 s since the files were read: the earlier run still counts, so
    // memory and path are both read again.
    now += 30 * kSecond;
    const ProcessSample third = s.sample();
    ASSERT_EQ(third.processes.size(), 1u);
    EXPECT_EQ(third.processes.front().memoryBytes, 900 * 1024);
    EXPECT_EQ(third.processes.front().path, "/usr/bin/node");
}

// A detached program's parent ends and init adopts it while it sleeps: the groups follow at once.
TEST_F(ProcessSamplerTest, AnIdleOrphanIsSeenAdopted) {
    proc.add({.pid = 31, .comm = "sleep", .parent = 30, .userTicks = 10, .uid = kMe});
    ProcessSampler s = sampler();
    s.sample();
    // Only the parent changes; the process stays idle with no CPU or memory change.
    proc.add({.pid = 31, .comm = "sleep", .parent = 1, .userTicks = 10, .uid = kMe});
    now += kSecond;
    // The parent is taken fresh even though nothing else is read again.
    EXPECT_EQ(s.sample().processes.at(0).parentPID, 1);
}

TEST_F(ProcessSamplerTest, AnUnreadableRootGivesAnEmptySample) {
    // A root that does not exist, with clock and the other fields left empty.
    ProcessSampler s({home.path("nowhere"), kMe, {}, {}, {}});
    const ProcessSample sample = s.sample();
    EXPECT_TRUE(sample.processes.empty());
    EXPECT_TRUE(sample.groups.empty());
}

TEST(ProcessSamplerLiveTest, FindsItself) {
    // A default sampler reads the live /proc.
    ProcessSampler sampler;
    const ProcessSample sample = sampler.sample();
    const ProcessSnapshot* self = find(sample, ::getpid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->parentPID, ::getppid());
    char exe[4096] = {};
    // The kernel's own exe link is the reference for the path.
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(self->path, exe);
    EXPECT_EQ(self->name, self->path.substr(self->path.rfind('/') + 1));
    EXPECT_GT(self->memoryBytes, 0);
    ASSERT_TRUE(self->started);
    const auto now = std::chrono::system_clock::now();
    // The start must be plausible: at most 2 s ahead of now and under an hour old.
    EXPECT_LE(*self->started, now + std::chrono::seconds(2));
    EXPECT_GT(*self->started, now - std::chrono::hours(1));
    // A second sampler agrees on the start time: it identifies the process.
    EXPECT_EQ(find(ProcessSampler().sample(), ::getpid())->started, self->started);
}

} // namespace
} // namespace tidra
