/*
 * Applies the select-all rule to row keys after dropping locked rows. The helper turns each key
 * back into a path and skips those in `locked`; allSelected returns no value when nothing is left,
 * such as a header whose rows all changed since the scan, and toggledAll hands the remaining paths
 * to SelectionTexts.
 */
#include "views/RowKeys.h"
#include "views/SelectionTexts.h"
#include "views/projects/ProjectSelection.h"

namespace tidra::ProjectSelection {

namespace {

std::vector<std::string> paths(const QStringList& ids, const Paths& locked) {
  std::vector<std::string> list;
  for (const auto& id : ids)
    if (auto path = RowKeys::path(id); !locked.contains(path)) list.push_back(std::move(path));
  return list;
}

}  // namespace

std::optional<bool> allSelected(const QStringList& ids, const Paths& selection, const Paths& locked) {
  const auto selectable = paths(ids, locked);
  if (selectable.empty()) return std::nullopt;
  return SelectionTexts::allSelected(selectable, selection);
}

Paths toggledAll(const QStringList& ids, Paths selection, const Paths& locked) {
  return SelectionTexts::toggledAll(paths(ids, locked), std::move(selection));
}

}  // namespace tidra::ProjectSelection
