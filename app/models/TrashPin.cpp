/*
 * Recognizes a cleanup item that empties a Trash's "files" and "info" folders and narrows it to a
 * per-entry delete. That delete covers only the entries pinned when measured, each followed by its
 * ".trashinfo" record. ownMovesApart then splits such a delete into the entries whose identity
 * matches files this program moved and all the others.
 */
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
  // Exactly two pins are expected, in the order files, info.
  return contents && contents->measured.size() == 2 ? &contents->measured : nullptr;
}

}  // namespace

std::optional<std::string> entriesFolder(const CleanupItem& item) {
  const auto* contents = std::get_if<CleanupAction::DeleteContents>(&item.action.value);
  if (!contents || contents->paths.size() != 2) return std::nullopt;
  const auto& files = contents->paths[0];
  const auto& info = contents->paths[1];
  // Both conditions must hold, e.g. files "/h/.local/share/Trash/files" with info
  // "/h/.local/share/Trash/info".
  if (!endsWith(files, "/Trash/files") || info != recordsFolder(files)) return std::nullopt;
  return files;
}

std::string recordsFolder(const std::string& entriesFolder) {
  // Drops the trailing "files" (5 characters), so "/x/Trash/files" gives "/x/Trash/info";
  // entriesFolder checks that ending first.
  return entriesFolder.substr(0, entriesFolder.size() - 5) + "info";
}

CleanupItem narrowed(const CleanupItem& item, const CleanupAction& pinned) {
  auto erasing = item;
  const auto files = entriesFolder(item);
  // Anything that is not such a Trash item passes through unchanged.
  if (!files) return erasing;
  const auto info = recordsFolder(*files);
  // Without both pins this stays empty, and the item then deletes nothing.
  CleanupAction::Delete erase;
  if (const auto* pins = folders(pinned)) {
    erase.folders = std::get<CleanupAction::DeleteContents>(pinned.value).folders;
    const auto& filesPin = (*pins)[0];
    const auto& infoPin = (*pins)[1];
    const auto add = [&](const std::string& name, EntryIdentity identity) {
      const auto record = name + ".trashinfo";
      erase.paths.push_back(*files + "/" + name);
      // The entry is checked against the files folder's identity. Its record, flagged as belonging
      // to the entry before it, is checked against the info folder.
      erase.measured.push_back({filesPin.identity, identity, false, filesPin.readAt});
      erase.paths.push_back(info + "/" + record);
      erase.measured.push_back({infoPin.identity, infoPin.of(record), true, infoPin.readAt});
    };
    for (const auto& [name, identity] : filesPin.entries) add(name, identity);
    // A record whose entry had gone when measured (its removal stopped after setting the entry
    // aside, say) goes too, while no entry has come under its name.
    for (const auto& [record, identity] : infoPin.entries)
      if (endsWith(record, ".trashinfo")) {
        // 10 is the length of ".trashinfo", so "a.jpg.trashinfo" gives "a.jpg".
        const auto name = record.substr(0, record.size() - 10);
        if (!filesPin.entries.contains(name)) add(name, {});
      }
  }
  erasing.action = std::move(erase);
  return erasing;
}

std::optional<std::pair<CleanupAction, CleanupAction>> ownMovesApart(const CleanupAction& narrowed,
                                                                       const std::set<TrashedFile>& moved) {
  const auto* erase = std::get_if<CleanupAction::Delete>(&narrowed.value);
  // Each path needs its measurement, pairing by index.
  if (!erase || erase->measured.size() != erase->paths.size()) return std::nullopt;
  CleanupAction::Delete own{{}, {}, erase->folders}, others{{}, {}, erase->folders};
  bool isOwn = false;
  for (std::size_t i = 0; i < erase->paths.size(); ++i) {
    const auto& measured = erase->measured[i];
    // A record goes with the entry before it.
    if (!measured.recordOfPrevious)
      isOwn = measured.entry.known() && moved.contains({measured.entry.device, measured.entry.inode});
    auto& part = isOwn ? own : others;
    part.paths.push_back(erase->paths[i]);
    part.measured.push_back(measured);
  }
  // Nothing of ours to split off: no pair.
  if (own.paths.empty()) return std::nullopt;
  return std::pair{CleanupAction{std::move(own)}, CleanupAction{std::move(others)}};
}

}  // namespace tidra::TrashPin
