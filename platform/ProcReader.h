#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidra::sys {

// The fields of /proc/<pid>/stat the engine uses. Times are in clock ticks.
struct ProcStat {
    // The kernel's short name (at most 15 bytes), as raw bytes; may hold spaces and ")".
    std::string comm;
    pid_t parent = 0;
    unsigned flags = 0;
    // User plus system time of all threads.
    std::uint64_t cpuTicks = 0;
    // Start time, counted from boot.
    std::uint64_t startTicks = 0;
    // Resident set in pages; a process's own memory seldom changes without it moving.
    std::uint64_t residentPages = 0;

    bool isKernelThread() const;
};

// The fields of /proc/<pid>/status the engine uses.
struct ProcStatus {
    uid_t effectiveUid = 0;
    // RssAnon + RssShmem + VmSwap: memory that is the process's own. 0 when the kernel lists
    // none (kernel threads, zombies).
    std::int64_t memoryBytes = 0;
};

// Parsers of the two texts, separate so odd names can be tested without a process. Both answer
// nothing for text that lacks a field they need.
std::optional<ProcStat> parseStat(std::string_view text);
std::optional<ProcStatus> parseStatus(std::string_view text);

// A regular file a process holds open, as its descriptor shows it.
struct OpenFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Names left on the disk: 0 once it was unlinked, while its blocks stay for the holder.
    std::uint64_t links = 0;
    // Allocated bytes (blocks x 512).
    std::int64_t bytes = 0;
    // Where the descriptor's link leads, as the kernel writes it (" (deleted)" after an unlinked
    // file's last name); read only when asked for.
    std::string path;
};

// Reads process details below one proc root ("/proc", or a fixture folder laid out the same
// way: <root>/<pid>/{stat,status,cmdline,exe,cwd,fd/}, <root>/stat, <root>/net/tcp{,6}).
// A process may end or refuse us at any moment, so every per-process read answers nothing (or
// an empty list) on failure; none of them is an error. Holds a descriptor of the root for its
// lifetime; reads share no buffers, so one reader serves several threads at once.
class ProcReader {
public:
    explicit ProcReader(std::string root = "/proc");
    ~ProcReader();
    ProcReader(const ProcReader&) = delete;
    ProcReader& operator=(const ProcReader&) = delete;

    const std::string& root() const { return root_; }

    // Process ids in listing order (ascending in the real /proc); empty when the root cannot
    // be read.
    std::vector<pid_t> pids() const;
    std::optional<ProcStat> stat(pid_t pid) const;
    std::optional<ProcStatus> status(pid_t pid) const;
    // Target of exe with the kernel's " (deleted)" mark stripped: the file the process runs,
    // even if it has since been replaced. Absent for kernel threads and other users' processes.
    std::optional<std::string> executable(pid_t pid) const;
    // The argument vector split on NUL; empty arguments kept, except when all after the first
    // are empty (the NULs a title written over the arguments leaves); a missing final NUL
    // tolerated.
    std::vector<std::string> arguments(pid_t pid) const;
    // Target of cwd; absent when unreadable, empty, or the folder was removed.
    std::optional<std::string> workingDirectory(pid_t pid) const;
    // Inodes of the process's sockets, in ascending descriptor order.
    std::vector<std::uint64_t> socketInodes(pid_t pid) const;
    // The same with each socket's descriptor number, (descriptor, inode) pairs.
    std::vector<std::pair<int, std::uint64_t>> sockets(pid_t pid) const;
    // The regular files the process holds open, in the order listed; a file unlinked since is
    // among them, as it still is on the disk. With `named`, each with its path: one more call a
    // descriptor, which a reading of every process's files can do without.
    std::vector<OpenFile> openFiles(pid_t pid, bool named = false) const;
    // The protocol the socket behind a descriptor speaks, as the kernel names it ("TCP", "TCPv6",
    // "UNIX", ...); absent when the descriptor is gone or is no socket.
    std::optional<std::string> socketProtocol(pid_t pid, int descriptor) const;
    // Seconds since 1970 at which the machine booted ("btime" of <root>/stat).
    std::optional<std::int64_t> bootTime() const;
    // How a read of a file knows it has all: a read that gives nothing, or, for a proc file the
    // kernel writes in one piece (a process's stat, status, cgroup), one that gives less than
    // there was room for, which spares a call a file.
    enum class Ending { emptyRead, shortRead };
    // Raw contents of a file below the root (relative path); absent when unreadable.
    std::optional<std::string> file(const std::string& relative, Ending ending = Ending::emptyRead) const;
    // A descriptor, read-only and close-on-exec, of a file below the root, for the caller to
    // close; negative when it cannot be opened.
    int open(const std::string& relative) const;

    static long ticksPerSecond();

private:
    struct Link {
        std::string target;
        bool deleted = false;
    };
    std::optional<Link> link(pid_t pid, const char* name) const;
    // The file's bytes in this thread's reused buffer, valid until the thread's next read.
    std::optional<std::string_view> contents(const std::string& relative, Ending ending = Ending::emptyRead) const;

    std::string root_;
    int fd_ = -1;
};

} // namespace tidra::sys
