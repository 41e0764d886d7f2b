/*
 * Lists the installed apps, measures what each one occupies on disk, and keeps the selection, the
 * parts kept back and the sort order the screens read. A scan clears all earlier state, lists the
 * apps on a worker, shows them and starts loading icons one per turn, then measures at most four
 * footprints at a time, merging each into the parts, packages and kept sets as it arrives. The
 * phase turns ready only after every footprint has been merged. The demo feeds fixed apps and
 * sizes with short pauses instead. Sizes, totals and what an uninstall takes are all derived from
 * the merged parts.
 */
#include "models/ApplicationsModel.h"

#include "Demo.h"
#include "apps/AppFootprint.h"
#include "apps/KeptData.h"
#include "apps/NaturalOrder.h"
#include "demo/DemoMac.h"
#include "platform/HomeFolder.h"

#include <algorithm>

namespace tidra {

namespace {

// Rows show apps at 20 points and less. A size the icon theme has no folder for draws from its
// largest image (Adwaita's generic program is 512 pixels), which took tens of milliseconds.
constexpr QSize iconPixels{48, 48};
// Footprints measured side by side.
constexpr int footprintLimit = 4;
// Pauses that make the demo scan look timed: one before the list shows, one before each app's
// figures.
constexpr std::chrono::milliseconds demoListing{500};
constexpr std::chrono::milliseconds demoFootprint{40};

// A model built on another home gets only that home's Applications folder, and its guardian is
// rooted there instead of at the system folder.
bool isRealHome(const std::string& home) { return home == sys::homeFolder(); }

// What one measuring job returns for one app; the merge in scanFlow files the parts and package
// under appPath.
struct Footprint {
  std::string appPath;
  std::vector<AppPart> parts;
  // Parts offered unticked: settings that only the app's name found, and folders holding mail
  // or secrets, which no reinstall brings back.
  std::set<std::string> unticked;
  // The package a system app came in; empty for the others.
  std::string package;
};

// Of the system's apps only their package's size is shown, or none.
Footprint lockedFootprint(const ApplicationServices& services, const InstalledApp& app) {
  // Starts with no parts, so an app whose package manager gives no size ends with an empty list,
  // which bytes() reports as no figure.
  Footprint footprint{app.path, {}, {}, {}};
  if (const auto package = services.installedSize(app)) {
    // The whole package is counted against the app's own path, and that part carries no pin.
    footprint.parts.push_back({app.path, package->bytes});
    footprint.package = package->name;
  }
  return footprint;
}

// The app's main path first (its folder, bundle or file), then what leaves with it; each
// pinned from `guardedHome`, the guard's home, as the removal will reach it.
Footprint footprintOf(const ApplicationServices& services, const InstalledApp& app,
                      const std::vector<InstalledApp>& listed, const std::string& home, const std::string& guardedHome,
                      bool fullDiskAccess) {
  // Each part is pinned against the guard's home before its size is read.
  const auto part = [&](std::string path) {
    const auto pin = services.pin(guardedHome, path);
    const auto bytes = services.measure(path);
    return AppPart{std::move(path), bytes, pin};
  };
  // The main path is always the first part; leaving() takes it even when it is marked kept.
  Footprint footprint{app.path, {part(app.mainPath())}, {}, {}};
  for (auto& path : services.footprint(app, listed, home, fullDiskAccess)) {
    // Unticked paths still count in the footprint and its figure; only their default is to be
    // kept.
    if (AppFootprint::isSettingsFoundByName(path, app.bundleID, home) || KeptData::heldIn(path))
      footprint.unticked.insert(path);
    footprint.parts.push_back(part(std::move(path)));
  }
  return footprint;
}

}  // namespace

// The empty result is reached only for a value outside the three orders.
QString ApplicationsModel::rawValue(Order order) {
  switch (order) {
    case Order::size: return QStringLiteral("Size");
    case Order::lastOpened: return QStringLiteral("Last Opened");
    case Order::name: return QStringLiteral("Name");
  }
  return {};
}

// Inverse of rawValue: any text that none of the three names matches gives nothing.
std::optional<ApplicationsModel::Order> ApplicationsModel::orderFrom(const QString& rawValue) {
  for (Order order : {Order::size, Order::lastOpened, Order::name})
    if (ApplicationsModel::rawValue(order) == rawValue) return order;
  return std::nullopt;
}

ApplicationsModel::ApplicationsModel(ApplicationServices services, std::shared_ptr<RunningApps> runningApps,
                                     std::shared_ptr<Thumbnailer> thumbnailer, Scheduler& scheduler, std::string home,
                                     QObject* parent)
    : QObject(parent),
      services(std::move(services)),
      runningApps(std::move(runningApps)),
      thumbnailer(std::move(thumbnailer)),
      scheduler(scheduler),
      home_(std::move(home)),
      guardian_(home_, isRealHome(home_) ? "/Applications" : home_ + "/Applications"),
      folders_(isRealHome(home_) ? std::vector<std::string>{"/Applications", home_ + "/Applications"}
                                 : std::vector<std::string>{home_ + "/Applications"}) {}

// catchUp() runs only when the phase really changed, after the signal.
void ApplicationsModel::setPhase(Phase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  emit phaseChanged();
  catchUp();
}

// Like every setter here, it emits only on an actual change, so equal values cause no redraw.
void ApplicationsModel::setApps(std::vector<InstalledApp> apps) {
  if (apps == apps_) return;
  apps_ = std::move(apps);
  emit appsChanged();
}

void ApplicationsModel::setParts(std::map<std::string, std::vector<AppPart>> parts) {
  if (parts == parts_) return;
  parts_ = std::move(parts);
  emit partsChanged();
}

void ApplicationsModel::setHasFullDiskAccess(bool has) {
  if (has == hasFullDiskAccess_) return;
  hasFullDiskAccess_ = has;
  emit hasFullDiskAccessChanged();
}

void ApplicationsModel::setOrder(Order order) {
  if (order == order_) return;
  order_ = order;
  emit orderChanged();
}

// Apps marked changed are removed before the comparison, so they can never be selected: a
// selection of only such an app equals the empty one and emits nothing.
void ApplicationsModel::setSelection(std::set<std::string> selection) {
  for (const auto& path : changedApps_) selection.erase(path);
  if (selection == selection_) return;
  selection_ = std::move(selection);
  emit selectionChanged();
}

void ApplicationsModel::setKeptParts(std::set<std::string> kept) {
  if (kept == keptParts_) return;
  keptParts_ = std::move(kept);
  emit keptPartsChanged();
}

// catchUp() runs after the signal, only when the state really changed.
void ApplicationsModel::setConfirming(bool confirming) {
  if (confirming == isConfirming_) return;
  isConfirming_ = confirming;
  emit isConfirmingChanged();
  catchUp();
}

// Rebuilds the kept set from the scan's defaults alone, limited to parts of apps still measured;
// every tick the person changed since is dropped.
void ApplicationsModel::resetKeptParts() {
  std::set<std::string> kept;
  for (const auto& [app, parts] : parts_)
    for (const auto& part : parts)
      if (defaultKept_.contains(part.path)) kept.insert(part.path);
  setKeptParts(std::move(kept));
}

void ApplicationsModel::setSummary(std::optional<UninstallSummary> summary) {
  if (summary == summary_) return;
  summary_ = std::move(summary);
  emit summaryChanged();
}

void ApplicationsModel::setRemovingName(std::optional<QString> name) {
  if (name == removingName_) return;
  removingName_ = std::move(name);
  emit removingNameChanged();
}

// Apps sharing one package count once: with two apps in package P, the first listed adds its bytes
// and the second adds nothing. Unmeasured apps add zero.
std::int64_t ApplicationsModel::totalBytes() const {
  std::int64_t total = 0;
  std::set<std::string> counted;
  for (const auto& app : apps_) {
    const auto package = packages_.find(app.path);
    if (package == packages_.end() || counted.insert(package->second).second) total += bytes(app).value_or(0);
  }
  return total;
}

// The sum includes kept parts; nothing while the app is unmeasured.
std::optional<std::int64_t> ApplicationsModel::bytes(const InstalledApp& app) const {
  const auto found = parts_.find(app.path);
  if (found == parts_.end()) return std::nullopt;
  // A system app whose package manager gave no size has no parts: no figure at all.
  if (found->second.empty()) return std::nullopt;
  std::int64_t total = 0;
  for (const auto& part : found->second) total += part.bytes;
  return total;
}

// Stable sorts keep the listed order among ties; Name order applies no sort and keeps the order
// the apps were set in.
std::vector<InstalledApp> ApplicationsModel::sortedApps() const {
  auto sorted = apps_;
  if (order_ == Order::size) {
    // Unmeasured apps count as -1, after every measured one.
    std::stable_sort(sorted.begin(), sorted.end(), [this](const InstalledApp& a, const InstalledApp& b) {
      return bytes(a).value_or(-1) > bytes(b).value_or(-1);
    });
  } else if (order_ == Order::lastOpened) {
    // Never opened counts as the distant past, so those lead.
    const auto opened = [](const InstalledApp& app) {
      return app.lastOpened.value_or(std::chrono::system_clock::time_point::min());
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const InstalledApp& a, const InstalledApp& b) { return opened(a) < opened(b); });
  }
  return sorted;
}

std::vector<InstalledApp> ApplicationsModel::selectedApps() const {
  std::vector<InstalledApp> selected;
  // Selected apps come out in the current sort order.
  for (auto& app : sortedApps())
    if (selection_.contains(app.path)) selected.push_back(std::move(app));
  return selected;
}

// An app not yet measured yields nothing to remove.
std::vector<AppPart> ApplicationsModel::leaving(const InstalledApp& app, const std::set<std::string>& kept) const {
  std::vector<AppPart> going;
  const auto found = parts_.find(app.path);
  if (found == parts_.end()) return going;
  for (const auto& part : found->second)
    if (part.path == app.mainPath() || !kept.contains(part.path)) going.push_back(part);
  return going;
}

// Apps that stay add nothing; each leaving app adds its main path and its parts not kept.
std::int64_t ApplicationsModel::selectedBytes() const {
  std::int64_t total = 0;
  for (const auto& app : selectedApps())
    if (!stays(app))
      for (const auto& part : leaving(app, keptParts_)) total += part.bytes;
  return total;
}

std::vector<InstalledApp> ApplicationsModel::leavingApps() const {
  auto leaving = selectedApps();
  std::erase_if(leaving, &ApplicationsModel::stays);
  return leaving;
}

// System apps that need a password stay unless they are bundles; their footprint is the package
// size alone.
bool ApplicationsModel::stays(const InstalledApp& app) { return app.needsPassword && app.kind != AppKind::bundle; }

// A running scan or removal blocks a new one; the previous scan's apps, parts, packages, selection
// and defaults are all cleared first, so this scan's results merge into empty maps.
void ApplicationsModel::scan() {
  if (phase_ == Phase::scanning || phase_ == Phase::removing) return;
  ++scanNumber_;
  setPhase(Phase::scanning);
  setApps({});
  setParts({});
  packages_.clear();
  changedApps_.clear();
  setSelection({});
  defaultKept_.clear();
  (Demo::isOn() ? scanDemo() : scanFlow()).start(this);
}

Flow ApplicationsModel::scanFlow() {
  // Asked once per scan; the same answer goes to every footprint job.
  const bool fullDiskAccess = services.hasFullDiskAccess(home_);
  setHasFullDiskAccess(fullDiskAccess);
  std::set<std::string> excluding;
  // The model's own app is left out of the listing whenever its bundle ID is known.
  if (auto own = services.ownBundleID()) excluding.insert(std::move(*own));

  auto listing = [list = services.listApps, home = home_, folders = folders_, excluding] {
    return list(home, folders, excluding);
  };
  auto apps = co_await runOn(Pool::user, listing);
  setApps(apps);
  prepareIcons(apps);

  // Each result is merged into fresh copies, so the setters see a change and emit. Unticked paths
  // join both the defaults and the current kept set, so ticks already changed for other apps stay
  // as they are.
  BoundedGroup<Footprint> measuring(Pool::user, footprintLimit, this, [this](Footprint footprint) {
    auto parts = parts_;
    parts[footprint.appPath] = std::move(footprint.parts);
    if (!footprint.package.empty()) packages_[footprint.appPath] = footprint.package;
    setParts(std::move(parts));
    defaultKept_.insert(footprint.unticked.begin(), footprint.unticked.end());
    auto kept = keptParts_;
    kept.insert(footprint.unticked.begin(), footprint.unticked.end());
    setKeptParts(std::move(kept));
  });
  for (const auto& app : apps)
    measuring.add([services = services, app, apps, home = home_, guarded = guardian_.home(), fullDiskAccess] {
      return stays(app) ? lockedFootprint(services, app)
                           : footprintOf(services, app, apps, home, guarded, fullDiskAccess);
    });
  auto measured = measuring.finished();
  // Ready only once every footprint has been merged.
  co_await measured;
  setPhase(Phase::ready);
}

Flow ApplicationsModel::scanDemo() {
  const auto demo = DemoMac::installedApps(home_, scheduler.now());
  co_await sleepFor(scheduler, demoListing);
  std::vector<InstalledApp> apps;
  for (const auto& entry : demo) apps.push_back(entry.app);
  // Demo apps are shown in natural name order; the real listing keeps the order the service gives.
  std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
    return NaturalOrder::compare(a.name, b.name) < 0;
  });
  setApps(apps);
  prepareIcons(apps);
  setHasFullDiskAccess(true);
  for (const auto& entry : demo) {
    co_await sleepFor(scheduler, demoFootprint);
    std::vector<AppPart> measured;
    // Demo parts carry only path and size, with no pin.
    for (const auto& part : entry.parts) measured.push_back({part.path, part.bytes});
    auto parts = parts_;
    parts[entry.app.path] = std::move(measured);
    setParts(std::move(parts));
  }
  setPhase(Phase::ready);
}

void ApplicationsModel::prepareIcons(const std::vector<InstalledApp>& apps) { iconFlow(apps).start(this); }

// The icon is checked again after the wait, since another flow started by a later listing may have
// added it meanwhile.
Flow ApplicationsModel::iconFlow(std::vector<InstalledApp> apps) {
  for (const auto& app : apps) {
    if (icons_.contains(app.path)) continue;
    // One a turn: a theme look-up and its decoding cost milliseconds each, and the list is up.
    co_await nextTurn();
    if (icons_.contains(app.path)) continue;
    // Looked up by the app's icon name, or by its bundle ID when the icon name is empty.
    icons_[app.path] = thumbnailer->appIcon(app.icon.empty() ? app.bundleID : app.icon, iconPixels);
    emit iconsChanged();
  }
}

// The app leaves the list, its parts and the selection; its package entry stays, and totalBytes
// reads packages only for listed apps.
void ApplicationsModel::forgetApp(const InstalledApp& app) {
  auto apps = apps_;
  std::erase_if(apps, [&](const InstalledApp& listed) { return listed.path == app.path; });
  setApps(std::move(apps));
  auto parts = parts_;
  parts.erase(app.path);
  setParts(std::move(parts));
  auto selection = selection_;
  selection.erase(app.path);
  setSelection(std::move(selection));
}

}  // namespace tidra
