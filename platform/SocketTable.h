#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Where the kernel files one TCP socket (family, both ends, interface and its cookie, as its
// socket diagnostics gave them): enough to ask for that socket alone, which costs one look into
// a hash where a whole table costs a walk of every bucket.
struct TcpKey {
    unsigned char family = 0;
    std::array<unsigned char, 48> id{};

    bool operator==(const TcpKey&) const = default;
};

// One socket as the kernel answers for it alone.
struct TcpFound {
    std::uint64_t inode = 0;
    TcpEntry entry;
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
    // Where the kernel files the socket; absent for one read from the table files or not in the
    // table.
    std::optional<TcpKey> keyOf(std::uint64_t inode) const;
    std::size_t size() const { return entries_.size(); }

    // The sockets the kernel files under `keys` now, in their order, each asked alone: absent
    // where none is (closed, or another socket took the place since: its cookie differs), and
    // all absent when the kernel does not answer.
    static std::vector<std::optional<TcpFound>> lookUp(const std::vector<TcpKey>& keys);

private:
    // Sockets in the states of the mask (bit n for state n), or nothing when the kernel does not
    // answer.
    static std::optional<SocketTable> askKernel(unsigned states);
    static SocketTable readFiles(const std::string& procRoot);

    struct Row {
        TcpEntry entry;
        std::optional<TcpKey> key;
    };
    std::unordered_map<std::uint64_t, Row> entries_;
};

} // namespace tidra::sys
