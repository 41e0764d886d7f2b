#pragma once

#include "cleanup/PathGuard.h"
#include "files/DuplicateFinder.h"
#include "files/DuplicateGroup.h"
#include "files/LargeFile.h"
#include "files/LargeFileFinder.h"
#include "files/SimilarPhotoFinder.h"
#include "files/SimilarPhotoGroup.h"
#include "services/TrashMove.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tidra {

// The engine calls behind the large-file, duplicate and similar-photo finders and moves to the Trash.
// Each entry is a std::function with a working live() default; tests replace single entries.
struct FileServices {
  // --- large files ---

  // LargeFileFinder::find under `root`, leaving `excluding` out; `progress` and `unreadable`
  // are called from worker threads. Never cancelled.
  std::function<std::vector<LargeFile>(const std::string& root, std::int64_t minimumBytes, std::int64_t limit,
                                       const std::set<std::string>& excluding,
                                       const LargeFileFinder::Progress& progress,
                                       const LargeFileFinder::Unreadable& unreadable)>
      findLargeFiles;

  // --- duplicates and similar photos ---

  // DuplicateFinder::find over `roots`; `progress` is called from worker threads, `unreadable`
  // on the calling one. Never cancelled.
  std::function<std::vector<DuplicateGroup>(const std::vector<std::string>& roots, std::int64_t minimumBytes,
                                            const std::string& home, const DuplicateFinder::Progress& progress,
                                            const DuplicateFinder::Unreadable& unreadable)>
      findDuplicates;
  // SimilarPhotoFinder::find over `roots`, keeping copies as the duplicate search does in
  // `home`; `progress` is called from worker threads. Never cancelled.
  std::function<std::vector<SimilarPhotoGroup>(const std::vector<std::string>& roots, float threshold,
                                               const std::string& home,
                                               const SimilarPhotoFinder::Progress& progress)>
      findSimilarPhotos;
  // Why no photo can be decoded here (the picture decoders did not load); empty when they can.
  // Blocks the first time: it loads them.
  std::function<std::string()> photoDecodersFailure = &FileServices::decodersFailure;
  // Whether the home holds a photo library that manages its own duplicates. This desktop has
  // none, so the live answer is always false.
  std::function<bool(const std::string& home)> hasPhotosLibrary;
  // Whether a file kept from a set of identical files still holds exactly the data of a copy
  // of `length` bytes about to go, and whether a kept photo is still the file the search saw.
  // Block (the first reads both files).
  std::function<bool(const std::string& kept, const std::string& copy, std::int64_t length)> keptFileHolds;
  std::function<bool(const SimilarPhoto& photo)> keptPhotoStands;
  // Moves user files to the Trash, each judged by the guard first and, with pins (none, or one
  // per path), only while it is the file listed, as it was. Blocks.
  std::function<TrashOutcome(const PathGuard& guardian, const std::vector<std::string>& paths,
                             const std::vector<CleanupAction::Measured>& pins)>
      trashFiles;

  // Space moving a path away gives back now, links not followed: a symbolic link, anything but
  // a regular file, and a file with another name (whose data that name keeps) give none.
  // Asked just before a move so the history records what it freed.
  std::function<std::int64_t(const std::string& path)> bytesNow = &FileServices::regularFileBytes;

  static FileServices live();
  static std::int64_t regularFileBytes(const std::string& path);
  static std::string decodersFailure();
};

}  // namespace tidra
