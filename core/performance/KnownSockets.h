#pragma once

#include "platform/SocketTable.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tidra {

// What earlier rounds of questions learned of single sockets: where the kernel files a TCP
// socket, or that a socket speaks another protocol. A later round asks the kernel for each known
// TCP socket alone and walks the machine's whole connection table only when a process holds one
// it does not know. Shared by the inspectors of successive rounds; all operations may run on
// several threads at once.
class KnownSockets {
public:
    struct Known {
        // Absent for a socket of another protocol: it never enters the TCP table.
        std::optional<sys::TcpKey> key;
    };

    // What is known of the socket; asking keeps it remembered.
    std::optional<Known> find(std::uint64_t inode);
    void learn(std::uint64_t inode, Known known);
    // Starts a round of questions: a socket no round asked about for a while has most likely
    // closed, and is forgotten.
    void beginRound();

private:
    struct Entry {
        Known known;
        std::uint64_t round = 0;
    };

    std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t round_ = 0;
};

} // namespace tidra
