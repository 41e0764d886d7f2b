#pragma once

#include <QStringList>

#include <optional>
#include <set>
#include <string>

// The select-all rule of `SelectionTexts` for the projects list's headers, whose ids are row keys.
namespace tidra::ProjectSelection {

using Paths = std::set<std::string>;

// Rows in `locked` cannot be ticked: both leave them out of the ids.
// Every id's path is selected; nothing when no id can be ticked.
std::optional<bool> allSelected(const QStringList& ids, const Paths& selection, const Paths& locked);
// "Deselect All" takes exactly these ids out; "Select All" adds them, others untouched.
Paths toggledAll(const QStringList& ids, Paths selection, const Paths& locked);

}  // namespace tidra::ProjectSelection
