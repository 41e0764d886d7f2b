#pragma once

#include "cleanup/CleanReport.h"
#include "cleanup/CleanupAction.h"
#include "cleanup/PathGuard.h"
#include "platform/Outcome.h"
#include "system/Shell.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tidra {

namespace sys::SafeRemove {
class Folder;
struct Reading;
}

// The only code that executes a cleanup action. Every path it removes or trashes, and every
// entry of a folder it empties, is put to its guard first; the removal then acts on exactly
// the path that was judged, through descriptors, never following a link. Each path is
// handled on its own: a path that could not be handled becomes one failure, in the order met,
// and never stops the others. A path that is not there is skipped: neither counted nor
// reported; one that cannot be examined (a folder above may not be searched, the path is too
// long) is a failure with the system's reason. Tools (a `run` action, git for a worktree) go
// through the runner, with a limit of 300 seconds; a tool stopped at its limit is a failure,
// never a success. A Delete, DeleteContents or Trash move of a path in the home folder that
// carries no pins is refused whole, each path a failure ("was not measured by the scan; rescan
// to clean it"). A Delete whose paths carry what was measured removes each only while its
// folder and itself are those measured ("has changed since the scan"), reached from the home
// folder without a link ("is a symbolic link"), and below it only what the scan measured: the
// folders it walked, entered whatever came into them since, and the files and links whose
// status has not changed since the reading; a folder it never saw stays whole. What stays so is
// no failure but a `stayed` note per path. A record measured with its entry goes only once the
// entry is gone; one whose entry was not there when measured, only while none is there. A DeleteContents whose folders carry what was measured empties each the same
// way, only while it is the folder measured. A Trash move whose paths carry what was measured
// moves each only while its folder and itself are those measured, and a file only when
// unchanged since. A worktree is removed by us, never by git: its folder is opened from the
// home folder without following a link and checked against the scan (its device and inode,
// and its holding folder's, when the action carries them); git is asked first, the entries
// to clear first left out of its untracked check, and with another volume mounted at or below
// it, when git would refuse it (locked, changed, untracked files, submodules), or when the
// folder at its path is no longer the one in hand once git has answered, nothing of it goes.
// Its entries to clear, then its files go through that one descriptor, its ".git" file last;
// a worktree pinned at the scan loses only what the scan measured, as a Delete does, keeps its
// folder and ".git" file while anything stays, and keeps everything but its entries to clear
// when something came into those since. Once its folder is gone, git's record of it goes
// too, that record alone: the one its ".git" file named, which names it back (found before
// anything goes, or nothing does). `git worktree prune` would drop at once the record of every
// worktree whose folder is away, where `git gc` waits three months. An immutable value; calls
// share nothing and may run on several threads.
class Cleaner {
public:
    // Shell::run's shape, so tests can stand in for it.
    using Runner = std::function<std::optional<Shell::Output>(
        const std::string& tool, const std::vector<std::string>& arguments,
        const std::map<std::string, std::string>& environment, std::chrono::milliseconds timeout)>;

    static constexpr std::chrono::seconds toolLimit{300};

    explicit Cleaner(PathGuard guardian, Runner run = Shell::run);

    const PathGuard& guardian() const { return guardian_; }

    // Blocks for the file operations or the command. `removed` counts paths removed or
    // trashed, children of emptied folders removed, a command that succeeded, or the entries
    // cleared before a worktree plus the worktree itself. `freedBytes` and `trashedBytes` are
    // what this call removed or moved itself, so two cleaners racing over the same paths count
    // each byte once between them; a tool's paths are measured just before and after it runs.
    CleanReport perform(const CleanupAction& action) const;

private:
    enum class Mode { remove, trash };

    // One path through guard and operation; true when it was removed or trashed.
    bool handle(const std::string& path, Mode mode, CleanReport& report) const;
    void deleteMeasured(const CleanupAction::Delete& action, CleanReport& report) const;
    // Empties `folder` of the entries `measured` holds, while it is the folder measured.
    void emptyMeasured(const std::string& folder, const PinnedFolder& measured, const MeasuredFolders& folders,
                       CleanReport& report) const;
    void trashMeasured(const CleanupAction::Trash& action, CleanReport& report) const;
    // Moves the judged path to the Trash, counting it; true when this call moved it, and then
    // `trashed` is where it landed. With `pin`, only the entry pinned moves, as it was.
    bool handleMove(const std::string& path, const std::string& judged, std::string& trashed,
                    CleanReport& report, const CleanupAction::Measured* pin = nullptr) const;
    // Fails every path of the home folder among `paths`; true when there was one.
    bool refuseUnmeasured(const std::vector<std::string>& paths, CleanReport& report) const;
    // Whether a path action carries its pins; true for the other actions.
    static bool isPinned(const CleanupAction& action);
    void deleteContents(const std::string& folder, CleanReport& report) const;
    CleanReport runTool(const CleanupAction::Run& action) const;
    CleanReport removeWorktree(const CleanupAction::RemoveWorktree& action) const;
    // The steps of a worktree's removal, all through the open worktree folder.
    // The entries of `clearFirst` inside the worktree: each as given, and relative to `judged`.
    static std::vector<std::pair<std::string, std::string>> entriesToClear(const CleanupAction::RemoveWorktree& action,
                                                                         const std::string& judged);
    void clearInWorktree(const CleanupAction::RemoveWorktree& action, const std::string& judged,
                         const sys::SafeRemove::Folder& worktree, CleanReport& report) const;
    // Why the worktree may not go (git's refusals, or no longer the folder in hand); empty when it may.
    std::string worktreeRefusal(const CleanupAction::RemoveWorktree& action, const std::string& judged,
                                const sys::SafeRemove::Folder& worktree) const;
    // Removes its files, ".git" last, then the folder; false when anything stays.
    bool removeWorktreeFiles(const CleanupAction::RemoveWorktree& action, const std::string& judged,
                             const sys::SafeRemove::Folder& worktree, CleanReport& report) const;
    // Removes the entry at `relative` below `base` as `reading` allows, noting what stays under
    // `shown`; true when nothing of it is left.
    bool removeMeasuredBelow(const sys::SafeRemove::Folder& base, const std::string& relative, const std::string& shown,
                             const sys::SafeRemove::Reading& reading, CleanReport& report) const;
    // What a removal pinned at the scan may take below a measured entry.
    static sys::SafeRemove::Reading readingOf(const MeasuredFolders& folders, std::int64_t readAt);
    // Notes the entries that stayed under `path`, not as a failure.
    static void noteStayed(const std::string& path, const sys::Outcome& outcome, CleanReport& report);
    // git as the worktree removal runs it: arguments after "/usr/bin/git", through the runner.
    std::optional<Shell::Output> git(const std::vector<std::string>& arguments) const;

    // Why a tool that ran did not succeed: its limit, its own words, or `fallback`.
    static std::string toolFailure(const Shell::Output& output, const std::string& fallback);
    // Adds what the outcome freed, and a failed outcome for `path`; true when the entry went.
    static bool counted(const std::string& path, const sys::Outcome& outcome, CleanReport& report);

    PathGuard guardian_;
    Runner run_;
};

} // namespace tidra
