// An item's figure, measured with the pins of what it measured; the Trash's measured again
// whenever Tidra changes it.

#include "models/AppModel.h"

#include "Demo.h"
#include "cleanup/PinnedAction.h"
#include "models/PinnedItem.h"
#include "models/TrashPin.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tidra {

AppModel::Measurement AppModel::measureItem(const CleanupServices& cleanup, const std::string& home,
                                            const CleanupItem& item, std::int64_t since) {
  // Pinned before it is measured, so a clean removes nothing that came, or was put in the
  // place of what was measured, later; the Trash's names and identities come from one reading.
  auto pinned = PinnedAction::of(item.action, home, since, cleanup.pinFolder, cleanup.pinEntry, cleanup.pinTree);
  const auto measuredAs = pinnedItem(item, {{item.id, pinned}});
  return {item.id, cleanup.measure(measuredAs), std::move(pinned)};
}

void AppModel::applyMeasurement(const Measurement& measured) {
  // A figure read elsewhere than the pins in use is not the figure of what a clean takes.
  if (repin(measured.id, measured.pinned)) setSize(measured.id, measured.size);
}

bool AppModel::repin(const std::string& id, const CleanupAction& pinned) {
  const auto before = pinned_.find(id);
  if (before == pinned_.end() || PinnedAction::samePlaces(before->second, pinned)) {
    pinned_.insert_or_assign(id, pinned);
    return true;
  }
  auto changed = changedItems_;
  changed.insert(id);
  assign(changedItems_, std::move(changed), &AppModel::changedItemsChanged);
  setSelection(selection_);
  return false;
}

void AppModel::remeasureTrash() {
  if (Demo::isOn()) return;
  trashStale_ = true;
  emit trashBytesChanged();
  if (!measuresNow() || trashMeasuring_) return;
  trashStale_ = false;
  trashMeasuring_ = true;
  const auto listed = std::find_if(items_.begin(), items_.end(),
                                   [](const CleanupItem& item) { return TrashPin::entriesFolder(item).has_value(); });
  // A Trash that was not there at the scan is listed once Tidra has put something in it, as a
  // scan would list it now, so its figure shows at once here and on the overview.
  const auto known = listed == items_.end() ? std::optional<CleanupItem>() : std::optional(*listed);
  runThen(Pool::user, this,
          [cleanup = services_.cleanup, env = environment_, known, since = PinnedFolder::fineNow()] {
            const auto trash = known ? known : cleanup.trashItem ? cleanup.trashItem(env) : std::nullopt;
            return trash ? std::optional(std::pair{*trash, measureItem(cleanup, env.home, *trash, since)}) : std::nullopt;
          },
          [this](std::optional<std::pair<CleanupItem, Measurement>> measured) {
            trashMeasuring_ = false;
            if (trashStale_) return remeasureTrash();  // this reading is already old
            trashStale_ = !measuresNow();
            if (!trashStale_ && measured) {
              if (!std::any_of(items_.begin(), items_.end(),
                               [&](const CleanupItem& item) { return item.id == measured->first.id; })) {
                auto items = items_;
                items.push_back(measured->first);
                setItems(std::move(items));
              }
              applyMeasurement(measured->second);
            }
            // Said even when the figure is the same as before: it is now the current one.
            emit trashBytesChanged();
          });
}

std::optional<std::int64_t> AppModel::trashBytes() const {
  if (cleanupPhase_ != CleanupPhase::ready || trashStale_ || trashMeasuring_) return std::nullopt;
  const auto trash = std::find_if(items_.begin(), items_.end(),
                                  [](const CleanupItem& item) { return item.category == CleanupCategory::trash; });
  if (trash == items_.end()) return hasFullDiskAccess_ ? std::optional<std::int64_t>(0) : std::nullopt;
  const auto measured = sizes_.find(trash->id);
  if (measured == sizes_.end()) return std::nullopt;
  return measured->second.bytes;
}

}  // namespace tidra
