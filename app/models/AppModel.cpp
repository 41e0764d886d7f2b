/*
 * Builds the central model with its feature models, ties every removal they make to one history,
 * and keeps the observable state behind setters that notify. record() takes each removal. Outside
 * demo mode it queues the record, and flushHistory() writes the queue, rereads the file and
 * stashes what failed, so a later call or run retries it. In demo mode the record goes to the
 * front of the in-memory records and the demo disk grows. The removal gate is a lease:
 * claimRemoval() sets removing_, and releasing the lease clears it and queues a clean that waited.
 * Most setters go through assign(), which skips equal values.
 */
#include "models/AppModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "models/ApplicationsModel.h"
#include "models/DuplicatesModel.h"
#include "models/ProjectsModel.h"
#include "models/SimilarPhotosModel.h"
#include "models/UnrecordedStash.h"

#include <algorithm>
#include <utility>

namespace tidra {

namespace {

// Icons carry no equality of their own; the same cache key is the same pixmap source.
bool sameIcons(const QHash<QString, QIcon>& a, const QHash<QString, QIcon>& b) {
  // Differing sizes fail at once; otherwise every key of a must be in b with the same cache key,
  // and with equal sizes this makes the key sets equal too.
  if (a.size() != b.size()) return false;
  for (auto it = a.begin(); it != a.end(); ++it) {
    const auto other = b.find(it.key());
    if (other == b.end() || other->cacheKey() != it->cacheKey()) return false;
  }
  return true;
}

}  // namespace

const std::array<AppModel::PerformanceTab, 3>& AppModel::allPerformanceTabs() {
  static const std::array<PerformanceTab, 3> tabs{PerformanceTab::apps, PerformanceTab::developerTools,
                                                  PerformanceTab::startup};
  return tabs;
}

// The tab titles double as the raw values that performanceTabFromRawValue matches exactly.
QString AppModel::rawValue(PerformanceTab tab) {
  switch (tab) {
    case PerformanceTab::apps: return QStringLiteral("Apps");
    case PerformanceTab::developerTools: return QStringLiteral("Developer Tools");
    case PerformanceTab::startup: return QStringLiteral("Startup Items");
  }
  return {};
}

// A linear search over the three tabs; an unknown or differently cased title gives nothing.
std::optional<AppModel::PerformanceTab> AppModel::performanceTabFromRawValue(const QString& text) {
  for (const auto tab : allPerformanceTabs())
    if (rawValue(tab) == text) return tab;
  return std::nullopt;
}

AppModel::AppModel(CleanupEnvironment environment, AppServices services, DesktopServices desktop,
                   Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      environment_(std::move(environment)),
      guardian_(environment_.home, "/Applications"),
      history_(environment_.home),
      services_(std::move(services)),
      desktop_(std::move(desktop)),
      scheduler_(scheduler) {
  const auto& home = environment_.home;
  // The feature models are children of this model, built in the order the header lists, and each
  // takes the same home and scheduler.
  projects_ = new ProjectsModel(home, services_.projects, scheduler_, *desktop_.preferences, *desktop_.folderChooser,
                                this);
  duplicates_ = new DuplicatesModel(services_.files, desktop_.thumbnailer, scheduler_, home, this);
  similarPhotos_ = new SimilarPhotosModel(services_.files, desktop_.thumbnailer, scheduler_, home, this);
  applications_ =
      new ApplicationsModel(services_.applications, desktop_.runningApps, desktop_.thumbnailer, scheduler_, home, this);
  diagnosis_ = new Diagnosis(services_.performance, scheduler_, this);
  // Demo mode builds its records from scheduler_.now() and never reads the history file.
  if (Demo::isOn()) records_ = DemoMac::history(scheduler_.now());
  else readHistory();
  // Runs after the feature models exist, since it writes into their callbacks.
  installHooks();
  // What an earlier run could not record comes first.
  if (!Demo::isOn()) unwritten_ = UnrecordedStash::read(*desktop_.preferences, history_.file);
  if (!unwritten_.empty()) flushHistory();
}

// Every removal anywhere ends in record(); the hooks hold the model weakly.
void AppModel::installHooks() {
  // A callback that outlives the model finds this pointer null and drops the record instead of
  // touching a destroyed model.
  const QPointer<AppModel> self(this);
  // Projects pass true, and apps, duplicates and similar photos pass false; the flag matters only
  // in demo mode, where it decides whether the demo disk grows.
  const auto recorder = [self](bool freesSpace) {
    return [self, freesSpace](const CleanupRecord& record) {
      if (self) self->record(record, freesSpace);
    };
  };
  projects_->onCleaned = recorder(true);
  applications_->onRemoved = recorder(false);
  duplicates_->onTrashed = recorder(false);
  similarPhotos_->onTrashed = recorder(false);
  const auto taking = [self](const WhatWent& went) {
    if (self) self->took(went);
  };
  projects_->onWent = taking;
  applications_->onWent = taking;
  // Both file-set models report bare paths, which are wrapped as a WhatWent with its second part
  // empty.
  for (auto* sets : {static_cast<FileSetsModel*>(duplicates_), static_cast<FileSetsModel*>(similarPhotos_)})
    sets->onGone = [taking](const std::set<std::string>& paths) { taking(WhatWent{paths, {}}); };
}

AppModel::~AppModel() {
  // Runs first, so the final flush below also covers anything it leaves unwritten.
  recordUnfinishedClean();
  if (!unwritten_.empty()) flushHistory();
}

void AppModel::record(const CleanupRecord& record, bool freesSpace) {
  if (!Demo::isOn()) {
    // A later record of a run holds everything its earlier ones did.
    if (!record.run.empty())
      std::erase_if(unwritten_, [&](const CleanupRecord& earlier) { return earlier.run == record.run; });
    unwritten_.push_back(record);
    flushHistory();
    // This removal may have filled the Trash, so its figure is measured again.
    remeasureTrash();
    return;
  }
  // Copied and replaced whole, so setRecords compares old against new and notifies.
  auto records = records_;
  records.insert(records.begin(), record);
  setRecords(std::move(records));
  // Only space-freeing removals grow the demo disk: a project clean of 2,000,000 bytes adds
  // 2,000,000 to demoFreed_ before refreshDisk reads it, while a move to the Trash adds nothing.
  if (freesSpace) demoFreed_ += record.freedBytes;
  refreshDisk();
}

void AppModel::flushHistory() {
  // Older records that could not be written go first, so the newest stays in front.
  auto waiting = std::exchange(unwritten_, {});
  std::optional<std::string> problem;
  for (const auto& each : waiting)
    if (auto reason = services_.cleanup.appendHistory(history_, each)) {
      unwritten_.push_back(each);
      // When several appends fail, only the last reason is kept as the problem.
      problem = std::move(reason);
    }
  // Reread even after failures: the file decides what records shows.
  readHistory();
  // Nothing when every append succeeded, which clears an earlier problem.
  assign(historyProblem_, problem, &AppModel::historyProblemChanged);
  // Kept apart as they stand, so quitting, or being killed, before the next write loses none.
  UnrecordedStash::keep(*desktop_.preferences, history_.file, unwritten_);
}

void AppModel::remeasured(const std::string& id, const SizeResult& size) {
  // An id that was never measured is ignored, so a remeasure never adds an item.
  if (sizes_.contains(id)) setSize(id, size);
}

void AppModel::refreshDisk() {
  // The demo disk is derived from the bytes freed so far; otherwise the home volume is read.
  setDisk(Demo::isOn() ? DemoMac::disk(demoFreed_) : services_.cleanup.disk(environment_.home));
}

bool AppModel::removalsRunning() const {
  // True while any one source is busy: the gate, a clean, large files moving, startup removals, or
  // a feature model's own removal or move.
  return removing_ || cleanupPhase_ == CleanupPhase::cleaning || !trashing_.empty() || startupRemovals_ > 0 ||
         projects_->phase().isCleaning() || applications_->phase() == ApplicationsModel::Phase::removing ||
         duplicates_->isMoving() || similarPhotos_->isMoving();
}

void AppModel::windDown() {
  // Set before the feature models are told, and never cleared.
  windingDown_ = true;
  projects_->finishSoon();
  duplicates_->finishSoon();
  similarPhotos_->finishSoon();
}

AppModel::RemovalLease& AppModel::RemovalLease::operator=(RemovalLease&& other) noexcept {
  // Self-assignment is skipped so the lease does not release itself; otherwise the gate held now
  // is released before the other's is taken.
  if (this != &other) {
    release();
    model = std::exchange(other.model, {});
  }
  return *this;
}

void AppModel::RemovalLease::release() {
  // Clearing the pointer first makes a second call a no-op; a destroyed model also leaves it null.
  const auto holder = std::exchange(model, {});
  if (!holder) return;
  // The gate opens before the waiting clean is queued, so clean() can claim it.
  holder->setRemoving(false);
  // Queued: the holder finishes its own steps (its record, its phase) before the clean starts.
  if (std::exchange(holder->cleanWaiting_, false))
    QMetaObject::invokeMethod(holder, &AppModel::clean, Qt::QueuedConnection);
}

std::optional<AppModel::RemovalLease> AppModel::claimRemoval() {
  // One lease at a time: a claim while removing_ is set gets nothing.
  if (removing_) return std::nullopt;
  setRemoving(true);
  return RemovalLease(this);
}

void AppModel::setRemoving(bool removing) { assign(removing_, removing, &AppModel::isRemovingChanged); }

void AppModel::setRecords(std::vector<CleanupRecord> records) {
  assign(records_, std::move(records), &AppModel::recordsChanged);
}

void AppModel::readHistory() {
  setRecords(services_.cleanup.loadHistory(history_));
  assign(historyDamaged_, services_.cleanup.historyDamaged(history_), &AppModel::historyDamagedChanged);
}
void AppModel::setDemoGone(std::set<std::int32_t> pids) {
  assign(demoGone_, std::move(pids), &AppModel::demoGoneChanged);
}
void AppModel::setSection(std::optional<Section> section) { assign(section_, section, &AppModel::sectionChanged); }
void AppModel::setPerformanceTab(PerformanceTab tab) { assign(performanceTab_, tab, &AppModel::performanceTabChanged); }
void AppModel::setConfirmingClean(bool confirming) {
  assign(isConfirmingClean_, confirming, &AppModel::isConfirmingCleanChanged);
  // Ending a confirmation lets a Trash measure that was put off during it run now, and the items
  // catch up too.
  if (!confirming && trashStale_) remeasureTrash();
  catchUpItems();
}
void AppModel::setDisk(std::optional<DiskUsage> disk) { assign(disk_, disk, &AppModel::diskChanged); }
void AppModel::setMemory(std::optional<MemorySnapshot> memory) { assign(memory_, memory, &AppModel::memoryChanged); }
void AppModel::setDeveloperTools(std::vector<DeveloperTool> tools) {
  assign(developerTools_, std::move(tools), &AppModel::developerToolsChanged);
}
void AppModel::setCleanupPhase(CleanupPhase phase) {
  assign(cleanupPhase_, phase, &AppModel::cleanupPhaseChanged);
  catchUpItems();
}
void AppModel::setSizes(std::map<std::string, SizeResult> sizes) {
  assign(sizes_, std::move(sizes), &AppModel::sizesChanged);
}
void AppModel::setSelection(std::set<std::string> ids) {
  // Changed items are stripped before the comparison, so asking to tick one has no effect.
  for (const auto& id : changedItems_) ids.erase(id);
  assign(selection_, std::move(ids), &AppModel::selectionChanged);
}
void AppModel::setCleaningTitle(std::optional<QString> title) {
  assign(cleaningTitle_, std::move(title), &AppModel::cleaningTitleChanged);
}
void AppModel::setHasFullDiskAccess(bool granted) {
  assign(hasFullDiskAccess_, granted, &AppModel::hasFullDiskAccessChanged);
}
void AppModel::setDockerStatus(DockerStatus status) {
  assign(dockerStatus_, std::move(status), &AppModel::dockerStatusChanged);
}
void AppModel::setLargeFilePhase(SearchPhase phase) {
  assign(largeFilePhase_, phase, &AppModel::largeFilePhaseChanged);
}
void AppModel::setLargeFiles(std::vector<LargeFile> files) {
  assign(largeFiles_, std::move(files), &AppModel::largeFilesChanged);
}
void AppModel::setFilesExamined(int count) { assign(filesExamined_, count, &AppModel::filesExaminedChanged); }
void AppModel::setUnreadableFolders(std::vector<std::string> folders) {
  assign(unreadableFolders_, std::move(folders), &AppModel::unreadableFoldersChanged);
}
void AppModel::setFoldersOutsideHome(std::vector<std::string> folders) {
  assign(foldersOutsideHome_, std::move(folders), &AppModel::foldersOutsideHomeChanged);
}
void AppModel::setLargeFileThreshold(std::int64_t bytes) {
  assign(largeFileThreshold_, bytes, &AppModel::largeFileThresholdChanged);
}
void AppModel::setTrashFailures(std::vector<CleanReport::Failure> failures) {
  assign(trashFailures_, std::move(failures), &AppModel::trashFailuresChanged);
}

// These notify on every write: the screens redraw even for an equal value.
void AppModel::setProcesses(std::vector<ProcessGroup> groups) {
  assign(processes_, std::move(groups), &AppModel::processesChanged);
}
void AppModel::setStartupItems(std::vector<StartupItem> items) {
  startupItems_ = std::move(items);
  emit startupItemsChanged();
}
void AppModel::setItems(std::vector<CleanupItem> items) {
  items_ = std::move(items);
  emit itemsChanged();
}
void AppModel::setCleanSummary(std::optional<CleanSummary> summary) {
  cleanSummary_ = std::move(summary);
  emit cleanSummaryChanged();
}

void AppModel::setIcons(QHash<QString, QIcon> icons) {
  // Compared by cache keys, so a rebuilt hash of the same pixmaps emits nothing.
  if (sameIcons(icons_, icons)) return;
  icons_ = std::move(icons);
  emit iconsChanged();
}

void AppModel::setSize(const std::string& id, const SizeResult& size) {
  // Copies, changes one entry and sets the whole map, so sizesChanged fires only when that size
  // differs.
  auto sizes = sizes_;
  sizes[id] = size;
  setSizes(std::move(sizes));
}

std::int64_t AppModel::measuredBytes(const std::string& id) const {
  const auto found = sizes_.find(id);
  // An unmeasured item counts as 0 bytes.
  return found == sizes_.end() ? 0 : found->second.bytes;
}

}  // namespace tidra
