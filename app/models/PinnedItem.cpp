/*
 * Gives an item its pinned action, looked up by id. The Trash's entries folder is narrowed
 * instead, using its own action when it is not pinned.
 */
#include "models/PinnedItem.h"

#include "models/TrashPin.h"

namespace tidra {

CleanupItem pinnedItem(const CleanupItem& item, const std::map<std::string, CleanupAction>& pins) {
  const auto pinned = pins.find(item.id);
  if (TrashPin::entriesFolder(item))
    return TrashPin::narrowed(item, pinned == pins.end() ? item.action : pinned->second);
  auto target = item;
  if (pinned != pins.end()) target.action = pinned->second;
  return target;
}

}  // namespace tidra
