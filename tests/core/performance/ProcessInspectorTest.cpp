/*
 * Tests ProcessInspector, which joins a process's descriptors with the kernel's TCP tables and
 * also reports its working directory and arguments. The first two tests build a fake proc tree
 * with FakeProc and point an inspector at its root; each table row's inode has to match a
 * descriptor's socket:[inode] link for the join to find it. The live tests use the real /proc. One
 * forks a shell that inherits a server's sockets and inspects it. The other checks that, after
 * each socket change, an inspector sharing a KnownSockets across rounds returns exactly what a
 * fresh inspector returns.
 */
#include "performance/ProcessInspector.h"

#include "performance/KnownSockets.h"

#include "support/FakeProc.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <tuple>

namespace tidra {
namespace {

using test::FakeProc;
using test::TempHome;
using State = TCPSocket::State;

// Header line put before the rows, as the kernel's TCP tables begin with one.
const char* kHeader = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// Builds one table row from hex address:port pairs and a two-digit hex state; only the addresses,
// the state and the inode (tenth field) vary, every other column is fixed.
std::string row(const std::string& local, const std::string& remote, const char* state, int inode) {
    return "   0: " + local + " " + remote + " " + state + " 00000000:00000000 00:00000000 00000000  1000 0 " +
           std::to_string(inode) + " 1 0 100 0 0 10 0\n";
}

TEST(ProcessInspectorTest, JoinsDescriptorsWithTheTcpTable) {
    TempHome home;
    FakeProc proc(home);
    const std::string any6 = "00000000000000000000000000000000";
    // Ports are hex: 1F90 is 8080, 0BB8 is 3000, FFFE is 65534 and A000 is 40960; states 0A, 01
    // and 08 come back as listening, established and other, as the expectations below show.
    proc.setTcp(std::string(kHeader) + row("00000000:1F90", "00000000:0000", "0A", 1) +
                row("0100007F:1F90", "0100007F:FFFE", "01", 2) + row("0100007F:1F90", "0100007F:A000", "08", 3) +
                row("00000000:0BB8", "00000000:0000", "0A", 4));
    // An IPv6 listener on 8080 with inode 5, joined the same way as the IPv4 rows.
    proc.setTcp6(std::string(kHeader) + row(any6 + ":1F90", any6 + ":0000", "0A", 5));
    // Pid 7 lists its descriptors out of fd order, holds an inode (99) found in neither table, and
    // has one descriptor that is no socket.
    proc.add({.pid = 7,
              .fds = {{9, "socket:[3]"}, {3, "socket:[1]"}, {4, "socket:[5]"}, {5, "socket:[99]"},
                      {6, "socket:[2]"}, {7, "socket:[4]"}, {8, "/dev/null"}}});
    proc.add({.pid = 8, .fds = {{0, "/dev/null"}}});

    const ProcessInspector inspector(proc.root());
    // Results follow descriptor number: fd 3 (inode 1), fd 4 (inode 5, IPv6), fd 6 (inode 2), fd 7
    // (inode 4), fd 9 (inode 3); fd 5 drops out since inode 99 has no row, fd 8 since it is no
    // socket. Listeners report remote port 0.
    EXPECT_EQ(inspector.tcpSockets(7), (std::vector<TCPSocket>{{State::listening, 8080, 0},
                                                                {State::listening, 8080, 0},
                                                                {State::established, 8080, 65534},
                                                                {State::listening, 3000, 0},
                                                                {State::other, 8080, 40960}}));
    // A process without sockets and a pid with no directory both give an empty list, not an error.
    EXPECT_TRUE(inspector.tcpSockets(8).empty());
    EXPECT_TRUE(inspector.tcpSockets(404).empty());
    // Keeps the same order and drops the established and other entries.
    EXPECT_EQ(inspector.listeningSockets(7), (std::vector<TCPSocket>{{State::listening, 8080, 0},
                                                                      {State::listening, 8080, 0},
                                                                      {State::listening, 3000, 0}}));
    EXPECT_TRUE(inspector.listeningSockets(8).empty());
}

TEST(ProcessInspectorTest, ListsWorkingDirectories) {
    TempHome home;
    FakeProc proc(home);
    proc.add({.pid = 1, .cwd = "/home/me/app"});
    proc.add({.pid = 2, .cwd = "/home/me/app"});
    // A cwd ending in (deleted) is skipped, as is pid 4 with no cwd at all; pids 1 and 2 share a
    // folder and both stay, so the list is not deduplicated.
    proc.add({.pid = 3, .cwd = "/home/me/old (deleted)"});
    proc.add({.pid = 4});
    proc.add({.pid = 5, .cwd = "/"});
    const ProcessInspector inspector(proc.root());
    auto folders = inspector.workingDirectories();
    // Sorted first because this test does not depend on the order processes are listed in.
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"/", "/home/me/app", "/home/me/app"}));
    EXPECT_EQ(inspector.workingDirectory(5), "/");
    // A deleted folder and a missing cwd both give a value that tests false rather than a string.
    EXPECT_FALSE(inspector.workingDirectory(3));
    EXPECT_FALSE(inspector.workingDirectory(4));
}

// Opens a listening loopback socket of the given family; port 0 lets the kernel choose. The IPv6
// socket is v6-only so it can share the IPv4 listener's port. Returns -1 when bind or listen
// fails.
int listener(int family, int port) {
    const int fd = ::socket(family, SOCK_STREAM, 0);  // inherited by the child on purpose
    const int one = 1;
    if (family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&address);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in->sin_port = htons(std::uint16_t(port));
        length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_addr = in6addr_loopback;
        in6->sin6_port = htons(std::uint16_t(port));
        length = sizeof(sockaddr_in6);
    }
    // A backlog of 4 covers the two connections the tests make.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) return -1;
    return fd;
}

// Returns the bound local port; every caller passes an IPv4 socket, which the sockaddr_in view
// matches.
int portOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

int client(int port) {
    // Close-on-exec, so a forked shell never holds the client ends and only the server's sockets
    // appear among its descriptors.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    // On loopback the connect completes before accept, the kernel queuing it in the listener's
    // backlog.
    return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

// A shell waiting on its standard input, holding a server's sockets: IPv4 and IPv6 listeners on
// one port and the server ends of two connections.
TEST(ProcessInspectorTest, InspectsALiveServer) {
    TempHome home;
    const std::string folder = home.dir("server folder");
    // Port 0 here; the IPv6 listener then takes whatever port the kernel gave.
    const int v4 = listener(AF_INET, 0);
    ASSERT_GE(v4, 0);
    const int port = portOf(v4);
    const int v6 = listener(AF_INET6, port);
    ASSERT_GE(v6, 0) << "IPv6 loopback needed";
    const int clients[2] = {client(port), client(port)};
    ASSERT_GE(clients[0], 0);
    ASSERT_GE(clients[1], 0);
    // Both connections are accepted before forking, so the child inherits the server ends.
    const int accepted[2] = {::accept(v4, nullptr, nullptr), ::accept(v4, nullptr, nullptr)};
    int input[2], execDone[2];
    // The write end of input is made close-on-exec below, so only the parent holds it and closing
    // it later gives the shell end of file.
    ASSERT_EQ(::pipe(input), 0);
    // execDone's write end closes on exec; the parent reads until end of file, which comes once
    // the child has exec'd the shell or exited, so inspection never sees the child before exec.
    ASSERT_EQ(::pipe2(execDone, O_CLOEXEC), 0);
    ::fcntl(input[1], F_SETFD, FD_CLOEXEC);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child the pipe becomes standard input and the shell runs in the server folder;
    // _exit(127) covers a failed chdir or exec.
    if (pid == 0) {
        ::dup2(input[0], 0);
        // The last two arguments are the shell's $0 and $1; the empty one checks that an empty
        // argument is kept.
        if (::chdir(folder.c_str()) == 0) ::execl("/bin/sh", "/bin/sh", "-c", "read line", "tidra-test", "", nullptr);
        ::_exit(127);
    }
    // The parent drops its copies so only the child holds the server's sockets.
    for (const int fd : {v4, v6, accepted[0], accepted[1], input[0], execDone[1]}) ::close(fd);
    char byte;
    while (::read(execDone[0], &byte, 1) > 0) {}
    ::close(execDone[0]);

    // A default inspector reads the live /proc.
    const ProcessInspector inspector;
    EXPECT_EQ(inspector.arguments(pid), (std::vector<std::string>{"/bin/sh", "-c", "read line", "tidra-test", ""}));
    char real[PATH_MAX];
    // The kernel reports the resolved cwd, so the expected path goes through realpath in case the
    // temporary home lies under a symlink.
    ASSERT_NE(::realpath(folder.c_str(), real), nullptr);
    EXPECT_EQ(inspector.workingDirectory(pid), std::string(real));
    const auto folders = inspector.workingDirectories();
    EXPECT_NE(std::find(folders.begin(), folders.end(), real), folders.end());
    // Two listeners, IPv4 then IPv6, and the two server ends, whose remote port is each client's
    // local port.
    EXPECT_EQ(inspector.tcpSockets(pid), (std::vector<TCPSocket>{{State::listening, port, 0},
                                                                  {State::listening, port, 0},
                                                                  {State::established, port, portOf(clients[0])},
                                                                  {State::established, port, portOf(clients[1])}}));
    EXPECT_EQ(inspector.listeningSockets(pid),
              (std::vector<TCPSocket>{{State::listening, port, 0}, {State::listening, port, 0}}))
        << "as the kernel's socket diagnostics tell them";

    ::close(input[1]);  // the shell's read ends, and so does the shell
    // Reaping the shell removes its /proc entry before the arguments are read again.
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (const int fd : clients) ::close(fd);
    EXPECT_TRUE(inspector.arguments(pid).empty()) << "an ended process has no arguments";
}

// Like client() but connects a socket made earlier, returning connect's result.
int connectTo(int fd, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

// Rounds that remember the sockets of earlier ones answer as a round that reads the whole table:
// a connection the peer closed, a socket made and connected later (its server end waits unaccepted,
// so nothing else is new), and a connection closed here. This process holds both ends, and a pair
// of local sockets.
TEST(ProcessInspectorTest, RoundsThatRememberSocketsSeeEveryChange) {
    // The inspected process is the test itself, holding both ends of each connection.
    const int server = listener(AF_INET, 0);
    ASSERT_GE(server, 0);
    const int port = portOf(server);
    int first = client(port);
    int served = ::accept(server, nullptr, nullptr);
    int local[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, local), 0);
    const int firstPort = portOf(first);
    int later = -1;
    const auto listening = TCPSocket{State::listening, port, 0};
    const TCPSocket firstEnds[] = {{State::established, firstPort, port}, {State::established, port, firstPort}};
    // Once the client end is closed, the served end stays open but is no longer established.
    const TCPSocket closedByPeer{State::other, port, firstPort};
    using Sockets = std::vector<TCPSocket>;
    // Each round applies its change, then gives the expected sockets lazily, so portOf(later) is
    // read only after later has connected.
    const struct {
        const char* step;
        std::function<void()> change;
        std::function<Sockets()> expected;
    } rounds[] = {
        {"first look", [] {}, [&] { return Sockets{listening, firstEnds[0], firstEnds[1]}; }},
        {"nothing changed", [] {}, [&] { return Sockets{listening, firstEnds[0], firstEnds[1]}; }},
        {"the peer closed", [&] { ::close(std::exchange(first, -1)); },
         [&] { return Sockets{listening, closedByPeer}; }},
        {"a socket is made", [&] { later = ::socket(AF_INET, SOCK_STREAM, 0); },
         [&] { return Sockets{listening, closedByPeer}; }},
        {"it connects", [&] { ASSERT_EQ(connectTo(later, port), 0); },
         [&] { return Sockets{listening, closedByPeer, {State::established, portOf(later), port}}; }},
        {"closed here", [&] { ::close(std::exchange(served, -1)); },
         [&] { return Sockets{listening, {State::established, portOf(later), port}}; }},
    };
    // Sorts by state, then ports, so the expected sets can be written in any order.
    const auto ordered = [](Sockets sockets) {
        std::sort(sockets.begin(), sockets.end(), [](const TCPSocket& a, const TCPSocket& b) {
            return std::tie(a.state, a.localPort, a.remotePort) < std::tie(b.state, b.localPort, b.remotePort);
        });
        return sockets;
    };
    // Shared across all rounds, so each new inspector starts from what earlier rounds learned.
    auto known = std::make_shared<KnownSockets>();
    for (const auto& round : rounds) {
        round.change();
        // A new inspector each round, over the real /proc with the same KnownSockets.
        const auto remembering = ProcessInspector("/proc", known).tcpSockets(::getpid());
        EXPECT_EQ(ordered(remembering), ordered(round.expected())) << round.step;
        // The result from the inspector that remembers must equal, element by element, the one
        // from an inspector with no memory.
        EXPECT_EQ(remembering, ProcessInspector().tcpSockets(::getpid())) << round.step << ": in descriptor order";
    }
    // Descriptors closed in rounds were set to -1 by std::exchange and are skipped here.
    for (const int fd : {server, first, served, local[0], local[1], later})
        if (fd >= 0) ::close(fd);
}

} // namespace
} // namespace tidra
