/*
 * Gathers the paths that leave with one listed app besides its main path. `of` turns the other
 * listed apps into identifiers and rivals for AppFootprint::paths. For the kinds a user installs,
 * it then adds symbolic links in ~/.local/bin and ~/bin and per-user icons and MIME packages
 * matched by the app's own names. Launchers come last. A final pass drops duplicates and the main
 * path while keeping first-seen order. `commandFolders` builds the folder list that `of` takes for
 * its rivals.
 */
#include "apps/AppParts.h"

#include "apps/AppFootprint.h"
#include "platform/FileAccess.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"
#include "platform/SearchPath.h"

#include <algorithm>
#include <set>

namespace tidra::AppParts {
namespace {

// Only these kinds get command links and desktop files; every other kind gets its footprint and
// launchers alone.
bool isUserKind(AppKind kind) {
    return kind == AppKind::appImage || kind == AppKind::program || kind == AppKind::flatpak;
}

// Sorted so that results do not depend on the listing's order; a folder that cannot be listed
// gives nothing.
std::vector<std::string> sortedEntries(const std::string& folder) {
    auto names = sys::folderEntries(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

// Links a user or an integration tool made to the app ("~/.local/bin/zettlr" to its AppImage).
void addCommandLinks(const InstalledApp& app, const std::string& home, std::vector<std::string>& found) {
    // Links are compared with the resolved main path; when that cannot be resolved, no link is
    // added.
    const auto target = sys::realPath(app.mainPath());
    if (!target) return;
    for (const char* relative : {"/.local/bin", "/bin"}) {
        const std::string folder = home + relative;
        for (const auto& name : sortedEntries(folder)) {
            const std::string link = folder + "/" + name;
            // Only symbolic links count, so a plain file of the same name is never taken.
            if (!sys::isSymbolicLink(link)) continue;
            if (const auto real = sys::realPath(link); real && sys::PathText::isAtOrInside(*real, *target))
                found.push_back(link);
        }
    }
}

// The names the app's icons and MIME packages go by: its identifier and its theme icon name.
std::set<std::string> ownNames(const InstalledApp& app, const std::vector<InstalledApp>& listed) {
    // Identifier org.example.Tool and icon "tool" give both names; an icon given as a path
    // (containing '/') is no theme name.
    std::set<std::string> names{app.bundleID};
    if (!app.icon.empty() && app.icon.find('/') == std::string::npos) names.insert(app.icon);
    // A name that another listed app also uses is dropped, so neither app claims that icon or
    // package.
    for (const auto& other : listed)
        if (other.path != app.path) {
            names.erase(other.bundleID);
            names.erase(other.icon);
        }
    return names;
}

// Only the last ending is cut: "tool.png" gives "tool", "org.example.Tool.svg" gives
// "org.example.Tool".
std::string stem(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// What the freedesktop icon theme and the shared MIME database keep per user, in the user's
// data folder.
void addDesktopFiles(const std::set<std::string>& names, const std::string& home, std::vector<std::string>& found) {
    const std::string data = sys::dataFolder(home);
    const std::string hicolor = data + "/icons/hicolor";
    for (const auto& size : sortedEntries(hicolor)) {
        const std::string folder = hicolor + "/" + size + "/apps";
        for (const auto& name : sortedEntries(folder))
            if (names.contains(stem(name))) found.push_back(folder + "/" + name);
    }
    const std::string packages = data + "/mime/packages";
    for (const auto& name : sortedEntries(packages))
        if (name.ends_with(".xml") && names.contains(stem(name))) found.push_back(packages + "/" + name);
}

} // namespace

std::vector<std::string> of(const InstalledApp& app, const std::vector<InstalledApp>& listed, const std::string& home,
                            bool includeContainers, const std::vector<std::string>& commandFolders) {
    // This includes the app's own identifier; Claim ignores an identical one, so only extensions
    // of it matter.
    std::vector<std::string> others;
    // Both the app's path and its folder are its own, so a command leading into either is no
    // rival.
    AppFootprint::Rivals rivals{{}, commandFolders, {app.path, app.folder}};
    for (const auto& other : listed) {
        others.push_back(other.bundleID);
        if (other.path == app.path) continue;
        rivals.names.push_back(other.name);
        rivals.names.push_back(other.bundleID);
    }
    auto found = AppFootprint::paths(app.bundleID, app.name, home, includeContainers, others, rivals);
    if (isUserKind(app.kind)) {
        addCommandLinks(app, home, found);
        addDesktopFiles(ownNames(app, listed), home, found);
    }
    found.insert(found.end(), app.launchers.begin(), app.launchers.end());
    std::vector<std::string> unique;
    // Keeps first-seen order: footprint paths, then links, icons, MIME packages and launchers; a
    // link or launcher equal to the main path is dropped too.
    for (auto& path : found)
        if (path != app.mainPath() && std::find(unique.begin(), unique.end(), path) == unique.end())
            unique.push_back(std::move(path));
    return unique;
}

// $PATH's folders come first; the two home folders are appended even when $PATH already lists
// them.
std::vector<std::string> commandFolders(const std::string& home) {
    auto folders = sys::SearchPath::folders(sys::SearchPath::current());
    folders.push_back(home + "/.local/bin");
    folders.push_back(home + "/bin");
    return folders;
}

} // namespace tidra::AppParts
