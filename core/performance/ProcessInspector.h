#pragma once

#include "performance/TCPSocket.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tidra::sys {
class ProcReader;
class SocketTable;
} // namespace tidra::sys

namespace tidra {

class KnownSockets;

// A closer look at single processes: arguments, working folder, TCP sockets. Nothing here fails
// loudly: a process that ended or refuses us gives an empty list or an absent folder.
//
// One inspector stands for one moment of the machine: the system's TCP table, and apart from it
// its listening sockets, are each read once, on the first question that needs them, and answer
// every later one. Make a new inspector for each round of questions (each sample); a long-lived
// one would report stale sockets. All operations may run on several threads at once.
//
// Given what earlier rounds learned (`known`, kept from round to round), a process's TCP sockets
// are asked of the kernel one by one where each is known, and the whole table is read only when
// one is not: a dev server's few connections cost a few lookups instead of a walk of every
// connection of the machine.
class ProcessInspector {
public:
    // `procRoot`: the proc folder; tests point it at a fixture laid out like /proc.
    explicit ProcessInspector(std::string procRoot = "/proc", std::shared_ptr<KnownSockets> known = {});
    ~ProcessInspector();
    ProcessInspector(const ProcessInspector&) = delete;
    ProcessInspector& operator=(const ProcessInspector&) = delete;

    // The argument vector, program name first, as raw bytes; empty arguments keep their
    // place. Empty when it cannot be read (also for kernel threads).
    std::vector<std::string> arguments(pid_t pid) const;
    // The current folder; absent when it cannot be read, is empty, or was removed.
    std::optional<std::string> workingDirectory(pid_t pid) const;
    // The current folder of every process that has a readable one, in /proc order; duplicates
    // stay (many processes share a folder).
    std::vector<std::string> workingDirectories() const;
    // The process's TCP sockets, IPv4 and IPv6, in descriptor order. Sockets in other network
    // namespaces (containers) are not seen.
    std::vector<TCPSocket> tcpSockets(pid_t pid) const;
    // Those of them that listen: far cheaper to learn for the whole machine than the rest, so
    // ask this first and `tcpSockets` only where the connections matter.
    std::vector<TCPSocket> listeningSockets(pid_t pid) const;

private:
    // A table read once, on the first question that needs it.
    struct Table {
        std::once_flag once;
        std::unique_ptr<sys::SocketTable> table;
    };
    using Links = std::vector<std::pair<int, std::uint64_t>>;

    const sys::SocketTable& tableOf(Table& table, sys::SocketTable (*read)(const std::string&)) const;
    // The process's (descriptor, socket inode) pairs, read once a round for both questions.
    Links linksOf(pid_t pid) const;
    // Absent when a socket is not known, or is no longer where it was.
    std::optional<std::vector<TCPSocket>> fromKnown(const Links& links) const;
    void learn(pid_t pid, const Links& links, const sys::SocketTable& table) const;

    std::unique_ptr<sys::ProcReader> reader_;
    std::shared_ptr<KnownSockets> known_;
    mutable Table all_;
    mutable Table listening_;
    mutable std::mutex linksMutex_;
    mutable std::unordered_map<pid_t, Links> links_;
};

} // namespace tidra
