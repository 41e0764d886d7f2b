/*
 * Tells the lists that showed paths which of them a removal took. `of` gathers every path the
 * cleaned items' actions name into `places`, `add` merges one result into another, and the queries
 * match listed paths against `gone` and `places` by path containment. `goneOf` and `mayBeGone`
 * split the listed paths without overlap: any path under `gone` goes to the first and never to the
 * second. `lookedGone` alone reads the disk and counts only ENOENT as gone.
 */
#include "models/WhatWent.h"

#include "platform/FileAccess.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>

namespace tidra {

namespace {

// True when `path` is one of `folders` or lies under one of them.
bool atOrInsideAny(const std::string& path, const std::set<std::string>& folders) {
  return std::ranges::any_of(folders,
                             [&](const std::string& folder) { return sys::PathText::isAtOrInside(path, folder); });
}

// The reverse direction: true when `folder` is one of `paths` or contains one of them.
bool holdsAny(const std::string& folder, const std::set<std::string>& paths) {
  return std::ranges::any_of(paths, [&](const std::string& path) { return sys::PathText::isAtOrInside(path, folder); });
}

}  // namespace

WhatWent WhatWent::of(const std::vector<CleanupItem>& cleaned) {
  WhatWent went;
  // Only `places` is filled here, so `gone` stays empty until merged or set elsewhere.
  for (const auto& item : cleaned)
    for (auto& path : item.action.paths()) went.places.insert(std::move(path));
  return went;
}

void WhatWent::add(const WhatWent& other) {
  gone.insert(other.gone.begin(), other.gone.end());
  places.insert(other.places.begin(), other.places.end());
}

std::set<std::string> WhatWent::goneOf(const std::vector<std::string>& listed) const {
  std::set<std::string> found;
  for (const auto& path : listed)
    if (atOrInsideAny(path, gone)) found.insert(path);
  return found;
}

std::vector<std::string> WhatWent::mayBeGone(const std::vector<std::string>& listed) const {
  std::vector<std::string> found;
  for (const auto& path : listed)
    if (!atOrInsideAny(path, gone) && atOrInsideAny(path, places)) found.push_back(path);
  return found;
}

bool WhatWent::touches(const std::string& path) const {
  // Both directions count: with `gone` = {/a/b}, both /a (holds it) and /a/b/c (lies in it) give
  // true.
  return atOrInsideAny(path, gone) || atOrInsideAny(path, places) || holdsAny(path, gone) || holdsAny(path, places);
}

std::set<std::string> WhatWent::lookedGone(const std::vector<std::string>& paths) {
  std::set<std::string> found;
  for (const auto& path : paths)
    if (sys::entryError(path) == ENOENT) found.insert(path);
  return found;
}

}  // namespace tidra
