#include "models/BackgroundMonitor.h"

#include "Demo.h"
#include "models/AppModel.h"
#include "models/Notifier.h"
#include "platform/Notifications.h"
#include "settings/Preference.h"
#include "settings/Preferences.h"

#include "cleanup/CleanupRecord.h"
#include "cleanup/PinnedAction.h"
#include "models/PinnedItem.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tidra {

using namespace std::chrono_literals;

namespace {

// The removal gate, unless a scan or a clean of the cleanup list works on the same items.
std::optional<AppModel::RemovalLease> claimQuietRemoval(AppModel& model) {
  if (model.cleanupPhase() == AppModel::CleanupPhase::scanning ||
      model.cleanupPhase() == AppModel::CleanupPhase::cleaning)
    return std::nullopt;
  return model.claimRemoval();
}

}  // namespace

std::optional<BackgroundMonitor::TimePoint> BackgroundMonitor::lastWeeklyCheck() const {
  return storedTime(Preference::lastWeeklyCheck);
}

bool BackgroundMonitor::weeklyCheckIfDue() {
  if (!preferences.boolValue(Preference::weeklyReport) && !preferences.boolValue(Preference::weeklyAutoClean))
    return false;
  const auto now = model.scheduler().now();
  const auto last = lastWeeklyCheck();
  if (!last) {
    // The first check of an installation comes a week after the monitor first looked.
    storeTime(Preference::lastWeeklyCheck, now);
    return false;
  }
  return AlertRules::weeklyCheckDue(*last, now) && weeklyCheck();
}

bool BackgroundMonitor::weeklyCheck() {
  if (isCheckingWeekly_) return false;
  assign(isCheckingWeekly_, true, &BackgroundMonitor::isCheckingWeeklyChanged);
  (Demo::isOn() ? weeklyDemo() : weeklyFlow()).start(this);
  return true;
}

Flow BackgroundMonitor::weeklyDemo() {
  co_await sleepFor(model.scheduler(), 1500ms);
  finishWeekly();
}

Flow BackgroundMonitor::weeklyFlow() {
  // Stored first: a check that does not finish still counts as done.
  storeTime(Preference::lastWeeklyCheck, model.scheduler().now());
  auto measuring = [cleanup = model.services().cleanup, environment = model.environment()] {
    std::vector<Candidate> safe;
    // Whatever was written before the check is the check's to measure.
    const auto since = PinnedFolder::fineNow();
    // One after another at low priority, so an interactive scan keeps the disk.
    for (const auto& item : cleanup.catalog(environment)) {
      if (item.safety != Safety::safe || item.requiresAdmin) continue;
      // Pinned as it is measured, so the clean takes only what was measured.
      const auto pinned = PinnedAction::of(item.action, environment.home, since, cleanup.pinFolder, cleanup.pinEntry,
                                           cleanup.pinTree);
      const auto measured = pinnedItem(item, {{item.id, pinned}});
      const auto bytes = cleanup.measure(measured).bytes;
      if (bytes >= 1 && bytes >= item.minimumBytesToShow) safe.push_back({measured, bytes});
    }
    return safe;
  };
  const auto safe = co_await runOn(Pool::utility, measuring);
  const auto total = std::accumulate(safe.begin(), safe.end(), std::int64_t{0},
                                     [](std::int64_t sum, const Candidate& c) { return sum + c.bytes; });

  // A check due at launch meets the launch scan, and the user may be cleaning: the clean waits
  // for them rather than let the week pass uncleaned. Quitting starts nothing new: then only the
  // report is possible.
  std::optional<AppModel::RemovalLease> lease;
  while (preferences.boolValue(Preference::weeklyAutoClean) && !safe.empty() && !model.isWindingDown() &&
         !(lease = claimQuietRemoval(model))) {
    // Waiting for the person is no work of the check's: the alerts go on meanwhile.
    weeklyWaiters.releaseAll();
    auto settled = cleanupSettled.wait();
    co_await settled;
  }
  if (lease) {
    auto cleaning = weeklyClean(safe);
    co_await std::move(cleaning);
    lease->release();
  } else if (preferences.boolValue(Preference::weeklyReport) && total >= AlertRules::weeklyReportThreshold) {
    notifications.post(Notifier::weeklyReport(total));
  }
  finishWeekly();
}

// One item at a time, so quitting can stop after the item in hand and still record.
Flow BackgroundMonitor::weeklyClean(std::vector<Candidate> safe) {
  const auto cleanup = model.services().cleanup;
  const auto guardian = model.guardian();
  CleanupRecord record{{}, "Automatic", 0, {}, 0};
  // Recorded as each item finishes, so a process killed outright loses at most the item in hand.
  record.run = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  int refusedItems = 0;
  std::vector<CleanupItem> attempted;
  for (const auto& candidate : safe) {
    if (model.isWindingDown()) break;
    attempted.push_back(candidate.item);
    // Counted by the removal itself: what left since the check (moved aside, taken by another
    // program or a second Tidra) was not freed by this clean.
    auto cleanItem = [cleanup, guardian, candidate] {
      auto report = cleanup.perform(guardian, candidate.item.action);
      return std::pair{std::move(report), cleanup.measure(candidate.item)};
    };
    const auto [report, after] = co_await runOn(Pool::utility, cleanItem);
    // The cleanup list shows what is left, so a clean queued behind this one sees it.
    model.remeasured(candidate.item.id, after);
    // Only what went is named: an item refused whole counts among the failures alone.
    const bool went = report.tookAnything();
    if (!went && report.failures.empty()) continue;
    if (went) record.items.push_back(candidate.item.title);
    record.failures += std::int64_t(report.failures.size());
    refusedItems += report.failures.empty() ? 0 : 1;
    // What went to the Trash is still on the disk.
    record.freedBytes += report.freedBytes;
    record.date = model.scheduler().now();
    model.record(record, true);
  }
  // Whatever the lists show of what went leaves them; the disk figures are read again.
  model.took(WhatWent::of(attempted));
  // A clean that removed nothing and was refused nowhere says nothing.
  if (record.items.empty() && refusedItems == 0) co_return;
  notifications.post(Notifier::weeklyCleaned(record.freedBytes, refusedItems, model.historyProblem()));
}

void BackgroundMonitor::finishWeekly() {
  assign(isCheckingWeekly_, false, &BackgroundMonitor::isCheckingWeeklyChanged);
  weeklyWaiters.releaseAll();
}

}  // namespace tidra
