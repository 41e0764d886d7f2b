#pragma once

#include "cleanup/CleanupItem.h"

#include <map>
#include <string>

namespace tidra {

// The item as its clean executes it and its measuring measures it: with its action as pinned
// in `pins` (by item id) when it is there, else as it is; the Trash narrowed to the entries
// pinned, which without pins is none.
CleanupItem pinnedItem(const CleanupItem& item, const std::map<std::string, CleanupAction>& pins);

}  // namespace tidra
