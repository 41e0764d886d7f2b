#pragma once

#include "performance/StartupItem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidra::StartupItems {

// Moves one file (a link itself, never its target) to the Trash of the user whose home
// folder is `home`, only while it is unchanged since the list that showed it was read, at
// `listedAt` (ListedPins::begin). Nothing on success, else the reason for the user.
using Trash = std::function<std::optional<std::string>(const std::string& path, const std::string& home,
                                                       std::int64_t listedAt)>;

// The default Trash: through the cleaner, the file pinned as it is now (ListedPins) and moved
// only while it is that file, unchanged since `listedAt` ("written since the scan; it stays").
// A file that is no longer there is a failure: nothing was moved.
std::optional<std::string> moveToTrash(const std::string& path, const std::string& home, std::int64_t listedAt);

// Everything outside the home folder the startup list reads and removal uses; tests swap in
// fixture folders, a fake systemctl and a fake Trash.
struct Machine {
    std::string autostart = "/etc/xdg/autostart";
    // systemd's folders of user services set up for every user, and of system services.
    std::string userUnits = "/etc/systemd/user";
    std::string systemUnits = "/etc/systemd/system";
    // The folders of user units that packages and the administrator install, in the order of
    // systemd's user unit path after userUnits (systemd.unit(5)): where the unit an enabling
    // link names is found when the link itself leads nowhere.
    std::vector<std::string> packageUserUnits = {"/usr/local/share/systemd/user", "/usr/share/systemd/user",
                                                 "/usr/local/lib/systemd/user", "/usr/lib/systemd/user"};
    // ":"-separated folders where an autostart entry's bare command name is looked for
    // (the process's PATH by default).
    std::string searchPath = currentSearchPath();
    std::string systemctl = "/usr/bin/systemctl";
    Trash trash = moveToTrash;
    // The running user's home folder: `systemctl --user` reaches that user's session only, so
    // it runs only when the home is this one.
    std::string ownHome = currentHome();
    // dpkg's database ("status" and "info/<package>.list"): the units of the base system's
    // packages (priority required, important or standard) are not listed system-wide.
    std::string dpkgDatabase = "/var/lib/dpkg";
    // The session's desktops, as $XDG_CURRENT_DESKTOP names them ("ubuntu:GNOME"): an autostart
    // entry meant for other desktops only (OnlyShowIn=, NotShowIn=) is not started.
    std::string desktops = currentDesktops();

    static std::string currentSearchPath();
    static std::string currentHome();
    static std::string currentDesktops();
};

// Every startup item, in the order of the scopes, each scope's autostart entries before its
// services, files in byte order of their names, then the services enabled from elsewhere:
//   user:     <config>/autostart/*.desktop, <config>/systemd/user/*.service, where <config> is
//             sys::configFolder(home) ($XDG_CONFIG_HOME for the user's own home)
//   allUsers: autostart/*.desktop, userUnits/*.service, except those a user file of the same
//             name overrides: the desktop and systemd read only the user's (`overridesShared`)
//   both:     then a service enabled by a link in a "*.wants" folder of the scope's unit folder
//             whose unit file is in neither folder (a package's unit in /usr/lib/systemd/user,
//             enabled with `systemctl --user enable`): the item is the link, read through it
//             (or, when it leads nowhere, from the first unit of its name on the path of
//             <data>/systemd/user and `packageUserUnits`); a link whose unit is found nowhere,
//             left behind by a removed package, is an item of its own whose program is the
//             unit file it leads to, missing. For all users the base system's are left out, as
//             system-wide.
//   system:   the services a link in systemUnits/*.wants/ enables (read through the link),
//             except the base system's: those a base package of dpkg's database installed and
//             systemd's own ("systemd-*"); a unit file of the administrator's in systemUnits
//             always shows
// An autostart entry starts automatically by freedesktop's rules: not Hidden=, not turned off
// with X-GNOME-Autostart-enabled=false, meant for one of `machine.desktops` (OnlyShowIn=,
// NotShowIn=) and with its TryExec= program there; a TryExec= program that is gone is the
// entry's program, and makes it missing. A service starts automatically when a link in a
// "*.wants" folder next to it is named after it or leads to a file of its name (template
// instances); for the user's services and those for all users, the links of both folders count,
// as systemd reads both for each user. Its label is its Description=, with a
// template instance's specifiers filled in from its name ("Getty on %I" for getty@tty1 is
// "Getty on tty1"); where one cannot be filled in (a template itself), the unit's name without
// ".service". Its program is ExecStart='s (see `sys::SystemdUnit`); only an absolute program
// path that does not exist makes it missing. Folders that cannot be listed and files that
// cannot be read contribute nothing. Never fails.
std::vector<StartupItem> list(const std::string& home, const Machine& machine = {});

// Removes one leftover of the user's own. The item may be stale, so its file is read again and
// the program looked for again first. For a service in `machine.ownHome`,
// `systemctl --user disable --now -- <name>` runs first (at most 30 seconds; a service that was
// not enabled is fine, and a machine without systemctl has no session to stop it in; a session
// without a user service manager (or with a session bus that cannot start one), or a manager
// that has not loaded the unit, has nothing to
// stop, and a unit file systemctl does not find ($XDG_CONFIG_HOME elsewhere) nothing to
// disable: systemctl's failing only there is fine too); then the
// unit file (the user's own only, never an enabling link's target) and every "*.wants" link
// to it still there go to the Trash. For any other home
// only the files move: its units run in no session of ours. An autostart entry's file goes to
// the Trash. Returns nothing on success, else a message for the user:
//   "Only leftovers among your own startup items can be removed." when the item is not a user
//     leftover, its file is not directly in <config>/autostart (".desktop") or
//     <config>/systemd/user (".service") nor an enabling link directly in a "*.wants" folder
//     of the latter, the path holds "." or ".." components, or the file is a link leading out
//     of its folder (an enabling link leads elsewhere by its nature: it moves, never its
//     target), or it overrides a file for all users (looked for again); nothing is run or
//     moved,
//   "The startup file can no longer be read." / "Its program is there again, so it is no
//     longer a leftover." when the new look disagrees with the item; nothing is run or moved,
//   "systemctl did not stop and disable it: <its last words>" (the line of its refusal, without
//     its news of removed links, its hint or its lines about a missing manager; or "…: exit code N", "…: it did not finish in time") when
//     systemctl refused; nothing is moved,
//   or the Trash's reason (the service has already been disabled).
// Every file moves only while unchanged since the list that showed `item` was read (`listedAt`).
std::optional<std::string> removeLeftover(const StartupItem& item, const std::string& home, std::int64_t listedAt,
                                          const Machine& machine = {});

} // namespace tidra::StartupItems
