// What a removal anywhere took, as the applications list shows it: apps gone, parts gone or
// shrunk.

#include "models/ApplicationsModel.h"

#include "Demo.h"

#include <algorithm>
#include <utility>

namespace tidra {

// Each listed app's own path comes first, then the path of every part across all measured apps, in
// the map's key order.
std::vector<std::string> ApplicationsModel::listedPaths() const {
  std::vector<std::string> paths;
  for (const auto& app : apps_) paths.push_back(app.path);
  for (const auto& [app, parts] : parts_)
    for (const auto& part : parts) paths.push_back(part.path);
  return paths;
}

void ApplicationsModel::forget(const std::set<std::string>& paths) {
  // Loops over a copy of the list because forgetApp changes apps_ as it goes. An app leaves when
  // either its path or its main path is among `paths`.
  for (const auto& app : std::vector(apps_))
    if (paths.contains(app.path) || paths.contains(app.mainPath())) forgetApp(app);
  // The parts are edited as a copy and handed to setParts in one step.
  auto parts = parts_;
  for (auto& [app, list] : parts)
    std::erase_if(list, [&](const AppPart& part) { return paths.contains(part.path); });
  setParts(std::move(parts));
}

void ApplicationsModel::remeasure(const WhatWent& went) {
  if (Demo::isOn()) return;
  // In idle nothing has been measured yet, so that removal is dropped. In any other phase it waits
  // in remeasureLater_ until catchUp.
  if (!measuresNow()) {
    // A scan under way may have measured before the removal; an uninstall moves what it pinned,
    // and one being confirmed what the sheet shows.
    if (phase_ != Phase::idle) remeasureLater_.add(went);
    return;
  }
  // Only parts of measured apps that are not the system's, and that `went` touches, are measured
  // again. If none qualify, no worker runs.
  std::vector<std::string> touched;
  for (const auto& app : apps_)
    if (const auto found = parts_.find(app.path); !stays(app) && found != parts_.end())
      for (const auto& part : found->second)
        if (went.touches(part.path)) touched.push_back(part.path);
  if (touched.empty()) return;
  runThen(Pool::user, this,
          [services = services, touched, home = guardian_.home()] {
            Remeasured measured;
            // Parts lookedGone reports as gone get nothing. Every other touched path gets a fresh
            // size and pin.
            const auto gone = WhatWent::lookedGone(touched);
            for (const auto& path : touched)
              measured[path] = gone.contains(path) ? std::nullopt
                                                   : std::optional(AppPart{path, services.measure(path),
                                                                           services.pin(home, path)});
            return measured;
          },
          [this, scan = scanNumber_, went](const Remeasured& measured) {
            // A scan begun since then has replaced the parts, so this result is dropped. If
            // measuring became impossible meanwhile, remeasure stores `went` for later.
            if (scan != scanNumber_) return;
            if (!measuresNow()) return remeasure(went);
            applyRemeasured(measured);
          });
}

void ApplicationsModel::catchUp() {
  // std::exchange empties the waiting list before the call, so the same removals are not replayed
  // twice.
  if (measuresNow() && !remeasureLater_.empty()) remeasure(std::exchange(remeasureLater_, {}));
}

// Measured parts take their new figure and pin. Gone ones go through forget, which also drops any
// app whose path or main path is among them.
void ApplicationsModel::applyRemeasured(const Remeasured& measured) {
  std::set<std::string> gone;
  auto parts = parts_;
  for (auto& [app, list] : parts)
    for (auto& part : list)
      if (const auto found = measured.find(part.path); found != measured.end()) {
        if (found->second) part = *found->second;
        else gone.insert(part.path);
      }
  setParts(std::move(parts));
  forget(gone);
}

}  // namespace tidra
