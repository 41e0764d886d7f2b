// The cleanup scan and the clean of the selection.

#include "models/AppModel.h"

#include "Demo.h"
#include "cleanup/AdminCleanup.h"
#include "cleanup/HeldOpen.h"
#include "cleanup/PinnedFolder.h"
#include "cleanup/TrashedFiles.h"
#include "demo/DemoMac.h"
#include "models/PinnedItem.h"
#include "models/TrashPin.h"

#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace tidra {

using namespace std::chrono_literals;

namespace {

// What removing one item did, worked out on a pool thread.
struct ItemOutcome {
  CleanReport report;
  // What this removal took off the disk or moved to the Trash.
  std::int64_t gain = 0;
  // The size that remains, stored as the item's new measurement.
  SizeResult after;
  // Of the gain, what erased Tidra's own earlier moves to the Trash: counted when they were moved.
  std::int64_t recounted = 0;
  // What it erased of Tidra's own earlier moves that a program still held open.
  std::int64_t held = 0;
  // How the entries this removal moved into the Trash lie there.
  std::vector<TrashedFile> movedFiles{};
  // The action pinned to what the measuring after the removal read: what the next clean takes.
  std::optional<CleanupAction> pinned{};
};

// What an item in hand adds to its clean's record beyond the summary.
struct RecordExtras {
  std::int64_t recounted = 0;
  std::int64_t held = 0;
  std::vector<TrashedFile> movedFiles;
};

std::set<std::string> defaultSelection(const std::vector<CleanupItem>& items) {
  std::set<std::string> ids;
  for (const auto& item : items)
    if (item.safety == Safety::safe && !item.requiresAdmin) ids.insert(item.id);
  return ids;
}

bool movesToTrash(const CleanupAction& action) { return std::holds_alternative<CleanupAction::Trash>(action.value); }

// Empties the Trash with Tidra's own earlier moves (`moved`) erased apart from the rest, so
// their share of what went, freed or held open, is known exactly. Any other action goes whole.
CleanReport perform(const CleanupServices& cleanup, const PathGuard& guardian, const CleanupAction& action,
                    const std::set<TrashedFile>& moved, ItemOutcome& outcome) {
  const auto apart = TrashPin::ownMovesApart(action, moved);
  if (!apart) return cleanup.perform(guardian, action);
  auto report = cleanup.perform(guardian, apart->first);
  outcome.recounted = report.freedBytes;
  outcome.held = report.heldBytes;
  if (apart->second.paths().empty()) return report;
  auto others = cleanup.perform(guardian, apart->second);
  report.removed += others.removed;
  report.freedBytes += others.freedBytes;
  report.heldBytes += others.heldBytes;
  // A folder changed since the scan refuses both parts alike: it is said once.
  for (auto& failure : others.failures)
    if (std::find(report.failures.begin(), report.failures.end(), failure) == report.failures.end())
      report.failures.push_back(std::move(failure));
  report.stayed.insert(report.stayed.end(), others.stayed.begin(), others.stayed.end());
  return report;
}

// Removes one item and measures what is left. The gain is what the removal itself reports:
// a path gone since the scan, or taken meanwhile by another process, frees nothing here. A
// known size (a tool's figure) cannot be measured again: it is gone whole when the tool
// reports no failure.
ItemOutcome cleanOne(const CleanupServices& cleanup, const PathGuard& guardian, const CleanupItem& item,
                     std::int64_t scannedBytes, const std::set<TrashedFile>& moved,
                     const std::function<SizeResult()>& measureAfter) {
  std::vector<std::pair<std::string, TrashedFile>> trashing;
  if (movesToTrash(item.action))
    for (const auto& path : item.action.paths())
      if (const auto identity = TrashedFiles::of(path)) trashing.emplace_back(path, *identity);
  ItemOutcome outcome;
  outcome.report = perform(cleanup, guardian, item.action, moved, outcome);
  outcome.after = item.knownBytes ? SizeResult(outcome.report.failures.empty() ? 0 : scannedBytes) : measureAfter();
  outcome.gain = item.knownBytes ? CleanReport::gainBetween(scannedBytes, outcome.after.bytes)
                                 : outcome.report.freedBytes + outcome.report.trashedBytes;
  for (const auto& [path, identity] : trashing)
    if (!TrashedFiles::of(path)) outcome.movedFiles.push_back(identity);
  return outcome;
}

// An item that grew while it was cleaned frees nothing rather than a negative amount. True
// when the item removed something: one refused, or that found nothing to remove, is not named
// in the record. Tidra's own moves erased while held open are named though nothing was freed:
// the record is what keeps them from counting as freed.
bool fold(CleanSummary& summary, RecordExtras& extras, const CleanupItem& item, const ItemOutcome& outcome) {
  extras.recounted += outcome.recounted;
  extras.held += outcome.held;
  extras.movedFiles.insert(extras.movedFiles.end(), outcome.movedFiles.begin(), outcome.movedFiles.end());
  const std::int64_t gain = outcome.gain;
  (movesToTrash(item.action) ? summary.trashed : summary.freed) += gain;
  if (item.category == CleanupCategory::docker && item.knownBytes) summary.insideDocker += gain;
  summary.failures.insert(summary.failures.end(), outcome.report.failures.begin(), outcome.report.failures.end());
  // Said once per item, at the first of its paths where something stayed.
  if (auto note = CleanReport::together(outcome.report.stayed)) summary.stayed.push_back(std::move(*note));
  return gain > 0 || outcome.held > 0;
}

CleanupRecord cleanupRecord(Scheduler::Clock::time_point now, const CleanSummary& summary,
                            std::vector<std::string> titles, RecordExtras extras = {}, std::string run = {}) {
  CleanupRecord record{now, "Cleanup", summary.freed + summary.trashed, std::move(titles),
                       static_cast<std::int64_t>(summary.failures.size())};
  record.trashedBytes = summary.trashed;
  record.recountedBytes = extras.recounted;
  record.heldBytes = extras.held;
  record.trashedFiles = std::move(extras.movedFiles);
  record.run = std::move(run);
  return record;
}

}  // namespace

struct AppModel::CleanRun {
  // The outcome of the item being removed, handed over by its worker. Quitting waits on it.
  class InHand {
  public:
    void put(ItemOutcome outcome) {
      std::lock_guard lock(mutex);
      value = std::move(outcome);
      arrived.notify_all();
    }
    ItemOutcome wait() {
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return value.has_value(); });
      return *value;
    }

  private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<ItemOutcome> value;
  };

  // Titles of the items that removed something or failed so far.
  std::vector<std::string> titles;
  CleanSummary summary;
  RecordExtras extras;
  // Each item that finishes rewrites the clean's record, so a process killed outright loses
  // at most the item in hand.
  std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  std::optional<CleanupItem> current;
  std::shared_ptr<InHand> inHand;
};

// --- The scan

void AppModel::scan() {
  if (cleanupPhase_ == CleanupPhase::scanning || cleanupPhase_ == CleanupPhase::cleaning) return;
  ++scanNumber_;
  setCleanupPhase(CleanupPhase::scanning);
  setItems({});
  setSizes({});
  pinned_.clear();
  assign(changedItems_, {}, &AppModel::changedItemsChanged);
  setCleanSummary(std::nullopt);
  refreshDisk();
  if (Demo::isOn())
    scanDemo(DemoMac::cleanupItems(environment_.home)).start(this);
  else
    scanFlow().start(this);
}

Flow AppModel::scanFlow() {
  const auto env = environment_;
  const auto cleanup = services_.cleanup;
  const auto askDocker = [env, cleanup] { return cleanup.dockerStatus(env); };
  const auto askTools = [env, cleanup] { return cleanup.toolItems(env); };
  const auto buildCatalog = [env, cleanup] { return cleanup.catalog(env); };
  // Whatever was written before the scan is the scan's to measure.
  const auto since = PinnedFolder::fineNow();
  // Docker and the tools answer slowly; they run beside the catalog and its measuring.
  auto docker = runOn(Pool::user, askDocker);
  auto tools = runOn(Pool::user, askTools);
  const auto catalog = co_await runOn(Pool::user, buildCatalog);

  setItems(catalog);
  setSelection(defaultSelection(catalog));
  setHasFullDiskAccess(cleanup.hasFullDiskAccess(env.home));

  // Four walks at once keep the disk busy without flooding it.
  BoundedGroup<Measurement> measuring(Pool::user, 4, this,
                                      [this](Measurement measured) { applyMeasurement(measured); });
  for (const auto& item : catalog)
    measuring.add([cleanup, home = env.home, item, since] { return measureItem(cleanup, home, item, since); });
  co_await measuring.finished();

  setDockerStatus(co_await docker);
  auto extra = cleanup.dockerItems(dockerStatus_);
  auto toolItems = co_await tools;
  extra.insert(extra.end(), toolItems.begin(), toolItems.end());
  appendExtraItems(extra);
  setCleanupPhase(CleanupPhase::ready);
  // A removal recorded while the scan ran may have changed the Trash after it was measured.
  if (trashStale_) remeasureTrash();
}

void AppModel::remeasureItems() {
  if (Demo::isOn() || cleanupPhase_ == CleanupPhase::idle) return;
  if (!measuresNow()) {
    itemsStale_ = true;
    return;
  }
  itemsStale_ = false;
  const auto since = PinnedFolder::fineNow();
  for (const auto& item : items_) {
    if (item.knownBytes || TrashPin::entriesFolder(item)) continue;
    runThen(Pool::user, this,
            [cleanup = services_.cleanup, home = environment_.home, item, since] {
              return measureItem(cleanup, home, item, since);
            },
            [this, scan = scanNumber_](const Measurement& measured) {
              if (scan != scanNumber_ || !sizes_.contains(measured.id)) return;
              // Read before a clean that began since, or while one is confirmed: read again after.
              if (!measuresNow()) return remeasureItems();
              applyMeasurement(measured);
            });
  }
}

void AppModel::catchUpItems() {
  if (!itemsStale_ || !measuresNow()) return;
  // Next turn: the step that settled the list may measure it itself (a clean's end does).
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (itemsStale_) remeasureItems();
      },
      Qt::QueuedConnection);
}

// Docker and tool items carry their sizes, so measuring them touches no disk.
void AppModel::appendExtraItems(const std::vector<CleanupItem>& extra) {
  for (const auto& item : extra) {
    auto items = items_;
    items.push_back(item);
    setItems(std::move(items));
    setSize(item.id, item.measure());
    if (item.safety == Safety::safe) {
      auto selection = selection_;
      selection.insert(item.id);
      setSelection(std::move(selection));
    }
  }
}

Flow AppModel::scanDemo(std::vector<CleanupItem> demoItems) {
  co_await sleepFor(scheduler_, 600ms);
  setItems(demoItems);
  setSelection(defaultSelection(demoItems));
  setHasFullDiskAccess(true);
  setDockerStatus(DemoMac::docker());
  for (const auto& item : demoItems) {
    co_await sleepFor(scheduler_, 50ms);
    setSize(item.id, item.measure());
  }
  setCleanupPhase(CleanupPhase::ready);
}

// --- Derived views

std::vector<CleanupItem> AppModel::visibleItems() const {
  std::vector<CleanupItem> visible;
  for (const auto& item : items_) {
    const auto size = sizes_.find(item.id);
    if (size != sizes_.end() && size->second.bytes >= item.minimumBytesToShow) visible.push_back(item);
  }
  return visible;
}

std::vector<CleanupCategory> AppModel::categories() const {
  std::set<CleanupCategory> present;
  for (const auto& item : visibleItems()) present.insert(item.category);
  std::vector<CleanupCategory> ordered;
  for (const auto category : allCleanupCategories())
    if (present.contains(category)) ordered.push_back(category);
  return ordered;
}

std::vector<CleanupItem> AppModel::items(CleanupCategory category) const {
  auto visible = visibleItems();
  std::erase_if(visible, [&](const CleanupItem& item) { return item.category != category; });
  return visible;
}

std::vector<CleanupItem> AppModel::selectedItems() const {
  auto visible = visibleItems();
  std::erase_if(visible, [&](const CleanupItem& item) { return item.requiresAdmin || !selection_.contains(item.id); });
  return visible;
}

std::int64_t AppModel::safeBytes() const {
  std::int64_t total = 0;
  for (const auto& item : visibleItems())
    if (item.safety == Safety::safe && !item.requiresAdmin) total += measuredBytes(item.id);
  return total;
}

// --- Cleaning

void AppModel::clean() {
  auto list = selectedItems();
  if (cleanupPhase_ != CleanupPhase::ready || list.empty()) return;
  auto lease = claimRemoval();
  if (!lease) {
    cleanWaiting_ = true;
    return;
  }
  setCleanupPhase(CleanupPhase::cleaning);
  setCleanSummary(std::nullopt);
  if (Demo::isOn())
    cleanDemo(std::move(list), std::move(*lease)).start(this);
  else
    cleanFlow(std::move(list), std::move(*lease)).start(this);
}

Flow AppModel::cleanFlow(std::vector<CleanupItem> list, RemovalLease lease) {
  const auto cleanup = services_.cleanup;
  const auto guardian = guardian_;
  // Each item as the confirmation showed it.
  const auto pins = pinned_;
  const auto moved = TrashedFiles::movedBy(records_);
  cleanRun_ = std::make_shared<CleanRun>();
  for (const auto& item : list) {
    if (windingDown_) break;
    setCleaningTitle(QString::fromStdString(item.title));
    const auto scannedBytes = measuredBytes(item.id);
    auto inHand = std::make_shared<CleanRun::InHand>();
    cleanRun_->current = item;
    cleanRun_->inHand = inHand;
    const auto target = pinnedItem(item, pins);
    // Only the Trash holds Tidra's earlier moves: an inode number elsewhere may have been reused.
    const auto ownMoves = TrashPin::entriesFolder(item) ? moved : std::set<TrashedFile>{};
    const auto removeItem = [cleanup, guardian, item, target, scannedBytes, inHand, ownMoves,
                             home = environment_.home] {
      // Measuring what is left is a reading too: the next clean takes what it measured.
      std::optional<CleanupAction> repinned;
      const auto measureAfter = [&] {
        auto measured = measureItem(cleanup, home, item, PinnedFolder::fineNow());
        repinned = std::move(measured.pinned);
        return measured.size;
      };
      auto outcome = cleanOne(cleanup, guardian, target, scannedBytes, ownMoves, measureAfter);
      outcome.pinned = std::move(repinned);
      inHand->put(outcome);
      return outcome;
    };
    const auto outcome = co_await runOn(Pool::user, removeItem);
    cleanRun_->inHand.reset();
    const bool samePlaces = !outcome.pinned || repin(item.id, *outcome.pinned);
    if (fold(cleanRun_->summary, cleanRun_->extras, item, outcome)) {
      cleanRun_->titles.push_back(item.title);
      // The last item's record is written once the clean is over.
      if (&item != &list.back()) record(runRecord(*cleanRun_), true);
    }
    if (samePlaces) setSize(item.id, outcome.after);
  }
  const auto run = std::exchange(cleanRun_, {});
  setCleaningTitle(std::nullopt);
  setCleanSummary(run->summary);
  // What comes back into a cleaned row (a file trashed since, say) was never reviewed.
  selectDefaultsOf(list);
  // Open before ready: whatever ready prompts may remove again.
  lease.release();
  setCleanupPhase(CleanupPhase::ready);
  refreshDisk();
  // Only what went is history: a clean that removed nothing, refused or not, leaves no record.
  if (!run->titles.empty()) record(runRecord(*run), true);
  took(WhatWent::of(list));
}

CleanupRecord AppModel::runRecord(const CleanRun& run) const {
  return cleanupRecord(scheduler_.now(), run.summary, run.titles, run.extras, run.id);
}

void AppModel::selectDefaultsOf(const std::vector<CleanupItem>& attempted) {
  auto selection = selection_;
  for (const auto& item : attempted) selection.erase(item.id);
  selection.merge(defaultSelection(attempted));
  setSelection(std::move(selection));
}

void AppModel::recordUnfinishedClean() {
  if (!cleanRun_) return;
  auto& run = *cleanRun_;
  if (run.inHand && fold(run.summary, run.extras, *run.current, run.inHand->wait()))
    run.titles.push_back(run.current->title);
  if (run.titles.empty()) return;
  std::erase_if(unwritten_, [&](const CleanupRecord& earlier) { return earlier.run == run.id; });
  unwritten_.push_back(runRecord(run));
}

Flow AppModel::cleanDemo(std::vector<CleanupItem> list, RemovalLease lease) {
  CleanSummary summary;
  std::vector<std::string> titles;
  for (const auto& item : list) {
    setCleaningTitle(QString::fromStdString(item.title));
    titles.push_back(item.title);
    co_await sleepFor(scheduler_, 300ms);
    const auto bytes = measuredBytes(item.id);
    (movesToTrash(item.action) ? summary.trashed : summary.freed) += bytes;
    if (item.category == CleanupCategory::docker) summary.insideDocker += bytes;
    setSize(item.id, SizeResult{});
  }
  setCleaningTitle(std::nullopt);
  setCleanSummary(summary);
  lease.release();
  setCleanupPhase(CleanupPhase::ready);
  record(cleanupRecord(scheduler_.now(), summary, titles), true);
  // The demo disk gains only what leaves it: the Trash keeps its bytes, Docker keeps its own.
  demoFreed_ -= summary.insideDocker + summary.trashed;
  refreshDisk();
}

void AppModel::cleanWithPassword(const CleanupItem& item) {
  if (cleanupPhase_ != CleanupPhase::ready) return;
  if (!AdminCleanup::command(item.action.paths())) return;
  auto lease = claimRemoval();
  if (!lease) return;
  setCleanupPhase(CleanupPhase::cleaning);
  setCleaningTitle(QString::fromStdString(item.title));
  passwordFlow(item, std::move(*lease)).start(this);
}

Flow AppModel::passwordFlow(CleanupItem item, RemovalLease lease) {
  const auto cleanup = services_.cleanup;
  const auto prompt =
      "Tidra needs your password to delete " + QString::fromStdString(item.title).toLower().toStdString() + ".";
  // Measured afresh before removing, so a folder gone since the scan is not counted as freed.
  // What rm unlinks while a program of the person's holds it stays on the disk.
  const auto removeAsAdmin = [cleanup, item, prompt, scannedBytes = measuredBytes(item.id)] {
    const auto before = std::min(scannedBytes, cleanup.measure(item).bytes);
    HeldOpen held(item.action.paths());
    return std::tuple{before, std::move(held), cleanup.removeAsAdmin(item.action.paths(), prompt)};
  };
  const auto [before, held, message] = co_await runOn(Pool::user, removeAsAdmin);
  const auto measureAgain = [cleanup, item, held, before] {
    const auto after = cleanup.measure(item);
    return std::pair{after, held.gainBetween(before, after.bytes)};
  };
  const auto [after, gain] = co_await runOn(Pool::user, measureAgain);
  setSize(item.id, after);
  setCleaningTitle(std::nullopt);
  lease.release();
  setCleanupPhase(CleanupPhase::ready);
  if (!message) {
    const CleanSummary summary{gain, 0, 0, {}};
    setCleanSummary(summary);
    record(cleanupRecord(scheduler_.now(), summary, {item.title}), true);
  } else if (*message != "cancelled") {
    const auto paths = item.action.paths();
    setCleanSummary(CleanSummary{0, 0, 0, {{paths.empty() ? item.title : paths.front(), *message}}});
  }
  refreshDisk();
  if (!message) took(WhatWent::of({item}));
}

}  // namespace tidra
