// Removing a linked git worktree: git is asked only what it knows, and the files go through one
// descriptor of the folder that was checked, never by a path that git, or we, would look up
// again.
#include "cleanup/Cleaner.h"

#include "platform/MountTable.h"
#include "platform/NoFollow.h"
#include "platform/PathText.h"
#include "platform/SafeRemove.h"
#include "projects/GitCommand.h"
#include "projects/WorktreeVerdict.h"

#include <string_view>

namespace tidra {
namespace {

bool liesInsideWorktree(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool sameFolder(const std::optional<sys::FileStatus>& a, const std::optional<sys::FileStatus>& b) {
    return a && b && a->device == b->device && a->inode == b->inode;
}

bool isEntry(const std::optional<sys::FileStatus>& status, std::uint64_t device, std::uint64_t inode) {
    return status && status->device == device && status->inode == inode;
}

constexpr const char* kChanged = CleanReport::changedSinceScan;

// Why the open worktree folder is not the one the scan saw, or no longer stands in the folder
// the scan saw it in; empty when it is, or when the action does not say what the scan saw.
std::string worktreeChangedSinceScan(const sys::SafeRemove::Folder& worktree,
                                     const CleanupAction::RemoveWorktree& action, const std::string& home,
                                     const std::string& judged) {
    if (!worktree.ok()) return worktree.error();
    // A pinned worktree that was not there when pinned matches no folder.
    if (action.device == 0 && action.inode == 0 && action.pinnedAt == 0) return "";
    if (!isEntry(worktree.status(), action.device, action.inode)) return kChanged;
    if (!action.folder.known()) return "";
    const sys::SafeRemove::Folder holder(home, std::string(sys::PathText::parentFolder(judged)));
    return isEntry(holder.status(), action.folder.device, action.folder.inode) ? "" : kChanged;
}

} // namespace

std::optional<Shell::Output> Cleaner::git(const std::vector<std::string>& arguments) const {
    // No optional locks: the questions only read, and must not disturb the user's own git.
    return run_("/usr/bin/git", arguments, {{"GIT_OPTIONAL_LOCKS", "0"}, {"GIT_TERMINAL_PROMPT", "0"}}, toolLimit);
}

std::vector<std::pair<std::string, std::string>> Cleaner::entriesToClear(const CleanupAction::RemoveWorktree& action,
                                                                         const std::string& judged) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Only what lies in the worktree, wherever ".." or links in the entry lead.
    for (const auto& entry : action.clearFirst) {
        const std::string normalized = PathGuard::normalize(entry);
        if (liesInsideWorktree(normalized, judged)) entries.emplace_back(entry, normalized.substr(judged.size() + 1));
    }
    return entries;
}

bool Cleaner::removeMeasuredBelow(const sys::SafeRemove::Folder& base, const std::string& relative,
                                  const std::string& shown, const sys::SafeRemove::Reading& reading,
                                  CleanReport& report) const {
    const auto slash = relative.rfind('/');
    const std::string name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    const sys::SafeRemove::Folder holder(base, slash == std::string::npos ? "" : relative.substr(0, slash));
    if (holder.missing()) return true;
    if (!holder.ok()) {
        report.failures.push_back({shown, holder.error()});
        return false;
    }
    const auto entry = holder.statusOf(name);
    if (!entry) return true;
    const auto outcome = holder.remove(name, entry->device, entry->inode, reading);
    noteStayed(shown, outcome, report);
    return counted(shown, outcome, report) && outcome.kept == 0;
}

void Cleaner::clearInWorktree(const CleanupAction::RemoveWorktree& action, const std::string& judged,
                              const sys::SafeRemove::Folder& worktree, CleanReport& report) const {
    const auto reading = readingOf(action.folders, action.pinnedAt);
    for (const auto& [entry, relative] : entriesToClear(action, judged)) {
        if (const auto verdict = guardian_.checkDelete(judged + "/" + relative); !verdict.isAllowed())
            report.failures.push_back({entry, verdict.reason()});
        else if (action.pinnedAt != 0 ? removeMeasuredBelow(worktree, relative, entry, reading, report)
                                      : counted(entry, worktree.removeBelow(relative), report))
            ++report.removed;
    }
}

std::string Cleaner::worktreeRefusal(const CleanupAction::RemoveWorktree& action, const std::string& judged,
                                     const sys::SafeRemove::Folder& worktree) const {
    const GitCommand::Runner runner = [this](const std::vector<std::string>& arguments) { return git(arguments); };
    if (auto refusal = WorktreeVerdict::registered(action.repository, judged, runner); !refusal.empty()) return refusal;
    // A linked worktree holds a ".git" file; a ".git" folder is a repository of its own.
    const auto dotGit = worktree.statusOf(".git");
    if (!dotGit) return "'.git' does not exist";
    if (dotGit->type != sys::FileStatus::Type::regular) return "'.git' is not a .git file";
    // Asked before anything is cleared, so a worktree git refuses loses nothing.
    std::vector<std::string> cleared;
    for (auto& [entry, relative] : entriesToClear(action, judged)) cleared.push_back(std::move(relative));
    const auto checkedOut = [&worktree](const std::string& relative) {
        return sys::SafeRemove::Folder(worktree, relative).statusOf(".git").has_value();
    };
    auto refusal = WorktreeVerdict::clean(judged, runner, checkedOut, cleared);
    if (!refusal.empty()) return refusal;
    // git answered for whatever stood at the path: it must still be the folder in hand.
    const sys::SafeRemove::Folder now(guardian_.home(), judged);
    if (!now.ok()) return now.error();
    return sameFolder(worktree.status(), now.status()) ? "" : kChanged;
}

bool Cleaner::removeWorktreeFiles(const CleanupAction::RemoveWorktree& action, const std::string& judged,
                                  const sys::SafeRemove::Folder& worktree, CleanReport& report) const {
    const std::string& shown = action.path;
    const auto held = worktree.status();
    const auto listing = worktree.list();
    if (!held || !listing.ok()) {
        report.failures.push_back({shown, listing.ok() ? kChanged : listing.error});
        return false;
    }
    const bool pinned = action.pinnedAt != 0;
    const auto reading = readingOf(action.folders, action.pinnedAt);
    const auto failuresBefore = report.failures.size();
    const auto stayedBefore = report.stayed.size();
    for (const auto& name : listing.names) {
        if (name == ".git") continue;
        if (pinned) removeMeasuredBelow(worktree, name, shown + "/" + name, reading, report);
        else counted(shown + "/" + name, worktree.remove(name), report);
    }
    // The ".git" file stays while anything else does: git still knows the worktree, and its
    // files can be checked out again.
    if (report.failures.size() != failuresBefore || report.stayed.size() != stayedBefore) return false;
    std::string parent, name;
    sys::NoFollow::split(judged, parent, name);
    const sys::SafeRemove::Folder holder(guardian_.home(), parent);
    const auto last = pinned ? holder.remove(name, held->device, held->inode, reading)
                             : holder.remove(name, held->device, held->inode);
    report.freedBytes += last.bytes;
    noteStayed(shown, last, report);
    if (last.status == sys::Outcome::Status::failed) report.failures.push_back({shown, last.reason});
    return last.status != sys::Outcome::Status::failed && last.kept == 0;
}

CleanReport Cleaner::removeWorktree(const CleanupAction::RemoveWorktree& action) const {
    CleanReport report;
    const auto refused = [&](std::string reason) {
        report.failures.push_back({action.path, std::move(reason)});
        return report;
    };
    const std::string judged = PathGuard::normalize(action.path);
    if (const auto verdict = guardian_.checkDelete(judged); !verdict.isAllowed()) return refused(verdict.reason());
    // Everything below acts through this descriptor: a folder swapped for a link, or another
    // folder put in the worktree's place since the scan, loses nothing.
    const sys::SafeRemove::Folder worktree(guardian_.home(), judged);
    if (auto changed = worktreeChangedSinceScan(worktree, action, guardian_.home(), judged); !changed.empty())
        return refused(std::move(changed));
    // Our removal never crosses into another volume, and would stop half-way at one.
    if (sys::MountTable::firstAtOrBelow(judged)) return refused("contains another volume");
    if (auto refusal = worktreeRefusal(action, judged, worktree); !refusal.empty()) return refused(std::move(refusal));
    // Found while the worktree's ".git" file still names it.
    const auto record = WorktreeVerdict::record(action.repository, judged, [this](const std::vector<std::string>& arguments) {
        return git(arguments);
    });
    if (!record) return refused("git's record of it was not found");
    if (const auto verdict = guardian_.checkDelete(*record); !verdict.isAllowed()) return refused(verdict.reason());
    clearInWorktree(action, judged, worktree, report);
    // What came since in its build folders keeps the worktree whole: only they were cleared.
    if (!report.stayed.empty()) return report;
    if (!removeWorktreeFiles(action, judged, worktree, report)) return report;
    // The folder is gone, and git's record of it goes now, that one alone: `git worktree prune`
    // would take the record of every worktree whose folder is not there this moment, one on a
    // drive that is not plugged in among them, with the commits only its HEAD holds.
    std::string parent, name;
    sys::NoFollow::split(*record, parent, name);
    // git's bookkeeping, not the person's files: what it frees is not counted.
    const auto dropped = sys::SafeRemove::Folder(guardian_.home(), parent).remove(name);
    if (dropped.status == sys::Outcome::Status::failed) return refused(dropped.reason);
    ++report.removed;
    return report;
}

} // namespace tidra
