#pragma once

// Outcome.h first: Qt's moc, reading this through a model's header, cannot start on <concepts>.
#include "platform/Outcome.h"
#include "cleanup/CleanupAction.h"

#include <map>
#include <optional>
#include <string>

// What the uninstall sheet showed, held by identity: each part of an app is pinned when it is
// measured and moves only while it is still that entry in that folder, so a folder exchanged
// for a link, or another entry put in a part's place, between the sheet and the removal takes
// nothing along.
namespace tidra::AppPins {

// The folder holding a part and the part itself, as (device, inode); 0 and 0 where unknown.
using Pin = CleanupAction::Measured;
// Pins by the part's path as listed.
using Pins = std::map<std::string, Pin>;

// The part at `path` as it is now (PinnedEntry::read), `path` resolved first as the path guard
// resolves it (PathGuard::normalize), so the pin is read where the removal will act.
Pin read(const std::string& home, const std::string& path);

// Whether the (already resolved) `judged` path, reached the same way, is still `pin`: done
// when its folder and itself are those pinned, a file or link unchanged since the pin was read
// (when the pin knows that moment); missing when its folder or itself is gone;
// else failed with "has changed since the scan" (also for a pin that knows nothing), or the
// reason its folder cannot be opened so ("is a symbolic link").
sys::Outcome check(const std::string& home, const std::string& judged, const Pin& pin);

// `pins` with the moment of each read again, for each path still the entry, in the folder,
// that its pin holds: what a program wrote into its own parts while it quit counts as shown.
// A path that is not keeps its pin as it was.
Pins renewed(const std::string& home, Pins pins);

// Whether the entry at `path` itself (a link not followed) is the pinned entry.
bool holds(const std::string& path, const Pin& pin);

// What changed inside the (already resolved) folder `judged` below `home` since `pin` was read,
// its folders entered without following a link and never onto another volume: the path below
// it of a file or link written, put in or renamed in since; else of a folder an entry left (""
// for `judged` itself), or of one that cannot be read now. Nothing when all of it is as it was.
// A pin that knows no moment finds "" changed: what may have come cannot be told. With
// `withinOnly`, the folder's own status is not looked at (a move into the Trash stamps it),
// only what lies below it.
std::optional<std::string> changedInside(const std::string& home, const std::string& judged, const Pin& pin,
                                         bool withinOnly = false);

} // namespace tidra::AppPins
