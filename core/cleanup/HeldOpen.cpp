/*
 * Implements HeldOpen in two steps around an outside removal. Construction records each open file
 * whose kernel path lies at or below a resolved path and that still has a name, keyed by device
 * and inode with its bytes. gainBetween reads the processes again and takes off the measured drop
 * the bytes of recorded files that have since lost every name but are still open. So the object
 * must be built before the removal runs and asked after it.
 */
#include "cleanup/HeldOpen.h"

#include "platform/FileAccess.h"
#include "platform/PathText.h"
#include "platform/ProcReader.h"

#include <algorithm>
#include <set>

namespace tidra {

HeldOpen::HeldOpen(const std::vector<std::string>& paths, std::string procRoot) : procRoot_(std::move(procRoot)) {
    // Descriptors name files by the kernel's own path, links resolved.
    std::vector<std::string> folders;
    for (const auto& path : paths)
        if (auto real = sys::realPath(path)) folders.push_back(std::move(*real));
    // No path resolves, so files_ stays empty and gainBetween returns the whole measured drop.
    if (folders.empty()) return;
    const sys::ProcReader reader(procRoot_);
    for (const pid_t pid : reader.pids())
        for (const auto& file : reader.openFiles(pid, true)) {
            const bool below = std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
                return sys::PathText::isAtOrInside(file.path, folder);
            });
            if (file.links > 0 && below) files_.emplace(std::pair{file.device, file.inode}, file.bytes);
        }
}

std::int64_t HeldOpen::gainBetween(std::int64_t before, std::int64_t after) const {
    if (before <= after) return 0;
    std::int64_t stayed = 0;
    if (!files_.empty()) {
        const sys::ProcReader reader(procRoot_);
        // A file open in several processes or descriptors is subtracted once.
        std::set<std::pair<std::uint64_t, std::uint64_t>> counted;
        for (const pid_t pid : reader.pids())
            for (const auto& file : reader.openFiles(pid)) {
                const auto identity = std::pair{file.device, file.inode};
                const auto read = files_.find(identity);
                if (file.links == 0 && read != files_.end() && counted.insert(identity).second) stayed += read->second;
            }
    }
    // Example: before 100, after 40, one held unlinked file of 25 bytes gives 100 - 40 - 25 = 35.
    return std::max<std::int64_t>(before - after - stayed, 0);
}

} // namespace tidra
