#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tidra::sys {

// One row of the kernel's TCP table. Ports are in host order.
struct TcpEntry {
    // The kernel's TCP state code (see the constants below).
    unsigned state = 0;
    std::uint16_t localPort = 0;
    std::uint16_t remotePort = 0;

    static constexpr unsigned kEstablished = 0x01;
    static constexpr unsigned kListen = 0x0A;

    bool operator==(const TcpEntry&) const = default;
};

// The TCP sockets of the reader's network namespace, IPv4 and IPv6, keyed by socket inode:
// the join key with the socket links in /proc/<pid>/fd. One table is a snapshot; read a new one
// for each round of questions rather than one per process.
class SocketTable {
public:
    // Every socket of <procRoot>/net/tcp and <procRoot>/net/tcp6; a missing or unreadable file
    // adds nothing (a kernel without IPv6 has no tcp6). Under the live root ("/proc") the same
    // rows are asked of the kernel's socket diagnostics instead: each read of a table file walks
    // every bucket of the connection hash (a quarter of a million on a machine of 24 GiB), and
    // reading both files took three such walks' time where one answer for both families takes
    // one. The files are read when the kernel does not answer.
    static SocketTable read(const std::string& procRoot);
    // The listening sockets alone, as `read` would give them; from the kernel, asked for no
    // other state, they cost no walk of the connections.
    static SocketTable readListening(const std::string& procRoot);

    // Adds the rows of one table text (header line first). Rows that do not parse, and rows
    // without an inode (sockets in TIME_WAIT belong to no process), are skipped.
    void add(std::string_view text);

    // The entry of a socket inode; nullptr when it is not a TCP socket of the table.
    const TcpEntry* find(std::uint64_t inode) const;
    std::size_t size() const { return entries_.size(); }

private:
    // Sockets in the states of the mask (bit n for state n), or nothing when the kernel does not
    // answer.
    static std::optional<SocketTable> askKernel(unsigned states);
    static SocketTable readFiles(const std::string& procRoot);

    std::unordered_map<std::uint64_t, TcpEntry> entries_;
};

} // namespace tidra::sys
