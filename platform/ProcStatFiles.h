#pragma once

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
// Not shareable between threads.
class ProcStatFiles {
public:
    explicit ProcStatFiles(const ProcReader& reader, std::optional<std::size_t> budget = std::nullopt);
    ~ProcStatFiles();
    ProcStatFiles(const ProcStatFiles&) = delete;
    ProcStatFiles& operator=(const ProcStatFiles&) = delete;

    // As `ProcReader::stat`.
    std::optional<ProcStat> stat(pid_t pid);
    // Closes the descriptors of every pid not in `listed`.
    void keepOnly(std::vector<pid_t> listed);
    std::size_t openCount() const { return open_.size(); }
    // A quarter of a soft limit on open descriptors, so the rest of the program never starves,
    // up to 2048: every process of a busy desktop, kernel threads included.
    static std::size_t budgetFor(rlim_t softLimit);

private:
    std::optional<ProcStat> readOpen(pid_t pid, int fd);

    const ProcReader& reader_;
    std::size_t budget_;
    std::unordered_map<pid_t, int> open_;
    // A stat line is some 300 bytes; a longer one than this is read the ordinary way.
    std::array<char, 2048> buffer_{};
};

} // namespace tidra::sys
