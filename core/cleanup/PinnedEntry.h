#pragma once

#include "cleanup/CleanupAction.h"

#include <string>

// One entry of the home folder pinned when it is measured, with the folder holding it, read
// from that folder without listing it: pinning each of thousands of items in one folder costs
// a few calls each, not a reading of the whole folder.
namespace tidra::PinnedEntry {

// The entry at the absolute `path` as it is now, the text after its last "/" in the folder
// before it, that folder opened from the home folder `home` without following a link below
// it: the folder's identity and when it was read (PinnedFolder::now, taken first), and the
// entry's own identity and whether it is a folder, a link described, not followed. The entry
// is unknown when it is not there or has no name of its own ("", "." or ".."); everything is
// unknown when the folder cannot be opened so (a link on the way, not there, outside the home).
CleanupAction::Measured read(const std::string& home, const std::string& path);

} // namespace tidra::PinnedEntry
