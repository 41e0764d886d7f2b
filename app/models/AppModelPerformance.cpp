// The performance figures of the central model: the refresh loop, icons, startup items and
// stopping developer tools and apps.
#include "models/AppModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "models/ProcessReading.h"
#include "platform/Thumbnailer.h"

#include "files/FileExtension.h"
#include "performance/SlownessCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <utility>

namespace tidra {

namespace {

const QSize toolIconPixels{64, 64};
// File types show at 16 points, 32 pixels on a doubled screen. A size the theme has no folder
// for draws from its largest image: Adwaita's 512-pixel ones took tens of milliseconds each.
const QSize typeIconPixels{32, 32};

QIcon iconOf(const QImage& image) { return QIcon(QPixmap::fromImage(image)); }

bool exists(const std::string& path) {
  return QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(path)));
}

// A signal stop of the group's processes, so the engine's checks decide what may be signalled.
DeveloperTool signalStop(const ProcessGroup& group, const std::map<pid_t, std::chrono::system_clock::time_point>& started,
                         bool force) {
  DeveloperTool::Stop::Signal stop;
  stop.force = force;
  for (const pid_t pid : group.pids) {
    const auto found = started.find(pid);
    stop.processes.push_back({pid, found == started.end() ? std::nullopt : std::optional(found->second)});
  }
  DeveloperTool tool;
  tool.id = group.id;
  tool.pids = group.pids;
  tool.stop = std::move(stop);
  return tool;
}

}  // namespace

AppModel::RefreshToken& AppModel::RefreshToken::operator=(RefreshToken&& other) noexcept {
  if (this != &other) {
    release();
    model = std::exchange(other.model, {});
  }
  return *this;
}

void AppModel::RefreshToken::release() {
  if (const auto held = std::exchange(model, {})) held->releaseRefresh();
}

AppModel::RefreshToken AppModel::keepPerformanceFresh() {
  holdRefresh();
  return RefreshToken(this);
}

void AppModel::holdRefresh() {
  if (refreshHolders_++ > 0) return;
  refreshRunning_ = std::make_shared<bool>(true);
  refreshContext_ = new QObject(this);
  refreshLoop(refreshRunning_).start(refreshContext_);
}

// The loop may be inside a pass that called out to a screen which released its token: the
// flag stops it at its next step, and the context goes once control is back in the event loop.
void AppModel::releaseRefresh() {
  if (refreshHolders_ == 0 || --refreshHolders_ > 0) return;
  *refreshRunning_ = false;
  if (refreshContext_) refreshContext_->deleteLater();
}

Flow AppModel::refreshLoop(std::shared_ptr<bool> running) {
  while (*running) {
    if (Demo::isOn()) {
      showDemoProcesses();
    } else {
      if (!sample_) sample_ = services_.performance.newSampler();
      // A reading, not a wait of the person's: below the window, which is often being drawn as
      // the first reading of a screen is taken. The memory figures are read there first; the
      // tools are found in the same job, so a reading wakes a worker and this thread once.
      // Tools are matched against the owner's real home, also when the model works on another.
      auto take = [memory = services_.performance.memory, sample = sample_,
                   tools = services_.performance.developerTools, home = services_.performance.ownerHome()] {
        auto figures = memory();
        return std::pair(std::move(figures), ProcessReading::take(sample, tools, home));
      };
      auto reading = co_await runOn(Pool::utility, take);
      if (!*running) co_return;
      auto& [figures, processes] = reading;
      // Shown with the processes: the screen draws one reading once, not twice.
      setMemory(std::move(figures));
      prepareIcons(processes.groups);
      processStarts_ = std::move(processes.starts);
      setProcesses(std::move(processes.groups));
      setDeveloperTools(std::move(processes.tools));
    }
    co_await sleepFor(scheduler_, PerformanceServices::refreshPeriod);
  }
}

void AppModel::showDemoProcesses() {
  const auto& home = environment_.home;
  const auto now = scheduler_.now();
  setMemory(DemoMac::memory(DemoMac::memory(demoGone_, home)));
  const auto sample = DemoMac::sample(home, demoGone_, now);
  prepareIcons(sample.groups);
  setProcesses(sample.groups);
  setDeveloperTools(DemoMac::developerTools(home, demoGone_, now));
}

void AppModel::prepareIcons(const std::vector<ProcessGroup>& groups) {
  const auto missing = [this](const ProcessGroup& group) {
    return group.bundlePath && !icons_.contains(QString::fromStdString(group.id));
  };
  if (std::none_of(groups.begin(), groups.end(), missing)) return;
  auto icons = icons_;
  for (const auto& group : groups) {
    const auto key = QString::fromStdString(group.id);
    if (!group.bundlePath || icons.contains(key)) continue;
    // An app that is gone from disk still gets a picture: the generic program's.
    const std::string name = exists(*group.bundlePath) ? QString::fromStdString(group.name).toLower().toStdString() : "";
    icons.insert(key, iconOf(desktop_.thumbnailer->appIcon(name, toolIconPixels)));
  }
  setIcons(std::move(icons));
}

void AppModel::prepareIcons(const std::vector<LargeFile>& files) { typeIconFlow(files).start(this); }

Flow AppModel::typeIconFlow(std::vector<LargeFile> files) {
  for (const auto& file : files) {
    const auto key = QStringLiteral("type:") + QString::fromStdString(FileExtension::lowered(file.path));
    if (icons_.contains(key)) continue;
    // One a turn: a theme look-up and its decoding cost milliseconds each, and the list is up.
    co_await nextTurn();
    if (icons_.contains(key)) continue;
    auto icons = icons_;
    icons.insert(key, iconOf(desktop_.thumbnailer->typeIcon(file.path, typeIconPixels)));
    setIcons(std::move(icons));
  }
}

// Reading the startup files and running systemctl can take seconds: both run on a worker.
void AppModel::loadStartupItems() {
  const auto& home = environment_.home;
  if (Demo::isOn()) {
    auto items = DemoMac::startupItems(home);
    std::erase_if(items, [&](const StartupItem& item) { return demoRemovedStartupItems_.contains(item.plistPath); });
    setStartupItems(std::move(items));
    return;
  }
  runThen(Pool::user, this, [list = services_.performance.startupItems, home] { return listStartupItems(list, home); },
          [this](ListedStartupItems listed) { showStartupItems(std::move(listed)); });
}

void AppModel::removeLeftover(const StartupItem& item, std::function<void(std::optional<std::string>)> done) {
  if (Demo::isOn()) {
    demoRemovedStartupItems_.insert(item.plistPath);
    loadStartupItems();
    if (done) done(std::nullopt);
    return;
  }
  removeLeftoverFlow(item, std::move(done)).start(this);
}

Flow AppModel::removeLeftoverFlow(StartupItem item, std::function<void(std::optional<std::string>)> done) {
  auto remove = [remove = services_.performance.removeLeftover, item, home = environment_.home,
                 listedAt = startupListedAt_] { return remove(item, home, listedAt); };
  ++startupRemovals_;
  const auto failure = co_await runOn(Pool::user, remove);
  --startupRemovals_;
  auto list = [list = services_.performance.startupItems, home = environment_.home] {
    return listStartupItems(list, home);
  };
  showStartupItems(co_await runOn(Pool::user, list));
  if (done) done(failure);
}

AppModel::ListedStartupItems AppModel::listStartupItems(
    const std::function<std::vector<StartupItem>(const std::string&)>& list, const std::string& home) {
  const auto listedAt = ListedPins::begin();
  return {list(home), listedAt};
}

void AppModel::showStartupItems(ListedStartupItems listed) {
  startupListedAt_ = listed.listedAt;
  setStartupItems(std::move(listed.items));
}

void AppModel::stop(const DeveloperTool& tool) {
  auto tools = developerTools_;
  std::erase_if(tools, [&](const DeveloperTool& listed) { return listed.id == tool.id; });
  setDeveloperTools(std::move(tools));
  if (Demo::isOn()) {
    auto gone = demoGone_;
    gone.insert(tool.pids.begin(), tool.pids.end());
    setDemoGone(std::move(gone));
    showDemoProcesses();
    return;
  }
  // Every kind on a worker: a quit runs systemctl, which may take up to its time limit.
  runThen(Pool::user, this, [stopTool = services_.performance.stopTool, tool] { stopTool(tool); }, [] {});
}

void AppModel::stopIdleBuildDaemons() {
  std::vector<DeveloperTool> idle;
  std::copy_if(developerTools_.begin(), developerTools_.end(), std::back_inserter(idle),
               [](const DeveloperTool& tool) { return tool.isIdleDaemon(); });
  for (const auto& tool : idle) stop(tool);
}

void AppModel::quit(const ProcessGroup& group, const std::map<pid_t, std::chrono::system_clock::time_point>& started,
                    QuitMode mode) {
  if (!Demo::isOn()) {
    quitLive(group, started, mode);
    return;
  }
  auto gone = demoGone_;
  gone.insert(group.pids.begin(), group.pids.end());
  setDemoGone(std::move(gone));
  showDemoProcesses();
}

// This desktop has no application registry to ask: a polite quit is SIGTERM, a forced one
// SIGKILL, each sent only after the engine checked each pid's start time, and never to the
// session's own processes.
void AppModel::quitLive(const ProcessGroup& group,
                        const std::map<pid_t, std::chrono::system_clock::time_point>& started, QuitMode mode) {
  if (SlownessCheck::isProtected(group)) return;
  auto tool = signalStop(group, started, mode == QuitMode::force);
  runThen(Pool::user, this, [stopTool = services_.performance.stopTool, tool = std::move(tool)] { stopTool(tool); },
          [] {});
}

}  // namespace tidra
