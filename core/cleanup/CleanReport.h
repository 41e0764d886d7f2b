#pragma once

#include "platform/Trash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tidra {

// What one removal achieved. Reports are never merged: a caller running several actions
// collects their reports itself.
struct CleanReport {
    // The reason of a path refused whole because it is no longer what the scan measured: a
    // rescan, not a retry, can clean it.
    static constexpr const char* changedSinceScan = "has changed since the scan";
    // How an uninstall that keeps a program's folder for what changed in it since the scan says
    // so: "<folder> stays with the program: <what> changed since the scan".
    static constexpr const char* staysWithProgram = " stays with the program: ";
    // How a folder that moves whole says what in it came or changed since the scan, so that all
    // of it stayed: "<what> in it changed since the scan", "it changed since the scan" when only
    // the folder itself tells (an entry left it).
    static constexpr const char* changedInside = " in it changed since the scan";
    static constexpr const char* folderChanged = "it changed since the scan";
    static std::string changedInFolder(const std::string& what) {
        return what.empty() ? std::string(folderChanged) : what + changedInside;
    }

    struct Failure {
        // The path, or for a command the tool or worktree path, the failure concerns.
        std::string path;
        // A short user-facing text ("is a symbolic link", a guard refusal, an error text).
        std::string reason;
        bool operator==(const Failure&) const = default;
    };

    // What under one path came or changed after the scan, left where it is: not a failure.
    // `entries` counts files, a folder that came by the files it holds (one when it holds none).
    struct Stayed {
        std::string path;
        std::int64_t entries = 0;
        bool operator==(const Stayed&) const = default;
    };

    // Successful steps: paths removed or trashed, children of emptied folders, a command
    // that succeeded, a worktree removed.
    int removed = 0;
    // One entry per path that could not be handled, in the order met.
    std::vector<Failure> failures;
    // What this removal itself took off the disk, as the removal counted it entry by entry
    // (for a tool, its paths measured just before and just after it ran); never what a scan
    // saw earlier. What another process removed first counts nothing here.
    std::int64_t freedBytes = 0;
    // What this removal itself moved to the Trash, measured where its entries landed.
    std::int64_t trashedBytes = 0;
    // What this removal unlinked for good that a process still holds open: not in freedBytes,
    // as it stays on the disk until that process closes it.
    std::int64_t heldBytes = 0;
    // One entry per path that kept something, in the order met.
    std::vector<Stayed> stayed = {};

    // Whether this removal took anything off the disk or to the Trash: what is named in the
    // history. A path refused, failed or already gone took nothing.
    bool tookAnything() const { return freedBytes + trashedBytes > 0; }
    // Whether `reason` refuses a path because it is no longer what the scan measured, for a
    // removal or a move to the Trash alike.
    static bool isChangedSinceScan(const std::string& reason) {
        return reason == changedSinceScan || reason.find(staysWithProgram) != std::string::npos ||
               reason.find(changedInside) != std::string::npos || reason.starts_with(folderChanged) ||
               reason.starts_with(sys::Trash::replacedSinceScan) ||
               reason == sys::Trash::writtenSinceScan || reason == sys::Trash::folderReplacedSinceScan;
    }
    // Whether a path was refused because it changed since the scan.
    bool refusedAsChanged() const {
        for (const auto& failure : failures)
            if (isChangedSinceScan(failure.reason)) return true;
        return false;
    }

    // What stayed of one item or row, said once: all its entries at the first of its paths;
    // nothing when nothing stayed.
    static std::optional<Stayed> together(const std::vector<Stayed>& stayed) {
        if (stayed.empty()) return std::nullopt;
        Stayed note{stayed.front().path, 0};
        for (const auto& part : stayed) note.entries += part.entries;
        return note;
    }

    // A gain measured around a removal: what `before` had that `after` no longer has; never
    // negative, so a folder that grew meanwhile gained nothing.
    static std::int64_t gainBetween(std::int64_t before, std::int64_t after) {
        return before > after ? before - after : 0;
    }

    bool operator==(const CleanReport&) const = default;
};

} // namespace tidra
