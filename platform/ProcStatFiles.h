#pragma once

#include "platform/PidFd.h"
#include "platform/ProcReader.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tidra::sys {

// Reads <root>/<pid>/stat through descriptors kept open from one reading to the next: a process
// read again costs one pread instead of a path lookup, an open, two reads and a close. A
// descriptor of a process that ended fails, and is then opened again by pid, so a reused pid is
// read afresh. At most `budget` descriptors stay open (`budgetFor` the process's soft limit when
// none is given); processes past it are read the ordinary way.
// Under the live /proc, a kernel thread is then watched through a descriptor of the thread itself
// instead: it stays a kernel thread for life, so its line need not be made again while it runs.
// Not shareable between threads.
class ProcStatFiles {
public:
    explicit ProcStatFiles(const ProcReader& reader, std::optional<std::size_t> budget = std::nullopt);
    ~ProcStatFiles();
    ProcStatFiles(const ProcStatFiles&) = delete;
    ProcStatFiles& operator=(const ProcStatFiles&) = delete;

    // As `ProcReader::stat`.
    std::optional<ProcStat> stat(pid_t pid);
    // Forgets the watched kernel threads that have ended, looking at all of them in one poll:
    // call it before a reading asks `isRunningKernelThread`, rather than a system call a thread.
    void forgetEndedKernelThreads();
    // Whether `pid` was last read as a kernel thread that had not ended at the last
    // `forgetEndedKernelThreads`: a pid reused after it ended answers false, and is read afresh
    // by `stat`. Always false under a fixture root.
    bool isRunningKernelThread(pid_t pid) const { return kernelThreads_.contains(pid); }
    // Closes the descriptors of every pid not in `listed`.
    void keepOnly(std::vector<pid_t> listed);
    std::size_t openCount() const { return open_.size() + kernelThreads_.size(); }
    // A quarter of a soft limit on open descriptors, so the rest of the program never starves,
    // up to 2048: every process of a busy desktop, kernel threads included.
    static std::size_t budgetFor(rlim_t softLimit);

private:
    std::optional<ProcStat> readOpen(pid_t pid, int fd);
    // Under the live /proc, swaps the stat descriptor `fd` of the kernel thread `pid` for a
    // descriptor of the thread itself; false, and `fd` left open, where it cannot.
    bool watch(pid_t pid, int fd);

    const ProcReader& reader_;
    std::size_t budget_;
    const bool live_;
    std::unordered_map<pid_t, int> open_;
    std::unordered_map<pid_t, PidFd> kernelThreads_;
    // A stat line is some 300 bytes; a longer one than this is read the ordinary way.
    std::array<char, 2048> buffer_{};
};

} // namespace tidra::sys
