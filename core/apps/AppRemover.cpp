/*
 * Carries out AppRemover's removals. Each path is judged by the PathGuard, normalized, and moved
 * to the Trash through movePinned, which compares it with its pin before the move and again where
 * it landed, and puts it back when they differ. remove takes bundles and hands those refused for
 * lack of permission to the administrator closure in one call, then checks the disk itself.
 * uninstall sends AppImages and programs through removeFile or removeFolder, user Flatpaks through
 * the flatpak closure, and gives the system kinds only a reason; bundles go through remove last.
 */
#include "apps/AppRemover.h"

#include "apps/FlatpakApps.h"
#include "apps/LinuxApps.h"
#include "apps/PrivilegedTrash.h"
#include "cleanup/CleanReport.h"
#include "platform/FileAccess.h"
#include "platform/NoFollow.h"
#include "platform/PathText.h"
#include "platform/Trash.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tidra {
namespace {

// Nothing when the path is truly gone; otherwise why it still counts as present.
std::optional<std::string> stillThere(const std::string& path, const std::string& fallbackReason) {
    struct stat st {};
    // lstat does not follow links, so a dangling link still counts as present. Any failure other
    // than ENOENT or ENOTDIR means the path cannot be checked; it then counts as present, with the
    // system's error text.
    if (::lstat(path.c_str(), &st) == 0) return fallbackReason;
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return sys::Outcome::errorText(errno);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Puts what the Trash took back where it stood, and drops its record; false when it could not
// go back (then it stays in the Trash, with its record).
bool putBack(const std::string& trashed, const std::string& judged) {
    const std::string files(sys::PathText::parentFolder(trashed));
    // Uses the Trash layout: "<trash>/files/Foo.app" has its record at
    // "<trash>/info/Foo.app.trashinfo".
    const std::string record = std::string(sys::PathText::parentFolder(files)) + "/info/" +
                               std::string(sys::PathText::lastComponent(trashed)) + ".trashinfo";
    std::string parent, name;
    // The judged path's parent is opened through NoFollow. When the path cannot be split, the
    // descriptor holds -EINVAL, so the put-back fails.
    const sys::UniqueFd folder(sys::NoFollow::split(judged, parent, name) ? sys::NoFollow::openFolder(parent, O_PATH)
                                                                          : -EINVAL);
    // RENAME_NOREPLACE leaves whatever now stands at the old path untouched; the entry then stays
    // in the Trash with its record.
    if (!folder.ok() || ::renameat2(AT_FDCWD, trashed.c_str(), folder.fd, name.c_str(), RENAME_NOREPLACE) != 0)
        return false;
    ::unlink(record.c_str());
    return true;
}

std::optional<std::string> failureOf(const sys::Outcome& outcome) {
    if (outcome.status == sys::Outcome::Status::done) return std::nullopt;
    // A missing entry reports as "not there any more"; any other failure keeps its own reason.
    return outcome.status == sys::Outcome::Status::missing ? "not there any more" : outcome.reason;
}

AppPins::Pin pinOf(const AppPins::Pins& pins, const std::string& path) {
    const auto found = pins.find(path);
    // A path with no pin gets a default Pin, which AppPins then judges.
    return found == pins.end() ? AppPins::Pin{} : found->second;
}

} // namespace

AppRemover::AppRemover(PathGuard guardian, TrashMove trash, AdminMove finder, FlatpakRemove flatpak)
    : guardian_(std::move(guardian)), trash_(std::move(trash)), finder_(std::move(finder)), flatpak_(std::move(flatpak)) {
    // Each default closure holds its own copy of the guard's home folder.
    const std::string home = guardian_.home();
    if (!trash_)
        trash_ = [home](const std::string& path, std::string& trashed) { return sys::Trash::move(path, home, trashed); };
    if (!finder_)
        finder_ = [home](const std::vector<std::string>& paths) { return PrivilegedTrash::move(paths, home); };
    if (!flatpak_)
        flatpak_ = [](const std::string& id, const std::string& userFlatpaks) { return flatpakUninstall(id, userFlatpaks); };
}

bool AppRemover::isPermissionError(const sys::Outcome& outcome) {
    // The Trash reports a refused system call by the system's own text for its error number.
    return outcome.status == sys::Outcome::Status::failed &&
           (outcome.reason == sys::Outcome::errorText(EACCES) || outcome.reason == sys::Outcome::errorText(EPERM));
}

sys::Outcome AppRemover::movePinned(const std::string& judged, const AppPins::Pin& pin, const Stays& stays) const {
    const std::string home = guardian_.home();
    // The pin must still match before anything moves; if it does not, that outcome is returned
    // unchanged.
    if (auto now = AppPins::check(home, judged, pin); now.status != sys::Outcome::Status::done) return now;
    // A folder moves whole, so what came into it since the sheet, maybe the person's, would go
    // along unseen: then none of it goes.
    const bool folder = sys::isDirectoryNoFollow(judged);
    if (folder)
        if (auto changed = AppPins::changedInside(home, judged, pin)) return sys::Outcome::failed(stays(*changed));
    std::string trashed;
    auto outcome = trash_(judged, trashed);
    // A failed move, or one that did not say where it landed, is returned as is, with no landing
    // check.
    if (outcome.status != sys::Outcome::Status::done || trashed.empty()) return outcome;
    // Another entry took the pinned one's place between the look and the move.
    if (!AppPins::holds(trashed, pin))
        return sys::Outcome::failed(putBack(trashed, judged) ? std::string(CleanReport::changedSinceScan)
                                                              : std::string(CleanReport::changedSinceScan) +
                                                                    "; what stood in its place is in the Trash");
    // What came while it was looked through is found where it landed.
    const auto changed = folder ? AppPins::changedInside(guardian_.rootOf(trashed), trashed, pin, true) : std::nullopt;
    if (!changed) return outcome;
    const std::string why = stays(*changed);
    // When the folder cannot go back, the reason says that it is in the Trash.
    return sys::Outcome::failed(putBack(trashed, judged) ? why : why + "; it is in the Trash");
}

sys::Outcome AppRemover::trashLeftover(const std::string& path, const AppPins::Pin& pin) const {
    const std::string judged = PathGuard::normalize(path);
    // normalize may give an empty path; the guard then judges the path as given.
    const auto verdict = guardian_.checkTrash(judged.empty() ? path : judged);
    if (!verdict.isAllowed()) return sys::Outcome::failed(verdict.reason());
    return movePinned(judged, pin);
}

CleanReport AppRemover::remove(const std::vector<std::string>& paths, const AppPins::Pins& pins) const {
    CleanReport report;
    std::vector<std::string> forFinder;
    std::vector<std::string> asGiven;
    for (const auto& path : paths) {
        const auto verdict = guardian_.checkTrashApp(path);
        if (!verdict.isAllowed()) {
            report.failures.push_back({path, verdict.reason()});
            continue;
        }
        const std::string judged = PathGuard::normalize(path);
        // The pin is looked up under the path as given, not the normalized one.
        const auto outcome = movePinned(judged, pinOf(pins, path));
        if (outcome.status == sys::Outcome::Status::done) {
            ++report.removed;
        } else if (isPermissionError(outcome)) {
            // These two lists run in parallel: the same index holds the judged path that is moved
            // and the given path that is reported.
            forFinder.push_back(judged);
            asGiven.push_back(path);
        } else {
            // A bundle another removal took first is not this removal's to count.
            report.failures.push_back({path, *failureOf(outcome)});
        }
    }
    if (forFinder.empty()) return report;
    // One call handles all of them. When it names no reason, this fixed text is given for each
    // bundle still present.
    const std::string reason = finder_(forFinder).value_or("the file manager did not move it to the Trash");
    for (std::size_t i = 0; i < forFinder.size(); ++i) {
        // Only the disk decides. If the closure reports success but a bundle still exists, that
        // bundle fails with the fixed text.
        if (auto why = stillThere(forFinder[i], reason)) report.failures.push_back({asGiven[i], *why});
        else ++report.removed;
    }
    return report;
}

} // namespace tidra

namespace tidra {

std::optional<std::string> AppRemover::flatpakUninstall(const std::string& id, const std::string& userFlatpaks,
                                                        const std::string& tool) {
    // "--user" with the per-user environment limits the uninstall to the user's own installation,
    // and the limit bounds how long it may run.
    const auto output = Shell::run(tool, {"uninstall", "--user", "--noninteractive", id},
                                   LinuxApps::flatpakEnvironment(userFlatpaks), LinuxApps::uninstallLimit);
    if (!output) return "flatpak could not be started";
    if (output->succeeded()) return std::nullopt;
    if (output->timedOut) return "flatpak did not finish in time";
    const auto reason = output->errorText();
    // For example, exit status 1 with no error text gives "exit code 1".
    return reason.empty() ? "exit code " + std::to_string(output->status) : reason;
}

std::optional<std::string> AppRemover::systemOwner(AppKind kind) {
    switch (kind) {
    case AppKind::systemPackage: return "Installed by the system's package manager. Remove it there.";
    case AppKind::systemFlatpak: return "Installed with Flatpak for every user. Remove it with Flatpak.";
    case AppKind::snap: return "Installed as a Snap. Remove it with snap.";
    // Bundles, AppImages, programs and user Flatpaks get nothing here.
    default: return std::nullopt;
    }
}

std::optional<std::string> AppRemover::removeFile(const std::string& path, const AppPins::Pin& pin) const {
    const auto verdict = guardian_.checkTrash(path);
    if (!verdict.isAllowed()) return verdict.reason();
    const std::string judged = PathGuard::normalize(path);
    // isRegularFile uses lstat, so a link or a folder is refused.
    if (!isRegularFile(judged)) return "not a single file, or a symbolic link";
    if (judged == PathGuard::runningExecutable()) return "Tidra itself";
    return failureOf(movePinned(judged, pin));
}

std::optional<std::string> AppRemover::removeFolder(const std::string& path, const AppPins::Pin& pin) const {
    const auto verdict = guardian_.checkTrash(path);
    if (!verdict.isAllowed()) return verdict.reason();
    const std::string judged = PathGuard::normalize(path);
    if (!sys::isDirectoryNoFollow(judged)) return "not a folder, or a symbolic link";
    // A folder that holds the running program stays.
    if (PathGuard::runningExecutable().starts_with(judged + "/")) return "Tidra itself";
    // The sheet showed the folder as the program's alone: anything written into it since may be
    // the person's, so then all of it stays, the program with it.
    const std::string home = guardian_.home();
    // With home "/home/u", "/home/u/Tools/x" shows as "~/Tools/x"; a path outside the home shows
    // in full.
    const std::string shown = judged.starts_with(home + "/") ? "~" + judged.substr(home.size()) : judged;
    return failureOf(movePinned(judged, pin, [&](const std::string& changed) {
        return shown + CleanReport::staysWithProgram + CleanReport::changedInFolder(changed);
    }));
}

std::optional<std::string> AppRemover::removeFlatpak(const std::string& path) const {
    const auto verdict = guardian_.checkTrash(path);
    if (!verdict.isAllowed()) return verdict.reason();
    const std::string judged = PathGuard::normalize(path);
    const std::string installation(sys::PathText::parentFolder(judged));
    const std::string id(sys::PathText::lastComponent(judged));
    // Only "<installation>/app/<id>" of a per-user installation ("…/flatpak/app").
    if (!installation.ends_with("/flatpak/app") || !FlatpakApps::isAppID(id)) return "not a Flatpak of your own";
    // With an empty fallback, a gone "current" gives "not there any more". A present or
    // uncheckable one lets the removal go on.
    if (!stillThere(judged + "/current", {})) return "not there any more";
    if (!sys::isDirectoryNoFollow(judged)) return "not a Flatpak of your own";
    const auto reason = flatpak_(id, installation);
    // The tool's answer is not trusted: success counts only once "current" is gone; otherwise the
    // tool's reason or a fixed text is given.
    if (auto why = stillThere(judged + "/current", reason.value_or("flatpak did not uninstall it"))) return why;
    return std::nullopt;
}

CleanReport AppRemover::uninstall(const std::vector<InstalledApp>& apps, const AppPins::Pins& pins) const {
    CleanReport report;
    std::vector<std::string> bundles;
    for (const auto& app : apps) {
        std::optional<std::string> failure;
        switch (app.kind) {
        // Bundles are set aside and go together through remove, after every other app.
        case AppKind::bundle: bundles.push_back(app.path); continue;
        case AppKind::appImage: failure = removeFile(app.path, pinOf(pins, app.path)); break;
        case AppKind::program:
            // A program with a folder goes by that folder and its pin, but any failure is still
            // reported under app.path.
            failure = app.folder.empty() ? removeFile(app.path, pinOf(pins, app.path))
                                         : removeFolder(app.folder, pinOf(pins, app.folder));
            break;
        case AppKind::flatpak: failure = removeFlatpak(app.path); break;
        // The remaining kinds (system Flatpak, Snap, system package) are left untouched and get
        // systemOwner's reason.
        default: failure = systemOwner(app.kind); break;
        }
        if (failure) report.failures.push_back({app.path, *failure});
        else ++report.removed;
    }
    if (bundles.empty()) return report;
    // The bundles' failures are added after those of every other kind.
    auto moved = remove(bundles, pins);
    report.removed += moved.removed;
    report.failures.insert(report.failures.end(), moved.failures.begin(), moved.failures.end());
    return report;
}

} // namespace tidra
