#include "models/ProjectsModel.h"

#include "Demo.h"
#include "runtime/Scheduler.h"

#include <QUuid>

#include <algorithm>

namespace tidra {

using namespace std::chrono_literals;

// What one removal run achieved.
struct ProjectsModel::Removal {
  // Rows gone.
  Paths worktrees;
  Paths artifacts;
  // Rows named in the record: gone, or something of them went.
  Paths named;
  // Rows refused whole because they changed since the scan.
  Paths changed;
  std::vector<CleanReport::Failure> failures;
  // Once per row, at the first of its paths where something stayed.
  std::vector<CleanReport::Stayed> stayed;
  std::vector<std::string> items;  // history texts, worktrees first
  // What the removals themselves took off the disk; nothing in the demo.
  std::optional<std::int64_t> freed;
  // The run's one record, written again as each row goes.
  std::string run = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
};

Job<ProjectsModel::RowOutcome> ProjectsModel::removeRow(CleanupAction action, std::string path,
                                                       std::string project) const {
  auto work = [services = services_, guard = guardian_, action = std::move(action), path = std::move(path),
               project = std::move(project)]() -> RowOutcome {
    if (!project.empty() && !services.onProjectsVolume(project, path))
      return {{{path, "another volume is mounted in the project"}}, false, 0};
    auto report = services.perform(guard, action);
    // Removed means gone, whatever the report says; a dangling link is still there.
    const bool changed = report.refusedAsChanged();
    return RowOutcome{std::move(report.failures), !services.exists(path), report.freedBytes, report.tookAnything(),
                      std::move(report.stayed), changed};
  };
  return runOn(Pool::user, work);
}

void ProjectsModel::clean() {
  if (!scan_ || !phase_.isReady()) return;
  auto worktrees = selectedWorktreeRows();
  auto artifacts = selectedArtifactRows();
  if (worktrees.empty() && artifacts.empty()) return;
  setSummary(std::nullopt);
  // The phase names the first row at once, so nothing else can start in between.
  setPhase(Phase::Cleaning{worktrees.empty() ? label(artifacts.front()) : label(worktrees.front())});
  if (Demo::isOn()) demoCleanFlow(*scan_, std::move(worktrees), std::move(artifacts)).start(this);
  else cleanFlow(*scan_, std::move(worktrees), std::move(artifacts)).start(this);
}

Flow ProjectsModel::cleanFlow(ProjectScan scan, std::vector<ProjectScan::WorktreeRow> worktrees,
                              std::vector<ProjectScan::ArtifactRow> artifacts) {
  Removal removal;
  removal.freed = 0;
  // Each row counts what its removal took off the disk, a part of a row that stayed included:
  // data shared through hard links counts with the row whose removal took its last link.
  const auto count = [&](const RowOutcome& outcome, Paths& gone, const std::string& path) {
    removal.failures.insert(removal.failures.end(), outcome.failures.begin(), outcome.failures.end());
    *removal.freed += outcome.freedBytes;
    if (auto note = CleanReport::together(outcome.stayed)) removal.stayed.push_back(std::move(*note));
    if (outcome.gone) gone.insert(path);
    if (outcome.gone || outcome.took) removal.named.insert(path);
    else if (outcome.changed) removal.changed.insert(path);
  };
  // Recorded after each row that went, so a run killed outright loses at most the row in hand.
  const auto recordSoFar = [&] {
    removal.items = itemsOf(removal, worktrees, artifacts);
    if (onCleaned && !removal.items.empty()) onCleaned(recordOf(removal, *removal.freed));
  };
  for (const auto& row : worktrees) {
    if (finishingSoon_) break;
    setPhase(Phase::Cleaning{label(row)});
    auto job = removeRow(ProjectScan::action(row), row.worktree.path);
    count(co_await job, removal.worktrees, row.worktree.path);
    recordSoFar();
  }
  for (const auto& row : artifacts) {
    if (finishingSoon_) break;
    setPhase(Phase::Cleaning{label(row)});
    auto job = removeRow(ProjectScan::action(row), row.path, row.projectPath);
    count(co_await job, removal.artifacts, row.path);
    recordSoFar();
  }
  finishClean(scan, removal);
}

std::vector<std::string> ProjectsModel::itemsOf(const Removal& removal,
                                                const std::vector<ProjectScan::WorktreeRow>& worktrees,
                                                const std::vector<ProjectScan::ArtifactRow>& artifacts) {
  std::vector<std::string> items;
  for (const auto& row : worktrees)
    if (removal.named.contains(row.worktree.path)) items.push_back("Worktree " + row.worktree.name());
  for (const auto& row : artifacts)
    if (removal.named.contains(row.path)) items.push_back(label(row).toStdString());
  return items;
}

CleanupRecord ProjectsModel::recordOf(const Removal& removal, std::int64_t freed) const {
  CleanupRecord record{scheduler_.now(), "Projects", freed, removal.items, static_cast<int>(removal.failures.size())};
  record.run = removal.run;
  return record;
}

Flow ProjectsModel::demoCleanFlow(ProjectScan scan, std::vector<ProjectScan::WorktreeRow> worktrees,
                                  std::vector<ProjectScan::ArtifactRow> artifacts) {
  Removal removal;
  for (const auto& row : worktrees) {
    setPhase(Phase::Cleaning{label(row)});
    co_await sleepFor(scheduler_, 350ms);
    removal.worktrees.insert(row.worktree.path);
    removal.items.push_back("Worktree " + row.worktree.name());
  }
  for (const auto& row : artifacts) {
    setPhase(Phase::Cleaning{label(row)});
    co_await sleepFor(scheduler_, 250ms);
    removal.artifacts.insert(row.path);
    removal.items.push_back(label(row).toStdString());
  }
  finishClean(scan, removal);
}

void ProjectsModel::finishClean(const ProjectScan& scan, const Removal& removal) {
  const auto freed = removal.freed ? *removal.freed : scan.freed(removal.artifacts, removal.worktrees);
  setSummary(CleanSummary{freed, 0, 0, removal.failures, removal.stayed});
  // Only what went is recorded: a run whose rows all stayed leaves no record.
  if (onCleaned && !removal.items.empty()) onCleaned(recordOf(removal, freed));
  // A row of which something went leaves the list as a row gone does: what the scan measured of
  // it went, and what stayed came since and was never measured.
  Paths done = removal.named;
  done.insert(removal.worktrees.begin(), removal.worktrees.end());
  done.insert(removal.artifacts.begin(), removal.artifacts.end());
  Paths changed = changedRows_;
  changed.insert(removal.changed.begin(), removal.changed.end());
  setChangedRows(std::move(changed));
  done.merge(std::exchange(goneMeanwhile_, {}));
  dropRows(scan, done);
  setPhase(Phase::Ready{});
  if (onWent) {
    WhatWent went{removal.worktrees, removal.named};
    went.gone.insert(removal.artifacts.begin(), removal.artifacts.end());
    onWent(went);
  }
  if (auto roots = std::exchange(pendingRoots_, std::nullopt)) setRoots(std::move(*roots));
  catchUpSizes();
}

std::vector<std::string> ProjectsModel::listedPaths() const {
  std::vector<std::string> paths;
  if (!scan_) return paths;
  for (const auto& row : scan_->worktrees) paths.push_back(row.worktree.path);
  for (const auto& row : scan_->artifacts) paths.push_back(row.path);
  return paths;
}

void ProjectsModel::forget(const Paths& paths) {
  // The removal under way drops its rows from the scan it started with: these go with them.
  if (phase_.isCleaning()) {
    goneMeanwhile_.insert(paths.begin(), paths.end());
    return;
  }
  const auto listed = listedPaths();
  if (std::any_of(listed.begin(), listed.end(), [&](const std::string& path) { return paths.contains(path); }))
    dropRows(*scan_, paths);
}

void ProjectsModel::dropRows(const ProjectScan& scan, const Paths& paths) {
  setScan(scan.removing(paths, paths));
  Paths worktrees = selectedWorktrees_, artifacts = selectedArtifacts_;
  for (const auto& path : paths) {
    worktrees.erase(path);
    artifacts.erase(path);
  }
  setSelectedWorktrees(std::move(worktrees));
  setSelectedArtifacts(std::move(artifacts));
}

}  // namespace tidra
