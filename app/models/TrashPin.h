#pragma once

#include "cleanup/CleanupItem.h"
#include "cleanup/CleanupRecord.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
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
// The Trash item narrowed to the entries `pinned` measured: each entry and its ".trashinfo"
// record, removed whole, and each only while it and its folder are the ones measured; a
// record only once its entry is gone. A record measured without its entry goes while none is
// there. Nothing measured: an item that removes nothing.
CleanupItem narrowed(const CleanupItem& item, const CleanupAction& pinned);

// A narrowed emptying parted into the entries Tidra itself moved to the Trash (`moved`, told
// by the identity each was measured with) and all the others, each entry with its record,
// in the order given: so what erasing Tidra's own moves freed, or found held open, is counted
// apart. Nothing when the action is no narrowed emptying or none of its entries is Tidra's.
std::optional<std::pair<CleanupAction, CleanupAction>> ownMovesApart(const CleanupAction& narrowed,
                                                                       const std::set<TrashedFile>& moved);

}  // namespace tidra::TrashPin
