/*
 * Chooses the command that opens this desktop's settings panel for a settings link. A fixed table
 * lists the candidate programs per link; the current desktop's entries are moved to the front, and
 * each program is looked up along the search path. The first one found becomes the command. The
 * one-argument overload supplies this process's PATH, its desktop list and a stat/access check.
 */
#include "performance/SettingsPanel.h"

#include "performance/SlownessCheck.h"
#include "platform/CurrentDesktops.h"
#include "platform/SearchPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tidra::SettingsPanel {
namespace {

struct Way {
    // As XDG_CURRENT_DESKTOP names it (Cinnamon as "X-Cinnamon").
    std::string_view desktop;
    std::string_view program;
    // None when the program opens the panel by itself.
    std::string_view argument;
};

// GNOME names its panels; KDE opens a module in its settings app or on its own; the others'
// startup panels are programs of their own.
std::vector<Way> waysFor(std::string_view link) {
    const auto gnomeAndKde = [](std::string_view gnome, std::string_view kde) {
        return std::vector<Way>{{"GNOME", "gnome-control-center", gnome}, {"KDE", "systemsettings", kde},
                                {"KDE", "kcmshell6", kde}};
    };
    if (link == SlownessCheck::spotlight) return gnomeAndKde("search", "kcm_baloofile");
    if (link == SlownessCheck::battery) return gnomeAndKde("power", "kcm_powerdevilprofilesconfig");
    if (link == loginItems)
        return {{"GNOME", "gnome-session-properties", {}}, {"XFCE", "xfce4-session-settings", {}},
                {"X-Cinnamon", "cinnamon-settings", "startup"},  {"MATE", "mate-session-properties", {}},
                {"KDE", "systemsettings", "kcm_autostart"},     {"KDE", "kcmshell6", "kcm_autostart"}};
    // Any other link has no ways, so commandFor returns nothing for it.
    return {};
}

std::optional<std::string> find(std::string_view program, const std::string& searchPath, const IsProgram& isProgram) {
    // Folders are tried in search-path order; the first folder whose joined path isProgram accepts
    // wins.
    for (const auto& folder : sys::SearchPath::folders(searchPath))
        if (const std::string path = folder + "/" + std::string(program); isProgram(path)) return path;
    return std::nullopt;
}

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    // A directory with execute permission fails S_ISREG; access tests execute rights for the
    // process's real user.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<Command> commandFor(std::string_view link, const std::string& searchPath,
                                  const std::string& currentDesktop, const IsProgram& isProgram) {
    auto ways = waysFor(link);
    // The current desktop's ways move to the front, and the partition is stable, so table order
    // holds in each half. On KDE, login items try systemsettings, then kcmshell6, then GNOME's
    // program onward.
    std::stable_partition(ways.begin(), ways.end(), [&](const Way& way) {
        return sys::CurrentDesktops::includes(currentDesktop, way.desktop);
    });
    for (const auto& way : ways)
        if (auto program = find(way.program, searchPath, isProgram)) {
            if (way.argument.empty()) return Command{*program, {}};
            return Command{*program, {std::string(way.argument)}};
        }
    return std::nullopt;
}

std::optional<Command> commandFor(std::string_view link) {
    return commandFor(link, sys::SearchPath::current(), sys::CurrentDesktops::current(), isExecutableFile);
}

} // namespace tidra::SettingsPanel
