// Rows that shrank when a removal anywhere took part of them show what they hold now.

#include "models/ProjectsModel.h"

#include "Demo.h"

#include <algorithm>
#include <utility>

namespace tidra {

void ProjectsModel::remeasure(const WhatWent& went) {
  // The demo disk never changes under its rows.
  if (Demo::isOn()) return;
  if (phase_.isScanning() || phase_.isCleaning()) {
    measureLater_.add(went);
    return;
  }
  if (!scan_ || !touchesRow(went)) return;
  // All owners together, as the scan measures them: a row's real size depends on what the
  // others hold.
  runThen(Pool::user, this, [services = services_, owners = scan_->owners, home = home_] {
            return services.measure(owners, home);
          },
          [this, went, shown = shownGeneration_, number = ++measureNumber_](const SpaceAccount& account) {
            if (shown != shownGeneration_ || number != measureNumber_ || !scan_) return;
            // The removal drops its rows from the scan it began with; measure what it leaves.
            if (phase_.isCleaning()) return measureLater_.add(went);
            // The scan began after the removal: its rows will have it, unless it is stopped.
            if (phase_.isScanning()) return measureIfStopped_.add(went);
            setScan(scan_->remeasured(account));
          });
}

bool ProjectsModel::touchesRow(const WhatWent& went) const {
  const auto listed = listedPaths();
  return std::any_of(listed.begin(), listed.end(), [&](const std::string& path) { return went.touches(path); });
}

void ProjectsModel::catchUpSizes() {
  if (!measureLater_.empty()) remeasure(std::exchange(measureLater_, {}));
}

}  // namespace tidra
