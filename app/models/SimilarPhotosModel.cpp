/*
 * Runs the similar-photos search in one of two ways and publishes its sets. In the demo it steps
 * through made-up "looking" and "reading" stages on timers before publishing the demo sets. The
 * live search runs on the user pool, where it finds the sets, pins their files and collects any
 * decoder failure and the folders linked from outside home. Back on the model it stores those
 * before publishing. Thumbnails are demo art chosen by a photo's place in its set, or a decoded
 * picture that falls back to the file's icon.
 */
#include "models/SimilarPhotosModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "demo/DemoPhotoArt.h"
#include "files/DuplicateFinder.h"
#include "files/LinkedFolders.h"

namespace tidra {

namespace {
// 200 × 150 points at scale 2.
constexpr QSize cellPicture{400, 300};
// The demo search's pretend progress.
constexpr std::int64_t demoPhotosPerStep = 9'731;
// With a step of 107 the reading loop reports 0, 107, … up to 1284 exactly, since 12 × 107 = 1284,
// so the last stage shows every photo read.
constexpr int demoPhotos = 1'284;
constexpr int demoReadStep = 107;
}  // namespace

SimilarPhotosModel::SimilarPhotosModel(FileServices services, std::shared_ptr<Thumbnailer> thumbnailer,
                                       Scheduler& scheduler, std::string home, QObject* parent)
    : SetsModel(std::move(services), std::move(thumbnailer), scheduler, std::move(home), parent) {}

// Sums each set's own figure; the user's current selection plays no part.
std::int64_t SimilarPhotosModel::reclaimable() const {
  std::int64_t total = 0;
  for (const auto& group : groups()) total += group.reclaimable();
  return total;
}

Flow SimilarPhotosModel::search() {
  if (Demo::isOn()) return searchDemo();
  return searchLive();
}

Flow SimilarPhotosModel::searchDemo() {
  using namespace std::chrono_literals;
  using Stage = SimilarPhotoFinder::Stage;
  auto groups = DemoMac::similarPhotoGroups(home(), scheduler.now());
  // Six looking stages 80 ms apart, counting 9,731 up to 58,386 photos.
  for (int step = 1; step <= 6; ++step) {
    setStage(Stage{Stage::Looking{demoPhotosPerStep * step}});
    co_await sleepFor(scheduler, 80ms);
  }
  for (int done = 0; done <= demoPhotos; done += demoReadStep) {
    setStage(Stage{Stage::Reading{done, demoPhotos}});
    co_await sleepFor(scheduler, 50ms);
  }
  publish(std::move(groups));
}

Flow SimilarPhotosModel::searchLive() {
  auto finding = [find = services.findSimilarPhotos, failure = services.photoDecodersFailure, home = home(),
                  progress = progressRelay()] {
    // Taken before the find runs, so the pins are read as of a moment no later than the start of
    // the search.
    const auto listedAt = ListedPins::begin();
    auto groups = find(DuplicateFinder::defaultRoots(home), SimilarPhotoFinder::threshold, home, progress);
    auto pins = pinned(home, groups, listedAt);
    return std::tuple{std::move(groups), std::move(pins), failure(), LinkedFolders::of(home).outside};
  };
  // The tuple built on the worker arrives here whole, so the setters below run on the model's
  // side.
  auto [groups, pins, failure, outside] = co_await runOn(Pool::user, finding);
  setFoldersOutsideHome(std::move(outside));
  // Without decoders the search finds nothing, which must not read as "no similar photos".
  setDecodersFailure(std::move(failure));
  publish(std::move(groups), std::move(pins));
}

void SimilarPhotosModel::setDecodersFailure(std::string failure) {
  if (failure == decodersFailure_) return;
  decodersFailure_ = std::move(failure);
  emit decodersFailureChanged();
}

void SimilarPhotosModel::loadThumbnail(const SimilarPhoto& photo) {
  if (!needsPicture(photo.path)) return;
  if (Demo::isOn()) {
    // Set index and position become scene and variant, so a photo keeps the same art across loads;
    // a photo in no set gets 0, 0.
    const auto [scene, variant] = placeOf(photo);
    storePicture(photo.path, DemoPhotoArt::image(scene, variant, cellPicture));
    return;
  }
  // The lambda is only the fallback used when no picture can be decoded.
  decodePicture(photo.path, cellPicture,
                [thumbnailer = thumbnailer, path = photo.path] { return thumbnailer->fileIcon(path, cellPicture); });
}

}  // namespace tidra
