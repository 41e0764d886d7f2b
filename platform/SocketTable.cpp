#include "platform/SocketTable.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace tidra::sys {
namespace {

template <typename Number>
bool parseNumber(std::string_view text, Number& out, int base) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out, base);
    return ec == std::errc() && ptr == end;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    for (;;) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) return out;
        line.remove_prefix(start);
        const auto stop = line.find(' ');
        out.push_back(line.substr(0, stop));
        if (stop == std::string_view::npos) return out;
        line.remove_prefix(stop);
    }
}

// "0100007F:1F90" or a 32-digit IPv6 address, then ":" and the port in hexadecimal.
bool parsePort(std::string_view address, std::uint16_t& port) {
    const auto colon = address.rfind(':');
    return colon != std::string_view::npos && parseNumber(address.substr(colon + 1), port, 16);
}

// Columns: sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
bool parseRow(std::string_view line, std::uint64_t& inode, TcpEntry& entry) {
    const auto columns = words(line);
    return columns.size() >= 10 && parsePort(columns[1], entry.localPort) &&
           parsePort(columns[2], entry.remotePort) && parseNumber(columns[3], entry.state, 16) &&
           parseNumber(columns[9], inode, 10) && inode != 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Hands each socket of a dump's answer to `take` until the dump ends; false when it ends in an
// error or a receive fails.
template <typename Take>
bool receiveDump(int fd, Take take) {
    alignas(nlmsghdr) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return false;
        int length = int(received);
        for (auto* h = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(h, length); h = NLMSG_NEXT(h, length)) {
            if (h->nlmsg_type == NLMSG_DONE) return true;
            if (h->nlmsg_type == NLMSG_ERROR) return false;
            if (h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) take(*static_cast<const inet_diag_msg*>(NLMSG_DATA(h)));
        }
    }
}

struct Ask {
    nlmsghdr header;
    inet_diag_req request;
};

// A request of the older TCP query, which answers for both families.
Ask request(std::uint16_t flags, unsigned states) {
    Ask ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = TCPDIAG_GETSOCK;
    ask.header.nlmsg_flags = NLM_F_REQUEST | flags;
    ask.request.idiag_states = states;
    return ask;
}

TcpEntry entryFrom(const inet_diag_msg& socket) {
    return {socket.idiag_state, ntohs(socket.id.idiag_sport), ntohs(socket.id.idiag_dport)};
}

TcpKey keyFrom(const inet_diag_msg& socket) {
    TcpKey key;
    key.family = socket.idiag_family;
    static_assert(sizeof socket.id == std::tuple_size_v<decltype(key.id)>);
    std::memcpy(key.id.data(), &socket.id, sizeof socket.id);
    return key;
}

// The answer to one exact request: the socket handed to `take`, or an error (none filed there).
// False when the receive fails.
template <typename Take>
bool receiveOne(int fd, Take take) {
    alignas(nlmsghdr) std::array<char, 4096> buffer;
    ssize_t received = 0;
    do received = ::recv(fd, buffer.data(), buffer.size(), 0);
    while (received < 0 && errno == EINTR);
    if (received <= 0) return false;
    const auto* h = reinterpret_cast<const nlmsghdr*>(buffer.data());
    if (!NLMSG_OK(h, int(received))) return true;
    if (h->nlmsg_type != NLMSG_ERROR && h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
        take(*static_cast<const inet_diag_msg*>(NLMSG_DATA(h)));
    return true;
}

} // namespace

SocketTable SocketTable::read(const std::string& procRoot) {
    if (procRoot == "/proc")
        if (auto table = askKernel(~0u)) return std::move(*table);
    return readFiles(procRoot);
}

SocketTable SocketTable::readListening(const std::string& procRoot) {
    if (procRoot == "/proc")
        if (auto table = askKernel(1u << TcpEntry::kListen)) return std::move(*table);
    SocketTable table = readFiles(procRoot);
    std::erase_if(table.entries_, [](const auto& entry) { return entry.second.entry.state != TcpEntry::kListen; });
    return table;
}

SocketTable SocketTable::readFiles(const std::string& procRoot) {
    SocketTable table;
    table.add(slurp(procRoot + "/net/tcp"));
    table.add(slurp(procRoot + "/net/tcp6"));
    return table;
}

// The older TCP request of inet_diag is answered for both families in one walk of the hash; the
// newer one takes a family, and so a walk each. Its sockets are those of our own network
// namespace, as in the table files.
std::optional<SocketTable> SocketTable::askKernel(unsigned states) {
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_INET_DIAG);
    if (fd < 0) return std::nullopt;
    const Ask ask = request(NLM_F_DUMP, states);
    SocketTable table;
    const bool answered = ::send(fd, &ask, sizeof ask, 0) == ssize_t(sizeof ask) &&
                          receiveDump(fd, [&table](const inet_diag_msg& socket) {
                              if (socket.idiag_inode == 0) return;
                              table.entries_[socket.idiag_inode] = {entryFrom(socket), keyFrom(socket)};
                          });
    ::close(fd);
    return answered ? std::optional(std::move(table)) : std::nullopt;
}

void SocketTable::add(std::string_view text) {
    // The first line names the columns.
    const auto firstBreak = text.find('\n');
    if (firstBreak == std::string_view::npos) return;
    text.remove_prefix(firstBreak + 1);
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::uint64_t inode = 0;
        TcpEntry entry;
        if (parseRow(text.substr(0, end), inode, entry)) entries_[inode] = {entry, std::nullopt};
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

const TcpEntry* SocketTable::find(std::uint64_t inode) const {
    const auto it = entries_.find(inode);
    return it == entries_.end() ? nullptr : &it->second.entry;
}

std::optional<TcpKey> SocketTable::keyOf(std::uint64_t inode) const {
    const auto it = entries_.find(inode);
    return it == entries_.end() ? std::nullopt : it->second.key;
}

// The exact request of the older TCP query: the kernel looks the socket up by its ends and checks
// the cookie, then answers with the socket or an error.
std::vector<std::optional<TcpFound>> SocketTable::lookUp(const std::vector<TcpKey>& keys) {
    std::vector<std::optional<TcpFound>> found(keys.size());
    if (keys.empty()) return found;
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_INET_DIAG);
    if (fd < 0) return found;
    for (std::size_t i = 0; i != keys.size(); ++i) {
        Ask ask = request(0, ~0u);
        ask.request.idiag_family = keys[i].family;
        static_assert(sizeof ask.request.id == std::tuple_size_v<decltype(keys[i].id)>);
        std::memcpy(&ask.request.id, keys[i].id.data(), sizeof ask.request.id);
        const auto take = [&](const inet_diag_msg& socket) {
            found[i] = TcpFound{socket.idiag_inode, entryFrom(socket)};
        };
        if (::send(fd, &ask, sizeof ask, 0) != ssize_t(sizeof ask) || !receiveOne(fd, take)) break;
    }
    ::close(fd);
    return found;
}

} // namespace tidra::sys
