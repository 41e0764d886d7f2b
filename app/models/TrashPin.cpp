#include "models/TrashPin.h"

#include <variant>

namespace tidra::TrashPin {

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The pinned "files" and "info" folders; nothing when `pinned` carries no pins of both.
const std::vector<PinnedFolder>* folders(const CleanupAction& pinned) {
  const auto* contents = std::get_if<CleanupAction::DeleteContents>(&pinned.value);
  return contents && contents->measured.size() == 2 ? &contents->measured : nullptr;
}

}  // namespace

std::optional<std::string> entriesFolder(const CleanupItem& item) {
  const auto* contents = std::get_if<CleanupAction::DeleteContents>(&item.action.value);
  if (!contents || contents->paths.size() != 2) return std::nullopt;
  const auto& files = contents->paths[0];
  const auto& info = contents->paths[1];
  if (!endsWith(files, "/Trash/files") || info != recordsFolder(files)) return std::nullopt;
  return files;
}

std::string recordsFolder(const std::string& entriesFolder) {
  return entriesFolder.substr(0, entriesFolder.size() - 5) + "info";
}

std::vector<std::string> names(const CleanupAction& pinned) {
  std::vector<std::string> all;
  if (const auto* pins = folders(pinned))
    for (const auto& [name, identity] : pins->front().entries) all.push_back(name);
  return all;
}

CleanupItem narrowed(const CleanupItem& item, const CleanupAction& pinned) {
  auto erasing = item;
  const auto files = entriesFolder(item);
  if (!files) return erasing;
  const auto info = recordsFolder(*files);
  CleanupAction::Delete erase;
  if (const auto* pins = folders(pinned)) {
    erase.folders = std::get<CleanupAction::DeleteContents>(pinned.value).folders;
    const auto& filesPin = (*pins)[0];
    const auto& infoPin = (*pins)[1];
    const auto add = [&](const std::string& name, EntryIdentity identity) {
      const auto record = name + ".trashinfo";
      erase.paths.push_back(*files + "/" + name);
      erase.measured.push_back({filesPin.identity, identity, false, filesPin.readAt});
      erase.paths.push_back(info + "/" + record);
      erase.measured.push_back({infoPin.identity, infoPin.of(record), true, infoPin.readAt});
    };
    for (const auto& [name, identity] : filesPin.entries) add(name, identity);
    // A record whose entry had gone when measured (its removal stopped after setting the entry
    // aside, say) goes too, while no entry has come under its name.
    for (const auto& [record, identity] : infoPin.entries)
      if (endsWith(record, ".trashinfo")) {
        const auto name = record.substr(0, record.size() - 10);
        if (!filesPin.entries.contains(name)) add(name, {});
      }
  }
  erasing.action = std::move(erase);
  return erasing;
}

}  // namespace tidra::TrashPin
