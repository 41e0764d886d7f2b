#include "cleanup/CatalogBuilders.h"
#include "cleanup/Editors.h"

#include "apps/KeptData.h"
#include "platform/HomeFolder.h"

namespace tidra::CleanupCatalog {

// An editor's folders are offered only when the environment is sure the editor is gone: it is
// asked by name, by command and by identifier, and answers "installed" when it cannot tell.
// A folder holding a person's secrets or mail stays, as every removed app's does.
void leftovers(Builder& b) {
    for (const auto& editor : editors()) {
        if (!b.env.isAppInstalled || b.env.isAppInstalled({editor.name, editor.command}, editor.bundleIDs)) continue;
        std::vector<std::string> candidates;
        for (const auto& folder : editor.folders)
            if (auto path = sys::inHome(b.env.home, folder); !KeptData::heldIn(path)) candidates.push_back(std::move(path));
        b.add({"leftover." + editor.name, editor.name + " extensions and settings", CleanupCategory::leftovers,
               editor.name + " is not installed. Reinstalling it later starts with a clean slate.", Safety::review},
              Builder::PathAction::remove, candidates);
    }
}

} // namespace tidra::CleanupCatalog
