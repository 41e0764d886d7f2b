/*
 * Wires the file-finding features to their live engine calls, so that each FileServices entry gets
 * a working default. The three searches are wrapped so that their cancel check always answers
 * false, which means they run to the end once started. The large-file search is also wrapped in
 * SearchMemory::settle and SearchMemory::giveBack calls. The two static helpers give the default
 * photo-decoder check and the per-path measure of freed space.
 */
#include "services/FileServices.h"

#include "files/ImageModule.h"
#include "files/KeptFile.h"
#include "files/SearchMemory.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"

namespace tidra {

namespace {

// No photo library on this desktop finds its own duplicates or is harmed by files changing
// inside it, so there is none to warn about.
bool holdsPhotoLibrary(const std::string&) { return false; }

}  // namespace

FileServices FileServices::live() {
  FileServices services;
  services.findLargeFiles = [](const std::string& root, std::int64_t minimumBytes, std::int64_t limit,
                               const std::set<std::string>& excluding, const LargeFileFinder::Progress& progress,
                               const LargeFileFinder::Unreadable& unreadable) {
    SearchMemory::settle();
    // The cancel predicate always returns false, which is why the header calls every search "never
    // cancelled".
    auto found = LargeFileFinder::find(root, minimumBytes, limit, excluding, progress, [] { return false; }, unreadable);
    // The walk's paths went through the workers' heaps; the app lives on long after.
    SearchMemory::giveBack();
    return found;
  };
  services.findDuplicates = [](const std::vector<std::string>& roots, std::int64_t minimumBytes,
                               const std::string& home, const DuplicateFinder::Progress& progress,
                               const DuplicateFinder::Unreadable& unreadable) {
    return DuplicateFinder::find(roots, minimumBytes, home, progress, [] { return false; }, sharedDataKey,
                                 unreadable);
  };
  services.findSimilarPhotos = [](const std::vector<std::string>& roots, float threshold, const std::string& home,
                                  const SimilarPhotoFinder::Progress& progress) {
    return SimilarPhotoFinder::find(roots, threshold, progress, [] { return false; }, sharedDataKey, home);
  };
  // This entry always answers false, whatever home it is given, so no photo-library warning is
  // ever raised live.
  services.hasPhotosLibrary = holdsPhotoLibrary;
  services.keptFileHolds = KeptFile::holdsCopy;
  services.keptPhotoStands = KeptFile::isUnchanged;
  services.trashFiles = trashEach;
  return services;
}

// ImageModule::load() is asked for each time; an empty failure text means the decoders loaded.
std::string FileServices::decodersFailure() { return ImageModule::load().failure; }

std::int64_t FileServices::regularFileBytes(const std::string& path) {
  const auto status = sys::FileStatus::of(path);
  // Only a regular file with exactly one link counts. A file with a second hard link keeps its
  // data under that other name, so moving it frees nothing.
  const bool alone = status && status->type == sys::FileStatus::Type::regular && status->linkCount == 1;
  // This gives allocated bytes rather than the file's length, and 0 when the status cannot be read
  // at all.
  return alone ? status->allocatedBytes : 0;
}

}  // namespace tidra
