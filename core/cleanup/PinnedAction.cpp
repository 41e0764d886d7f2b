#include "cleanup/PinnedAction.h"

#include "platform/FileAccess.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"

#include <algorithm>

namespace tidra::PinnedAction {

namespace {

bool allInHome(const std::vector<std::string>& paths, const std::string& home) {
    return !paths.empty() &&
           std::all_of(paths.begin(), paths.end(), [&](const std::string& path) { return sys::PathText::isInside(path, home); });
}

} // namespace

CleanupAction of(const CleanupAction& action, const std::string& home, std::int64_t writtenBefore,
                 const FolderReader& readFolder, const EntryReader& readEntry) {
    if (const auto* erase = std::get_if<CleanupAction::Delete>(&action.value); erase && erase->measured.empty() &&
                                                                                allInHome(erase->paths, home)) {
        auto pinned = *erase;
        PinnedFolder::awaitPast(writtenBefore);
        for (const auto& path : erase->paths) {
            auto entry = readEntry(home, path);
            // A folder the person reached through a link of their own (a cache on another disk)
            // cannot be pinned from the home; it is removed as before, judged where it leads,
            // rather than silently never.
            if (!entry.folder.known() && sys::existsFollowingLinks(path)) return action;
            pinned.measured.push_back(entry);
        }
        return pinned;
    }
    if (const auto* contents = std::get_if<CleanupAction::DeleteContents>(&action.value); contents && contents->measured.empty()) {
        // The user's Trash may lie outside the home, where $XDG_DATA_HOME puts it: read from there.
        const std::string trash = sys::homeTrash(home);
        const bool inTrashOutside = !sys::PathText::isInside(trash, home) && allInHome(contents->paths, trash);
        const std::string& root = inTrashOutside ? trash : home;
        if (!allInHome(contents->paths, root)) return action;
        auto pinned = *contents;
        PinnedFolder::awaitPast(writtenBefore);
        // A folder that cannot be read pins nothing in it: nothing of it was measured.
        for (const auto& path : contents->paths) pinned.measured.push_back(readFolder(root, path).value_or(PinnedFolder{}));
        return pinned;
    }
    return action;
}

} // namespace tidra::PinnedAction
