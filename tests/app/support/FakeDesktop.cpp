/*
 * Builds service bundles for tests: desktop services made wholly of fakes, and project,
 * application and file services whose hooks set here find nothing, report no bundle ID of the
 * program's own and grant full disk access.
 */
#include "support/FakeDesktop.h"

#include "platform/UrlOpener.h"
#include "support/InMemoryPreferences.h"
#include "support/FakeFileRevealer.h"
#include "support/FakeFolderChooser.h"
#include "support/FakeRunningApps.h"
#include "support/FakeThumbnailer.h"

namespace tidra::test {

DesktopServices fakeDesktop() {
  return {std::make_shared<FakeThumbnailer>(), std::make_shared<FakeRunningApps>(),
          std::make_shared<FakeUrlOpener>(), std::make_shared<InMemoryPreferences>(),
          std::make_shared<FakeFolderChooser>(), std::make_shared<FakeFileRevealer>()};
}

ProjectServices quietProjects() {
  ProjectServices services;
  services.defaultRoots = [](const std::string&) { return std::vector<std::string>{}; };
  return services;
}

ApplicationServices quietApplications() {
  ApplicationServices services;
  services.ownBundleID = [] { return std::nullopt; };
  services.hasFullDiskAccess = [](const std::string&) { return true; };
  services.listApps = [](const std::string&, const std::vector<std::string>&, const std::set<std::string>&) {
    return std::vector<InstalledApp>{};
  };
  // A variadic `auto&&...` lambda fits the hook whatever its parameters and returns a default-made
  // Pin.
  services.pin = [](auto&&...) { return AppPins::Pin{}; };
  return services;
}

FileServices quietFiles() {
  FileServices services;
  // These searches return empty results for any roots, sizes or progress callbacks passed.
  services.findLargeFiles = [](auto&&...) { return std::vector<LargeFile>{}; };
  services.findDuplicates = [](auto&&...) { return std::vector<DuplicateGroup>{}; };
  services.findSimilarPhotos = [](auto&&...) { return std::vector<SimilarPhotoGroup>{}; };
  // No path counts as having a photo library.
  services.hasPhotosLibrary = [](const std::string&) { return false; };
  return services;
}

}  // namespace tidra::test
