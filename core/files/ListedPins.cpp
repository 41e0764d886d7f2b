#include "files/ListedPins.h"

#include "cleanup/PathGuard.h"
#include "cleanup/PinnedEntry.h"
#include "cleanup/PinnedFolder.h"
#include "platform/Trash.h"

namespace tidra::ListedPins {

std::int64_t begin() {
    PinnedFolder::awaitPast(PinnedFolder::fineNow());
    return PinnedFolder::now();
}

Pins read(const std::string& home, const std::vector<std::string>& paths, std::int64_t listedAt) {
    Pins pins;
    for (const auto& path : paths) {
        // Where the move will act: the cleaner judges, and moves, the path as resolved.
        auto pin = PinnedEntry::read(home, PathGuard::normalize(path));
        // Read after the walk: a change since the search began is one the list did not show.
        pin.pinnedAt = listedAt;
        pins.emplace(path, pin);
    }
    return pins;
}

CleanupAction::Measured of(const Pins& pins, const std::string& path) {
    const auto found = pins.find(path);
    return found == pins.end() ? CleanupAction::Measured{} : found->second;
}

std::string changeOf(const std::string& path, const CleanupAction::Measured& pin) {
    if (!pin.entry.known()) return "";
    return sys::Trash::changeSince(PathGuard::normalize(path), {pin.folder.device, pin.folder.inode, pin.entry.device,
                                                                 pin.entry.inode, pin.pinnedAt});
}

} // namespace tidra::ListedPins
