/*
 * Finds the version folders to check: the existing candidates themselves for remove, or their
 * children for removeContents. If none holds LocalHistory, the entry is added over the candidates
 * unchanged. Otherwise the item removes each version folder without history whole, and every entry
 * of the others except LocalHistory. Either way the existing candidates go into b.claimed, so
 * later builders skip them.
 */
#include "cleanup/IdeCaches.h"

#include "platform/FileAccess.h"

#include <algorithm>

namespace tidra::CleanupCatalog {
namespace {

constexpr const char* historyName = "LocalHistory";

bool keepsHistory(const std::string& versionFolder) {
    return sys::entryExists(versionFolder + "/" + historyName);
}

std::vector<std::string> versionFolders(Builder::PathAction action, const std::vector<std::string>& folders) {
    if (action != Builder::PathAction::removeContents) return folders;
    std::vector<std::string> versions;
    for (const auto& folder : folders) {
        auto inside = Builder::children(folder);
        versions.insert(versions.end(), inside.begin(), inside.end());
    }
    return versions;
}

} // namespace

bool addIdeCaches(Builder& b, const Builder::Entry& entry, Builder::PathAction action,
                  const std::vector<std::string>& candidates) {
    const auto folders = Builder::existing(candidates);
    const auto versions = versionFolders(action, folders);
    // The original action and candidates are kept, so b.add's result is returned as is.
    if (std::none_of(versions.begin(), versions.end(), keepsHistory)) return b.add(entry, action, candidates);
    std::vector<std::string> parts;
    for (const auto& version : versions) {
        if (!keepsHistory(version)) {
            parts.push_back(version);
            continue;
        }
        auto rest = Builder::children(version, [](const std::string& name) { return name != historyName; });
        parts.insert(parts.end(), rest.begin(), rest.end());
    }
    const bool added = b.add(entry, Builder::PathAction::remove, parts);
    // Claimed even when b.add added nothing, so the kept history is never offered elsewhere.
    b.claimed.insert(b.claimed.end(), folders.begin(), folders.end());
    return added;
}

} // namespace tidra::CleanupCatalog
