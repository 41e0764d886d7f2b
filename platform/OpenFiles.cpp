/*
 * Answers from one snapshot of every readable process's open regular files, taken under the mutex
 * at the first call.
 */
#include "platform/OpenFiles.h"

#include "platform/ProcReader.h"

namespace tidra::sys {

OpenFiles::OpenFiles(std::string procRoot) : procRoot_(std::move(procRoot)) {}

bool OpenFiles::holds(std::uint64_t device, std::uint64_t inode) const {
    const std::lock_guard lock(mutex_);
    // Files opened after that first reading are never seen.
    if (!held_) {
        const ProcReader reader(procRoot_);
        held_.emplace();
        for (const pid_t pid : reader.pids())
            for (const auto& file : reader.openFiles(pid)) held_->insert({file.device, file.inode});
    }
    return held_->contains({device, inode});
}

} // namespace tidra::sys
