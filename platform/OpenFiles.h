#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace tidra::sys {

// The regular files running processes hold open, as far as this user may look: the descriptors
// of the processes whose /proc/<pid>/fd it may read (the person's own; other users' stay closed
// to an unprivileged look, and so count as holding nothing). A file unlinked while it is open
// keeps its blocks on the disk until the last descriptor closes.
class OpenFiles {
public:
    explicit OpenFiles(std::string procRoot = "/proc");

    // Whether some process holds the file (`device`, `inode`) open. The processes are read at
    // the first question, and that reading answers the later ones: a removal of many entries
    // looks once. Safe to ask from several threads.
    bool holds(std::uint64_t device, std::uint64_t inode) const;

private:
    std::string procRoot_;
    mutable std::mutex mutex_;
    mutable std::optional<std::set<std::pair<std::uint64_t, std::uint64_t>>> held_;
};

} // namespace tidra::sys
