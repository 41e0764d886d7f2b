#pragma once

#include "apps/InstalledApps.h"
#include "apps/LinuxApps.h"

#include <cstdint>
#include <optional>
#include <string>

// How much of the disk the system's apps take, as their package managers account for it. The
// listing knows such an app by its desktop entry, whose own few bytes say nothing of the app.
namespace tidra::SystemAppSizes {

// Where the package managers keep what they know; tests point them at fixtures.
struct Places {
    std::string dpkgQuery = "/usr/bin/dpkg-query";
    // snapd keeps each revision as "<snaps>/<name>_<revision>.snap" and mounts the current one
    // at "<mounts>/<name>/current", a link named by the revision.
    std::string snaps = "/var/lib/snapd/snaps";
    std::string snapMounts = "/snap";
};

// The package an app came in and what it takes. Several apps may share one (a program and its
// settings dialog, XTerm and UXTerm), so a total counts each package once.
struct Package {
    // "dpkg:<package>", "snap:<name>", or the Flatpak's active deployment folder.
    std::string name;
    std::int64_t bytes = 0;
    bool operator==(const Package&) const = default;
};

// The app's package: for a package's desktop entry, the package that owns the entry with
// dpkg-query's Installed-Size (KiB); for a Snap, its current revision's file; for a
// system-wide Flatpak, its active deployment, measured. Nothing for the other kinds, and
// whenever the manager cannot be asked or does not know the app: no figure beats a wrong one.
std::optional<Package> of(const InstalledApp& app, const Places& places = {}, const LinuxApps::Runner& run = Shell::run);

} // namespace tidra::SystemAppSizes
