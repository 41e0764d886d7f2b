/*
 * Builds fixed duplicate and similar-photo sets, and file services that return them, with a
 * recording fake trash behind trashFiles. Every file or photo made here gets a fresh CloneID, so
 * none share data. The trash lambda locks the FakeTrash mutex, records each call's paths and sorts
 * every path by the sets a test filled.
 */
#include "support/FileSetsFixture.h"

#include "platform/Trash.h"

#include <climits>

namespace tidra::test {

namespace {

CloneID ownData() {
  // A process-wide counter from 1, so each call, across all fixtures, gives a distinct identity.
  static std::uint64_t next = 1;
  return CloneID::ownIdentity(1, next++);
}

}  // namespace

DuplicateGroup identical(std::int64_t size, const std::vector<std::string>& paths) {
  // Every group carries the same 64-character hash of 'a's; groups differ only in size and paths.
  DuplicateGroup group{std::string(64, 'a'), size, {}};
  for (const auto& path : paths) group.files.push_back({path, size, {}, {}, ownData()});
  return group;
}

SimilarPhotoGroup similar(const std::vector<std::string>& paths) {
  SimilarPhotoGroup group;
  for (const auto& path : paths) group.photos.push_back({path, 1000, 4000, 3000, {}, 0.5f, ownData(), {}, {}});
  return group;
}

decltype(FileServices::trashFiles) FakeTrash::entry() {
  return [this](const PathGuard&, const std::vector<std::string>& paths, const std::vector<CleanupAction::Measured>&) {
    std::lock_guard lock(mutex);
    calls.push_back(paths);
    TrashOutcome outcome;
    for (const auto& path : paths) {
      // Order decides overlaps: a path both refused and changed fails as refused, and a path
      // counts as vanished only if it is in neither set.
      if (refused.contains(path))
        outcome.failures.push_back({path, "refused"});
      else if (changed.contains(path))
        outcome.failures.push_back({path, sys::Trash::writtenSinceScan});
      else
        (vanished.contains(path) ? outcome.vanished : outcome.moved).push_back(path);
    }
    return outcome;
  };
}

// Locks too, so a test can read the count while a worker may still be trashing.
std::size_t FakeTrash::callCount() {
  std::lock_guard lock(mutex);
  return calls.size();
}

FileServices fakeFileServices(std::vector<DuplicateGroup> duplicates, std::vector<SimilarPhotoGroup> photos,
                              std::shared_ptr<FakeTrash> trash) {
  FileServices services;
  // Captured by value: every search returns a copy of the same sets, whatever roots, sizes or
  // callbacks it gets.
  services.findDuplicates = [duplicates](const std::vector<std::string>&, std::int64_t, const std::string&,
                                         const DuplicateFinder::Progress&,
                                         const DuplicateFinder::Unreadable&) { return duplicates; };
  services.findSimilarPhotos = [photos](const std::vector<std::string>&, float, const std::string&, const SimilarPhotoFinder::Progress&) {
    return photos;
  };
  services.hasPhotosLibrary = [](const std::string&) { return false; };
  // The fixed sets name no real files: their keepers stand unless a test says otherwise.
  services.keptFileHolds = [](const std::string&, const std::string&, std::int64_t) { return true; };
  services.keptPhotoStands = [](const SimilarPhoto&) { return true; };
  // Nor do their files lie on disk: each gives back what its set says.
  services.bytesNow = [](const std::string&) { return INT64_MAX; };
  // The trash outlives every worker that may call it: the services hold it.
  services.trashFiles = [trash, move = trash->entry()](const PathGuard& guardian, const std::vector<std::string>& paths,
                                                       const std::vector<CleanupAction::Measured>& pins) {
    return move(guardian, paths, pins);
  };
  return services;
}

}  // namespace tidra::test
