#include "cleanup/PinnedAction.h"

#include "cleanup/PathGuard.h"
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

// Where the path lies when a link of the person's own leads to it; the path itself otherwise.
std::string located(const std::string& path) {
    const auto resolved = PathGuard::normalize(path);
    return resolved.empty() ? path : resolved;
}

// Each path's entry pinned where it lies; nothing when one is there but cannot be read from the
// home (on another disk, say), which is then never removed by a pin it does not carry.
std::optional<std::vector<CleanupAction::Measured>> entries(const std::vector<std::string>& paths,
                                                            const std::string& home, const EntryReader& readEntry) {
    std::vector<CleanupAction::Measured> pinned;
    for (const auto& path : paths) {
        auto entry = readEntry(home, path);
        if (!entry.folder.known() && sys::existsFollowingLinks(path)) entry = readEntry(home, located(path));
        if (!entry.folder.known() && sys::existsFollowingLinks(path)) return std::nullopt;
        pinned.push_back(entry);
    }
    return pinned;
}

} // namespace

CleanupAction of(const CleanupAction& action, const std::string& home, std::int64_t writtenBefore,
                 const FolderReader& readFolder, const EntryReader& readEntry, const TreeReader& readTree) {
    if (const auto* erase = std::get_if<CleanupAction::Delete>(&action.value); erase && erase->measured.empty() &&
                                                                                allInHome(erase->paths, home)) {
        PinnedFolder::awaitPast(writtenBefore);
        auto measured = entries(erase->paths, home, readEntry);
        if (!measured) return action;
        // The tree is walked by the paths themselves: the kernel takes the person's links on the
        // way to the very folders a located path names, without reading every link of it first.
        // A path pinned as no folder has none below it, and costs no look for them.
        std::vector<std::string> folders;
        for (std::size_t i = 0; i < measured->size(); ++i)
            if ((*measured)[i].isFolder) folders.push_back(erase->paths[i]);
        return CleanupAction::Delete{erase->paths, std::move(*measured), readTree(folders)};
    }
    if (const auto* move = std::get_if<CleanupAction::Trash>(&action.value); move && move->measured.empty() &&
                                                                              allInHome(move->paths, home)) {
        PinnedFolder::awaitPast(writtenBefore);
        auto measured = entries(move->paths, home, readEntry);
        if (!measured) return action;
        return CleanupAction::Trash{move->paths, std::move(*measured)};
    }
    if (const auto* contents = std::get_if<CleanupAction::DeleteContents>(&action.value); contents && contents->measured.empty()) {
        // The user's Trash may lie outside the home, where $XDG_DATA_HOME puts it: read from there.
        const std::string trash = sys::homeTrash(home);
        const bool inTrashOutside = !sys::PathText::isInside(trash, home) && allInHome(contents->paths, trash);
        const std::string& root = inTrashOutside ? trash : home;
        if (!allInHome(contents->paths, root)) return action;
        auto pinned = *contents;
        PinnedFolder::awaitPast(writtenBefore);
        for (const auto& path : contents->paths) {
            // A folder that cannot be read pins nothing in it: nothing of it was measured.
            auto folder = readFolder(root, path);
            if (!folder && sys::existsFollowingLinks(path)) folder = readFolder(root, located(path));
            // Only the Trash is emptied by name; elsewhere the folders below say what was measured.
            if (folder && !sys::PathText::isInside(path, trash)) folder->entries.clear();
            pinned.measured.push_back(folder.value_or(PinnedFolder{}));
        }
        pinned.folders = readTree(contents->paths);
        return pinned;
    }
    return action;
}

bool samePlaces(const CleanupAction& before, const CleanupAction& after) {
    // A path no longer there at all (its folder went too: an uninstall took the app's folder
    // with its cache) leads nowhere else: its figure, nothing, is the truth. A pinned path that
    // is there always has a known folder (entries() pins nothing otherwise).
    const auto sameFolders = [](const std::vector<CleanupAction::Measured>& was,
                                const std::vector<CleanupAction::Measured>& now) {
        return was.size() == now.size() &&
               std::equal(was.begin(), was.end(), now.begin(), [](const auto& before, const auto& after) {
                   return !after.folder.known() || after.folder == before.folder;
               });
    };
    const auto identities = [](const std::vector<PinnedFolder>& measured) {
        std::vector<EntryIdentity> all;
        for (const auto& folder : measured) all.push_back(folder.identity);
        return all;
    };
    if (const auto* erase = std::get_if<CleanupAction::Delete>(&before.value); erase && !erase->measured.empty()) {
        const auto* again = std::get_if<CleanupAction::Delete>(&after.value);
        return again && sameFolders(erase->measured, again->measured);
    }
    if (const auto* move = std::get_if<CleanupAction::Trash>(&before.value); move && !move->measured.empty()) {
        const auto* again = std::get_if<CleanupAction::Trash>(&after.value);
        return again && sameFolders(move->measured, again->measured);
    }
    if (const auto* contents = std::get_if<CleanupAction::DeleteContents>(&before.value); contents && !contents->measured.empty()) {
        const auto* again = std::get_if<CleanupAction::DeleteContents>(&after.value);
        return again && identities(again->measured) == identities(contents->measured);
    }
    return true;
}

} // namespace tidra::PinnedAction
