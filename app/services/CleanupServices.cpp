/*
 * Fills CleanupServices with the live engine calls. Each entry is a lambda forwarding to the
 * catalog, Cleaner, AdminCleanup, the pinned readers, CleanupHistory, SystemStats, PrivacyAccess
 * or Docker. Entries that read a probe from the environment give an empty answer when that probe
 * is not set.
 */
#include "services/CleanupServices.h"

#include "cleanup/AdminCleanup.h"
#include "cleanup/Cleaner.h"
#include "cleanup/CatalogBuilders.h"
#include "cleanup/CleanupCatalog.h"
#include "cleanup/PinnedEntry.h"
#include "platform/FileAccess.h"
#include "system/PrivacyAccess.h"
#include "system/SystemStats.h"

namespace tidra {

CleanupServices CleanupServices::live() {
  CleanupServices services;
  services.catalog = [](const CleanupEnvironment& env) { return CleanupCatalog::items(env); };
  services.trashItem = [](const CleanupEnvironment& env) -> std::optional<CleanupItem> {
    // Only the trash builder runs, on a builder whose other two fields start empty. Its first item
    // is the answer, and nothing when it added none.
    CleanupCatalog::Builder builder{env, {}, {}};
    CleanupCatalog::trash(builder);
    if (builder.items.empty()) return std::nullopt;
    return builder.items.front();
  };
  // Measuring is left to the item itself.
  services.measure = [](const CleanupItem& item) { return item.measure(); };
  services.perform = [](const PathGuard& guardian, const CleanupAction& action) {
    // A Cleaner is built for each action with the guard passed in.
    return Cleaner(guardian).perform(action);
  };
  services.removeAsAdmin = [](const std::vector<std::string>& paths, const std::string& explanation) {
    return AdminCleanup::remove(paths, explanation);
  };
  // The pin readers capture a folder, one entry or a set of measured folders as they are now.
  services.pinFolder = [](const std::string& home, const std::string& folder) { return PinnedFolder::read(home, folder); };
  services.pinEntry = [](const std::string& home, const std::string& path) { return PinnedEntry::read(home, path); };
  services.pinTree = [](const std::vector<std::string>& paths) { return MeasuredFolders::read(paths); };
  services.loadHistory = [](const CleanupHistory& history) { return history.load(); };
  services.historyDamaged = [](const CleanupHistory& history) { return history.isDamaged(); };
  services.appendHistory = [](const CleanupHistory& history, const CleanupRecord& record) {
    return history.append(record);
  };
  services.disk = [](const std::string& folder) { return SystemStats::disk(folder); };
  services.hasFullDiskAccess = [](const std::string& home) { return PrivacyAccess::hasFullDiskAccess(home); };
  // An environment built without probes has no Docker and no tools to ask.
  services.dockerStatus = [](const CleanupEnvironment& env) {
    return env.docker ? env.docker() : DockerStatus{DockerStatus::NotInstalled{}};
  };
  services.dockerItems = [](const DockerStatus& status) { return Docker::cleanupItems(status); };
  services.toolItems = [](const CleanupEnvironment& env) {
    // An environment without a toolItems probe gives no tool items rather than calling an empty
    // function.
    return env.toolItems ? env.toolItems() : std::vector<CleanupItem>{};
  };
  return services;
}

}  // namespace tidra
