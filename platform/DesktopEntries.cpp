/*
 * Builds the application registry. applicationFolders lists the applications folders in look-up
 * order. readDesktopEntries walks each folder with collect to gather ".desktop" files and their
 * ids, reads each file with readSmallFile and parses it with parseDesktopFile. An id found in an
 * earlier folder shadows the same id in any later folder. A folder or file that exists but cannot
 * be read makes the whole result absent.
 */
#include "platform/DesktopEntries.h"

#include "platform/FileAccess.h"
#include "platform/HomeFolder.h"
#include "platform/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>

namespace tidra::sys {
namespace {

// Entries are read up to this many bytes; a larger file fails the read.
constexpr std::size_t maximumEntryBytes = 1 << 20;
// Vendors nest entries one or two folders deep at most; deeper trees are not registries.
constexpr int maximumDepth = 3;

// A desktop file id and the file it was found in.
struct Candidate {
    std::string id;
    std::string path;
};

std::vector<std::string> splitColons(const std::string& list) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are dropped, so "/usr/share::/opt/share:" gives two folders.
    for (std::size_t end; start <= list.size(); start = end + 1) {
        end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) parts.push_back(list.substr(start, end - start));
    }
    return parts;
}

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so XDG_DATA_DIRS="" falls back to the
    // default.
    return value && *value ? value : fallback;
}

// False when an existing folder cannot be listed.
bool collect(const std::string& folder, const std::string& idPrefix, int depth, std::vector<Candidate>& out) {
    // A missing folder, or a link to nothing, lists as empty; only an existing folder that cannot
    // be listed fails.
    auto names = folderEntries(folder);
    if (!names) return !existsFollowingLinks(folder);
    // Sorting makes the winner predictable when two paths give one id: "kde-konsole.desktop" and
    // "kde/konsole.desktop" both give "kde-konsole".
    std::sort(names->begin(), names->end());
    for (const auto& name : *names) {
        const std::string path = folder + "/" + name;
        // A link to a folder is not descended; it is taken only when its own name ends in
        // ".desktop".
        if (isDirectoryNoFollow(path)) {
            // Depth starts at 1, so subfolders at depths 2 and 3 are walked and no deeper. A
            // failing subfolder fails the whole walk.
            if (depth < maximumDepth && !collect(path, idPrefix + name + "-", depth + 1, out)) return false;
        } else if (name.size() > 8 && name.ends_with(".desktop")) {
            out.push_back({idPrefix + name.substr(0, name.size() - 8), path});
        }
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    // Carriage returns are trimmed, so files with CRLF line ends parse the same.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as written.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Any other escaped character stands for itself: "\\" gives "\" and "\;" gives ";".
        default: out += value[i]; break;
        }
    }
    return out;
}

// A dangling link, something that is no file, or a file far too big to be an entry.
bool isAbsent(int error) {
    return error == ENOENT || error == EINVAL || error == EFBIG;
}

} // namespace

std::vector<std::string> applicationFolders(const std::string& home) {
    const std::string data = dataFolder(home);
    std::vector<std::string> bases{data};
    for (auto& dir : splitColons(environmentOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share")))
        bases.push_back(std::move(dir));
    // Flatpak puts its exports on XDG_DATA_DIRS only in sessions started after it was set up.
    for (std::string flatpak : {data + "/flatpak/exports/share", std::string("/var/lib/flatpak/exports/share")})
        if (std::find(bases.begin(), bases.end(), flatpak) == bases.end()) bases.push_back(flatpak);
    for (auto& base : bases) {
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        base += "/applications";
    }
    return bases;
}

DesktopFileFields parseDesktopFile(const std::string& text) {
    DesktopFileFields fields;
    bool inMainGroup = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = trimmed(std::string_view(text).substr(start, end - start));
        start = end + 1;
        // Each group header switches reading on or off. Keys before any header are ignored, and so
        // are keys in any group other than [Desktop Entry].
        if (line.starts_with('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        // Lines without "=" are skipped, including blank lines and most comment lines.
        if (!inMainGroup || equals == std::string_view::npos) continue;
        const auto key = trimmed(line.substr(0, equals));
        const auto value = trimmed(line.substr(equals + 1));
        // Keys are compared whole, so localized keys such as "Name[de]" are never taken. A
        // repeated key keeps its last value.
        if (key == "Name") fields.name = unescaped(value);
        else if (key == "Hidden") fields.hidden = value == "true";
        else if (key == "Exec") fields.exec = unescaped(value);
        else if (key == "TryExec") fields.tryExec = unescaped(value);
        else if (key == "OnlyShowIn") fields.onlyShowIn = value;
        else if (key == "NotShowIn") fields.notShowIn = value;
        else if (key == "X-GNOME-Autostart-enabled") fields.autostartDisabled = value == "false";
        else if (key == "Type") fields.type = value;
        else if (key == "Icon") fields.icon = unescaped(value);
        else if (key == "NoDisplay") fields.noDisplay = value == "true";
        else if (key == "X-AppImage-Version") fields.appImageVersion = unescaped(value);
    }
    return fields;
}

std::optional<std::vector<DesktopEntry>> readDesktopEntries(const std::vector<std::string>& folders) {
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        std::vector<Candidate> candidates;
        // One existing folder that cannot be listed makes the registry unknown.
        if (!collect(folder, "", 1, candidates)) return std::nullopt;
        for (const auto& candidate : candidates) {
            // An id already claimed by an earlier folder, or earlier in this one, is passed over.
            if (seen.count(candidate.id)) continue;
            int error = 0;
            const auto text = readSmallFile(candidate.path, maximumEntryBytes, &error);
            // A missing or oversized file does not claim its id, so a later folder can still
            // supply it.
            if (!text && isAbsent(error)) continue;
            if (!text) return std::nullopt;
            // The id is claimed even when the entry is Hidden, so Hidden=true also hides that id
            // in later folders.
            seen.insert(candidate.id);
            const auto fields = parseDesktopFile(*text);
            if (!fields.hidden) entries.push_back({candidate.id, fields.name, candidate.path});
        }
    }
    return entries;
}

} // namespace tidra::sys
