#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// This desktop's settings panel for one of the settings links a slowness finding carries
// (`SlownessCheck::spotlight`, `SlownessCheck::battery`) or for the programs that start with the
// session (`loginItems`). Pure: the program lookup is a parameter, so tests answer it from a table.
namespace tidra::SettingsPanel {

// The startup items' settings link, as the original platform names its Login Items pane.
inline constexpr std::string_view loginItems = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";

// A program (absolute path) and its arguments that open the panel.
struct Command {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const Command&) const = default;
};

// Whether an absolute path names a program that can run.
using IsProgram = std::function<bool(const std::string& path)>;

// The first way to open the panel that exists, looking for each program in the absolute folders
// of `searchPath` (":"-separated). File search and power: GNOME's `gnome-control-center
// search|power`, then KDE's `systemsettings` and `kcmshell6` with the file search
// (`kcm_baloofile`) or power (`kcm_powerdevilprofilesconfig`) module. Startup programs: GNOME's
// `gnome-session-properties`, Xfce's `xfce4-session-settings`, Cinnamon's `cinnamon-settings
// startup`, MATE's `mate-session-properties`, then KDE's `kcm_autostart` module. The ways of the
// desktop that `currentDesktop` (XDG_CURRENT_DESKTOP) names come first, a name of its list
// compared whole (sys::CurrentDesktops::includes). Nothing for an unknown
// link or when no such program exists: the button is hidden.
std::optional<Command> commandFor(std::string_view link, const std::string& searchPath,
                                  const std::string& currentDesktop, const IsProgram& isProgram);

// `commandFor` with this process's PATH and XDG_CURRENT_DESKTOP and an executable-file check.
std::optional<Command> commandFor(std::string_view link);

} // namespace tidra::SettingsPanel
