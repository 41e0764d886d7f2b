/*
 * Runs a project scan in a fixed order. Roots are resolved and searched, and worktree folders
 * outside them are searched as well. Artifact folders holding repositories are dropped, worktrees
 * are listed and filtered by state and by the guardian, removable paths are pinned, and only then
 * are the owners measured. Owner numbers tie the parts together: artifact folders are numbered by
 * their position in the found list, kept worktrees follow, and both the measured owners and the
 * rows use that numbering. Rows are built with zero sizes and an empty account, and remeasured
 * fills them in and orders them.
 */
#include "projects/ProjectScanner.h"

#include "cleanup/PinnedAction.h"
#include "projects/ProjectFinder.h"
#include "projects/ProjectRoot.h"
#include "projects/WorktreeInspection.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/HomeFolder.h"
#include "platform/PathText.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <climits>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace tidra::ProjectScanner {
namespace {

using Date = ProjectScan::Date;

using sys::PathText::isAtOrInside;

bool cancelled(const IsCancelled& isCancelled) { return isCancelled && isCancelled(); }

void report(const StageReport& stage, Stage value) {
    if (stage) stage(value);
}

// Projects and artifacts of the roots, and of worktree folders that lie outside them.
struct Found {
    std::vector<FoundProject> projects;
    std::vector<FoundArtifact> artifacts;
    std::vector<std::string> repositories;
};

void append(Found& found, ProjectFinder::Result more) {
    // Artifacts are deduplicated by path, both against those already found and among the new ones;
    // projects are appended as they come.
    std::unordered_set<std::string> known;
    for (const auto& artifact : found.artifacts) known.insert(artifact.path);
    for (auto& project : more.projects) found.projects.push_back(std::move(project));
    for (auto& artifact : more.artifacts)
        if (known.insert(artifact.path).second) found.artifacts.push_back(std::move(artifact));
}

Found findProjects(const std::vector<std::string>& roots, const IsCancelled& isCancelled, const Worktrees::Tools& tools) {
    auto first = ProjectFinder::find(roots, isCancelled);
    Found found{std::move(first.projects), std::move(first.artifacts), {}};
    std::unordered_set<std::string> known;
    for (const auto& project : found.projects) {
        known.insert(project.path);
        if (project.isRepository) found.repositories.push_back(project.path);
    }
    // Worktree folders already found as projects are left out, and the rest get a second find; its
    // repositories are not added to found.repositories, so their worktrees are never listed.
    std::vector<std::string> outside;
    for (const auto& repository : found.repositories) {
        if (cancelled(isCancelled)) break;
        for (auto& folder : Worktrees::paths(repository, tools))
            if (known.count(folder) == 0) outside.push_back(std::move(folder));
    }
    if (!outside.empty()) append(found, ProjectFinder::find(outside, isCancelled));
    return found;
}

// An artifact folder holding a repository is someone's work, not build output: pip and Poetry
// check dependencies from git out into the environment's "src" folder, where people fix them in
// place. Such a folder gets no row, and a worktree around it counts it as its own, so the
// worktree's check of what removing it would take sees the repository. A folder not looked
// through (cancelled, or unreadable somewhere) is kept out as well.
void dropHoldersOfRepositories(std::vector<FoundArtifact>& artifacts, const IsCancelled& isCancelled) {
    // char rather than bool, so parallel writes to distinct elements never share a packed word;
    // the starting value 1 drops any folder left unchecked on cancellation.
    std::vector<char> holds(artifacts.size(), 1);
    tbb::parallel_for(std::size_t{0}, artifacts.size(), [&](std::size_t index) {
        if (!cancelled(isCancelled)) holds[index] = Worktrees::holdsRepository(artifacts[index].path, {});
    });
    std::vector<FoundArtifact> kept;
    for (std::size_t index = 0; index < artifacts.size(); ++index)
        if (!holds[index]) kept.push_back(std::move(artifacts[index]));
    artifacts = std::move(kept);
}

std::vector<Worktree> listWorktrees(const std::vector<std::string>& repositories, const std::vector<std::string>& artifacts,
                                    const IsCancelled& isCancelled, const Worktrees::Tools& tools) {
    // For a worktree folder, returns the artifact paths at or below it, found by a linear pass.
    const Worktrees::Generated generated = [&](const std::string& folder) {
        std::vector<std::string> inside;
        for (const auto& path : artifacts)
            if (isAtOrInside(path, folder)) inside.push_back(path);
        return inside;
    };
    std::vector<Worktree> worktrees;
    for (const auto& repository : repositories) {
        if (cancelled(isCancelled)) break;
        auto listed = Worktrees::list(repository, generated, tools);
        std::move(listed.begin(), listed.end(), std::back_inserter(worktrees));
    }
    return worktrees;
}

// The artifact folders first (owner number = position), then each kept worktree without the
// artifact folders inside it, which count for themselves.
std::vector<SpaceOwner> ownersOf(const std::vector<std::string>& artifacts, const std::vector<Worktree>& kept) {
    // With 3 artifact folders and 2 kept worktrees, the worktrees become owners 3 and 4;
    // worktreeRows derives the same numbers from kept's order, so both must see the same list.
    std::vector<SpaceOwner> owners;
    for (const auto& path : artifacts) owners.push_back({path, {}});
    for (const auto& worktree : kept) {
        SpaceOwner owner{worktree.path, {}};
        for (const auto& path : artifacts)
            if (isAtOrInside(path, worktree.path)) owner.excluding.insert(path);
        owners.push_back(std::move(owner));
    }
    return owners;
}

using Pins = std::unordered_map<std::string, ProjectScan::Pin>;

// An artifact folder inside a worktree that cannot be removed still gets a row of its own.
bool liesInRemovable(const std::string& path, const std::vector<Worktree>& kept) {
    return std::any_of(kept.begin(), kept.end(), [&](const Worktree& worktree) {
        return worktree.canRemove() && isAtOrInside(path, worktree.path);
    });
}

// The folders a removal may start from: the artifact folders that get rows of their own, and
// the worktrees that can be removed.
std::vector<std::string> removablePaths(const std::vector<std::string>& artifacts, const std::vector<Worktree>& kept,
                                        const Guardian& guardian) {
    // Uses the same test as artifactRows, so exactly the paths that become removable rows are
    // pinned.
    std::vector<std::string> paths;
    for (const auto& path : artifacts)
        if (!liesInRemovable(path, kept) && guardian(path)) paths.push_back(path);
    for (const auto& worktree : kept)
        if (worktree.canRemove()) paths.push_back(worktree.path);
    return paths;
}

// Each path as it stands now, read before it is measured, so what its removal may take is at
// most what was measured: whatever is put at the path, or written below it, later stays.
Pins pinAll(const std::vector<std::string>& paths, const std::string& home, const IsCancelled& isCancelled) {
    // One moment, taken before any pin, is shared by all of them.
    const auto since = PinnedFolder::fineNow();
    std::vector<ProjectScan::Pin> pins(paths.size());
    tbb::parallel_for(std::size_t{0}, paths.size(), [&](std::size_t index) {
        if (cancelled(isCancelled)) return;
        const auto pinned = PinnedAction::of(CleanupAction::Delete{{paths[index]}}, home, since);
        const auto& erase = std::get<CleanupAction::Delete>(pinned.value);
        // A path that yields no measured entry, or whose task saw cancellation, keeps an unknown
        // pin.
        if (!erase.measured.empty()) pins[index] = {erase.measured.front(), erase.folders};
    });
    Pins byPath;
    // emplace keeps the first pin if a path appears twice.
    for (std::size_t index = 0; index < paths.size(); ++index) byPath.emplace(paths[index], std::move(pins[index]));
    return byPath;
}

ProjectScan::Pin pinOf(const Pins& pins, const std::string& path) {
    const auto found = pins.find(path);
    return found == pins.end() ? ProjectScan::Pin{} : found->second;
}

using LastChanges = std::unordered_map<std::string, std::optional<Date>>;

LastChanges lastChanges(const std::vector<FoundProject>& projects) {
    LastChanges changes;
    // A project path listed twice keeps its first time.
    for (const auto& project : projects) changes.emplace(project.path, project.lastChange);
    return changes;
}

std::optional<Date> lastChangeOf(const LastChanges& changes, const std::string& path) {
    const auto found = changes.find(path);
    return found == changes.end() ? std::nullopt : found->second;
}

// Everything the rows are built from.
struct Material {
    // References to scan's locals, so a Material lives only within scan.
    const std::vector<FoundArtifact>& artifacts;
    const std::vector<Worktree>& kept;
    const LastChanges& changes;
    const Pins& pins;
};

// Whether a running process works in `folder` or below it.
bool inUse(const std::string& folder, const std::vector<std::string>& workingDirectories) {
    // A process working in "/p/src" counts for "/p".
    return std::any_of(workingDirectories.begin(), workingDirectories.end(),
                       [&](const std::string& directory) { return isAtOrInside(directory, folder); });
}

std::vector<ProjectScan::WorktreeRow> worktreeRows(const Material& material, const std::vector<std::string>& workingDirectories) {
    std::vector<ProjectScan::WorktreeRow> rows;
    // Worktree owner numbers start after the last artifact folder's: with 4 artifacts, the
    // worktree at index 1 is owner 5, followed by the artifacts inside it.
    const auto first = std::int32_t(material.artifacts.size());
    for (std::size_t index = 0; index < material.kept.size(); ++index) {
        const auto& worktree = material.kept[index];
        ProjectScan::WorktreeRow row{worktree, lastChangeOf(material.changes, worktree.path), false, 0, 0, {}, {}};
        row.owners.push_back(first + std::int32_t(index));
        for (std::size_t artifact = 0; artifact < material.artifacts.size(); ++artifact) {
            if (!isAtOrInside(material.artifacts[artifact].path, worktree.path)) continue;
            row.generated.push_back(material.artifacts[artifact].path);
            row.owners.push_back(std::int32_t(artifact));
        }
        row.isInUse = inUse(worktree.path, workingDirectories);
        // Only removable worktrees were pinned, so the others get an unknown pin.
        row.pin = pinOf(material.pins, worktree.path);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ProjectScan::ArtifactRow> artifactRows(const Material& material, const Guardian& guardian,
                                                   const std::vector<std::string>& workingDirectories) {
    std::vector<ProjectScan::ArtifactRow> rows;
    for (std::size_t index = 0; index < material.artifacts.size(); ++index) {
        const auto& artifact = material.artifacts[index];
        const auto owner = std::int32_t(index);
        // Same filter as removablePaths; owner stays the index in the full list, so skipped rows
        // leave gaps in the numbering.
        if (liesInRemovable(artifact.path, material.kept) || !guardian(artifact.path)) continue;
        rows.push_back({artifact.path, artifact.kind, artifact.project, lastChangeOf(material.changes, artifact.project),
                        0, 0, owner,  // sized, with the worktrees, by remeasured()
                        pinOf(material.pins, artifact.path), inUse(artifact.project, workingDirectories)});
    }
    return rows;
}

std::vector<std::string> resolvedAll(const std::vector<std::string>& paths) {
    std::vector<std::string> result;
    // Resolved so they compare with the canonical paths the walk produced; a path that cannot be
    // resolved is kept as given.
    for (const auto& path : paths) result.push_back(sys::realPath(path).value_or(path));
    return result;
}

} // namespace

std::vector<std::string> cacheFolders(const std::string& home) {
    static const std::vector<std::string> stores = {".bun/install/cache", "Library/pnpm/store",
                                                    ".local/share/pnpm/store", ".yarn/berry/cache"};
    // A home that cannot be resolved is used as given, and a store counts when anything exists at
    // its path.
    const auto base = sys::realPath(home).value_or(home);
    std::vector<std::string> present;
    for (const auto& store : stores) {
        // pnpm's store follows $XDG_DATA_HOME (its "store-dir" setting).
        auto path = sys::inHome(base, store);
        if (sys::FileStatus::of(path)) present.push_back(std::move(path));
    }
    return present;
}

ProjectScan scan(const std::vector<std::string>& roots, const std::string& home, const Guardian& guardian,
                 const std::vector<std::string>& workingDirectories, const StageReport& stage,
                 const IsCancelled& isCancelled, const Services& services) {
    report(stage, Stage::FindingProjects{});
    // The result keeps roots as given, while the walk uses the resolved ones.
    auto found = findProjects(ProjectRoot::walked(roots, home), isCancelled, services.tools);
    // Done before worktrees are listed, so a dropped folder is not among any worktree's generated
    // folders.
    dropHoldersOfRepositories(found.artifacts, isCancelled);
    report(stage, Stage::CheckingWorktrees{std::int64_t(found.repositories.size())});

    std::vector<std::string> artifactPaths;
    for (const auto& artifact : found.artifacts) artifactPaths.push_back(artifact.path);
    std::vector<Worktree> kept;
    // Missing worktrees and those the guardian refuses are left out before any pin or measure.
    for (auto& worktree : listWorktrees(found.repositories, artifactPaths, isCancelled, services.tools))
        if (!std::holds_alternative<Worktree::State::Missing>(worktree.state.value) && guardian(worktree.path))
            kept.push_back(std::move(worktree));

    // Must stay ahead of the measure below.
    const auto pins = pinAll(removablePaths(artifactPaths, kept, guardian), home, isCancelled);
    auto owners = ownersOf(artifactPaths, kept);
    // The callback reports the running file count as the Measuring stage.
    auto account = SpaceAccounting::measure(
        owners, cacheFolders(home),
        [&](std::int64_t files) { report(stage, Stage::Measuring{files}); }, isCancelled, services.clones);

    const auto changes = lastChanges(found.projects);
    const Material material{found.artifacts, kept, changes, pins};
    const auto working = resolvedAll(workingDirectories);
    // Built with an empty account and zero sizes; remeasured then sizes every row from the real
    // account and sorts the rows.
    const ProjectScan rows{roots, artifactRows(material, guardian, working), worktreeRows(material, working), {},
                           std::move(owners)};
    return rows.remeasured(std::move(account));
}

ProjectScan scan(const std::vector<std::string>& roots, const std::string& home, const PathGuard& guard,
                 const std::vector<std::string>& workingDirectories, const StageReport& stage,
                 const IsCancelled& isCancelled, const Services& services) {
    // A path is allowed when the guard's delete check allows it; guard is captured by reference
    // and used only within this call.
    const Guardian guardian = [&guard](const std::string& path) { return guard.checkDelete(path).isAllowed(); };
    return scan(roots, home, guardian, workingDirectories, stage, isCancelled, services);
}

} // namespace tidra::ProjectScanner
