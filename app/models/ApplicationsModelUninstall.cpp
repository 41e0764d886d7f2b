#include "models/ApplicationsModel.h"

#include "Demo.h"

#include <algorithm>
#include <map>

namespace tidra {

namespace {

using namespace std::chrono_literals;

// A quit request is given 40 looks, 0.25 s apart: 10 s in all.
constexpr int quitLooks = 40;
constexpr auto quitPause = 250ms;
constexpr auto demoPause = 400ms;

// The kinds whose main path goes to the Trash; a Flatpak leaves through flatpak itself.
bool movesToTrash(AppKind kind) {
  return kind == AppKind::bundle || kind == AppKind::appImage || kind == AppKind::program;
}

}  // namespace

void ApplicationsModel::uninstall() {
  auto apps = selectedApps();
  if (phase_ != Phase::ready || apps.empty()) return;
  setPhase(Phase::removing);
  setSummary(std::nullopt);
  // Later edits of the kept parts do not reach a run already under way.
  auto kept = keptParts_;
  (Demo::isOn() ? uninstallDemo(std::move(apps), std::move(kept)) : uninstallFlow(std::move(apps), std::move(kept)))
      .start(this);
}

Flow ApplicationsModel::uninstallFlow(std::vector<InstalledApp> apps, std::set<std::string> kept) {
  std::vector<CleanReport::Failure> failures;
  std::vector<InstalledApp> removal;
  std::vector<InstalledApp> quit;
  for (const auto& app : apps) {
    setRemovingName(QString::fromStdString(app.name));
    auto looking = [running = runningApps, app] { return running->instances(app); };
    auto instances = co_await runOn(Pool::user, looking);
    for (const auto& instance : instances) runningApps->requestQuit(instance);
    const auto allGone = [&] {
      return std::all_of(instances.begin(), instances.end(),
                         [&](const RunningInstance& instance) { return runningApps->isTerminated(instance); });
    };
    bool gone = allGone();
    for (int look = 0; look < quitLooks && !gone; ++look) {
      co_await sleepFor(scheduler, quitPause);
      gone = allGone();
    }
    if (gone) {
      removal.push_back(app);
      if (!instances.empty()) quit.push_back(app);
    } else
      failures.push_back({app.path, app.name + " is still open. Quit it, then try again."});
  }
  if (removal.empty()) {
    finish({{}, 0, std::move(failures)}, {});
    co_return;
  }

  setRemovingName(removal.size() == 1 ? QString::fromStdString(removal.front().name)
                                      : QString::number(removal.size()) + " apps");
  // Everything moves as the sheet showed it, and the pins say what now lies in the Trash.
  auto pins = pinsOf(removal);
  // An app asked to quit writes its settings and caches as it goes: what it wrote into its own
  // parts until then is its own, and leaves with it.
  if (!quit.empty()) {
    auto renewing = [home = guardian_.home(), quitting = pinsOf(quit)] { return AppPins::renewed(home, quitting); };
    const auto renewed = co_await runOn(Pool::user, renewing);
    for (const auto& [path, pin] : renewed) pins[path] = pin;
  }
  auto removing = [remove = services.removeApps, guardian = guardian_, removal, pins] {
    return remove(guardian, removal, pins);
  };
  const auto report = co_await runOn(Pool::user, removing);
  failures.insert(failures.end(), report.failures.begin(), report.failures.end());
  // Refused as no longer what the scan measured: a new scan, not a retry, can remove it.
  for (const auto& failure : report.failures)
    if (CleanReport::isChangedSinceScan(failure.reason)) changedApps_.insert(failure.path);
  setSelection(selection_);
  std::erase_if(removal, [&](const InstalledApp& app) {
    return std::any_of(report.failures.begin(), report.failures.end(),
                       [&](const CleanReport::Failure& failure) { return failure.path == app.path; });
  });

  UninstallSummary summary;
  WhatWent went;
  for (const auto& app : removal) {
    setRemovingName(QString::fromStdString(app.name));
    const auto going = leaving(app, kept);
    for (const auto& part : going) went.places.insert(part.path);
    std::vector<std::string> leftovers;
    for (const auto& part : going)
      if (part.path != app.mainPath()) leftovers.push_back(part.path);
    auto trashing = [trash = services.trashLeftovers, guardian = guardian_, leftovers, pins] {
      return trash(guardian, leftovers, pins);
    };
    const auto outcome = co_await runOn(Pool::user, trashing);
    failures.insert(failures.end(), outcome.failures.begin(), outcome.failures.end());
    // Only what really went counts: the bundle, and leftovers the move found and moved.
    for (const auto& part : going) {
      const bool moved = std::find(outcome.moved.begin(), outcome.moved.end(), part.path) != outcome.moved.end();
      if (part.path == app.mainPath() || moved) summary.trashed += part.bytes;
    }
    // What went to the Trash whole: the folder of a program that left with it, not its file.
    if (const auto main = pins.find(app.mainPath()); main != pins.end() && movesToTrash(app.kind))
      summary.trashedFiles.push_back({main->second.entry.device, main->second.entry.inode});
    summary.trashedFiles.insert(summary.trashedFiles.end(), outcome.movedFiles.begin(), outcome.movedFiles.end());
    noteStayedFolder(app, summary);
    summary.apps.push_back(app.name);
    forgetApp(app);
  }
  summary.failures = std::move(failures);
  finish(std::move(summary), std::move(went));
}

void ApplicationsModel::noteStayedFolder(const InstalledApp& app, UninstallSummary& summary) {
  if (!app.remains.empty()) summary.stayed.push_back({app.remains, app.whyRemains, app.remainingBytes});
}

AppPins::Pins ApplicationsModel::pinsOf(const std::vector<InstalledApp>& apps) const {
  AppPins::Pins pins;
  for (const auto& app : apps)
    if (const auto found = parts_.find(app.path); found != parts_.end())
      for (const auto& part : found->second) pins[part.path] = part.pin;
  return pins;
}

Flow ApplicationsModel::uninstallDemo(std::vector<InstalledApp> apps, std::set<std::string> kept) {
  UninstallSummary summary;
  WhatWent went;
  for (const auto& app : apps) {
    setRemovingName(QString::fromStdString(app.name));
    co_await sleepFor(scheduler, demoPause);
    for (const auto& part : leaving(app, kept)) {
      summary.trashed += part.bytes;
      went.places.insert(part.path);
    }
    noteStayedFolder(app, summary);
    summary.apps.push_back(app.name);
    forgetApp(app);
  }
  finish(std::move(summary), std::move(went));
}

void ApplicationsModel::finish(UninstallSummary summary, WhatWent went) {
  setRemovingName(std::nullopt);
  resetKeptParts();
  const bool removedAny = !summary.apps.empty();
  auto record = CleanupRecord{scheduler.now(), "Applications", summary.trashed, summary.apps,
                              static_cast<std::int64_t>(summary.failures.size())};
  record.trashedBytes = summary.trashed;
  record.trashedFiles = summary.trashedFiles;
  setSummary(std::move(summary));
  setPhase(Phase::ready);
  if (removedAny && onRemoved) onRemoved(record);
  if (onWent) onWent(went);
}

}  // namespace tidra
