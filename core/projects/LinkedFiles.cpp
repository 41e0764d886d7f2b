#include "projects/LinkedFiles.h"

#include "platform/FileStatus.h"

#include <algorithm>

namespace tidra {
namespace {

// Bounds the memory on a huge store (4 MiB of slots); past it, further names are read as any
// file.
constexpr std::size_t kRemembered = std::size_t(1) << 17;
// A store whose other names all lie in pruned folders is never met again: while none of the
// files remembered has been met under another name, no more than this many are remembered,
// which keeps the table small where it serves nothing.
constexpr std::size_t kRememberedUnmet = std::size_t(1) << 13;

} // namespace

void LinkedFiles::forget(const std::string& root) {
    slots_.clear();
    remembered_ = 0;
    met_ = false;
    const auto status = sys::FileStatus::of(root);
    device_ = status ? std::optional(status->device) : std::nullopt;
}

std::optional<std::int64_t> LinkedFiles::modified(int folder, const BulkEntry& entry) {
    if (remembered_ != 0 && entry.fileID != 0)
        if (const Slot& slot = slotOf(entry.fileID); slot.first != 0) {
            met_ = true;
            return slot.second;
        }
    int error = 0;
    const auto status = sys::FileStatus::at(folder, entry.namePointer, error);
    if (!status || status->type != sys::FileStatus::Type::regular) return std::nullopt;
    if (status->linkCount > 1 && status->device == device_ && status->inode == entry.fileID && status->inode != 0)
        remember(status->inode, status->modified);
    return status->modified;
}

LinkedFiles::Slot& LinkedFiles::slotOf(std::uint64_t inode) {
    const std::size_t mask = slots_.size() - 1;
    // Inode numbers are dense: a multiplier spreads neighbours over the table.
    for (std::size_t at = std::size_t(inode * 0x9E3779B97F4A7C15ull) & mask;; at = (at + 1) & mask)
        if (slots_[at].first == inode || slots_[at].first == 0) return slots_[at];
}

void LinkedFiles::remember(std::uint64_t inode, std::int64_t modified) {
    if (remembered_ >= (met_ ? kRemembered : kRememberedUnmet)) return;
    // Kept under half full, so a search ends soon at a free slot.
    if (2 * (remembered_ + 1) > slots_.size()) {
        std::vector<Slot> old(std::max<std::size_t>(1024, 2 * slots_.size()));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.first != 0) slotOf(slot.first) = slot;
    }
    Slot& slot = slotOf(inode);
    if (slot.first == 0) ++remembered_;
    slot = {inode, modified};
}

} // namespace tidra
