/*
 * Binds the Projects feature's ProjectServices entries to the scanner, the process inspector, the
 * cleaner and the file system. sameVolume is a static default, so tests can replace
 * onProjectsVolume like any other entry.
 */
#include "services/ProjectServices.h"

#include "cleanup/Cleaner.h"
#include "platform/FileAccess.h"
#include "platform/PathText.h"
#include "performance/ProcessInspector.h"
#include "projects/ProjectFinder.h"

#include <QDir>

#include <sys/stat.h>

namespace tidra {

ProjectServices ProjectServices::live() {
  ProjectServices services;
  services.defaultRoots = [](const std::string& home) { return ProjectFinder::defaultRoots(home); };
  // A fresh ProcessInspector is built on each call, so no state carries from one scan to the next.
  services.workingDirectories = [] { return ProcessInspector().workingDirectories(); };
  services.scan = [](const std::vector<std::string>& roots, const std::string& home, const PathGuard& guard,
                     const std::vector<std::string>& workingDirectories, const ProjectScanner::StageReport& stage,
                     const ProjectScanner::IsCancelled& isCancelled) {
    return ProjectScanner::scan(roots, home, guard, workingDirectories, stage, isCancelled);
  };
  services.measure = [](const std::vector<SpaceOwner>& owners, const std::string& home) {
    // The owners are measured against the package-store folders the scanner names for this home.
    return SpaceAccounting::measure(owners, ProjectScanner::cacheFolders(home));
  };
  // Each row's action carries what the scan pinned before measuring it, and takes only that.
  services.perform = [](const PathGuard& guard, const CleanupAction& action) { return Cleaner(guard).perform(action); };
  // lstat does not follow links, so a dangling link still counts as present.
  services.exists = [](const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
  };
  // The home folder as Qt reports it.
  services.realHome = [] { return QDir::homePath().toStdString(); };
  return services;
}

bool ProjectServices::sameVolume(const std::string& project, const std::string& path) {
  // The project's parent folder is compared, not the project itself. If a volume were mounted on
  // the project folder, the project and its artifact would both sit on it, yet this still answers
  // false.
  return sys::mountId(std::string(sys::PathText::parentFolder(project))) == sys::mountId(path);
}

}  // namespace tidra
