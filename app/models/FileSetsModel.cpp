#include "models/FileSetsModel.h"

#include "Demo.h"
#include "files/KeptFile.h"
#include "files/SearchMemory.h"
#include "platform/PathText.h"

#include <QUuid>

#include <algorithm>
#include <climits>

namespace tidra {

FileSetsModel::FileSetsModel(FileServices services, std::shared_ptr<Thumbnailer> thumbnailer, Scheduler& scheduler,
                             std::string home, QObject* parent)
    : QObject(parent),
      services(std::move(services)),
      thumbnailer(std::move(thumbnailer)),
      scheduler(scheduler),
      home_(std::move(home)),
      guardian_(home_, "/Applications") {}

void FileSetsModel::setSelection(std::set<std::string> selection) {
  for (const auto& path : changed_) selection.erase(path);
  if (selection == selection_) return;
  selection_ = std::move(selection);
  emit selectionChanged();
}

void FileSetsModel::setConfirming(bool confirming) {
  if (confirming == isConfirming_) return;
  isConfirming_ = confirming;
  emit isConfirmingChanged();
}

void FileSetsModel::setFailures(std::vector<CleanReport::Failure> failures) {
  if (failures == failures_) return;
  failures_ = std::move(failures);
  emit failuresChanged();
}

void FileSetsModel::setPhase(Phase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  emit phaseChanged();
}

void FileSetsModel::setFoldersOutsideHome(std::vector<std::string> folders) {
  if (folders == foldersOutsideHome_) return;
  foldersOutsideHome_ = std::move(folders);
  emit foldersOutsideHomeChanged();
}

void FileSetsModel::find() {
  if (phase_ == Phase::searching) return;
  ++searchNumber_;
  setPhase(Phase::searching);
  resetStage();
  setFailures({});
  setFoldersOutsideHome({});
  changed_.clear();
  setSelection({});
  search().start(this);
}

namespace {

// What moving one file did, and what it held on its own just before; nothing moved when no
// kept file stood for it, and then how the file itself changed since the search, if it did.
struct OneMove {
  bool keeperStands = false;
  TrashOutcome outcome{};
  std::int64_t held = 0;
  std::string change{};
};

}  // namespace

void FileSetsModel::moveToTrash() {
  auto moves = setMoves();
  if (phase_ != Phase::ready || moves.empty() || moving) return;
  MoveRun run{gain()};
  if (Demo::isOn()) {
    // The demo's files are not on disk: each gives back what the sets say.
    for (const auto& move : moves)
      for (const auto& path : move.paths) take(run, {{path}, {}, {}}, INT64_MAX);
    finishMove(run);
    if (!run.names.empty() && onTrashed) onTrashed(recordOf(run));
    return;
  }
  moving = true;
  moveFlow(std::move(moves)).start(this);
}

Flow FileSetsModel::moveFlow(std::vector<SetMove> moves) {
  MoveRun run{gain(), QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()};
  for (const auto& move : moves) {
    for (const auto& path : move.paths) {
      if (finishingSoon_) break;
      // Checked on the same worker right before the move, so the keeper is judged as it is
      // when the file goes.
      const auto moveOne = [services = services, guardian = guardian_, path, stands = move.keeperStands,
                            pin = ListedPins::of(pins_, path)] {
        // A copy written since no longer matches its keeper: the copy is what changed.
        if (!stands(path)) return OneMove{false, {}, 0, ListedPins::changeOf(path, pin)};
        const auto held = services.bytesNow(path);
        return OneMove{true, services.trashFiles(guardian, {path}, {pin}), held};
      };
      const auto one = co_await runOn(Pool::user, moveOne);
      if (one.keeperStands) take(run, one.outcome, one.held);
      else run.failures.push_back({path, one.change.empty() ? std::string(KeptFile::changedReason) : one.change});
      // Refused as no longer what the search listed: a new search, not a retry, can move it.
      const auto& failed = one.outcome.failures;
      if (!one.keeperStands || std::any_of(failed.begin(), failed.end(), [](const CleanReport::Failure& failure) {
            return CleanReport::isChangedSinceScan(failure.reason);
          }))
        run.changed.insert(path);
      // A file held back after the last move still counts among the run's failures.
      if (!run.names.empty() && onTrashed) onTrashed(recordOf(run));
    }
  }
  moving = false;
  finishMove(run);
}

void FileSetsModel::take(MoveRun& run, const TrashOutcome& outcome, std::int64_t heldBytes) {
  run.failures.insert(run.failures.end(), outcome.failures.begin(), outcome.failures.end());
  // A file that was already gone freed nothing here, but no list should show it any more.
  run.gone.insert(outcome.vanished.begin(), outcome.vanished.end());
  for (const auto& path : outcome.moved) {
    run.freed += std::clamp<std::int64_t>(run.gain(path, run.moved), 0, heldBytes);
    run.moved.insert(path);
    run.gone.insert(path);
    run.names.emplace_back(sys::PathText::lastComponent(path));
  }
  run.movedFiles.insert(run.movedFiles.end(), outcome.movedFiles.begin(), outcome.movedFiles.end());
}

CleanupRecord FileSetsModel::recordOf(const MoveRun& run) const {
  CleanupRecord record{scheduler.now(), source(), run.freed, run.names,
                       static_cast<std::int64_t>(run.failures.size())};
  record.trashedBytes = run.freed;
  record.trashedFiles = run.movedFiles;
  record.run = run.id;
  return record;
}

void FileSetsModel::finishMove(const MoveRun& run) {
  setFailures(run.failures);
  changed_.insert(run.changed.begin(), run.changed.end());
  setSelection(selection_);
  forget(run.gone);
  if (onGone) onGone(run.gone);
}

bool FileSetsModel::needsPicture(const std::string& path) const {
  return !thumbnails_.contains(path) && !picturesInFlight.contains(path);
}

void FileSetsModel::storePicture(const std::string& path, QImage image) {
  picturesInFlight.erase(path);
  thumbnails_[path] = std::move(image);
  emit thumbnailsChanged();
}

void FileSetsModel::decodePicture(const std::string& path, QSize pixels, std::function<QImage()> fallback) {
  picturesInFlight.insert(path);
  runThen(Pool::pictures, this, [thumbnailer = thumbnailer, path, pixels] { return thumbnailer->thumbnail(path, pixels); },
          [this, path, fallback = std::move(fallback)](std::optional<QImage> picture) {
            storePicture(path, picture ? std::move(*picture) : fallback());
            // Each decode went through a whole photo's buffers, which the heap keeps; once the
            // pictures a screenful asked for are in, they go back to the system, as after a search.
            if (picturesInFlight.empty()) threadPool(Pool::user).start([] { SearchMemory::giveBack(); });
          });
}

}  // namespace tidra
