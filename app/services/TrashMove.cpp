/*
 * Moves paths to the Trash one by one through a single Cleaner bound to the guard, sorting each
 * path into moved, vanished or failed from its report.
 */
#include "services/TrashMove.h"

#include "cleanup/Cleaner.h"
#include "cleanup/TrashedFiles.h"

namespace tidra {

TrashOutcome trashEach(const PathGuard& guardian, const std::vector<std::string>& paths,
                       const std::vector<CleanupAction::Measured>& pins) {
  const Cleaner cleaner(guardian);
  TrashOutcome outcome;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto& path = paths[i];
    CleanupAction::Trash move{{path}};
    // With pins given, a path beyond the last pin gets an empty Measured. With no pins, no path is
    // pinned.
    if (!pins.empty()) move.measured.push_back(i < pins.size() ? pins[i] : CleanupAction::Measured{});
    // Read before the move: the move keeps the inode, whatever name the Trash gives it.
    const auto identity = TrashedFiles::of(path);
    auto report = cleaner.perform(move);
    // A path with failures goes to failures even if it removed something; a path with no failures
    // and nothing removed is counted as vanished.
    if (!report.failures.empty())
      outcome.failures.insert(outcome.failures.end(), report.failures.begin(), report.failures.end());
    else if (report.removed > 0) {
      outcome.moved.push_back(path);
      // When the identity could not be read, the path still counts as moved, so movedFiles can be
      // shorter than moved.
      if (identity) outcome.movedFiles.push_back(*identity);
    } else
      outcome.vanished.push_back(path);
  }
  return outcome;
}

}  // namespace tidra
