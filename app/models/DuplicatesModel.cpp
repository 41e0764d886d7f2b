/*
 * Runs the Duplicates section's search and row pictures. It converts modes to and from the picker
 * labels, and its setters notify only when a value really changes. A search first clears the
 * unreadable-folder count. In demo mode it plays pretend progress and then publishes the demo's
 * sets. Otherwise it runs the finder on the user pool and publishes the sets together with their
 * pins.
 */
#include "models/DuplicatesModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "files/LinkedFolders.h"
#include "platform/FileAccess.h"

#include <tuple>
#include <utility>

namespace tidra {

namespace {
// 40 × 40 points at scale 2.
constexpr QSize rowPicture{80, 80};
// A type's icon is asked at a size icon themes keep: at 80 pixels Adwaita's file icons were
// drawn down from their 512-pixel images, tens of milliseconds each on the GUI thread.
constexpr QSize rowTypeIcon{48, 48};
// The demo search's pretend progress.
constexpr std::int64_t demoFilesPerStep = 9'731;
constexpr std::int64_t demoCompared = 214;
}  // namespace

QString DuplicatesModel::rawValue(Mode mode) {
  return mode == Mode::identical ? QStringLiteral("Identical Files") : QStringLiteral("Similar Photos");
}

// Only an exact, case-sensitive match of one of the two labels gives a mode; any other string
// gives nothing.
std::optional<DuplicatesModel::Mode> DuplicatesModel::modeFrom(const QString& rawValue) {
  for (Mode mode : {Mode::identical, Mode::similar})
    if (DuplicatesModel::rawValue(mode) == rawValue) return mode;
  return std::nullopt;
}

DuplicatesModel::DuplicatesModel(FileServices services, std::shared_ptr<Thumbnailer> thumbnailer,
                                 Scheduler& scheduler, std::string home, QObject* parent)
    : SetsModel(std::move(services), std::move(thumbnailer), scheduler, std::move(home), parent) {}

void DuplicatesModel::setMode(Mode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  emit modeChanged();
}

void DuplicatesModel::setThreshold(std::int64_t threshold) {
  if (threshold == threshold_) return;
  threshold_ = threshold;
  emit thresholdChanged();
}

void DuplicatesModel::setHasPhotosLibrary(bool has) {
  if (has == hasPhotosLibrary_) return;
  hasPhotosLibrary_ = has;
  emit hasPhotosLibraryChanged();
}

void DuplicatesModel::setUnreadableFolders(std::int64_t count) {
  if (count == unreadableFolders_) return;
  unreadableFolders_ = count;
  emit unreadableFoldersChanged();
}

Flow DuplicatesModel::search() {
  setUnreadableFolders(0);
  if (Demo::isOn()) return searchDemo();
  return searchLive();
}

Flow DuplicatesModel::searchDemo() {
  using namespace std::chrono_literals;
  setHasPhotosLibrary(false);
  auto groups = DemoMac::duplicateGroups(home(), scheduler.now());
  // Ten steps 80 ms apart count from 9,731 up to 97,310 files. A 300 ms comparing pause follows,
  // so the demo search takes about 1.1 s before it publishes.
  for (int step = 1; step <= 10; ++step) {
    setStage(DuplicateFinder::Looking{demoFilesPerStep * step});
    co_await sleepFor(scheduler, 80ms);
  }
  setStage(DuplicateFinder::Comparing{demoCompared, demoCompared});
  co_await sleepFor(scheduler, 300ms);
  publish(std::move(groups));
}

Flow DuplicatesModel::searchLive() {
  setHasPhotosLibrary(services.hasPhotosLibrary(home()));
  // Runs on a worker, so it captures copies. The pins' start time is taken before the find, and
  // each unreadable folder the finder reports adds one to the count.
  auto finding = [find = services.findDuplicates, home = home(), progress = progressRelay()] {
    std::int64_t unreadable = 0;
    const auto listedAt = ListedPins::begin();
    auto groups = find(DuplicateFinder::defaultRoots(home), searchMinimum, home, progress,
                       [&](const std::string&) { ++unreadable; });
    auto pins = pinned(home, groups, listedAt);
    return std::tuple{std::move(groups), unreadable, std::move(pins), LinkedFolders::of(home).outside};
  };
  // Back on the GUI thread, the count and the outside folders are set before `publish`, so they
  // are already in place when the new sets appear.
  auto [groups, unreadable, pins, outside] = co_await runOn(Pool::user, finding);
  setUnreadableFolders(unreadable);
  setFoldersOutsideHome(std::move(outside));
  publish(std::move(groups), std::move(pins));
}

void DuplicatesModel::loadThumbnail(const DuplicateFile& file) {
  if (!needsPicture(file.path)) return;
  auto typeIcon = [thumbnailer = thumbnailer, path = file.path] { return thumbnailer->typeIcon(path, rowTypeIcon); };
  // A missing path, including a link that leads nowhere, gets its type icon at once with no worker
  // decode.
  if (!sys::existsFollowingLinks(file.path)) {
    storePicture(file.path, typeIcon());
    return;
  }
  // The type icon is also the fallback when the decode fails.
  decodePicture(file.path, rowPicture, typeIcon);
}

}  // namespace tidra
