/*
 * Identifies entries by device and inode, and gathers every identity the cleanup records list as
 * moved to the Trash into one set, so one listed twice counts once.
 */
#include "cleanup/TrashedFiles.h"

#include "platform/FileStatus.h"

namespace tidra::TrashedFiles {

std::optional<TrashedFile> of(const std::string& path) {
    const auto status = sys::FileStatus::of(path);
    if (!status) return std::nullopt;
    return TrashedFile{status->device, status->inode};
}

std::set<TrashedFile> movedBy(const std::vector<CleanupRecord>& records) {
    std::set<TrashedFile> moved;
    for (const auto& record : records) moved.insert(record.trashedFiles.begin(), record.trashedFiles.end());
    return moved;
}

} // namespace tidra::TrashedFiles
