#pragma once

#include "apps/AppPins.h"
#include "apps/InstalledApps.h"
#include "cleanup/CleanReport.h"
#include "cleanup/CleanupRecord.h"
#include "cleanup/PathGuard.h"
#include "models/WhatWent.h"
#include "platform/RunningApps.h"
#include "platform/Thumbnailer.h"
#include "runtime/Flow.h"
#include "runtime/Scheduler.h"
#include "services/ApplicationServices.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidra {

// One measured piece of an app's footprint: the app itself (bundle, file or folder), or one
// path it keeps elsewhere; for a system app, its package.
struct AppPart {
  std::string path;
  // Allocated bytes of this path measured on its own.
  std::int64_t bytes = 0;
  // The entry as it was measured: the removal moves this one only.
  AppPins::Pin pin = {};

  const std::string& id() const { return path; }
  bool operator==(const AppPart&) const = default;
};

// The folder of a removed program that stayed, as the sheet said it would (InstalledApp::remains).
struct StayedFolder {
  std::string folder;
  std::string why;
  // How much of the program stays in it; 0 where that is not known.
  std::int64_t programBytes = 0;

  bool operator==(const StayedFolder&) const = default;
};

// The result of one uninstall run.
struct UninstallSummary {
  // Names of the removed apps, in removal order.
  std::vector<std::string> apps;
  // Bytes of the removed apps' parts that went to the Trash.
  std::int64_t trashed = 0;
  // Every path that stayed, with why.
  std::vector<CleanReport::Failure> failures;
  // How the moved bundles and leftovers lie in the Trash.
  std::vector<TrashedFile> trashedFiles{};
  // The removed programs' folders that stayed, in removal order.
  std::vector<StayedFolder> stayed{};

  bool operator==(const UninstallSummary&) const = default;
};

// The app uninstaller: lists the installed apps, measures each one's footprint (the bundle
// first, then what it keeps in the Library), sorts them, holds the selection and the parts
// the user keeps, and uninstalls through the Trash. Lives on the GUI thread.
class ApplicationsModel final : public QObject {
  Q_OBJECT

public:
  enum class Phase { idle, scanning, ready, removing };
  enum class Order { size, lastOpened, name };
  // "Size", "Last Opened", "Name"; any other text names no order.
  static QString rawValue(Order order);
  static std::optional<Order> orderFrom(const QString& rawValue);

  // The real home lists the system Applications folder and its own; any other home only its own.
  ApplicationsModel(ApplicationServices services, std::shared_ptr<RunningApps> runningApps,
                    std::shared_ptr<Thumbnailer> thumbnailer, Scheduler& scheduler, std::string home,
                    QObject* parent = nullptr);

  // Receives one record per uninstall that removed at least one app.
  std::function<void(const CleanupRecord&)> onRemoved;
  // Receives what each uninstall took, once it ends, so the other lists forget it.
  std::function<void(const WhatWent&)> onWent;

  Phase phase() const { return phase_; }
  const std::vector<InstalledApp>& apps() const { return apps_; }
  // Footprint per app path, the app's main path first; no entry until the app is measured.
  const std::map<std::string, std::vector<AppPart>>& parts() const { return parts_; }
  // Icon per app path; kept across scans. They follow the list, one each event-loop turn.
  const std::map<std::string, QImage>& icons() const { return icons_; }
  // False when the last scan could not look into app containers.
  bool hasFullDiskAccess() const { return hasFullDiskAccess_; }
  Order order() const { return order_; }
  void setOrder(Order order);
  const std::set<std::string>& selection() const { return selection_; }
  // Takes `selection` less the apps changed since the scan.
  void setSelection(std::set<std::string> selection);
  // Apps an uninstall refused because they changed since the scan: they keep the figure of what
  // was and cannot be selected until the next scan.
  const std::set<std::string>& changedSinceScan() const { return changedApps_; }
  // Part paths the user unticked; an uninstall leaves them on disk. A scan starts them with
  // the settings that only an app's name found.
  const std::set<std::string>& keptParts() const { return keptParts_; }
  void setKeptParts(std::set<std::string> kept);
  // Back to what a scan starts with, for the parts still listed.
  void resetKeptParts();
  bool isConfirming() const { return isConfirming_; }
  void setConfirming(bool confirming);
  const std::optional<UninstallSummary>& summary() const { return summary_; }
  void setSummary(std::optional<UninstallSummary> summary);
  const std::optional<QString>& removingName() const { return removingName_; }
  const std::string& home() const { return home_; }
  const PathGuard& guardian() const { return guardian_; }
  const std::vector<std::string>& folders() const { return folders_; }

  // Starts a scan; ignored while scanning or removing.
  void scan();
  // Starts uninstalling the selected apps; ignored unless ready with a selection.
  void uninstall();

  // The main path and every part of each listed app.
  std::vector<std::string> listedPaths() const;
  // Apps whose main path is among `paths` leave the list; parts among them leave their app.
  void forget(const std::set<std::string>& paths);
  // Measures again, on a worker, the parts `went` may have shrunk; while a scan or uninstall
  // runs or an uninstall is being confirmed, once that is over. A part found gone leaves its app.
  void remeasure(const WhatWent& went);

  // The sum of the app's parts; nothing until it is measured, nor for a system app whose
  // package manager gave no size.
  std::optional<std::int64_t> bytes(const InstalledApp& app) const;
  // The bytes of every measured app, a package that several of them came in counted once.
  std::int64_t totalBytes() const;
  // `apps` in the chosen order; stable, so ties keep list order.
  std::vector<InstalledApp> sortedApps() const;
  std::vector<InstalledApp> selectedApps() const;
  // What the confirmation offers to remove: every part of the selected apps but the kept ones.
  // The bundle always counts, since it goes even when listed as kept; an app the system
  // installed counts nothing, since it stays.
  std::int64_t selectedBytes() const;
  // The selected apps an uninstall would move: all but the system's.
  std::vector<InstalledApp> leavingApps() const;
  // An app the system installed is never removed here: nothing of it leaves.
  static bool stays(const InstalledApp& app);

signals:
  void phaseChanged();
  void appsChanged();
  void partsChanged();
  void iconsChanged();
  void hasFullDiskAccessChanged();
  void orderChanged();
  void selectionChanged();
  void keptPartsChanged();
  void isConfirmingChanged();
  void summaryChanged();
  void removingNameChanged();

private:
  Flow scanFlow();
  Flow scanDemo();
  Flow uninstallFlow(std::vector<InstalledApp> apps, std::set<std::string> kept);
  Flow uninstallDemo(std::vector<InstalledApp> apps, std::set<std::string> kept);
  void finish(UninstallSummary summary, WhatWent went);
  // Each touched part as it is now: measured and pinned again, or nothing when gone.
  using Remeasured = std::map<std::string, std::optional<AppPart>>;
  void applyRemeasured(const Remeasured& measured);
  // Whether the parts' figures may change now: not during a scan or an uninstall, nor under an
  // open confirmation, whose figure is the figure removed.
  bool measuresNow() const { return phase_ == Phase::ready && !isConfirming_; }
  // Runs a remeasure that had to wait, once measuresNow() holds again.
  void catchUp();
  // Asks the icons of the apps that have none, one each event-loop turn from the next one on.
  void prepareIcons(const std::vector<InstalledApp>& apps);
  Flow iconFlow(std::vector<InstalledApp> apps);
  // The parts that leave with the app: its main path always, the others unless kept.
  std::vector<AppPart> leaving(const InstalledApp& app, const std::set<std::string>& kept) const;
  void forgetApp(const InstalledApp& app);
  // A removed program whose folder stayed: the banner says so, and how much of it stays.
  static void noteStayedFolder(const InstalledApp& app, UninstallSummary& summary);
  // The pins of every part of the apps, by path.
  AppPins::Pins pinsOf(const std::vector<InstalledApp>& apps) const;

  void setPhase(Phase phase);
  void setApps(std::vector<InstalledApp> apps);
  void setParts(std::map<std::string, std::vector<AppPart>> parts);
  void setHasFullDiskAccess(bool has);
  void setRemovingName(std::optional<QString> name);

  ApplicationServices services;
  std::shared_ptr<RunningApps> runningApps;
  std::shared_ptr<Thumbnailer> thumbnailer;
  Scheduler& scheduler;

  Phase phase_ = Phase::idle;
  std::vector<InstalledApp> apps_;
  std::map<std::string, std::vector<AppPart>> parts_;
  // The package each system app came in, by the app's path, where its manager told it.
  std::map<std::string, std::string> packages_;
  std::map<std::string, QImage> icons_;
  bool hasFullDiskAccess_ = true;
  Order order_ = Order::size;
  std::set<std::string> selection_;
  std::set<std::string> changedApps_;
  std::set<std::string> keptParts_;
  std::set<std::string> defaultKept_;
  bool isConfirming_ = false;
  std::optional<UninstallSummary> summary_;
  std::optional<QString> removingName_;
  // What removals took while the parts could not be measured again.
  WhatWent remeasureLater_;
  // Counts scans, so a measuring begun before one is told apart.
  int scanNumber_ = 0;
  std::string home_;
  PathGuard guardian_;
  std::vector<std::string> folders_;
};

}  // namespace tidra
