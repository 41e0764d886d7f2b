#include "cleanup/Cleaner.h"

#include "cleanup/HeldOpen.h"
#include "fs/SizeScanner.h"
#include "platform/FileAccess.h"
#include "platform/NoFollow.h"
#include "platform/PathText.h"
#include "platform/SafeRemove.h"
#include "platform/Trash.h"

#include <cerrno>
#include <map>
#include <memory>
#include <utility>

namespace tidra {
namespace {

// The folder of measured entries, opened once from the home folder.
struct MeasuredFolder {
    MeasuredFolder(const std::string& home, const std::string& path) : folder(home, path), status(folder.status()) {}

    // Why none of its entries measured in `measured` may go; empty when they may.
    std::string refusal(const CleanupAction::Identity& measured) const {
        if (!folder.ok()) return folder.error();
        if (!status || status->device != measured.device || status->inode != measured.inode)
            return CleanReport::changedSinceScan;
        return "";
    }

    const sys::SafeRemove::Folder folder;
    const std::optional<sys::FileStatus> status;
    bool reported = false;
};

constexpr const char* kUnmeasured = "was not measured by the scan; rescan to clean it";

} // namespace

Cleaner::Cleaner(PathGuard guardian, Runner run) : guardian_(std::move(guardian)), run_(std::move(run)) {}

sys::SafeRemove::Reading Cleaner::readingOf(const MeasuredFolders& folders, std::int64_t readAt) {
    return {[&folders](std::uint64_t device, std::uint64_t inode) { return folders.contains({device, inode}); },
            readAt};
}

void Cleaner::noteStayed(const std::string& path, const sys::Outcome& outcome, CleanReport& report) {
    if (outcome.kept > 0) report.stayed.push_back({path, outcome.kept});
}

std::string Cleaner::toolFailure(const Shell::Output& output, const std::string& fallback) {
    if (output.timedOut) return "timed out after " + std::to_string(Cleaner::toolLimit.count()) + " s";
    std::string reason = output.errorText();
    return reason.empty() ? fallback : reason;
}

bool Cleaner::counted(const std::string& path, const sys::Outcome& outcome, CleanReport& report) {
    report.freedBytes += outcome.bytes;
    report.heldBytes += outcome.held;
    if (outcome.status == sys::Outcome::Status::failed) report.failures.push_back({path, outcome.reason});
    return outcome.status == sys::Outcome::Status::done;
}

bool Cleaner::handle(const std::string& path, Mode mode, CleanReport& report) const {
    // Judge and act on one and the same resolved path; a relative one is refused by the guard.
    const std::string judged = PathGuard::normalize(path);
    if (!judged.empty()) {
        // Only an entry known to be gone is skipped: one that cannot be examined is still there.
        const int error = sys::entryError(judged);
        if (error == ENOENT) return false;
        if (error != 0) {
            report.failures.push_back({path, sys::Outcome::errorText(error)});
            return false;
        }
    }
    // A path that does not normalize goes to the guard as it came, for the guard's reason.
    const std::string& asked = judged.empty() ? path : judged;
    const auto verdict = mode == Mode::remove ? guardian_.checkDelete(asked) : guardian_.checkTrash(asked);
    if (!verdict.isAllowed()) {
        report.failures.push_back({path, verdict.reason()});
        return false;
    }
    if (mode == Mode::remove) return counted(path, sys::SafeRemove::remove(judged), report);
    std::string trashed;
    return handleMove(path, judged, trashed, report);
}

void Cleaner::deleteMeasured(const CleanupAction::Delete& action, CleanReport& report) const {
    // The Trash's "files" and "info" hold every entry: each folder is opened once.
    std::map<std::string, std::unique_ptr<MeasuredFolder>> folders;
    // True when the entry is gone afterwards: removed here, or no longer there.
    const auto erase = [&](const std::string& path, const CleanupAction::Measured& measured) {
        const std::string judged = PathGuard::normalize(path);
        // Not there when measured: whatever stands there now was never shown. Gone while
        // nothing stands there, so a record whose entry went earlier goes too.
        if (!measured.entry.known()) return !judged.empty() && sys::entryError(judged) == ENOENT;
        if (const auto verdict = guardian_.checkDelete(judged.empty() ? path : judged); !verdict.isAllowed()) {
            report.failures.push_back({path, verdict.reason()});
            return false;
        }
        std::string parent, name;
        if (!sys::NoFollow::split(judged, parent, name)) return false;
        auto& folder = folders[parent];
        if (!folder) folder = std::make_unique<MeasuredFolder>(guardian_.rootOf(parent), parent);
        // A folder that went took its entries along.
        if (folder->folder.missing()) return true;
        if (auto refusal = folder->refusal(measured.folder); !refusal.empty()) {
            if (!std::exchange(folder->reported, true))
                report.failures.push_back({std::string(sys::PathText::parentFolder(path)), std::move(refusal)});
            return false;
        }
        const auto outcome = folder->folder.remove(name, measured.entry.device, measured.entry.inode,
                                                   readingOf(action.folders, measured.pinnedAt));
        noteStayed(path, outcome, report);
        if (counted(path, outcome, report) && outcome.kept == 0) ++report.removed;
        return outcome.status != sys::Outcome::Status::failed && outcome.kept == 0;
    };
    bool previousGone = false;
    for (std::size_t i = 0; i < action.paths.size(); ++i) {
        const auto measured = i < action.measured.size() ? action.measured[i] : CleanupAction::Measured{};
        // A record whose entry stayed is all that can put that entry back.
        if (measured.recordOfPrevious && !previousGone) continue;
        previousGone = erase(action.paths[i], measured);
    }
}

void Cleaner::emptyMeasured(const std::string& folder, const PinnedFolder& measured, const MeasuredFolders& folders,
                            CleanReport& report) const {
    const std::string judged = PathGuard::normalize(folder);
    if (judged.empty()) {
        report.failures.push_back({folder, guardian_.checkDelete(folder).reason()});
        return;
    }
    // Whatever stands there now was never measured, nor shown.
    if (!measured.identity.known()) return;
    const MeasuredFolder opened(guardian_.rootOf(judged), judged);
    if (opened.folder.missing()) return;
    if (auto refusal = opened.refusal(measured.identity); !refusal.empty()) {
        report.failures.push_back({folder, std::move(refusal)});
        return;
    }
    const auto listing = opened.folder.list();
    if (!listing.ok()) {
        report.failures.push_back({folder, listing.error});
        return;
    }
    // What came since is told apart entry by entry, on the status the removal itself reads.
    const auto reading = readingOf(folders, measured.readAt);
    std::int64_t kept = 0;
    for (const auto& name : listing.names) {
        const std::string shown = folder + "/" + name;
        const auto entry = opened.folder.statusOf(name);
        if (!entry) continue;
        if (opened.status && entry->device != opened.status->device) {
            report.failures.push_back({shown, "contains another volume"});
            continue;
        }
        if (const auto verdict = guardian_.checkDelete(judged + "/" + name); !verdict.isAllowed()) {
            report.failures.push_back({shown, verdict.reason()});
            continue;
        }
        const auto outcome = opened.folder.remove(name, entry->device, entry->inode, reading);
        kept += outcome.kept;
        if (counted(shown, outcome, report) && outcome.kept == 0) ++report.removed;
    }
    if (kept > 0) report.stayed.push_back({folder, kept});
}

void Cleaner::trashMeasured(const CleanupAction::Trash& action, CleanReport& report) const {
    for (std::size_t i = 0; i < action.paths.size(); ++i) {
        const auto& path = action.paths[i];
        const auto measured = i < action.measured.size() ? action.measured[i] : CleanupAction::Measured{};
        const std::string judged = PathGuard::normalize(path);
        if (const auto verdict = guardian_.checkTrash(judged.empty() ? path : judged); !verdict.isAllowed()) {
            report.failures.push_back({path, verdict.reason()});
            continue;
        }
        // Whatever stands there now was never measured, nor shown.
        if (!measured.entry.known()) continue;
        std::string trashed;
        handleMove(path, judged, trashed, report, &measured);
    }
}

bool Cleaner::handleMove(const std::string& path, const std::string& judged, std::string& trashed,
                         CleanReport& report, const CleanupAction::Measured* pin) const {
    // A pinned entry is checked on the folder opened for the move, just before it.
    const auto outcome = pin ? sys::Trash::move(judged, guardian_.home(), trashed,
                                                {pin->folder.device, pin->folder.inode, pin->entry.device,
                                                 pin->entry.inode, pin->pinnedAt})
                             : sys::Trash::move(judged, guardian_.home(), trashed);
    const bool moved = counted(path, outcome, report);
    if (moved) ++report.removed;
    // Only the entry this call moved, where it landed: a second mover of the same path finds
    // nothing to move and counts nothing.
    if (!trashed.empty()) report.trashedBytes += SizeScanner::measure({trashed}, [] { return false; }).bytes;
    return moved;
}

bool Cleaner::refuseUnmeasured(const std::vector<std::string>& paths, CleanReport& report) const {
    bool refused = false;
    const std::string realHome = sys::realPath(guardian_.home()).value_or(guardian_.home());
    for (const auto& path : paths) {
        // Where the kernel would act; a path that leads elsewhere is left to the guard's reason.
        const std::string judged = PathGuard::normalize(path);
        if (judged.empty() || (!sys::PathText::isAtOrInside(judged, guardian_.home()) &&
                               !sys::PathText::isAtOrInside(judged, realHome)))
            continue;
        report.failures.push_back({path, kUnmeasured});
        refused = true;
    }
    return refused;
}

void Cleaner::deleteContents(const std::string& folder, CleanReport& report) const {
    const std::string resolved = PathGuard::normalize(folder);
    if (resolved.empty()) {
        report.failures.push_back({folder, guardian_.checkDelete(folder).reason()});
        return;
    }
    if (sys::isSymbolicLink(folder)) {
        report.failures.push_back({folder, "is a symbolic link"});
        return;
    }
    // The names come from, and go from, the one folder opened here: a folder on the way swapped
    // for a link meanwhile can neither change the list nor lead a removal elsewhere.
    const sys::SafeRemove::Folder opened(resolved);
    const auto listing = opened.list();
    if (!listing.ok()) {
        report.failures.push_back({folder, listing.error});
        return;
    }
    for (const auto& name : listing.names) {
        const std::string shown = folder + "/" + name;
        if (const auto verdict = guardian_.checkDelete(resolved + "/" + name); !verdict.isAllowed())
            report.failures.push_back({shown, verdict.reason()});
        else if (counted(shown, opened.remove(name), report)) ++report.removed;
    }
}

CleanReport Cleaner::runTool(const CleanupAction::Run& action) const {
    CleanReport report;
    // A tool's removal cannot be counted entry by entry: its paths are measured around it.
    const auto measure = [&action] { return SizeScanner::measure(action.affects, [] { return false; }).bytes; };
    const auto before = action.affects.empty() ? 0 : measure();
    const HeldOpen held(action.affects);
    const auto output = run_(action.tool, action.arguments, {}, toolLimit);
    if (!output) report.failures.push_back({action.tool, "could not be started"});
    else if (!output->succeeded())
        report.failures.push_back({action.tool, toolFailure(*output, "exit code " + std::to_string(output->status))});
    else report.removed = 1;
    if (output && !action.affects.empty()) report.freedBytes = held.gainBetween(before, measure());
    return report;
}

bool Cleaner::isPinned(const CleanupAction& action) {
    if (const auto* a = std::get_if<CleanupAction::Delete>(&action.value)) return !a->measured.empty();
    if (const auto* a = std::get_if<CleanupAction::DeleteContents>(&action.value)) return !a->measured.empty();
    if (const auto* a = std::get_if<CleanupAction::Trash>(&action.value)) return !a->measured.empty();
    return true;
}

CleanReport Cleaner::perform(const CleanupAction& action) const {
    if (const auto* a = std::get_if<CleanupAction::Run>(&action.value)) return runTool(*a);
    if (const auto* a = std::get_if<CleanupAction::RemoveWorktree>(&action.value)) return removeWorktree(*a);
    CleanReport report;
    // What the scan never measured is not the person's to lose by a click: an action of home
    // paths that carries no pins goes nowhere.
    if (!isPinned(action) && refuseUnmeasured(action.paths(), report))
        return report;
    if (const auto* a = std::get_if<CleanupAction::Delete>(&action.value); a && !a->measured.empty()) {
        deleteMeasured(*a, report);
    } else if (a) {
        for (const auto& path : a->paths)
            if (handle(path, Mode::remove, report)) ++report.removed;
    } else if (const auto* a = std::get_if<CleanupAction::DeleteContents>(&action.value); a && !a->measured.empty()) {
        for (std::size_t i = 0; i < a->paths.size(); ++i)
            emptyMeasured(a->paths[i], i < a->measured.size() ? a->measured[i] : PinnedFolder{}, a->folders, report);
    } else if (a) {
        for (const auto& folder : a->paths) deleteContents(folder, report);
    } else if (const auto* a = std::get_if<CleanupAction::Trash>(&action.value); a && !a->measured.empty()) {
        trashMeasured(*a, report);
    } else if (a) {
        for (const auto& path : a->paths) handle(path, Mode::trash, report);
    }
    return report;
}

} // namespace tidra
