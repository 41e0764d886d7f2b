/*
 * Drives the Projects screen. It keeps the roots, whether chosen, remembered or default, runs a
 * scan on the user pool through a coroutine flow, and publishes its rows and a default selection
 * on the GUI thread. Each scan gets a fresh stop flag and a generation number. Results and
 * progress reports are checked against that number, so anything from a scan superseded by a root
 * change or a newer scan is dropped. Most setters emit only on a real change, but setScan and
 * setSummary always emit. Demo mode swaps the real scan for a timed imitation.
 */
#include "models/ProjectsModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "platform/FolderChooser.h"
#include "runtime/Scheduler.h"
#include "settings/Preference.h"
#include "settings/Preferences.h"

#include <QDir>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace tidra {

using namespace std::chrono_literals;

// Shared through a shared_ptr between the GUI thread and the worker, so a scan keeps its own flag
// after the model moves on to a new one; the mutex guards the bool across threads.
struct ProjectsModel::StopFlag {
  std::mutex lock;
  bool stopped = false;

  void stop() {
    std::lock_guard hold(lock);
    stopped = true;
  }
  bool isStopped() {
    std::lock_guard hold(lock);
    return stopped;
  }
};

namespace {

QStringList toQt(const std::vector<std::string>& paths) {
  QStringList list;
  for (const auto& path : paths) list << QString::fromStdString(path);
  return list;
}

std::vector<std::string> fromQt(const QStringList& paths) {
  std::vector<std::string> list;
  for (const auto& path : paths) list.push_back(path.toStdString());
  return list;
}

}  // namespace

ProjectsModel::ProjectsModel(std::string home, ProjectServices services, Scheduler& scheduler,
                             Preferences& preferences, FolderChooser& folderChooser, QObject* parent)
    : QObject(parent),
      home_(std::move(home)),
      services_(std::move(services)),
      scheduler_(scheduler),
      preferences_(preferences),
      folderChooser_(folderChooser),
      guardian_(home_, "/Applications"),
      stopFlag_(std::make_shared<StopFlag>()) {
  // Roots persist only for the real home outside demo mode; when services_ has no realHome,
  // nothing is remembered.
  remembersRoots_ = !Demo::isOn() && services_.realHome && home_ == services_.realHome();
  roots_ = initialRoots();
}

ProjectsModel::~ProjectsModel() = default;

std::vector<std::string> ProjectsModel::initialRoots() {
  // Demo roots come first, then the stored list for a remembering model, then the service's
  // defaults. A stored list wins even when it is empty.
  if (Demo::isOn()) return DemoMac::projectRoots(home_);
  if (remembersRoots_)
    if (auto stored = preferences_.stringList(Preference::projectRoots)) return fromQt(*stored);
  return services_.defaultRoots(home_);
}

void ProjectsModel::setSelectedWorktrees(Paths paths) {
  // Rows refused as changed cannot be ticked, so they are struck from any incoming set before it
  // is compared and stored.
  for (const auto& path : changedRows_) paths.erase(path);
  if (paths == selectedWorktrees_) return;
  selectedWorktrees_ = std::move(paths);
  emit selectedWorktreesChanged();
}

void ProjectsModel::setSelectedArtifacts(Paths paths) {
  for (const auto& path : changedRows_) paths.erase(path);
  if (paths == selectedArtifacts_) return;
  selectedArtifacts_ = std::move(paths);
  emit selectedArtifactsChanged();
}

void ProjectsModel::setConfirming(bool confirming) {
  if (confirming == isConfirming_) return;
  isConfirming_ = confirming;
  emit isConfirmingChanged();
}

void ProjectsModel::setPhase(Phase phase) {
  if (phase == phase_) return;
  phase_ = std::move(phase);
  emit phaseChanged();
}

void ProjectsModel::setScan(std::optional<ProjectScan> scan) {
  scan_ = std::move(scan);
  emit scanChanged();
}

void ProjectsModel::setSummary(std::optional<CleanSummary> summary) {
  summary_ = std::move(summary);
  emit summaryChanged();
}

void ProjectsModel::setChangedRows(Paths paths) {
  if (paths == changedRows_) return;
  changedRows_ = std::move(paths);
  emit changedRowsChanged();
}

void ProjectsModel::setRootReach(std::vector<ProjectRoot::Resolved> reach) {
  if (reach == rootReach_) return;
  rootReach_ = std::move(reach);
  emit rootsChanged();
}

void ProjectsModel::chooseRoots() {
  const FolderChooser::Request request{QString::fromStdString(home_), QStringLiteral("Search These Folders"),
                                       QStringLiteral("Choose the folders that hold your projects.")};
  QPointer<ProjectsModel> self(this);
  folderChooser_.chooseFolders(request, [self](QStringList folders) {
    // The QPointer covers the model being destroyed before the chooser answers; an empty answer
    // leaves the roots as they are.
    if (self && !folders.isEmpty()) self->setRoots(fromQt(folders));
  });
}

void ProjectsModel::setRoots(std::vector<std::string> roots) {
  // A removal works against the current roots, so the new ones wait in pendingRoots_.
  if (phase_.isCleaning()) {
    pendingRoots_ = std::move(roots);
    return;
  }
  if (phase_.isScanning()) stopFlag_->stop();
  shownGeneration_ = ++scanGeneration_;  // whatever the running scan returns is for the old roots
  // Nothing from the old roots stays on show, so the measures that only a stopped scan would have
  // needed are dropped.
  measureIfStopped_ = {};
  roots_ = std::move(roots);
  rootReach_.clear();
  emit rootsChanged();
  if (remembersRoots_) preferences_.setStringList(Preference::projectRoots, toQt(roots_));
  setScan(std::nullopt);
  setSummary(std::nullopt);
  setPhase(Phase::Idle{});
}

void ProjectsModel::scanProjects() {
  // Only the idle and ready phases start a scan, so a scan never overlaps a running scan or a
  // removal.
  if (!phase_.isIdle() && !phase_.isReady()) return;
  setPhase(Phase::Scanning{ProjectScanner::Stage::FindingProjects{}});
  setSummary(std::nullopt);
  // A fresh flag for each scan, so a stop aimed at an earlier scan's flag cannot end this one.
  stopFlag_ = std::make_shared<StopFlag>();
  const auto generation = ++scanGeneration_;
  if (Demo::isOn()) demoScanFlow(generation).start(this);
  else scanFlow(roots_, stopFlag_, generation).start(this);
}

void ProjectsModel::stopScan() { stopFlag_->stop(); }

// A report counts only when it comes from the latest scan and the model is still scanning; after a
// stop or a publish, late stage reports are ignored.
bool ProjectsModel::isCurrentScan(std::uint64_t generation) const {
  return generation == scanGeneration_ && phase_.isScanning();
}

void ProjectsModel::applyStage(std::uint64_t generation, const ProjectScanner::Stage& stage) {
  if (isCurrentScan(generation)) setPhase(Phase::Scanning{stage});
}

Flow ProjectsModel::scanFlow(std::vector<std::string> roots, std::shared_ptr<StopFlag> stop,
                             std::uint64_t generation) {
  QPointer<ProjectsModel> self(this);
  // Stage reports arrive on the worker and are posted to the GUI thread, where applyStage filters
  // out stale ones by generation.
  ProjectScanner::StageReport report = [self, generation](const ProjectScanner::Stage& stage) {
    postToGui([self, generation, stage] {
      if (self) self->applyStage(generation, stage);
    });
  };
  // Everything the worker needs is captured by value, so it reads no member of the model while it
  // runs.
  auto work = [services = services_, roots, home = home_, guard = guardian_, stop, report] {
    // Read as the scan starts, so the screen says why a folder the scan skips was skipped.
    std::vector<ProjectRoot::Resolved> reach;
    for (const auto& root : roots) reach.push_back(services.resolveRoot(root, home));
    const auto workingDirectories = services.workingDirectories();
    auto scan = services.scan(roots, home, guard, workingDirectories, report, [stop] { return stop->isStopped(); });
    return std::pair{std::move(reach), std::move(scan)};
  };
  auto [reach, result] = co_await runOn(Pool::user, work);
  if (generation != scanGeneration_) co_return;  // the roots changed meanwhile
  setRootReach(std::move(reach));
  // The root reach was read for these roots, so it is kept even when the scan was stopped. A
  // stopped scan publishes nothing: the phase returns to Ready when an earlier scan is shown, else
  // to Idle, and the deferred measures run now.
  if (stop->isStopped()) {
    setPhase(scan_ ? Phase{Phase::Ready{}} : Phase{Phase::Idle{}});
    // std::exchange moves measureIfStopped_ into measureLater_ and leaves it empty.
    measureLater_.add(std::exchange(measureIfStopped_, {}));
    catchUpSizes();
    co_return;
  }
  publishScan(std::move(result), generation);
}

Flow ProjectsModel::demoScanFlow(std::uint64_t generation) {
  // Timed stages imitate a scan: 11 worktrees, then file counts from 0 to 412,000 in 11 steps of
  // 41,200, 80 ms apart. Each goes through applyStage, so a newer scan silences them.
  co_await sleepFor(scheduler_, 800ms);
  applyStage(generation, ProjectScanner::Stage::CheckingWorktrees{11});
  co_await sleepFor(scheduler_, 900ms);
  for (std::int64_t files = 0; files <= 412'000; files += 41'200) {
    applyStage(generation, ProjectScanner::Stage::Measuring{files});
    co_await sleepFor(scheduler_, 80ms);
  }
  // Checked again after the waits, since the roots may have changed meanwhile.
  if (generation != scanGeneration_) co_return;
  publishScan(DemoMac::projectScan(home_, scheduler_.now()), generation);
}

void ProjectsModel::publishScan(ProjectScan scan, std::uint64_t generation) {
  shownGeneration_ = generation;
  // This scan's own rows already reflect what earlier removals took, so the stopped-scan measures
  // are not needed.
  measureIfStopped_ = {};
  // Cleared before selectDefaults, because the selection setters strike changed rows and the old
  // marks belong to the previous scan.
  setChangedRows({});
  selectDefaults(scan);
  setScan(std::move(scan));
  setPhase(Phase::Ready{});
  // A removal during the scan may have come after it measured.
  catchUpSizes();
}

void ProjectsModel::selectDefaults(const ProjectScan& scan) {
  // A worktree is preselected when it is finished, unused and unchanged for over a day (86,400 s).
  // An artifact is preselected when it is safe, unused and its project is unchanged for 30 days
  // (2,592,000 s). A missing date counts as oldest, so it qualifies.
  const auto now = scheduler_.now();
  const auto worktreeCutoff = now - 86'400s;
  const auto artifactCutoff = now - 2'592'000s;
  Paths worktrees, artifacts;
  for (const auto& row : scan.worktrees)
    if (row.worktree.isFinished() && !row.isInUse && row.lastChange.value_or(Date::min()) < worktreeCutoff)
      worktrees.insert(row.worktree.path);
  for (const auto& row : scan.artifacts)
    if (row.kind.safety == Safety::safe && !row.isInUse && row.projectLastChange.value_or(Date::min()) < artifactCutoff)
      artifacts.insert(row.path);
  setSelectedWorktrees(std::move(worktrees));
  setSelectedArtifacts(std::move(artifacts));
}

std::vector<ProjectScan::WorktreeRow> ProjectsModel::removableWorktrees() const {
  if (!scan_) return {};
  std::vector<ProjectScan::WorktreeRow> rows;
  for (const auto& row : scan_->worktrees)
    if (row.worktree.canRemove()) rows.push_back(row);
  const auto offered = [](const ProjectScan::WorktreeRow& row) { return row.worktree.isFinished() && !row.isInUse; };
  // Offered worktrees (finished and not in use) come first, and each part is ordered by real size,
  // largest first; the stable sort keeps scan order among equal sizes.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    if (offered(a) != offered(b)) return offered(a);
    return a.realBytes > b.realBytes;
  });
  return rows;
}

std::vector<ProjectScan::WorktreeRow> ProjectsModel::keptWorktrees() const {
  if (!scan_) return {};
  std::vector<ProjectScan::WorktreeRow> rows;
  for (const auto& row : scan_->worktrees)
    if (!row.worktree.canRemove()) rows.push_back(row);
  return rows;
}

std::vector<ProjectsModel::ProjectGroup> ProjectsModel::projectGroups() const {
  if (!scan_) return {};
  std::vector<ProjectGroup> groups;
  std::map<std::string, std::size_t> indexOf;
  for (const auto& row : scan_->artifacts) {
    // Groups keep the order in which their projects first appear; indexOf maps a project path to
    // its slot in groups.
    auto [at, added] = indexOf.try_emplace(row.projectPath, groups.size());
    if (added) groups.push_back({row.projectPath, row.projectLastChange, {}});
    groups[at->second].rows.push_back(row);
  }
  const auto total = [](const ProjectGroup& group) {
    std::int64_t sum = 0;
    for (const auto& row : group.rows) sum += row.realBytes;
    return sum;
  };
  for (auto& group : groups)
    std::stable_sort(group.rows.begin(), group.rows.end(),
                     [](const auto& a, const auto& b) { return a.realBytes > b.realBytes; });
  // Rows are ordered by real size within each group, then the groups by their summed real size,
  // both largest first.
  std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return total(a) > total(b); });
  return groups;
}

std::int64_t ProjectsModel::selectedBytes() const {
  return scan_ ? scan_->freed(selectedArtifacts_, selectedWorktrees_) : 0;
}

std::vector<ProjectScan::WorktreeRow> ProjectsModel::selectedWorktreeRows() const {
  if (!scan_) return {};
  std::vector<ProjectScan::WorktreeRow> rows;
  for (const auto& row : scan_->worktrees)
    if (selectedWorktrees_.contains(row.worktree.path) && row.worktree.canRemove()) rows.push_back(row);
  return rows;
}

std::vector<ProjectScan::ArtifactRow> ProjectsModel::selectedArtifactRows() const {
  if (!scan_) return {};
  std::vector<ProjectScan::ArtifactRow> rows;
  for (const auto& row : scan_->artifacts)
    if (selectedArtifacts_.contains(row.path)) rows.push_back(row);
  return rows;
}

bool ProjectsModel::sizesDifferFromFinder() const {
  if (!scan_) return false;
  std::int64_t apparent = 0, real = 0;
  for (const auto& row : scan_->worktrees) apparent += row.apparentBytes, real += row.realBytes;
  for (const auto& row : scan_->artifacts) apparent += row.apparentBytes, real += row.realBytes;
  // Integer test for apparent exceeding 1.5 times real: with real 100, apparent 151 gives 150 <
  // 151 and is true, while apparent 150 is false.
  return real + real / 2 < apparent;
}

QString ProjectsModel::label(const ProjectScan::WorktreeRow& row) { return QString::fromStdString(row.worktree.name()); }

QString ProjectsModel::label(const ProjectScan::ArtifactRow& row) {
  return QString::fromStdString(row.projectName() + "/" + row.relativePath());
}

}  // namespace tidra
