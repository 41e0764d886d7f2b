#include "models/UnrecordedStash.h"

#include "settings/Preference.h"
#include "settings/Preferences.h"

#include "cleanup/CleanupRecordJson.h"

#include <nlohmann/json.hpp>

namespace tidra::UnrecordedStash {

namespace {

using Json = nlohmann::json;

// One JSON object, history file → array of records, in a one-item list: the settings keep
// text as it is written.
Json stored(const Preferences& preferences) {
  const auto list = preferences.stringList(Preference::unrecordedRemovals);
  if (!list || list->size() != 1) return Json::object();
  Json parsed = Json::parse(list->front().toStdString(), nullptr, /*allow_exceptions=*/false);
  return parsed.is_object() ? parsed : Json::object();
}

}  // namespace

std::vector<CleanupRecord> read(const Preferences& preferences, const std::string& historyFile) {
  std::vector<CleanupRecord> records;
  const Json all = stored(preferences);
  const auto found = all.find(historyFile);
  if (found == all.end() || !found->is_array()) return records;
  for (const auto& element : *found)
    if (auto record = CleanupRecordJson::decode(element)) records.push_back(std::move(*record));
  return records;
}

void keep(Preferences& preferences, const std::string& historyFile, const std::vector<CleanupRecord>& records) {
  Json all = stored(preferences);
  if (records.empty()) all.erase(historyFile);
  else {
    Json kept = Json::array();
    for (const auto& record : records) kept.push_back(CleanupRecordJson::encode(record));
    all[historyFile] = std::move(kept);
  }
  const auto before = preferences.stringList(Preference::unrecordedRemovals);
  // Nothing kept for any history file leaves no setting behind, an empty one of an earlier run
  // included.
  if (all.empty()) {
    if (before) preferences.remove(Preference::unrecordedRemovals);
    return;
  }
  // Titles that are not UTF-8 are kept with U+FFFD, as the history file keeps them.
  const QStringList text{QString::fromStdString(all.dump(-1, ' ', false, Json::error_handler_t::replace))};
  if (before != text) preferences.setStringList(Preference::unrecordedRemovals, text);
}

}  // namespace tidra::UnrecordedStash
