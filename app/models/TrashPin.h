#pragma once

#include "cleanup/CleanupItem.h"

#include <optional>
#include <string>
#include <vector>

// Emptying the Trash erases for good, so it erases only the entries that were measured and
// shown: what Tidra or anyone else put in the Trash after that stays recoverable, and so does
// anything put in the place of a measured entry or folder. What was measured is the Trash
// item's emptying pinned (PinnedAction::of): its entries folder ("files") and its records
// folder ("info"), each with the identities of the folder and of its entries.
namespace tidra::TrashPin {

// The Trash's entries folder when the item empties the home Trash (its "files" and "info"
// folders), else nothing.
std::optional<std::string> entriesFolder(const CleanupItem& item);
// The records folder ("info") beside an entries folder.
std::string recordsFolder(const std::string& entriesFolder);
// The entry names the pinned emptying `pinned` measured, in name order; none when it carries
// no pins.
std::vector<std::string> names(const CleanupAction& pinned);
// The Trash item narrowed to the entries `pinned` measured: each entry and its ".trashinfo"
// record, removed whole, and each only while it and its folder are the ones measured; a
// record only once its entry is gone. A record measured without its entry goes while none is
// there. Nothing measured: an item that removes nothing.
CleanupItem narrowed(const CleanupItem& item, const CleanupAction& pinned);

}  // namespace tidra::TrashPin
