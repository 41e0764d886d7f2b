/*
 * Finds the pids the desktop session depends on. Facts::live takes this process's pid, its session
 * leader and the socket paths its environment names, through socketsOf. listeningInodes turns
 * those paths into the inodes of listening sockets found in net/unix. A process becomes a seed
 * when isSessionName knows its name or it holds one of those inodes. Each seed's whole parent
 * chain, plus `self` and the session leader, forms the result. Tracker::read gives the same
 * result, but remembers each process's seed verdict until the socket inodes change.
 */
#include "performance/SessionProcesses.h"

#include "platform/PathText.h"
#include "platform/ProcReader.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

// The process's own environment, a null-terminated array of "KEY=value" strings, walked by
// ownEnvironment.
extern char** environ;

namespace tidra::SessionProcesses {
namespace {

// Caps one parent walk at 64 stat reads, whatever chain the proc files show.
constexpr int kMaxAncestors = 64;
// __SO_ACCEPTCON in the Flags column of net/unix: the socket listens.
constexpr unsigned long kListening = 0x10000;

// A missing key reads as an empty string, so callers treat absent and empty the same way.
std::string valueOf(const std::map<std::string, std::string>& environment, const std::string& key) {
    const auto found = environment.find(key);
    return found == environment.end() ? std::string() : found->second;
}

// ":1", ":1.0" and "unix:1" are this machine's display 1; "host:1" is another machine's.
void addDisplay(std::vector<std::string>& out, std::string_view display) {
    // Dropping "unix" leaves ":1", so the colon test below covers both forms; "host:1", and an
    // empty display, fail that test and add nothing.
    if (display.starts_with("unix:")) display.remove_prefix(4);
    if (!display.starts_with(':')) return;
    display.remove_prefix(1);
    // ":1.0" becomes "1.0" and is cut at the screen number to "1".
    display = display.substr(0, display.find('.'));
    unsigned number = 0;
    const auto [end, error] = std::from_chars(display.data(), display.data() + display.size(), number);
    // Rejects ":" with no number and trailing text such as ":1x".
    if (error != std::errc() || end != display.data() + display.size()) return;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    out.push_back(path);
    // Both the path and its "@" abstract twin are added, since net/unix lists an abstract socket
    // with a leading "@" and either may be the one listening.
    out.push_back("@" + path);
}

// "unix:path=/run/user/1000/bus;unix:abstract=/tmp/dbus-x,guid=..." names two sockets.
void addBus(std::vector<std::string>& out, std::string_view addresses) {
    while (!addresses.empty()) {
        std::string_view address = addresses.substr(0, addresses.find(';'));
        // The last address has no ';', and std::min keeps the removal within the view.
        addresses.remove_prefix(std::min(addresses.size(), address.size() + 1));
        // Other transports, such as "tcp:", name no socket here and are skipped.
        if (!address.starts_with("unix:")) continue;
        address.remove_prefix(5);
        while (!address.empty()) {
            const std::string_view pair = address.substr(0, address.find(','));
            address.remove_prefix(std::min(address.size(), pair.size() + 1));
            // Other pairs, such as "guid=", are ignored.
            if (pair.starts_with("path=")) out.emplace_back(pair.substr(5));
            if (pair.starts_with("abstract=")) out.push_back("@" + std::string(pair.substr(9)));
        }
    }
}

std::map<std::string, std::string> ownEnvironment() {
    std::map<std::string, std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto equals = text.find('=');
        // Entries without '=' are skipped; for a repeated key emplace keeps the first value.
        if (equals != std::string_view::npos) out.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return out;
}

// One line of net/unix: "Num RefCount Protocol Flags Type St Inode [Path]".
struct UnixRow {
    unsigned long flags = 0;
    std::uint64_t inode = 0;
    std::string_view path;
};

// The header line fails here because its Inode column is not a number. Flags parse in base 16, so
// "00010000" gives 0x10000.
std::optional<UnixRow> parseRow(std::string_view line) {
    std::array<std::string_view, 8> fields{};
    std::size_t count = 0;
    while (count < fields.size() && !line.empty()) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        // The path is the rest of the line: it may hold spaces.
        const auto stop = count == 7 ? line.size() : std::min(line.find(' '), line.size());
        fields[count++] = line.substr(0, stop);
        line.remove_prefix(stop);
    }
    // Unnamed sockets have no Path column, give seven fields and are dropped.
    if (count < 8) return std::nullopt;
    UnixRow row;
    const auto flags = fields[3];
    const auto inode = fields[6];
    if (std::from_chars(flags.data(), flags.data() + flags.size(), row.flags, 16).ec != std::errc() ||
        std::from_chars(inode.data(), inode.data() + inode.size(), row.inode).ec != std::errc())
        return std::nullopt;
    row.path = fields[7];
    return row;
}

std::string nameOf(const sys::ProcReader& reader, pid_t pid) {
    // The executable's last path component comes first, then the kernel's comm; an empty name
    // matches nothing in isSessionName.
    if (const auto path = reader.executable(pid)) return std::string(sys::PathText::lastComponent(*path));
    const auto stat = reader.stat(pid);
    return stat ? stat->comm : std::string();
}

// Whether the session stands on the process: its name says so, or it holds one of these
// sockets.
bool isSeed(const sys::ProcReader& reader, pid_t pid, const std::set<std::uint64_t>& inodes) {
    // The name test comes first, since reading a process's descriptors costs more; with no session
    // inodes the descriptors are never read.
    if (isSessionName(nameOf(reader, pid))) return true;
    if (inodes.empty()) return false;
    const auto held = reader.socketInodes(pid);
    return std::any_of(held.begin(), held.end(), [&](std::uint64_t inode) { return inodes.count(inode) != 0; });
}

void addWithAncestors(const sys::ProcReader& reader, pid_t pid, std::set<pid_t>& out) {
    for (int moves = 0; pid >= 1 && moves < kMaxAncestors; ++moves) {
        // Seeds often share ancestors, so the walk stops at the first pid already added.
        if (!out.insert(pid).second) return;  // the rest of the chain is in already
        const auto stat = reader.stat(pid);
        // Stops on an unreadable stat, such as a process that has ended, or a process that is its
        // own parent. For example, seed 2345 with parent 1200, whose parent is 1, adds 2345, 1200
        // and 1; init's parent 0 then fails the pid >= 1 test.
        if (!stat || stat->parent == pid) return;
        pid = stat->parent;
    }
}

// The seeds with every ancestor of each, and the facts' own.
std::set<pid_t> withAncestors(const sys::ProcReader& reader, std::set<pid_t> seeds, const Facts& facts) {
    // Default Facts hold 0 for both, and the pid >= 1 test adds nothing for them.
    seeds.insert(facts.self);
    seeds.insert(facts.sessionLeader);
    std::set<pid_t> out;
    for (const pid_t seed : seeds) addWithAncestors(reader, seed, out);
    return out;
}

std::set<std::uint64_t> sessionInodes(const sys::ProcReader& reader, const Facts& facts) {
    // A missing net/unix reads as empty text, which yields no inodes.
    return listeningInodes(reader.file("net/unix").value_or(""), facts.sockets);
}

} // namespace

Facts Facts::live() {
    Facts facts;
    facts.self = ::getpid();
    // getsid(0) is the session of the calling process.
    facts.sessionLeader = ::getsid(0);
    facts.sockets = socketsOf(ownEnvironment());
    return facts;
}

std::vector<std::string> socketsOf(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> out;
    addDisplay(out, valueOf(environment, "DISPLAY"));
    if (const auto wayland = valueOf(environment, "WAYLAND_DISPLAY"); !wayland.empty()) {
        const auto runtime = valueOf(environment, "XDG_RUNTIME_DIR");
        // A path is used as it stands. A bare name is joined to the runtime folder, so "wayland-0"
        // under "/run/user/1000" gives "/run/user/1000/wayland-0". Without a runtime folder it is
        // dropped.
        if (wayland.starts_with('/')) out.push_back(wayland);
        else if (!runtime.empty()) out.push_back(runtime + "/" + wayland);
    }
    addBus(out, valueOf(environment, "DBUS_SESSION_BUS_ADDRESS"));
    if (const auto agent = valueOf(environment, "SSH_AUTH_SOCK"); !agent.empty()) out.push_back(agent);
    return out;
}

std::set<std::uint64_t> listeningInodes(std::string_view unixTable, const std::vector<std::string>& paths) {
    std::set<std::uint64_t> out;
    while (!unixTable.empty()) {
        const std::string_view line = unixTable.substr(0, unixTable.find('\n'));
        unixTable.remove_prefix(std::min(unixTable.size(), line.size() + 1));
        const auto row = parseRow(line);
        // Keeps only rows flagged listening that have a nonzero inode; paths must match the socket
        // text exactly.
        if (!row || !(row->flags & kListening) || row->inode == 0) continue;
        if (std::find(paths.begin(), paths.end(), row->path) != paths.end()) out.insert(row->inode);
    }
    return out;
}

// A one-shot reading that looks at every pid's name, and at its descriptors when there are inodes,
// with nothing remembered.
std::set<pid_t> read(const sys::ProcReader& reader, const Facts& facts) {
    const auto inodes = sessionInodes(reader, facts);
    std::set<pid_t> seeds;
    for (const pid_t pid : reader.pids())
        if (isSeed(reader, pid, inodes)) seeds.insert(pid);
    return withAncestors(reader, std::move(seeds), facts);
}

std::set<pid_t> Tracker::read(const sys::ProcReader& reader, const Facts& facts, const std::vector<Running>& running) {
    auto inodes = sessionInodes(reader, facts);
    // A changed inode set may belong to any process, so every earlier verdict is discarded.
    if (inodes != inodes_) {
        looked_.clear();
        inodes_ = std::move(inodes);
    }
    // Built only from `running`, so ended processes drop out. A reused pid has a different start
    // time and is looked at afresh.
    std::map<Running, bool> looked;
    std::set<pid_t> seeds;
    for (const auto& process : running) {
        const auto found = looked_.find(process);
        // A remembered verdict costs no file reads; an unseen process gets its name, and possibly
        // its descriptors, read once.
        const bool seed = found != looked_.end() ? found->second : isSeed(reader, process.pid, inodes_);
        looked.emplace(process, seed);
        if (seed) seeds.insert(process.pid);
    }
    looked_ = std::move(looked);
    return withAncestors(reader, std::move(seeds), facts);
}

bool isSessionName(std::string_view name) {
    // std::less<> lets count() take a string_view without building a std::string.
    static const std::set<std::string, std::less<>> names = {
        // Display servers.
        "Xorg", "X", "Xwayland", "Xvfb", "Xvnc", "Xtigervnc", "Xephyr", "Xnest", "Xtightvnc", "Xvnc4",
        // Desktop shells, session managers and their starters.
        "gnome-shell", "plasmashell", "cinnamon", "gnome-session", "gnome-session-binary", "gnome-session-service",
        "xfce4-session", "lxsession", "lxqt-session", "mate-session", "ksmserver", "cinnamon-session",
        "startplasma-x11", "startplasma-wayland", "plasma_session", "xinit", "startx", "x-session-manager",
        "openbox-session", "startlxde", "startxfce4", "budgie-desktop", "xdg-desktop-portal",
        // Sound and the service manager.
        "pipewire", "pipewire-pulse", "wireplumber", "pulseaudio", "systemd", "init",
        // Window managers and compositors.
        "openbox", "mutter", "metacity", "marco", "muffin", "xfwm4", "compiz", "i3", "sway", "awesome", "fluxbox",
        "icewm", "bspwm", "herbstluftwm", "xmonad", "fvwm", "fvwm3", "enlightenment", "weston", "labwc", "wayfire",
        "Hyprland", "picom", "compton", "river", "niri", "dwm", "jwm", "twm", "cage", "gamescope", "kwin",
        // Screen lockers.
        "xscreensaver", "light-locker", "i3lock", "swaylock", "xsecurelock", "slock", "xss-lock", "xautolock",
        "gnome-screensaver", "kscreenlocker_greet", "xfce4-screensaver", "mate-screensaver", "cinnamon-screensaver",
        "swayidle", "hypridle", "hyprlock",
        // Keyring agents and the ssh and gpg agents.
        "gnome-keyring-daemon", "kwalletd5", "kwalletd6", "ksecretd", "ssh-agent", "gpg-agent",
        // Notification daemons.
        "dunst", "mako", "notify-osd", "xfce4-notifyd", "notification-daemon", "lxqt-notificationd", "swaync",
        "mate-notification-daemon",
        // Panels and tray hosts.
        "stalonetray", "trayer", "xfce4-panel", "lxpanel", "lxqt-panel", "mate-panel", "gnome-panel", "tint2",
        "polybar", "waybar", "budgie-panel", "snixembed"};
    // The patterns catch variants: "kwin_wayland" by prefix, "dbus-daemon" and "dbus-broker" by
    // "dbus-", and any name containing "polkit" or "policykit".
    return names.count(name) != 0 || name.starts_with("kwin_") || name.starts_with("dbus-") ||
           name.find("polkit") != std::string_view::npos || name.find("policykit") != std::string_view::npos;
}

} // namespace tidra::SessionProcesses
