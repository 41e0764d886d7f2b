/*
 * Keeps each process's stat file open between readings, so a repeat read is one pread at offset 0.
 * A failed read closes the descriptor and reopens by pid, which may now name another process.
 * Under the live /proc a kernel thread gives up its stat descriptor for a descriptor of the
 * thread, kept in kernelThreads_ and polled all together by forgetEndedKernelThreads. Both maps
 * count against the budget, and keepOnly closes what pids no longer listed hold.
 */
#include "platform/ProcStatFiles.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tidra::sys {
namespace {

// Upper bound on kept descriptors, whatever the soft limit allows.
constexpr std::size_t kMostOpen = 2048;

std::size_t defaultBudget() {
    rlimit limit{};
    // When the limit cannot be read, budget as for a soft limit of 1024, which gives 256.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return ProcStatFiles::budgetFor(1024);
    return ProcStatFiles::budgetFor(limit.rlim_cur);
}

} // namespace

std::size_t ProcStatFiles::budgetFor(rlim_t softLimit) {
    if (softLimit == RLIM_INFINITY) return kMostOpen;
    // For example, a soft limit of 1024 gives 256, while 65536 gives 16384, which is capped to
    // 2048.
    return std::min<std::size_t>(kMostOpen, std::size_t(softLimit) / 4);
}

ProcStatFiles::ProcStatFiles(const ProcReader& reader, std::optional<std::size_t> budget)
    : reader_(reader), budget_(budget.value_or(defaultBudget())), live_(reader.root() == "/proc") {}

ProcStatFiles::~ProcStatFiles() {
    for (const auto& [pid, fd] : open_) ::close(fd);
}

std::optional<ProcStat> ProcStatFiles::stat(pid_t pid) {
    // A watched kernel thread asked for again drops its watch and is read afresh below.
    kernelThreads_.erase(pid);
    if (const auto found = open_.find(pid); found != open_.end()) {
        if (auto stat = readOpen(pid, found->second)) {
            if (stat->isKernelThread() && watch(pid, found->second)) open_.erase(found);
            return stat;
        }
        // The process ended; its pid may belong to another one by now.
        ::close(found->second);
        open_.erase(found);
    }
    // Budget used up: read once without keeping a descriptor.
    if (openCount() >= budget_) return reader_.stat(pid);
    const int fd = reader_.open(std::to_string(pid) + "/stat");
    if (fd < 0) return std::nullopt;
    auto stat = readOpen(pid, fd);
    if (!stat)
        ::close(fd);
    else if (!stat->isKernelThread() || !watch(pid, fd))
        open_.emplace(pid, fd);
    return stat;
}

void ProcStatFiles::forgetEndedKernelThreads() {
    if (kernelThreads_.empty()) return;
    std::vector<const PidFd*> threads;
    threads.reserve(kernelThreads_.size());
    for (const auto& [pid, thread] : kernelThreads_) threads.push_back(&thread);
    const auto ended = PidFd::ended(threads);
    // The map is walked in the order the list was made from it.
    auto it = kernelThreads_.begin();
    // ended[i] belongs to the i-th entry, since the map is not changed between building the list
    // and this walk.
    for (std::size_t i = 0; it != kernelThreads_.end(); ++i) it = ended[i] ? kernelThreads_.erase(it) : std::next(it);
}

// The thread's descriptor is taken by pid, so the line is read once more through `fd`: had the
// thread ended in between, its pid could have gone to another process.
bool ProcStatFiles::watch(pid_t pid, int fd) {
    if (!live_) return false;
    PidFd thread(pid);
    if (!thread.valid() || !readOpen(pid, fd)) return false;
    ::close(fd);
    kernelThreads_.emplace(pid, std::move(thread));
    return true;
}

std::optional<ProcStat> ProcStatFiles::readOpen(pid_t pid, int fd) {
    const ssize_t n = ::pread(fd, buffer_.data(), buffer_.size(), 0);
    if (n <= 0) return std::nullopt;
    // A read that fills the buffer may be cut short, so the file is read whole through the reader
    // instead.
    if (std::size_t(n) == buffer_.size()) return reader_.stat(pid);
    return parseStat(std::string_view(buffer_.data(), std::size_t(n)));
}

void ProcStatFiles::keepOnly(std::vector<pid_t> listed) {
    // Sorted so each open pid is looked up by binary search.
    std::sort(listed.begin(), listed.end());
    for (auto it = open_.begin(); it != open_.end();) {
        if (std::binary_search(listed.begin(), listed.end(), it->first)) {
            ++it;
            continue;
        }
        ::close(it->second);
        it = open_.erase(it);
    }
    // Watched kernel threads that are no longer listed are dropped too.
    std::erase_if(kernelThreads_,
                  [&](const auto& entry) { return !std::binary_search(listed.begin(), listed.end(), entry.first); });
}

} // namespace tidra::sys
