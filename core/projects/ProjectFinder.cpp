/*
 * Walks each chosen root once, at its canonical path, and collects projects and artifact folders
 * through one Search whose visit step BulkWalker calls for each folder. Search keeps a stack of
 * the open projects enclosing the current folder, keyed by depth, so each artifact is credited to
 * its innermost project. Each plain file's modification time, read through LinkedFiles, raises
 * that project's newest change. Projects, their path index and the artifact map persist across
 * roots, so later roots add to them, while the open stack and LinkedFiles start over for each
 * root. defaultRoots proposes roots from the home folder, deduplicated by Offers.
 */
#include "projects/ProjectFinder.h"

#include "projects/LinkedFiles.h"

#include "fs/BulkWalker.h"
#include "platform/DirectoryReader.h"
#include "platform/FileAccess.h"
#include "platform/FileStatus.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tidra::ProjectFinder {
namespace {

using Identity = std::pair<std::uint64_t, std::uint64_t>;  // (device, inode)


// FileStatus::of reports a link as a link (ProjectRoot tells links apart the same way), so a link
// to a folder is not a real directory here.
bool isRealDirectory(const std::string& path) {
    const auto status = sys::FileStatus::of(path);
    return status && status->type == sys::FileStatus::Type::directory;
}

// Adds a "/" only when folder lacks one: ("/", "src") gives "/src" and ("/a", "src") gives
// "/a/src". folder must be non-empty, since back() reads its last character.
std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.back() != '/') path += '/';
    return path.append(name);
}

// Collects candidate roots in offer order, keeping a directory only the first time its (device,
// inode) is seen, so "Code" and "code" on a case-insensitive volume give one root, under the name
// offered first.
class Offers {
public:
    void offer(const std::string& path) {
        const auto status = sys::FileStatus::of(path);
        if (!status || status->type != sys::FileStatus::Type::directory) return;
        if (seen_.insert({status->device, status->inode}).second) roots_.push_back(path);
    }
    std::vector<std::string> take() { return std::move(roots_); }

private:
    std::set<Identity> seen_;
    std::vector<std::string> roots_;
};

std::vector<std::string> sortedNames(const std::string& folder) {
    sys::DirectoryReader reader;
    std::vector<std::string> names;
    // A folder that cannot be opened, or whose listing is not complete, yields no names at all
    // rather than a partial list.
    if (!reader.open(folder) || reader.list() != sys::DirectoryReader::Result::complete) return names;
    for (const auto& entry : reader.entries()) names.emplace_back(entry.name, entry.nameLength);
    std::sort(names.begin(), names.end());
    return names;
}

// ::stat follows links, so a marker reached through a link counts, and an entry of any type with a
// marker's name is enough.
bool holdsMarker(const std::string& folder) {
    struct stat st{};
    for (const auto& marker : projectMarkers())
        if (::stat(joined(folder, marker).c_str(), &st) == 0) return true;
    return false;
}

// The state of one find: what was found so far and the projects enclosing the folder visited.
class Search {
public:
    explicit Search(const IsCancelled& isCancelled) : isCancelled_(isCancelled) {}

    bool stopped() const { return stopped_; }

    void walk(const std::string& root) {
        // Cleared for each root so that no project of an earlier root encloses this root's
        // folders; forget confines inode identity to this root's volume.
        open_.clear();
        linked_.forget(root);
        BulkWalker::walk(root, [this](BulkFolder& folder) { return visit(folder); }, {}, BulkWalker::Field::none);
    }

    // Callable only on an rvalue, since it moves the projects and artifacts out; the map's key
    // order makes the artifacts byte-sorted by path.
    Result result() && {
        Result result{std::move(projects_), {}};
        result.artifacts.reserve(artifacts_.size());
        for (auto& [path, artifact] : artifacts_) result.artifacts.push_back(std::move(artifact));
        return result;
    }

private:
    struct Open {
        std::int64_t depth;
        std::size_t position;
    };

    bool visit(BulkFolder& folder) {
        // Returning false on cancellation asks the walker to stop, and stopped_ makes find skip
        // the remaining roots.
        if (isCancelled_ && isCancelled_()) {
            stopped_ = true;
            return false;
        }
        while (!open_.empty() && open_.back().depth >= folder.depth) open_.pop_back();
        if (const auto repository = projectState(folder)) openProject(folder, *repository);
        for (std::size_t index = 0; index < folder.entries.size(); ++index) {
            const auto& entry = folder.entries[index];
            if (entry.kind == BulkEntry::Kind::directory && !mayEnter(folder, entry))
                folder.skipped.insert(std::int64_t(index));
            else if (entry.kind == BulkEntry::Kind::file)
                noteChange(folder, entry);
        }
        return true;
    }

    // Whether the folder is a project and, if so, whether it is a repository.
    static std::optional<bool> projectState(const BulkFolder& folder) {
        // A ".git" entry decides at any depth: a ".git" folder makes a repository, and any other
        // ".git" entry makes a project that is not one.
        for (const auto& entry : folder.entries)
            if (entry.isNamed(".git")) return entry.kind == BulkEntry::Kind::directory;
        if (folder.depth == 1) return false;
        if (folder.depth == 0 && std::any_of(projectMarkers().begin(), projectMarkers().end(),
                                             [&](const std::string& marker) { return folder.contains(marker); }))
            return false;
        return std::nullopt;
    }

    void openProject(const BulkFolder& folder, bool isRepository) {
        // A path met again, as when roots "/x" and "/x/y" both reach "/x/y", keeps its first entry
        // and repository flag but is still pushed as open.
        const auto [found, added] = index_.try_emplace(folder.path, projects_.size());
        if (added) projects_.push_back({folder.path, isRepository, std::nullopt});
        open_.push_back({folder.depth, found->second});
    }

    // False for ".git", artifact and node_modules folders; records the artifact.
    bool mayEnter(const BulkFolder& folder, const BulkEntry& entry) {
        if (entry.isNamed(".git")) return false;
        // The artifact goes to the innermost open project, or to the folder holding it when none
        // is open; insert_or_assign lets a later record replace an earlier one for the same path.
        if (const auto* kind = matchingKind(folder, entry)) {
            auto path = folder.pathOf(entry);
            const auto& project = open_.empty() ? folder.path : projects_[open_.back().position].path;
            artifacts_.insert_or_assign(path, FoundArtifact{path, *kind, project});
            return false;
        }
        return !entry.isNamed("node_modules");
    }

    static const ArtifactKind* matchingKind(const BulkFolder& folder, const BulkEntry& entry) {
        // byFolder maps a folder name to its candidate kinds; the first kind in that list with any
        // marker beside the folder wins.
        const auto& index = ArtifactKind::byFolder();
        const auto found = index.find(entry.nameView());
        if (found == index.end()) return nullptr;
        for (const auto& kind : found->second)
            for (const auto& marker : kind.markers)
                if (folder.contains(marker)) return &kind;
        return nullptr;
    }

    // Status is read only here, for plain files of open projects: the only field the search needs.
    void noteChange(const BulkFolder& folder, const BulkEntry& entry) {
        // Files outside any open project are never read, and a .DS_Store write does not count as a
        // change.
        if (open_.empty() || entry.isNamed(".DS_Store")) return;
        const auto modified = linked_.modified(folder.descriptor, entry);
        if (!modified) return;
        const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(*modified));
        auto& lastChange = projects_[open_.back().position].lastChange;
        if (!lastChange || *lastChange < time) lastChange = time;
    }

    const IsCancelled& isCancelled_;
    bool stopped_ = false;
    std::vector<FoundProject> projects_;
    std::unordered_map<std::string, std::size_t> index_;
    // Ordered by path in byte order, as the result wants.
    std::map<std::string, FoundArtifact> artifacts_;
    std::vector<Open> open_;
    LinkedFiles linked_;
};

} // namespace

// Order matters: Offers keeps the first name that reaches a folder, so these names win over home
// entries found by listing.
const std::vector<std::string>& usualFolders() {
    static const std::vector<std::string> names{
        "Projects",     "Developer",          "Code",        "code",           "dev",
        "src",          "repos",              "workspace",   "GitHub",         "StudioProjects",
        "AndroidStudioProjects", "PycharmProjects", "IdeaProjects", "WebstormProjects", "GoLandProjects"};
    return names;
}

const std::vector<std::string>& projectMarkers() {
    static const std::vector<std::string> names{".git",       "package.json",     "pubspec.yaml",
                                                "Cargo.toml", "Package.swift",    "build.gradle",
                                                "build.gradle.kts", "pyproject.toml", "go.mod"};
    return names;
}

std::set<std::string, std::less<>> notProjects(const std::string& home) {
    // Only single-component names are kept, since they are compared with the direct entry names of
    // the home folder.
    std::set<std::string, std::less<>> names{"Library", "Applications"};
    for (auto& folder : sys::UserFolders::all(home))
        if (folder.find('/') == std::string::npos) names.insert(std::move(folder));
    return names;
}

std::vector<std::string> defaultRoots(const std::string& home) {
    const auto base = sys::realPath(home);
    if (!base) return {};
    Offers offers;
    for (const auto& name : usualFolders()) offers.offer(joined(*base, name));
    const auto passedOver = notProjects(home);
    for (const auto& name : sortedNames(*base)) {
        if (name.front() == '.' || passedOver.contains(name)) continue;
        const auto path = joined(*base, name);
        if (holdsMarker(path)) offers.offer(path);
    }
    return offers.take();
}

Result find(const std::vector<std::string>& roots, const IsCancelled& isCancelled) {
    Search search(isCancelled);
    std::set<std::string> walked;
    for (const auto& root : roots) {
        if (search.stopped()) break;
        const std::string given(sys::PathText::withoutTrailingSlashes(root));
        // Because isRealDirectory sees a link as a link, a root that is a symbolic link is skipped
        // rather than followed.
        if (given.empty() || !isRealDirectory(given)) continue;
        const auto canonical = sys::realPath(given);
        // walked holds canonical paths, so "/a/../a" and "/a" walk one folder once.
        if (!canonical || !walked.insert(*canonical).second) continue;
        search.walk(*canonical);
    }
    return std::move(search).result();
}

} // namespace tidra::ProjectFinder
