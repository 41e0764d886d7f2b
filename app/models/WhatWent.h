#pragma once

#include "cleanup/CleanupItem.h"

#include <set>
#include <string>
#include <vector>

namespace tidra {

// What one removal took, as every list that may have shown it asks: the places it worked in,
// and of those the paths it saw go. Whichever screen removed, the lists decide through these
// questions alone, so a list cannot forget more, or less, than another.
struct WhatWent {
  // Paths the removal saw leave: moved to the Trash, or found gone.
  std::set<std::string> gone;
  // Paths it removed from or emptied, where it cannot tell what stayed: a folder it deleted,
  // a cache it emptied, a row of which something went.
  std::set<std::string> places;

  // Every path the actions of `cleaned` touch.
  static WhatWent of(const std::vector<CleanupItem>& cleaned);

  bool empty() const { return gone.empty() && places.empty(); }
  void add(const WhatWent& other);
  // Listed paths at or inside a path seen gone: gone with it.
  std::set<std::string> goneOf(const std::vector<std::string>& listed) const;
  // The other listed paths at or inside a place: gone only if a look finds them gone.
  std::vector<std::string> mayBeGone(const std::vector<std::string>& listed) const;
  // Whether the size of what lies at `path` may have changed: it holds, or lies in, a path
  // the removal touched.
  bool touches(const std::string& path) const;

  // Of `paths`, those known gone now (ENOENT); one that cannot be looked at may still be
  // there. Reads the disk: for a pool thread.
  static std::set<std::string> lookedGone(const std::vector<std::string>& paths);
};

}  // namespace tidra
