// What a removal took leaves every list that showed it, whichever screen removed it.

#include "models/AppModel.h"

#include "Demo.h"

#include "models/ApplicationsModel.h"
#include "models/DuplicatesModel.h"
#include "models/ProjectsModel.h"
#include "models/SimilarPhotosModel.h"

namespace tidra {

// Paths surely gone leave every list at once; paths that only may be gone are checked on a worker
// and forgotten when that answer returns, after the remeasures below have already run.
void AppModel::took(const WhatWent& went) {
  if (went.empty()) return;
  // Gathered once from every list, so the removed paths are matched against whatever any screen
  // now shows.
  const auto listed = listedPaths();
  forgetGone(went.goneOf(listed));
  if (auto unsure = went.mayBeGone(listed); !unsure.empty())
    runThen(Pool::user, this, [unsure] { return WhatWent::lookedGone(unsure); },
            [this](const std::set<std::string>& gone) { forgetGone(gone); });
  applications_->remeasure(went);
  projects_->remeasure(went);
  remeasureItems();
  // The demo disk moves only by what record() counts.
  if (!Demo::isOn()) refreshDisk();
}

// Large files first, then duplicates, similar photos, projects and applications; a path shown by
// two lists appears twice.
std::vector<std::string> AppModel::listedPaths() const {
  std::vector<std::string> paths;
  for (const auto& file : largeFiles_) paths.push_back(file.path);
  for (const auto& list : {duplicates_->listedPaths(), similarPhotos_->listedPaths(), projects_->listedPaths(),
                           applications_->listedPaths()})
    paths.insert(paths.end(), list.begin(), list.end());
  return paths;
}

// An empty set returns before any list is touched, so no list is asked to change.
void AppModel::forgetGone(const std::set<std::string>& paths) {
  if (paths.empty()) return;
  dropLargeFiles(paths);
  duplicates_->forget(paths);
  similarPhotos_->forget(paths);
  projects_->forget(paths);
  applications_->forget(paths);
}

}  // namespace tidra
