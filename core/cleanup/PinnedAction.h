#pragma once

#include "cleanup/CleanupAction.h"
#include "cleanup/PinnedFolder.h"

#include <functional>
#include <optional>
#include <string>

// A removal pinned when it is measured, so that it takes only what was measured and shown:
// whatever is put at its paths afterwards (another folder, a link, a folder moved in from
// elsewhere) stays.
namespace tidra::PinnedAction {

// How a folder is read for its pins; PinnedFolder::read on the real disk.
using Reader = std::function<std::optional<PinnedFolder>(const std::string& home, const std::string& folder)>;

// `action` pinned to what stands at its paths now: a Delete whose paths all lie in the home
// folder `home`, each with the identities of its folder and of itself; a DeleteContents whose
// folders all lie in it, each with its identity and its entries'. Each folder is read once. Any
// other action, one with a path elsewhere, and a Delete with a path that is there but whose
// folder cannot be read from the home without a link, comes back as it was.
CleanupAction of(const CleanupAction& action, const std::string& home, const Reader& read = PinnedFolder::read);

} // namespace tidra::PinnedAction
