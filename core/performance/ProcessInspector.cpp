#include "performance/ProcessInspector.h"

#include "platform/ProcReader.h"
#include "platform/SocketTable.h"

#include <algorithm>
#include <utility>

namespace tidra {
namespace {

TCPSocket::State stateOf(unsigned kernelState) {
    switch (kernelState) {
    case sys::TcpEntry::kListen: return TCPSocket::State::listening;
    case sys::TcpEntry::kEstablished: return TCPSocket::State::established;
    default: return TCPSocket::State::other;
    }
}

} // namespace

ProcessInspector::ProcessInspector(std::string procRoot)
    : reader_(std::make_unique<sys::ProcReader>(std::move(procRoot))) {}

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
    return socketsIn(pid, all_, &sys::SocketTable::read);
}

std::vector<TCPSocket> ProcessInspector::listeningSockets(pid_t pid) const {
    return socketsIn(pid, listening_, &sys::SocketTable::readListening);
}

std::vector<TCPSocket> ProcessInspector::socketsIn(pid_t pid, Table& table,
                                                   sys::SocketTable (*read)(const std::string&)) const {
    std::vector<TCPSocket> out;
    const auto inodes = reader_->socketInodes(pid);
    if (inodes.empty()) return out;
    std::call_once(table.once, [&] { table.table = std::make_unique<sys::SocketTable>(read(reader_->root())); });
    for (const auto inode : inodes)
        if (const sys::TcpEntry* entry = table.table->find(inode))
            out.push_back({stateOf(entry->state), entry->localPort, entry->remotePort});
    return out;
}

} // namespace tidra
