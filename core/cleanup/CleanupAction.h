#pragma once

#include "cleanup/MeasuredFolders.h"
#include "cleanup/PinnedFolder.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tidra {

// What cleaning an item does. Only the cleaner executes an action.
struct CleanupAction {
    using Identity = EntryIdentity;
    // One path of a Delete as it was measured: the folder holding it and the entry itself.
    struct Measured {
        Identity folder;
        Identity entry;
        // The path is the record of the path before it (a Trash entry's ".trashinfo"): it goes
        // only once that entry is gone, so an entry that stays keeps what restores it.
        bool recordOfPrevious = false;
        // When its folder was read (PinnedFolder::readAt): a file or link whose status changed
        // since (written, renamed in, new on a reused inode) was never shown, and stays.
        std::int64_t pinnedAt = 0;
        // The entry was a folder: only then are there folders below it to hold.
        bool isFolder = false;
        bool operator==(const Measured&) const = default;
    };
    // Absolute paths removed whole.
    struct Delete {
        std::vector<std::string> paths;
        // Empty, or one per path. Each path is then reached from the home folder without
        // following a link, and goes only while its folder and itself are the ones measured;
        // a path that was not there when measured is left alone. Below a folder, only what
        // `folders` and the reading's moment say was measured goes (MeasuredFolders).
        std::vector<Measured> measured = {};
        MeasuredFolders folders = {};
        bool operator==(const Delete&) const = default;
    };
    // Absolute folder paths whose contents are removed; the folders stay.
    struct DeleteContents {
        std::vector<std::string> paths;
        // Empty, or one per folder. Each folder is then reached from the home folder without
        // following a link and emptied only while it is the one measured, of what `folders`
        // and the folder's reading say was measured; a folder that was not there when measured
        // is left alone.
        std::vector<PinnedFolder> measured = {};
        MeasuredFolders folders = {};
        bool operator==(const DeleteContents&) const = default;
    };
    // Absolute paths moved to the user's Trash.
    struct Trash {
        std::vector<std::string> paths;
        // Empty, or one per path. Each path then moves only while its folder and itself are the
        // ones measured and it has not changed since it was measured (`pinnedAt`); one whose pin
        // knows no entry stays.
        std::vector<Measured> measured = {};
        bool operator==(const Trash&) const = default;
    };
    // A command-line tool (absolute path) run with its arguments; `affects` lists the paths
    // the command frees, which is what measuring walks.
    struct Run {
        std::string tool;
        std::vector<std::string> arguments;
        std::vector<std::string> affects;
        bool operator==(const Run&) const = default;
    };
    // A linked git worktree of `repository`; `clearFirst` is removed before the worktree.
    // `device` and `inode` identify the folder as the scan saw it; 0 and 0 when not known.
    struct RemoveWorktree {
        std::string repository;
        std::string path;
        std::vector<std::string> clearFirst;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        // The folder holding the worktree as the scan saw it; unknown when not pinned.
        Identity folder = {};
        // When pinned (not 0), below the worktree only what `folders` and this moment of the
        // reading say was measured goes, as for a Delete; what came since stays, and with it
        // the worktree's folder and its ".git" file.
        std::int64_t pinnedAt = 0;
        MeasuredFolders folders = {};
        bool operator==(const RemoveWorktree&) const = default;
    };

    using Case = std::variant<Delete, DeleteContents, Trash, Run, RemoveWorktree>;
    Case value;

    template <class T>
        requires std::constructible_from<Case, T>
    CleanupAction(T action) : value(std::move(action)) {}

    // The paths the action touches: the payload for the three path cases, `affects` for Run,
    // the worktree folder alone for RemoveWorktree.
    std::vector<std::string> paths() const;
    // False only for Trash, whose result stays recoverable.
    bool isPermanent() const;

    bool operator==(const CleanupAction&) const = default;
};

} // namespace tidra
