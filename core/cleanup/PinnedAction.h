#pragma once

#include "cleanup/CleanupAction.h"
#include "cleanup/MeasuredFolders.h"
#include "cleanup/PinnedEntry.h"
#include "cleanup/PinnedFolder.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A removal pinned when it is measured, so that it takes only what was measured and shown:
// whatever is put at its paths afterwards (another folder, a link, a folder moved in from
// elsewhere, a file written or renamed in) stays.
namespace tidra::PinnedAction {

// How a folder is read for its pins; PinnedFolder::read on the real disk.
using FolderReader = std::function<std::optional<PinnedFolder>(const std::string& home, const std::string& folder)>;
// How one entry is read for its pin; PinnedEntry::read on the real disk.
using EntryReader = std::function<CleanupAction::Measured(const std::string& home, const std::string& path)>;
// How the folders below some paths are read; MeasuredFolders::read on the real disk.
using TreeReader = std::function<MeasuredFolders(const std::vector<std::string>& paths)>;

// `action` pinned to what stands at its paths now, read once the clock has passed the moment
// `writtenBefore` (PinnedFolder::fineNow), so what was written before then counts as measured:
// a Delete or a Trash move whose paths all lie in the home folder `home`, each with the
// identities of its folder and of itself, read without listing that folder; a DeleteContents
// whose folders all lie in it, or all in the user's Trash where $XDG_DATA_HOME puts it outside
// the home (read from there), each with its identity (and, in the Trash, its entries'). A Delete
// and a DeleteContents also hold every folder below their paths (MeasuredFolders). A path the
// person reaches through a link of their own is pinned where the link leads now, so that it
// goes only while the link still leads there. Any other action, one with a path elsewhere, and
// one with a path that is there but cannot be read from the home, comes back as it was.
CleanupAction of(const CleanupAction& action, const std::string& home, std::int64_t writtenBefore,
                 const FolderReader& readFolder = PinnedFolder::read, const EntryReader& readEntry = PinnedEntry::read,
                 const TreeReader& readTree = MeasuredFolders::read);

// Whether `after`, a pinning of the same action as `before`, finds each path in the place
// `before` did: in the same folder, or for a folder to empty, the same folder. A link of the
// person's own that leads elsewhere since is so not followed to its new place by a pinning
// again after a clean; only a new scan, shown to the person, moves a pin. A path to remove or
// move that is gone with its folder is in no other place. True when `before` pins nothing.
bool samePlaces(const CleanupAction& before, const CleanupAction& after);

} // namespace tidra::PinnedAction
