/*
 * Answers questions about single processes from a proc folder through `sys::ProcReader`, and finds
 * their TCP sockets by joining each process's (descriptor, socket inode) pairs with a socket
 * table. Each table is read lazily, at most once per inspector, through `std::call_once`. Each
 * pid's pairs are cached under a mutex and shared by both socket questions. With a `KnownSockets`
 * store, `tcpSockets` first tries `fromKnown`, which uses per-socket lookups. It reads the full
 * table only when that fails, and then `learn` records keys so that later rounds can skip the full
 * read.
 */
#include "performance/ProcessInspector.h"

#include "performance/KnownSockets.h"
#include "platform/ProcReader.h"
#include "platform/SocketTable.h"

#include <algorithm>
#include <utility>

namespace tidra {
namespace {

// Every kernel state other than listen and established maps to `other`.
TCPSocket::State stateOf(unsigned kernelState) {
    switch (kernelState) {
    case sys::TcpEntry::kListen: return TCPSocket::State::listening;
    case sys::TcpEntry::kEstablished: return TCPSocket::State::established;
    default: return TCPSocket::State::other;
    }
}

TCPSocket socketOf(const sys::TcpEntry& entry) { return {stateOf(entry.state), entry.localPort, entry.remotePort}; }

// Inodes absent from the table are dropped, so the result may be shorter than `links`, but it
// keeps their descriptor order.
std::vector<TCPSocket> joined(const std::vector<std::pair<int, std::uint64_t>>& links, const sys::SocketTable& table) {
    std::vector<TCPSocket> out;
    for (const auto& [descriptor, inode] : links)
        if (const sys::TcpEntry* entry = table.find(inode)) out.push_back(socketOf(*entry));
    return out;
}

} // namespace

ProcessInspector::ProcessInspector(std::string procRoot, std::shared_ptr<KnownSockets> known)
    : reader_(std::make_unique<sys::ProcReader>(std::move(procRoot))), known_(std::move(known)) {
    // The shared store is told a round begins each time an inspector is made, so one inspector per
    // sample marks each round.
    if (known_) known_->beginRound();
}

ProcessInspector::~ProcessInspector() = default;

std::vector<std::string> ProcessInspector::arguments(pid_t pid) const { return reader_->arguments(pid); }

std::optional<std::string> ProcessInspector::workingDirectory(pid_t pid) const {
    return reader_->workingDirectory(pid);
}

std::vector<std::string> ProcessInspector::workingDirectories() const {
    std::vector<std::string> out;
    for (const pid_t pid : reader_->pids())
        if (auto folder = reader_->workingDirectory(pid)) out.push_back(std::move(*folder));
    return out;
}

std::vector<TCPSocket> ProcessInspector::tcpSockets(pid_t pid) const {
    const Links links = linksOf(pid);
    if (links.empty()) return {};
    if (known_)
        if (auto sockets = fromKnown(links)) return std::move(*sockets);
    // The full table is read only when there is no store or `fromKnown` gave up, and each socket
    // is then learned for later rounds.
    const sys::SocketTable& table = tableOf(all_, &sys::SocketTable::read);
    if (known_) learn(pid, links, table);
    return joined(links, table);
}

std::vector<TCPSocket> ProcessInspector::listeningSockets(pid_t pid) const {
    const Links links = linksOf(pid);
    if (links.empty()) return {};
    return joined(links, tableOf(listening_, &sys::SocketTable::readListening));
}

const sys::SocketTable& ProcessInspector::tableOf(Table& table, sys::SocketTable (*read)(const std::string&)) const {
    // Concurrent first callers wait for a single read. If `read` throws, the flag stays unset and
    // the next call tries again.
    std::call_once(table.once, [&] { table.table = std::make_unique<sys::SocketTable>(read(reader_->root())); });
    return *table.table;
}

ProcessInspector::Links ProcessInspector::linksOf(pid_t pid) const {
    {
        // The lock is released before reading proc, so threads do not wait on each other's I/O.
        const std::lock_guard lock(linksMutex_);
        if (const auto it = links_.find(pid); it != links_.end()) return it->second;
    }
    Links links = reader_->sockets(pid);
    const std::lock_guard lock(linksMutex_);
    // If another thread stored this pid first, its pairs are returned and this read is discarded.
    return links_.try_emplace(pid, std::move(links)).first->second;
}

// Listening sockets come from their own table, which is cheap to read; the rest are asked for
// one by one, and each answer must still be the same socket.
std::optional<std::vector<TCPSocket>> ProcessInspector::fromKnown(const Links& links) const {
    const sys::SocketTable& listening = tableOf(listening_, &sys::SocketTable::readListening);
    std::vector<std::optional<TCPSocket>> slots(links.size());
    std::vector<sys::TcpKey> keys;
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i != links.size(); ++i) {
        if (const sys::TcpEntry* entry = listening.find(links[i].second)) {
            slots[i] = socketOf(*entry);
            continue;
        }
        const auto known = known_->find(links[i].second);
        // One unknown inode makes the whole answer absent, sending the caller to the full table.
        if (!known) return std::nullopt;
        // A socket known without a key was learned as non-TCP: its slot stays empty and it is left
        // out.
        if (!known->key) continue;
        keys.push_back(*known->key);
        asked.push_back(i);
    }
    const auto found = sys::SocketTable::lookUp(keys);
    for (std::size_t k = 0; k != asked.size(); ++k) {
        // `found[k]` answers `keys[k]`. A different inode at that key means the socket was
        // replaced, so the known data is stale.
        if (!found[k] || found[k]->inode != links[asked[k]].second) return std::nullopt;
        slots[asked[k]] = socketOf(found[k]->entry);
    }
    std::vector<TCPSocket> out;
    for (auto& slot : slots)
        if (slot) out.push_back(*slot);
    return out;
}

// A socket missing from the table is remembered only when it speaks another protocol: a TCP
// socket that is not yet bound or connected may still come to be.
void ProcessInspector::learn(pid_t pid, const Links& links, const sys::SocketTable& table) const {
    for (const auto& [descriptor, inode] : links) {
        if (auto key = table.keyOf(inode)) {
            known_->learn(inode, {std::move(key)});
        } else if (!table.find(inode)) {
            const auto protocol = reader_->socketProtocol(pid, descriptor);
            // An unreadable protocol, or a TCP one, teaches nothing, so the socket is looked at
            // again next round.
            if (protocol && *protocol != "TCP" && *protocol != "TCPv6") known_->learn(inode, {});
        }
    }
}

} // namespace tidra
