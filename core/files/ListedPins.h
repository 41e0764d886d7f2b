#pragma once

#include "cleanup/CleanupAction.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a list of files showed, held by identity from the moment its search began: a listed file
// moves only while it is still that entry in that folder and unchanged since, so a file written,
// or put in a listed one's place, after the search began stays.
namespace tidra::ListedPins {

using Pins = std::map<std::string, CleanupAction::Measured>;

// The moment a search begins, as pins hold it (PinnedFolder::now), taken once the clock has
// passed the present: a change made before it is stamped earlier, one made after no earlier.
std::int64_t begin();

// Each file at `paths` in the home folder `home` as it is now, resolved as the path guard
// resolves it: its folder's and its own identity (PinnedEntry::read), seen as of `listedAt`. A
// file whose folder cannot be reached from the home without a link pins nothing, and so never
// moves.
Pins read(const std::string& home, const std::vector<std::string>& paths, std::int64_t listedAt);

// The pin of `path`; one that knows nothing when it was not listed.
CleanupAction::Measured of(const Pins& pins, const std::string& path);

// Why a move pinned with `pin` would refuse the file at `path` as changed since the search
// (sys::Trash::changeSince), without moving it; empty when it is as listed, or when the pin
// knows nothing.
std::string changeOf(const std::string& path, const CleanupAction::Measured& pin);

} // namespace tidra::ListedPins
