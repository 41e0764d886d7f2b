/*
 * Answers whether an app still seems installed, by its names and ids, looking in the places an
 * AppPlaces lists. live builds those places for a home, and forHome adapts them to a home other
 * than the running user's. AppPresence reads bundle ids, desktop entries, AppImage names and
 * Flatpak ids into a snapshot once, on first need. Bundle files, commands and Snaps are looked up
 * on disk at each isInstalled call. When the desktop entries cannot be read, isInstalled answers
 * yes, while name and installedIDs answer nothing.
 */
#include "apps/AppPresence.h"

#include "apps/InstalledApps.h"
#include "apps/LinuxApps.h"
#include "platform/FileAccess.h"
#include "platform/HomeFolder.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace tidra {
namespace {

// Lowers ASCII letters only; every other byte, UTF-8 ones included, passes unchanged.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::vector<std::string> pathFolders() {
    std::vector<std::string> folders;
    const char* path = std::getenv("PATH");
    // An unset PATH reads as empty and gives no folders.
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        // The last entry has no colon, so find gives npos; min turns that into the entry's end.
        const auto colon = std::min(rest.find(':'), rest.size());
        // Relative and empty entries are dropped: "/usr/bin::bin:/opt" gives "/usr/bin" and
        // "/opt".
        if (rest.starts_with('/')) folders.emplace_back(rest.substr(0, colon));
        // The min keeps the step past the last entry from going beyond the end of the view.
        rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
    return folders;
}

std::vector<std::string> sortedEntries(const std::string& folder) {
    // A missing or unreadable folder lists as empty; sorting keeps the order of results the same
    // from run to run.
    auto names = sys::folderEntries(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

bool isAppImageName(const std::string& name) {
    // The suffix test ignores case. The name must be longer than 9 characters, so a file named
    // only ".appimage" does not count.
    return name.size() > 9 && lowered(name.substr(name.size() - 9)) == ".appimage";
}

// Named as one, or one by its content as the Applications list tells them: whatever that list
// shows is installed here too.
bool isAppImage(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    return (isAppImageName(name) && sys::existsFollowingLinks(path)) || LinuxApps::isAppImage(path);
}

// Lower-case file names of the AppImages in `folders` and in their folders one level down
// (an app unpacked with its AppImage into /opt/<app>/).
std::vector<std::string> appImageNames(const std::vector<std::string>& folders) {
    std::vector<std::string> found;
    for (const auto& folder : folders)
        for (const auto& name : sortedEntries(folder)) {
            const std::string path = folder + "/" + name;
            // Only an entry that is not an AppImage and is a real folder (a link is not followed)
            // is looked into, and only one level deep.
            if (isAppImage(folder, name)) found.push_back(lowered(name));
            else if (sys::isDirectoryNoFollow(path))
                for (const auto& inner : sortedEntries(path))
                    if (isAppImage(path, inner)) found.push_back(lowered(inner));
        }
    return found;
}

// flatpak(1) deploys each installed app as <installation>/app/<id>/current; uninstalling
// removes it, while the app's data in ~/.var/app/<id> stays behind.
std::vector<std::string> flatpakIDs(const std::vector<std::string>& folders) {
    std::vector<std::string> ids;
    for (const auto& folder : folders)
        for (const auto& id : sortedEntries(folder))
            if (sys::entryExists(folder + "/" + id + "/current")) ids.push_back(id);
    return ids;
}

// "Cursor-1.2.3-x86_64.appimage" is Cursor's; "cursorless.appimage" is not.
bool appImageOf(const std::string& fileName, const std::string& name) {
    const std::string wanted = lowered(name);
    // fileName arrives lowered from appImageNames. The character after the name must not be a
    // letter; at the very end operator[] gives the terminating '\0', so a file named exactly like
    // the app matches too.
    return !wanted.empty() && fileName.starts_with(wanted) && !isLetter(fileName[wanted.size()]);
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return lowered(a) == lowered(b);
}

bool isPlainName(const std::string& name) {
    // Keeps a name joined to a folder from reaching outside it, as "../x" or "a/b" would.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

AppPlaces AppPlaces::live(const std::string& home) {
    // The home's AppImages where the Applications list finds them, and those installed for
    // every user in /opt.
    auto appImageFolders = LinuxApps::appImageFolders(home);
    appImageFolders.emplace_back("/opt");
    return AppPlaces{
        .bundleFolders = {"/Applications", home + "/Applications", "/System/Applications"},
        .desktopFolders = sys::applicationFolders(home),
        .commandFolders = pathFolders(),
        .appImageFolders = std::move(appImageFolders),
        .flatpakFolders = {"/var/lib/flatpak/app", sys::dataFolder(home) + "/flatpak/app"},
        .snapFolder = "/snap",
    };
}

// Starts from live(home). When the running user's home is known and differs from `home`, folders
// inside it leave the desktop and command lists, so that user's entries and commands do not count
// for `home`. The other home's ~/.local/bin and ~/bin are then added.
AppPlaces AppPlaces::forHome(const std::string& home) {
    AppPlaces places = live(home);
    const std::string user = sys::homeFolder();
    const auto isUsers = [&](const std::string& folder) {
        return !user.empty() && user != home && (folder == user || folder.starts_with(user + "/"));
    };
    std::erase_if(places.desktopFolders, isUsers);
    std::erase_if(places.commandFolders, isUsers);
    places.commandFolders.push_back(home + "/.local/bin");
    places.commandFolders.push_back(home + "/bin");
    return places;
}

AppPresence::AppPresence(AppPlaces places) : places_(std::move(places)) {}

const AppPresence::Snapshot& AppPresence::snapshot() {
    // call_once fills the snapshot the first time any caller needs it, across threads too. Later
    // calls get the same data, so nothing installed or removed after that is seen in it.
    std::call_once(once_, [this] {
        snapshot_.bundleIDs = InstalledApps::bundleIDs(places_.bundleFolders);
        snapshot_.desktop = sys::readDesktopEntries(places_.desktopFolders);
        snapshot_.appImages = appImageNames(places_.appImageFolders);
        snapshot_.flatpaks = flatpakIDs(places_.flatpakFolders);
    });
    return snapshot_;
}

bool AppPresence::isInstalled(const std::vector<std::string>& names, const std::vector<std::string>& ids) {
    // Nothing to look for counts as not installed, without reading anything.
    if (names.empty() && ids.empty()) return false;
    const Snapshot& s = snapshot();
    if (!s.desktop) return true; // cannot tell: never call an app removed on a guess
    const auto listed = [](const std::vector<std::string>& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return sameIgnoringCase(x, id); });
    };
    const auto registered = [&](const std::string& id) {
        return std::any_of(s.desktop->begin(), s.desktop->end(),
                           [&](const auto& e) { return sameIgnoringCase(e.id, id); });
    };
    // Ids match case-insensitively against bundle ids, Flatpak ids and desktop entry ids.
    for (const auto& id : ids)
        if (listed(s.bundleIDs, id) || listed(s.flatpaks, id) || registered(id)) return true;
    for (const auto& name : names) {
        if (!isPlainName(name)) continue;
        for (const auto& folder : places_.bundleFolders)
            if (sys::existsFollowingLinks(folder + "/" + name + ".app")) return true;
        for (const auto& folder : places_.commandFolders)
            if (sys::isExecutableFile(folder + "/" + name)) return true;
        // A desktop entry's name must match exactly, case included. AppImages match by prefix
        // (appImageOf). A Snap matches by the lowered name as an entry in snapFolder, when one is
        // set.
        if (std::any_of(s.desktop->begin(), s.desktop->end(), [&](const auto& e) { return e.name == name; }) ||
            std::any_of(s.appImages.begin(), s.appImages.end(), [&](const auto& f) { return appImageOf(f, name); }) ||
            (!places_.snapFolder.empty() && sys::entryExists(places_.snapFolder + "/" + lowered(name))))
            return true;
    }
    return false;
}

std::optional<std::string> AppPresence::name(const std::string& id) {
    const auto& desktop = snapshot().desktop;
    if (!desktop) return std::nullopt;
    for (const auto& entry : *desktop)
        if (sameIgnoringCase(id, entry.id) && !entry.name.empty()) return entry.name;
    return std::nullopt;
}

std::vector<std::string> AppPresence::installedIDs() {
    const Snapshot& s = snapshot();
    if (!s.desktop) return {};
    // Bundle ids first, then desktop entry ids, then Flatpak ids, with duplicates kept.
    std::vector<std::string> ids = s.bundleIDs;
    for (const auto& entry : *s.desktop) ids.push_back(entry.id);
    ids.insert(ids.end(), s.flatpaks.begin(), s.flatpaks.end());
    return ids;
}

} // namespace tidra
