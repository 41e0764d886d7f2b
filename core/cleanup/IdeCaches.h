#pragma once

#include "cleanup/CleanupCatalog.h"

#include <string>
#include <vector>

namespace tidra::CleanupCatalog {

// The JetBrains IDEs and Android Studio keep one system folder per version (JetBrains'
// "Directories used by the IDE" page: ~/.cache/JetBrains/<product><version> on Linux). It holds
// the caches and also the Local History, earlier versions of the person's files, which the IDE's
// own "Invalidate Caches" keeps unless asked. Adds `entry` over `candidates` as `action` takes
// them (remove: version folders; removeContents: folders of version folders) when no version
// folder among them keeps a "LocalHistory"; otherwise over their other entries, removed, so the
// history stays. The candidates that exist are claimed either way, so no later builder offers
// the history as a cache. Returns whether an item was added.
bool addIdeCaches(Builder& b, const Builder::Entry& entry, Builder::PathAction action,
                  const std::vector<std::string>& candidates);

} // namespace tidra::CleanupCatalog
