/*
 * Fills ApplicationServices with the live engine calls. Most entries forward straight to AppParts,
 * SystemAppSizes, SizeScanner, AppPins and AppRemover; the two that need more are helpers here.
 * listAll merges bundle apps with Linux desktop apps into one natural name order. trashPinned
 * moves leftovers one by one, sorts each into moved, vanished or failed, and then refreshes the
 * desktop databases once.
 */
#include "services/ApplicationServices.h"

#include "apps/AppParts.h"
#include "apps/AppRemover.h"
#include "apps/DesktopDatabases.h"
#include "apps/LinuxApps.h"
#include "apps/NaturalOrder.h"
#include "apps/SystemAppSizes.h"
#include "fs/SizeScanner.h"
#include "platform/HomeFolder.h"
#include "platform/PropertyList.h"
#include "system/PrivacyAccess.h"

namespace tidra {

namespace {

// The ".app" folder that holds the running program, read as InstalledApps reads any bundle.
std::optional<std::string> runningBundleID() {
  // The last ".app/" in the executable's path marks the bundle. For
  // "/Apps/X.app/Contents/MacOS/x", substr(0, end + 4) gives "/Apps/X.app", and
  // "/Apps/X.app/Contents/Info.plist" is read.
  const std::string executable = PathGuard::runningExecutable();
  const auto end = executable.rfind(".app/");
  if (end == std::string::npos) return std::nullopt;
  const auto info = sys::readPropertyList(executable.substr(0, end + 4) + "/Contents/Info.plist");
  const std::string* id = info ? info->string("CFBundleIdentifier") : nullptr;
  // A missing or unreadable property list, or an empty identifier, gives nothing, as does a
  // program run from no bundle.
  if (!id || id->empty()) return std::nullopt;
  return *id;
}

std::vector<InstalledApp> listAll(const std::string& home, const std::vector<std::string>& folders,
                                  const std::set<std::string>& excluding) {
  auto apps = InstalledApps::list(folders, excluding);
  // The second argument is whether `home` is the user's own home folder.
  for (auto& app : LinuxApps::list(LinuxAppPlaces::live(home, home == sys::homeFolder()), excluding))
    apps.push_back(std::move(app));
  // stable_sort keeps the order each list came in among names that compare equal, with bundle apps
  // ahead of Linux apps.
  std::stable_sort(apps.begin(), apps.end(), [](const InstalledApp& a, const InstalledApp& b) {
    return NaturalOrder::compare(a.name, b.name) < 0;
  });
  return apps;
}

TrashOutcome trashPinned(const PathGuard& guardian, const std::vector<std::string>& paths,
                         const AppPins::Pins& pins) {
  const AppRemover remover(guardian);
  TrashOutcome outcome;
  for (const auto& path : paths) {
    const auto found = pins.find(path);
    // A path with no pin is moved with a default-constructed Pin, and that pin's device and inode
    // are what movedFiles records for it.
    const auto pin = found == pins.end() ? AppPins::Pin{} : found->second;
    const auto moved = remover.trashLeftover(path, pin);
    if (moved.status == sys::Outcome::Status::failed) {
      outcome.failures.push_back({path, moved.reason});
    } else if (moved.status == sys::Outcome::Status::missing) {
      outcome.vanished.push_back(path);
    } else {
      outcome.moved.push_back(path);
      outcome.movedFiles.push_back({pin.entry.device, pin.entry.inode});
    }
  }
  // The databases are rebuilt once for the whole batch, from the moved paths only.
  DesktopDatabases::refresh(outcome.moved);
  return outcome;
}

}  // namespace

ApplicationServices ApplicationServices::live() {
  ApplicationServices services;
  services.ownBundleID = runningBundleID;
  services.hasFullDiskAccess = PrivacyAccess::hasFullDiskAccess;
  services.listApps = listAll;
  services.footprint = [](const InstalledApp& app, const std::vector<InstalledApp>& listed, const std::string& home,
                          bool includeContainers) {
    return AppParts::of(app, listed, home, includeContainers, AppParts::commandFolders(home));
  };
  services.installedSize = [](const InstalledApp& app) { return SystemAppSizes::of(app); };
  services.measure = [](const std::string& path) {
    // The cancel check always answers no, so each measurement runs to the end.
    return SizeScanner::measure({path}, [] { return false; }).bytes;
  };
  services.pin = AppPins::read;
  services.removeApps = [](const PathGuard& guardian, const std::vector<InstalledApp>& apps, const AppPins::Pins& pins) {
    return AppRemover(guardian).uninstall(apps, pins);
  };
  services.trashLeftovers = trashPinned;
  return services;
}

}  // namespace tidra
