/*
 * Rebuilds the desktop's caches after files went. A MIME package at "<data>/mime/packages/x.xml"
 * leads to a run of the MIME tool on "<data>/mime". A desktop entry at
 * "<data>/applications/y.desktop" leads to a run of the desktop tool on that folder.
 */
#include "apps/DesktopDatabases.h"

#include "platform/PathText.h"

#include <algorithm>
#include <utility>

namespace tidra::DesktopDatabases {

void refresh(const std::vector<std::string>& gone, const Tools& tools, const Runner& run) {
    // (tool, folder) once each, in the order first met.
    std::vector<std::pair<std::string, std::string>> runs;
    const auto add = [&](const std::string& tool, std::string_view folder) {
        const std::pair<std::string, std::string> call{tool, std::string(folder)};
        // Two entries from the same folder lead to a single run.
        if (std::find(runs.begin(), runs.end(), call) == runs.end()) runs.push_back(call);
    };
    for (const auto& path : gone) {
        const auto folder = sys::PathText::parentFolder(path);
        const auto name = sys::PathText::lastComponent(path);
        if (name.ends_with(".xml") && folder.ends_with("/mime/packages"))
            add(tools.mime, sys::PathText::parentFolder(folder));
        else if (name.ends_with(".desktop") && folder.ends_with("/applications"))
            add(tools.desktop, folder);
    }
    // Each run is bounded by `limit`, and what the tools return is ignored.
    for (const auto& [tool, folder] : runs) run(tool, {folder}, {}, limit);
}

} // namespace tidra::DesktopDatabases
