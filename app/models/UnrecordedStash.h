#pragma once

#include "cleanup/CleanupRecord.h"

#include <string>
#include <vector>

namespace tidra {

class Preferences;

// Removals the history file could not take yet, kept in the settings (a folder apart from the
// history's) so that quitting does not lose them: the next start writes them. Kept per history
// file, so a run on another home never writes them into the wrong history.
namespace UnrecordedStash {

// The records kept for `historyFile`, oldest first; none when nothing is kept or the kept text
// does not decode.
std::vector<CleanupRecord> read(const Preferences& preferences, const std::string& historyFile);

// Keeps exactly `records` for `historyFile`; an empty list forgets it, and the setting itself
// goes once nothing is kept for any history file. What is kept for other history files stays.
// Writes nothing when nothing changes.
void keep(Preferences& preferences, const std::string& historyFile, const std::vector<CleanupRecord>& records);

}  // namespace UnrecordedStash

}  // namespace tidra
