/*
 * Reads a folder's own identity and each entry's identity through one handle opened from the home,
 * stamped with the coarse clock taken before the reading starts; awaitPast lets a caller wait
 * until that clock passes a fineNow moment, so writes made earlier are stamped before the reading.
 */
#include "cleanup/PinnedFolder.h"

#include "platform/SafeRemove.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace tidra {

std::optional<PinnedFolder> PinnedFolder::read(const std::string& home, const std::string& path) {
    const auto readAt = now();
    const sys::SafeRemove::Folder folder(home, path);
    const auto own = folder.status();
    auto listing = folder.list();
    // Status and listing are both taken first, so a folder that opens but cannot be listed yields
    // nothing.
    if (!own || !listing.ok()) return std::nullopt;
    PinnedFolder pinned{{own->device, own->inode}, {}, readAt};
    // An entry whose status fails, say one removed mid-read, is left out rather than pinned as
    // unknown.
    for (auto& name : listing.names)
        if (const auto entry = folder.statusOf(name)) pinned.entries[std::move(name)] = {entry->device, entry->inode};
    return pinned;
}

std::int64_t PinnedFolder::now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // For example, 2 s and 5 ns give 2000000005.
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t PinnedFolder::fineNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void PinnedFolder::awaitPast(std::int64_t fine) {
    while (now() <= fine) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

EntryIdentity PinnedFolder::of(const std::string& name) const {
    const auto found = entries.find(name);
    return found == entries.end() ? EntryIdentity{} : found->second;
}

} // namespace tidra
