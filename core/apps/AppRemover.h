#pragma once

#include "apps/AppPins.h"
#include "apps/InstalledApps.h"
#include "cleanup/CleanReport.h"
#include "cleanup/PathGuard.h"
#include "platform/Outcome.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidra {

// Moves application bundles to the Trash for an uninstall. Every bundle is judged by the
// guard's app-bundle rule first and then moved as judged. Bundles the user lacks the right to
// move are handed, all together, to the `finder` fallback, which moves them with
// administrator rights. Apps installed the Linux ways leave as their kind allows (see
// uninstall). Whatever moves to the Trash moves only as pinned (AppPins) when the sheet was
// shown: its folder, reached from the home folder without following a link, and itself must
// still be those entries, just before the move and, where it landed, just after; an entry
// that is not is put back ("has changed since the scan"). A folder, which moves whole, goes
// only while nothing in it changed since the pin either. An immutable value; safe to use from
// several threads.
class AppRemover {
public:
    // Moves one (judged, resolved) path to the Trash; `trashed` learns where it landed when
    // this call moved it (left empty, the landing is not checked).
    using TrashMove = std::function<sys::Outcome(const std::string& path, std::string& trashed)>;
    // Moves the given paths to the Trash with administrator rights: nothing when it believes it
    // did, else a reason for the user. Its word is not trusted: the disk is checked afterwards.
    using AdminMove = std::function<std::optional<std::string>(const std::vector<std::string>& paths)>;
    // Uninstalls the user's Flatpak `id` from the per-user installation whose "app" folder is
    // `userFlatpaks`: nothing when the tool reports success, else a reason. Not trusted either.
    using FlatpakRemove = std::function<std::optional<std::string>(const std::string& id, const std::string& userFlatpaks)>;

    // Empty closures take the working defaults: the freedesktop Trash of the guard's home
    // folder, PrivilegedTrash (pkexec) into that Trash, and flatpakUninstall.
    explicit AppRemover(PathGuard guardian, TrashMove trash = {}, AdminMove finder = {}, FlatpakRemove flatpak = {});

    // Blocks, for as long as the password prompt is open too. `removed` counts the bundles that
    // went; failures come in path order, those of the fallback last. A bundle counts as removed
    // after the fallback only when it is truly gone; one that cannot be checked is a failure.
    // Each bundle moves only as `pins` holds it under its path as given.
    CleanReport remove(const std::vector<std::string>& paths, const AppPins::Pins& pins) const;

    // Uninstalls apps of every kind, reporting by app path. Bundles go as `remove` moves them
    // (their failures come last). An AppImage or a program goes to the Trash when the guard's
    // trash rule allows its path and it is one regular file, not a link and not this program;
    // a program with a folder goes as that whole folder, when it is a real folder (not a link)
    // that does not hold this program and nothing in it changed since its pin was read (then
    // all of it stays: "~/Tools/mytool stays with the program: notes.txt in it changed since
    // the scan").
    // A user's Flatpak goes through `flatpak` when its path is a Flatpak folder of a per-user
    // installation inside the home folder, and counts as removed only once that folder is
    // gone. The system's apps (packages, system-wide Flatpaks, Snaps) are never touched: each
    // is a failure naming the package manager that owns it. What moves to the Trash moves as
    // `pins` holds each app's main path (InstalledApp::mainPath).
    CleanReport uninstall(const std::vector<InstalledApp>& apps, const AppPins::Pins& pins) const;

    // Moves one leftover of an uninstalled app to the Trash, judged by the guard's trash rule
    // and moved only as `pin` holds it: done, missing when it is gone already, else failed. A
    // folder goes whole only while nothing in it changed since its pin was read; else all of it
    // stays ("GPUCache/data_1 in it changed since the scan").
    sys::Outcome trashLeftover(const std::string& path, const AppPins::Pin& pin) const;

    // Why the system's apps are left to their package managers ("Installed by the system's
    // package manager. Remove it there."); nothing for the kinds a user may remove.
    static std::optional<std::string> systemOwner(AppKind kind);

    // Runs `tool` uninstall --user --noninteractive <id> through the shell runner with
    // LinuxApps::uninstallLimit: nothing on success, else "flatpak could not be started", the
    // tool's trimmed error text, "timed out", or "exit code N".
    static std::optional<std::string> flatpakUninstall(const std::string& id, const std::string& userFlatpaks,
                                                       const std::string& tool = "/usr/bin/flatpak");

    // Whether a failed move means the user may not move the item (permission denied, operation
    // not permitted), so that administrator rights might do it.
    static bool isPermissionError(const sys::Outcome& outcome);

private:
    PathGuard guardian_;
    TrashMove trash_;
    AdminMove finder_;
    FlatpakRemove flatpak_;

    // The reason a folder stays, from what in it changed since its pin was read ("" for the
    // folder itself).
    using Stays = std::function<std::string(const std::string& changed)>;
    // The judged path moved as pinned. A folder moves only while nothing in it changed since the
    // pin was read, looked at before the move and once more where it landed (then it is put
    // back); `stays` words why it did not go.
    sys::Outcome movePinned(const std::string& judged, const AppPins::Pin& pin,
                            const Stays& stays = CleanReport::changedInFolder) const;
    std::optional<std::string> removeFile(const std::string& path, const AppPins::Pin& pin) const;
    std::optional<std::string> removeFolder(const std::string& path, const AppPins::Pin& pin) const;
    std::optional<std::string> removeFlatpak(const std::string& path) const;
};

} // namespace tidra
