/*
 * Runs a background loop that refreshes system readings and raises alerts. Each tick waits for a
 * refresh round, then checks memory and disk alerts and idle servers, runs the weekly test on its
 * stride, and sleeps. Refresh requests are merged: one asked during a round marks another round,
 * and each round releases only the waiters that asked before it began. Readings come from the
 * performance services, with the process sample taken on a utility worker. In demo mode they come
 * from DemoMac instead, and alerts are skipped. A change in cleanup phase or removal state
 * releases whoever waits on cleanupSettled.
 */
#include "models/BackgroundMonitor.h"

#include "Demo.h"
#include "models/AppModel.h"
#include "models/Notifier.h"
#include "models/ProcessReading.h"
#include "platform/Notifications.h"
#include "settings/Preference.h"
#include "settings/Preferences.h"

#include "demo/DemoMac.h"

#include <algorithm>
#include <memory>

namespace tidra {

using namespace std::chrono_literals;

namespace {

// Ticks are 30 s apart in normal mode and 3 s apart in demo mode.
constexpr auto tickPeriod = 30s;
constexpr auto demoTickPeriod = 3s;
// The weekly test runs on the first tick and every 60th after it.
constexpr int weeklyStride = 60;

std::vector<DeveloperTool> ofKind(const std::vector<DeveloperTool>& tools, DeveloperTool::Kind kind) {
  std::vector<DeveloperTool> kept;
  std::copy_if(tools.begin(), tools.end(), std::back_inserter(kept),
               [kind](const DeveloperTool& tool) { return tool.kind == kind; });
  return kept;
}

std::vector<DeveloperTool> idleDaemonsOf(const std::vector<DeveloperTool>& tools) {
  std::vector<DeveloperTool> kept;
  std::copy_if(tools.begin(), tools.end(), std::back_inserter(kept),
               [](const DeveloperTool& tool) { return tool.isIdleDaemon(); });
  return kept;
}

}  // namespace

BackgroundMonitor::BackgroundMonitor(AppModel& model, Preferences& preferences, Notifications& notifications,
                                     QObject* parent)
    : QObject(parent),
      model(model),
      preferences(preferences),
      notifications(notifications),
      services(model.services().performance),
      sample(services.newSampler()),
      idleServers(services.newFolderActivity) {
  // Either signal releases every waiter on cleanupSettled at once.
  for (auto changed : {&AppModel::cleanupPhaseChanged, &AppModel::isRemovingChanged})
    connect(&model, changed, this, [this] { cleanupSettled.releaseAll(); });
}

BackgroundMonitor::~BackgroundMonitor() = default;

void BackgroundMonitor::start() {
  // A second call does nothing. Notifications are prepared only outside demo mode and only when at
  // least one of the four alert preferences is on.
  if (started) return;
  started = true;
  if (!Demo::isOn() && wantsNotifications()) notifications.prepare();
  loop().start(this);
}

bool BackgroundMonitor::wantsNotifications() const {
  return preferences.boolValue(Preference::alertWhenMemoryIsTight) ||
         preferences.boolValue(Preference::alertWhenDiskIsLow) || preferences.boolValue(Preference::weeklyReport) ||
         preferences.boolValue(Preference::alertWhenDevServerIsIdle);
}

Flow BackgroundMonitor::loop() {
  for (int tick = 0;; ++tick) {
    // wait registers this tick and calls refresh, which starts a round or marks another. The await
    // resumes once a round that serves this tick has finished.
    auto reading = refreshWaiters.wait([this] { refresh(); });
    co_await reading;
    // Demo mode only refreshes: no alerts, idle-server checks or weekly test.
    if (Demo::isOn()) {
      co_await sleepFor(model.scheduler(), demoTickPeriod);
      continue;
    }
    checkAlerts();
    checkIdleServers();
    // The weekly test is tried on ticks 0, 60, 120 and so on, which at 30 s per tick is every 30
    // minutes. The loop waits for it only when it is due and checking has started.
    if (tick % weeklyStride == 0 && weeklyCheckIfDue() && isCheckingWeekly_) {
      auto checked = weeklyWaiters.wait();
      co_await checked;
    }
    co_await sleepFor(model.scheduler(), tickPeriod);
  }
}

// --- Readings

void BackgroundMonitor::refresh() {
  // A request during a round is not lost: the running round loops once more.
  if (refreshing) {
    refreshAgain = true;
    return;
  }
  refreshRounds().start(this);
}

Flow BackgroundMonitor::refreshRounds() {
  refreshing = true;
  do {
    refreshAgain = false;
    // Who asked before this round started is served by it; later askers wait for the next.
    WaitList served = std::exchange(refreshWaiters, {});
    if (Demo::isOn()) {
      readDemo();
    } else {
      assign(memory_, std::optional(services.memory()), &BackgroundMonitor::memoryChanged);
      assign(disk_, services.disk(model.environment().home), &BackgroundMonitor::diskChanged);
      auto sampling = [sample = sample, tools = services.developerTools, home = services.ownerHome()] {
        return ProcessReading::take(sample, tools, home);
      };
      // Sampling runs on the utility pool while the GUI thread goes on.
      const ProcessReading processes = co_await runOn(Pool::utility, sampling);
      setTopApps(processes.groups);
      assign(idleDaemons_, idleDaemonsOf(processes.tools), &BackgroundMonitor::idleDaemonsChanged);
      trackIdleServers(ofKind(processes.tools, DeveloperTool::Kind::devServer));
    }
    emit refreshed();
    served.releaseAll();
  } while (refreshAgain);
  refreshing = false;
}

void BackgroundMonitor::readDemo() {
  const auto& home = model.environment().home;
  const auto now = model.scheduler().now();
  assign(memory_, std::optional(DemoMac::memory(DemoMac::memory(model.demoGone(), home))),
         &BackgroundMonitor::memoryChanged);
  model.refreshDisk();
  assign(disk_, model.disk(), &BackgroundMonitor::diskChanged);
  setTopApps(DemoMac::sample(home, model.demoGone(), now).groups);
  const auto tools = DemoMac::developerTools(home, model.demoGone(), now);
  assign(idleDaemons_, idleDaemonsOf(tools), &BackgroundMonitor::idleDaemonsChanged);
  assign(devServers_, ofKind(tools, DeveloperTool::Kind::devServer), &BackgroundMonitor::devServersChanged);
  assign(idleTimes_, DemoMac::idleTimes(tools), &BackgroundMonitor::idleTimesChanged);
}

// Keeps the first three groups that are not system services, in the order given, or fewer if there
// are fewer. The signal is emitted even when the list is unchanged.
void BackgroundMonitor::setTopApps(const std::vector<ProcessGroup>& groups) {
  std::vector<ProcessGroup> top;
  for (const auto& group : groups) {
    if (top.size() == 3) break;
    if (!group.isSystemService) top.push_back(group);
  }
  topApps_ = std::move(top);
  emit topAppsChanged();
}

// --- Alerts

void BackgroundMonitor::checkAlerts() {
  const auto now = model.scheduler().now();
  const bool memoryOn = preferences.boolValue(Preference::alertWhenMemoryIsTight);
  // memory_ is read only when memoryAlertDue says an alert is due.
  if (AlertRules::memoryAlertDue(memoryWatch, memory_, memoryOn, now))
    notifications.post(Notifier::memoryAlert(memory_->pressure, topApps_));
  const bool diskOn = preferences.boolValue(Preference::alertWhenDiskIsLow);
  // The stored time goes to diskAlertDue. When an alert is due, that same variable is written back
  // to preferences before the notice is posted.
  auto lastDiskAlert = storedTime(Preference::lastDiskAlert);
  if (AlertRules::diskAlertDue(lastDiskAlert, disk_, diskOn, now)) {
    storeTime(Preference::lastDiskAlert, *lastDiskAlert);
    notifications.post(Notifier::diskAlert(disk_->available));
  }
}

// A missing date gives nothing. A stored one becomes a time point through its milliseconds since
// the epoch.
std::optional<BackgroundMonitor::TimePoint> BackgroundMonitor::storedTime(const QString& key) const {
  const auto date = preferences.date(key);
  if (!date) return std::nullopt;
  return TimePoint(std::chrono::milliseconds(date->toMSecsSinceEpoch()));
}

// Saves the time point as a date, cut to whole milliseconds.
void BackgroundMonitor::storeTime(const QString& key, TimePoint time) {
  preferences.setDate(key, QDateTime::fromMSecsSinceEpoch(
                               std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count()));
}

}  // namespace tidra
