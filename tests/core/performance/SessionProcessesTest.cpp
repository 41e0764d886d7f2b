/*
 * Tests SessionProcesses, which decides which processes belong to the desktop session. socketsOf
 * turns environment variables into socket paths, listeningInodes picks the inodes of listening
 * Unix sockets with those paths, and read combines these with the process tree: our ancestors, the
 * leader, owners of those inodes and programs known by name. Tracker must give the same set while
 * looking at each process once until a pid is new or reused or the socket table changes. The
 * sampler then marks the set in its snapshots.
 */
#include "performance/SessionProcesses.h"

#include "performance/ProcessSampler.h"
#include "platform/ProcReader.h"
#include "support/FakeProc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tidra {
namespace {

using test::FakeProc;
using test::TempHome;

TEST(SessionProcessesTest, NamesTheSocketsOfAnEnvironment) {
    // DISPLAY :N, :N.S or unix:N names the X socket as a path and, with @, as an abstract name; a
    // remote host or non-number names none. A relative Wayland name needs XDG_RUNTIME_DIR, an
    // absolute one stands alone. A bus address splits at ; and only unix path and abstract entries
    // count, with guid and tcp parts dropped.
    const struct {
        std::map<std::string, std::string> environment;
        std::vector<std::string> sockets;
    } cases[] = {
        {{{"DISPLAY", ":5"}}, {"/tmp/.X11-unix/X5", "@/tmp/.X11-unix/X5"}},
        {{{"DISPLAY", ":0.1"}}, {"/tmp/.X11-unix/X0", "@/tmp/.X11-unix/X0"}},
        {{{"DISPLAY", "unix:12"}}, {"/tmp/.X11-unix/X12", "@/tmp/.X11-unix/X12"}},
        {{{"DISPLAY", "remote:0"}}, {}},
        {{{"DISPLAY", ":x"}}, {}},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, {"/run/user/1000/wayland-0"}},
        {{{"WAYLAND_DISPLAY", "/tmp/w"}}, {"/tmp/w"}},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}},
        {{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}, {"/run/user/1000/bus"}},
        {{{"DBUS_SESSION_BUS_ADDRESS", "unix:abstract=/tmp/dbus-Ab,guid=12;tcp:host=x,port=1;unix:path=/tmp/b"}},
         {"@/tmp/dbus-Ab", "/tmp/b"}},
        {{{"SSH_AUTH_SOCK", "/tmp/ssh-x/agent.7"}}, {"/tmp/ssh-x/agent.7"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // Failure messages show the first variable's value.
        EXPECT_EQ(SessionProcesses::socketsOf(c.environment), c.sockets)
            << (c.environment.empty() ? "" : c.environment.begin()->second);
    }
}

constexpr const char* kUnixHeader = "Num       RefCount Protocol Flags    Type St Inode Path\n";

TEST(SessionProcessesTest, OnlyListeningSocketsNameTheirOwner) {
    // Rows with flags 00010000 are the listening ones: 701 shares X5's path with flags 0 and is
    // left out, 704 listens on a path not asked for, 705 has no path, and the garbage line is
    // skipped.
    const std::string table = std::string(kUnixHeader) +
                              "0000000000000000: 00000002 00000000 00010000 0001 01 700 /tmp/.X11-unix/X5\n"
                              "0000000000000000: 00000003 00000000 00000000 0001 03 701 /tmp/.X11-unix/X5\n"
                              "0000000000000000: 00000002 00000000 00010000 0001 01 702 @/tmp/dbus-Ab\n"
                              "0000000000000000: 00000002 00000000 00010000 0001 01 703 /tmp/with space/s\n"
                              "0000000000000000: 00000002 00000000 00010000 0001 01 704 /tmp/other\n"
                              "0000000000000000: 00000003 00000000 00000000 0001 03 705\n"
                              "garbage line\n";
    // A path with a space is matched whole.
    EXPECT_EQ(SessionProcesses::listeningInodes(table, {"/tmp/.X11-unix/X5", "@/tmp/dbus-Ab", "/tmp/with space/s"}),
              (std::set<std::uint64_t>{700, 702, 703}));
    // No wanted paths, no inodes.
    EXPECT_TRUE(SessionProcesses::listeningInodes(table, {}).empty());
}

// A session of its own: a session script (its leader) started Xvfb and the bus; Tidra runs
// from a terminal's shell. A client of the display holds a socket of the same path, but only
// the server listens.
class SessionProcessesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        proc.add({.pid = 100, .comm = "sh", .parent = 1});                // the session script
        // 110 holds listening inode 700 under a renamed exe; 121 holds 702; 130 holds 701, a
        // non-listening end of X5; 140 holds 706, absent from the table; 180 holds 704, a path not
        // among the facts.
        proc.add({.pid = 110, .comm = "Xvfb", .parent = 100, .exe = "/usr/bin/Xvfb-renamed", .fds = {{3, "socket:[700]"}}});
        proc.add({.pid = 120, .comm = "dbus-run-sessi", .parent = 100});
        proc.add({.pid = 121, .comm = "dbus-daemon", .parent = 120, .fds = {{4, "socket:[702]"}}});
        proc.add({.pid = 130, .comm = "openbox", .parent = 100, .fds = {{3, "socket:[701]"}}});
        proc.add({.pid = 140, .comm = "xterm", .parent = 100, .fds = {{3, "socket:[706]"}}});
        proc.add({.pid = 150, .comm = "bash", .parent = 140});
        proc.add({.pid = 160, .comm = "tidra", .parent = 150});
        proc.add({.pid = 170, .comm = "node", .parent = 150});
        proc.add({.pid = 180, .comm = "node", .parent = 1, .fds = {{9, "socket:[704]"}}});
        proc.setUnix(std::string(kUnixHeader) +
                     "0000000000000000: 00000002 00000000 00010000 0001 01 700 /tmp/.X11-unix/X5\n"
                     "0000000000000000: 00000003 00000000 00000000 0001 03 701 /tmp/.X11-unix/X5\n"
                     "0000000000000000: 00000002 00000000 00010000 0001 01 702 @/tmp/dbus-Ab\n"
                     "0000000000000000: 00000002 00000000 00010000 0001 01 704 /tmp/other\n");
    }

    // Facts: our own pid 160, the leader 100 and the session's socket paths.
    SessionProcesses::Facts facts{160, 100, {"/tmp/.X11-unix/X5", "@/tmp/.X11-unix/X5", "@/tmp/dbus-Ab"}};
    TempHome home;
    FakeProc proc{home};
};

TEST_F(SessionProcessesFixture, FindsUsOurAncestorsTheLeaderAndTheOwnersOfTheSessionsSockets) {
    const sys::ProcReader reader(proc.root());
    // 160, 150 and 140 as our ancestors, 100 as leader, 110 and 121 by listening sockets, 130 by
    // name; 170 and 180 are not reached.
    EXPECT_EQ(SessionProcesses::read(reader, facts), (std::set<pid_t>{1, 100, 110, 120, 121, 130, 140, 150, 160}))
        << "the window manager by its name, init as everybody's ancestor; the node programs are nobody's session";
    // 110 drops out though its comm is Xvfb, while 1 and 100, above 120 in the tree, remain.
    EXPECT_EQ(SessionProcesses::read(reader, {}), (std::set<pid_t>{1, 100, 120, 121, 130}))
        << "without facts, the names alone";
}

// What the fixture runs, each with the start time its stat shows.
std::vector<SessionProcesses::Tracker::Running> running(std::initializer_list<pid_t> pids, std::uint64_t started = 0) {
    std::vector<SessionProcesses::Tracker::Running> out;
    for (const pid_t pid : pids) out.push_back({pid, started});
    return out;
}

TEST_F(SessionProcessesFixture, TheTrackerLooksAtAProcessOnceUntilTheSocketsChange) {
    const sys::ProcReader reader(proc.root());
    SessionProcesses::Tracker tracker;
    const auto all = running({1, 100, 110, 120, 121, 130, 140, 150, 160, 170, 180});
    // Everything is new on the first read, so it must equal the stateless read.
    EXPECT_EQ(tracker.read(reader, facts, all), SessionProcesses::read(reader, facts));

    // The display server's socket moves to the shell's child without the sockets changing: the
    // process was looked at already, as it would seldom do so.
    proc.add({.pid = 170, .comm = "node", .parent = 150, .fds = {{5, "socket:[700]"}}});
    EXPECT_FALSE(tracker.read(reader, facts, all).contains(170));

    // A pid used again by a new process is a new process.
    proc.add({.pid = 180, .comm = "ssh-agent", .parent = 1, .startTicks = 99});
    auto reused = all;
    // Start time 99 matches the edited stat, and ssh-agent is a session name, so 180 joins once
    // examined.
    reused.back() = {180, 99};
    EXPECT_TRUE(tracker.read(reader, facts, reused).contains(180));
    // So is a pid first seen now.
    proc.add({.pid = 190, .comm = "sh", .parent = 1, .fds = {{3, "socket:[702]"}}});
    // 190 holds inode 702, so it joins once examined.
    reused.push_back({190, 0});
    EXPECT_TRUE(tracker.read(reader, facts, reused).contains(190));

    // A new listening socket of the session may belong to any process: all are looked at again.
    proc.setUnix(std::string(kUnixHeader) +
                 "0000000000000000: 00000002 00000000 00010000 0001 01 700 /tmp/.X11-unix/X5\n"
                 "0000000000000000: 00000002 00000000 00010000 0001 01 702 @/tmp/dbus-Ab\n"
                 "0000000000000000: 00000002 00000000 00010000 0001 01 707 @/tmp/.X11-unix/X5\n");
    // The table now drops 701 and adds listening 707, which bash holds; the changed table makes
    // every process examined again, and 170 now counts through inode 700.
    proc.add({.pid = 150, .comm = "bash", .parent = 140, .fds = {{7, "socket:[707]"}}});
    const auto again = tracker.read(reader, facts, reused);
    EXPECT_TRUE(again.contains(170));
    EXPECT_EQ(again, SessionProcesses::read(reader, facts));
}

TEST_F(SessionProcessesFixture, TheSamplerMarksTheSessionsProcesses) {
    // Uid 1000 and a constant clock; the fixture's facts drive the marking.
    ProcessSampler sampler({proc.root(), 1000, [] { return std::uint64_t(1); }, "/home/me", facts});
    std::set<pid_t> marked;
    for (const auto& p : sampler.sample().processes)
        if (p.isSessionProcess) marked.insert(p.pid);
    // The set read finds, less pid 1.
    EXPECT_EQ(marked, (std::set<pid_t>{100, 110, 120, 121, 130, 140, 150, 160}));
}

TEST(SessionProcessesNamesTest, KnowsTheSessionsProgramsByName) {
    for (const char* name : {"Xorg", "Xwayland", "Xvfb", "Xvnc", "Xtigervnc", "Xephyr", "openbox", "kwin_x11",
                             "gnome-session-binary", "dbus-daemon", "dbus-broker", "dbus-launch", "dbus-run-session",
                             "xscreensaver", "swaylock", "polkit-kde-authentication-agent-1", "lxpolkit",
                             "gnome-keyring-daemon", "ssh-agent", "gpg-agent"})
        EXPECT_TRUE(SessionProcesses::isSessionName(name)) << name;
    // Prefixes and near misses such as dbus, agent and Xcode are not session names, nor is the
    // terminal xterm.
    for (const char* name : {"node", "bash", "sh", "firefox", "Xcode", "dbus", "xterm", "agent"})
        EXPECT_FALSE(SessionProcesses::isSessionName(name)) << name;
}

} // namespace
} // namespace tidra
