/*
 * Derives answers from a ProjectScan value. freed gathers the selected rows' owner numbers into
 * one set for the account. removing and remeasured return edited copies, and remeasured recomputes
 * every row's sizes from the new account and sorts the rows again. The action overloads turn a row
 * and its pin into a CleanupAction.
 */
#include "projects/ProjectScan.h"

#include "platform/PathText.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tidra {
namespace {

// Canonically composed text for ordering; bytes that are no UTF-8 order as they are.
std::string composed(const std::string& text) {
    // utf8proc_NFC returns a malloc'd copy, released with std::free, or null for text that is not
    // valid UTF-8.
    auto* result = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    if (!result) return text;
    std::string normal(reinterpret_cast<const char*>(result));
    std::free(result);
    return normal;
}

void sortArtifacts(std::vector<ProjectScan::ArtifactRow>& rows) {
    std::map<std::string, std::string> keys;
    // Each distinct project path is composed once rather than once per comparison; composing makes
    // "é" written as "e" plus a combining accent order together with the single-character "é".
    for (const auto& row : rows) keys.try_emplace(row.projectPath, composed(row.projectPath));
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const auto& left = keys.at(a.projectPath);
        const auto& right = keys.at(b.projectPath);
        if (left != right) return left < right;
        // Within a project, the row freeing the most comes first, and stable_sort keeps full ties
        // in their prior order.
        return a.realBytes > b.realBytes;
    });
}

void sortWorktrees(std::vector<ProjectScan::WorktreeRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.worktree.canRemove() != b.worktree.canRemove()) return a.worktree.canRemove();
        return a.realBytes > b.realBytes;
    });
}

// An owner number the account does not hold measures nothing.
std::int64_t apparentOf(const SpaceAccount& account, const std::vector<std::int32_t>& owners) {
    std::int64_t bytes = 0;
    for (const auto owner : owners)
        if (owner >= 0 && std::size_t(owner) < account.apparent.size()) bytes += account.apparent[std::size_t(owner)];
    return bytes;
}

} // namespace

std::string ProjectScan::ArtifactRow::projectName() const {
    // For "/a/b/", end is at "b" and the slash before it at index 2, giving "b"; "///" has no
    // non-slash and gives "/", and "b" alone gives "b".
    const auto end = projectPath.find_last_not_of('/');
    if (end == std::string::npos) return projectPath.empty() ? "" : "/";
    const auto slash = projectPath.rfind('/', end);
    const auto start = slash == std::string::npos ? 0 : slash + 1;
    return projectPath.substr(start, end + 1 - start);
}

std::string ProjectScan::ArtifactRow::relativePath() const {
    // For path "/p/x/target" in project "/p", drops "/p" and its "/" to give "x/target".
    return sys::PathText::isInside(path, projectPath) ? path.substr(projectPath.size() + 1) : path;
}

std::int64_t ProjectScan::freed(const Ids& artifactPaths, const Ids& worktreePaths) const {
    // A set, so an artifact selected both alone and as part of its selected worktree counts once:
    // owner 3 plus a worktree's {5, 3} gives {3, 5}.
    std::set<std::int32_t> owners;
    for (const auto& row : artifacts)
        if (artifactPaths.count(row.path) != 0) owners.insert(row.owner);
    for (const auto& row : worktrees)
        if (worktreePaths.count(row.id()) != 0) owners.insert(row.owners.begin(), row.owners.end());
    return account.freed(owners);
}

ProjectScan ProjectScan::removing(const Ids& artifactPaths, const Ids& worktreePaths) const {
    ProjectScan rest = *this;
    // account and owners stay whole, so freed keeps answering for the remaining rows from the same
    // measure.
    std::erase_if(rest.artifacts, [&](const ArtifactRow& row) { return artifactPaths.count(row.path) != 0; });
    std::erase_if(rest.worktrees, [&](const WorktreeRow& row) { return worktreePaths.count(row.id()) != 0; });
    return rest;
}

ProjectScan ProjectScan::remeasured(SpaceAccount measured) const {
    ProjectScan now = *this;
    now.account = std::move(measured);
    for (auto& row : now.artifacts) {
        row.apparentBytes = apparentOf(now.account, {row.owner});
        // realBytes asks the account about this one owner alone; a worktree's owner set also
        // covers its artifact folders.
        row.realBytes = now.account.freed({row.owner});
    }
    for (auto& row : now.worktrees) {
        row.apparentBytes = apparentOf(now.account, row.owners);
        row.realBytes = now.account.freed({row.owners.begin(), row.owners.end()});
    }
    sortArtifacts(now.artifacts);
    sortWorktrees(now.worktrees);
    return now;
}

CleanupAction ProjectScan::action(const ArtifactRow& row) {
    if (!row.pin.known()) return CleanupAction::Delete{{row.path}};
    return CleanupAction::Delete{{row.path}, {row.pin.measured}, row.pin.folders};
}

CleanupAction ProjectScan::action(const WorktreeRow& row) {
    // Artifact folders are cleared first, then the worktree's clutter.
    auto clearFirst = row.generated;
    clearFirst.insert(clearFirst.end(), row.worktree.clutter.begin(), row.worktree.clutter.end());
    CleanupAction::RemoveWorktree remove{row.worktree.repository, row.worktree.path, std::move(clearFirst),
                                         row.worktree.device, row.worktree.inode};
    // A known pin replaces the worktree's own device and inode with those read before the size was
    // measured.
    if (row.pin.known()) {
        remove.device = row.pin.measured.entry.device;
        remove.inode = row.pin.measured.entry.inode;
        remove.folder = row.pin.measured.folder;
        remove.pinnedAt = row.pin.measured.pinnedAt;
        remove.folders = row.pin.folders;
    }
    return remove;
}

} // namespace tidra
