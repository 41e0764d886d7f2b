/*
 * Sorts one linked worktree into the state shown to the user, running cheap tests before costly
 * ones. A missing or locked folder is settled without asking git. Otherwise git status decides
 * whether the worktree has uncommitted changes or untracked files, and only a worktree with
 * neither has its history examined. readStatus turns the NUL-separated porcelain output into a
 * Status, passing each untracked or ignored entry through readLeftover, which files .DS_Store
 * entries as clutter and skips anything inside the generated folders. holdsOnlyGenerated and
 * holdsRepository look inside ignored folders by walking the disk, without git.
 */
#include "projects/WorktreeInspection.h"

#include "platform/FileStatus.h"
#include "platform/PathText.h"
#include "projects/GitOutput.h"
#include "projects/StrictWalk.h"

#include <sys/stat.h>

#include <array>
#include <climits>

namespace tidra::Worktrees {
namespace {

using State = Worktree::State;

// A git call that could not run at all (an empty optional) counts as not succeeded, just like one
// whose output reports failure.
bool succeeded(const std::optional<Shell::Output>& output) { return output && output->succeeded(); }

// True when `path` equals or lies below any of `folders`; an empty list matches nothing.
bool insideAny(const std::string& path, const std::vector<std::string>& folders) {
    for (const auto& folder : folders)
        if (sys::PathText::isAtOrInside(path, folder)) return true;
    return false;
}

bool isFolder(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder; any stat failure
    // counts as not a folder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What `git status --porcelain=v1 -z --ignored=matching` says is left in the worktree.
struct Status {
    int changes = 0;
    // Paths relative to the worktree, with the trailing slash of a folder entry removed.
    std::vector<std::string> untracked;
    // Relative names of ignored entries that isRegenerable does not recognise.
    std::vector<std::string> ignored;
    // Full paths of .DS_Store files, which are reported but never count as leftovers.
    std::vector<std::string> clutter;
    // Ignored folders whose contents we have not looked at yet.
    std::vector<std::string> unseenFolders;
};

// The checks run in a fixed order: a .DS_Store entry goes to clutter even inside a generated
// folder, then generated paths are dropped, then a folder that holds only generated content and
// .DS_Store files is dropped. Only after that is the entry treated as untracked or ignored.
void readLeftover(const std::string& code, std::string_view printed, const std::string& worktree,
                  const std::vector<std::string>& generated, Status& status) {
    // git prints a whole untracked or ignored folder with a trailing slash, so "build/" gives the
    // name "build" and the full path worktree + "/build".
    const bool isFolderEntry = printed.ends_with('/');
    const std::string name(isFolderEntry ? printed.substr(0, printed.size() - 1) : printed);
    const std::string full = worktree + "/" + name;
    if (sys::PathText::lastComponent(name) == ".DS_Store") {
        status.clutter.push_back(full);
        return;
    }
    if (insideAny(full, generated)) return;
    // holdsOnlyGenerated adds the folder's .DS_Store paths to clutter only when it returns true.
    if (isFolderEntry && holdsOnlyGenerated(full, generated, status.clutter)) return;
    if (code == "??") {
        status.untracked.push_back(name);
        return;
    }
    // Regenerable folders such as "dist" are still queued here, so a repository inside one is
    // still found, even though they are left out of `ignored`.
    if (isFolderEntry) status.unseenFolders.push_back(full);
    if (!isRegenerable(name)) status.ignored.push_back(name);
}

Status readStatus(std::string_view output, const std::string& worktree, const std::vector<std::string>& generated) {
    Status status;
    const auto pieces = GitOutput::split(output, '\0');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto piece = pieces[i];
        // An entry is "XY path": two code letters, a space, then at least one path byte, so
        // anything shorter than 4 bytes has no path.
        if (piece.size() < 4) continue;
        // For example, " M" or "A " only raise the change count, while "R " also skips the piece
        // after it.
        const std::string code(piece.substr(0, 2));
        // A rename or copy is followed by its source path, which is not an entry of its own.
        if (code.find_first_of("RC") != std::string::npos) ++i;
        if (code == "??" || code == "!!")
            readLeftover(code, piece.substr(3), worktree, generated, status);
        else
            ++status.changes;
    }
    return status;
}

// %ct is the committer time in Unix seconds. Output that GitOutput::integer cannot read as a
// number, as from a worktree with no commits, leaves the time unknown.
std::optional<std::chrono::system_clock::time_point> lastCommit(const std::string& worktree, const Git& git) {
    const auto output = git(worktree, {"log", "-1", "--format=%ct"});
    if (!output) return std::nullopt;
    const auto seconds = GitOutput::integer(output->standardOutput);
    if (!seconds) return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(*seconds));
}

// Pull requests are matched by branch name only, so a detached HEAD never has one. A state text
// other than the three handled gives no verdict and leaves the decision to the later tests.
std::optional<State> pullRequestState(const Record& record, const std::map<std::string, PullRequest>& pulls,
                                      const Git& git) {
    if (!record.branch) return std::nullopt;
    const auto found = pulls.find(*record.branch);
    if (found == pulls.end()) return std::nullopt;
    const auto& pull = found->second;
    if (pull.state == "MERGED") {
        // A squash merge leaves HEAD outside the default branch; it is done only when the
        // merged head holds everything HEAD has.
        if (succeeded(git(record.path, {"merge-base", "--is-ancestor", "HEAD", pull.headRefOid})))
            return State::PullRequestMerged{pull.number};
        // The merged pull request lacks commits that HEAD has, for example ones made after the
        // merge, so the later tests decide instead.
        return std::nullopt;
    }
    if (pull.state == "OPEN") return State::PullRequestOpen{pull.number};
    if (pull.state == "CLOSED") return State::PullRequestClosed{pull.number};
    return std::nullopt;
}

bool remoteBranchGone(const Record& record, const Git& git) {
    if (!record.branch) return false;
    // %(upstream:track) prints "[gone]" when the configured upstream branch no longer exists. A
    // branch with no upstream prints nothing and counts as not gone.
    const auto output = git(record.path, {"for-each-ref", "--format=%(upstream:track)", "refs/heads/" + *record.branch});
    return succeeded(output) && output->standardOutput.find("[gone]") != std::string::npos;
}

// The commits that live only in this worktree's history: on no remote, and, for a branch, not
// in the default branch either, which keeps them after the worktree goes (in a repository that
// was never pushed, every commit is on no remote). Without a branch, a commit on no local
// branch is reachable from this worktree alone.
State commitCountState(const Record& record, const std::optional<std::string>& main, const Git& git) {
    std::vector<std::string> arguments{"rev-list", "--count", "HEAD", "--not", "--remotes"};
    // Detached: `--branches` also excludes every local branch. With a branch but no known default
    // branch, only the remotes are excluded.
    if (!record.branch) arguments.push_back("--branches");
    else if (main) arguments.push_back(*main);
    const auto output = git(record.path, arguments);
    const auto count = succeeded(output) ? GitOutput::integer(output->standardOutput) : std::nullopt;
    // A failed or unreadable count, or one too large for an int, is reported as untracked files
    // with a reason, so a failure never shows as Pushed.
    if (!count || *count < 0 || *count > INT_MAX) return State::UntrackedFiles{{"git rev-list failed"}};
    if (*count == 0) return State::Pushed{};
    return State::UnpushedCommits{static_cast<int>(*count)};
}

// The tests of a clean worktree's history, in order; the first that decides wins.
State historyState(const Record& record, const std::optional<std::string>& main,
                   const std::map<std::string, PullRequest>& pulls, const Git& git) {
    // HEAD already in the default branch means nothing would be lost; the name shown is the last
    // path component of `main`.
    if (main && succeeded(git(record.path, {"merge-base", "--is-ancestor", "HEAD", *main})))
        return State::Merged{std::string(sys::PathText::lastComponent(*main))};
    if (auto state = pullRequestState(record, pulls, git)) return *state;
    if (remoteBranchGone(record, git)) return State::RemoteBranchDeleted{};
    return commitCountState(record, main, git);
}

// Builds a Worktree with the given state, no last-commit time and empty file lists. The device and
// inode are filled in only when the path is a directory.
Worktree unchecked(const Record& record, const std::string& repository, State state) {
    Worktree worktree{record.path, repository, record.branch, std::move(state), std::nullopt, {}, {}, {}};
    // Taken before git looks inside: what the user is shown is about this folder, and removing
    // it later must not reach another one put in its place.
    const auto status = sys::FileStatus::of(record.path);
    // A missing path, or one that is not a directory, leaves the device and inode unset here.
    if (status && status->type == sys::FileStatus::Type::directory) {
        worktree.device = status->device;
        worktree.inode = status->inode;
    }
    return worktree;
}

} // namespace

Worktree inspect(const Record& record, const std::string& repository, const std::optional<std::string>& main,
                 const std::map<std::string, PullRequest>& pulls, const std::vector<std::string>& generated,
                 const Git& git) {
    // A missing or prunable worktree and a locked one are settled here, before any git command
    // runs.
    if (record.prunable || !isFolder(record.path)) return unchecked(record, repository, State::Missing{});
    if (record.locked) return unchecked(record, repository, State::Locked{});
    // Pushed is only a starting value; every path below that returns replaces it.
    auto worktree = unchecked(record, repository, State::Pushed{});
    // Read before git status, so the time is still there when status fails.
    worktree.lastCommit = lastCommit(record.path, git);
    const auto output = git(record.path, {"status", "--porcelain=v1", "-z", "--ignored=matching"});
    if (!succeeded(output)) {
        worktree.state = State::UntrackedFiles{{"git status failed"}};
        return worktree;
    }
    auto status = readStatus(output->standardOutput, record.path, generated);
    // Uncommitted changes outrank untracked files, and either one ends the inspection before
    // ignored files or history are looked at.
    if (status.changes > 0) {
        worktree.state = State::UncommittedChanges{status.changes};
        return worktree;
    }
    if (!status.untracked.empty()) {
        worktree.state = State::UntrackedFiles{std::move(status.untracked)};
        return worktree;
    }
    // Ignored files, clutter and nested repositories are collected only for a worktree with no
    // changes and no untracked files.
    worktree.ignoredFiles = std::move(status.ignored);
    worktree.clutter = std::move(status.clutter);
    // `git worktree remove` deletes ignored folders for good, repositories inside them too.
    for (const auto& folder : status.unseenFolders)
        if (holdsRepository(folder, generated)) worktree.nestedRepositories.push_back(folder);
    worktree.state = historyState(record, main, pulls, git);
    return worktree;
}

// Walks the folder, skipping subfolders inside `generated`. The first entry that is neither a
// folder nor a .DS_Store file stops the walk with false. An empty folder gives true. A failed walk
// also gives false, and in every false case `clutter` is left untouched.
bool holdsOnlyGenerated(const std::string& folder, const std::vector<std::string>& generated,
                        std::vector<std::string>& clutter) {
    std::vector<std::string> found;
    bool onlyGenerated = true;
    const auto result = StrictWalk::walk(folder, [&](const std::string& path, std::string_view name,
                                                     StrictWalk::Kind kind) {
        if (kind == StrictWalk::Kind::directory)
            return insideAny(path, generated) ? StrictWalk::Step::skip : StrictWalk::Step::descend;
        if (name != ".DS_Store") {
            onlyGenerated = false;
            return StrictWalk::Step::stop;
        }
        found.push_back(path);
        return StrictWalk::Step::descend;
    });
    if (result == StrictWalk::Result::failed || !onlyGenerated) return false;
    clutter.insert(clutter.end(), found.begin(), found.end());
    return true;
}

// Stops at the first entry named .git, whether a file or a folder. Because any result other than
// finished counts as a match, a walk that failed also reports a repository.
bool holdsRepository(const std::string& folder, const std::vector<std::string>& generated) {
    const auto result = StrictWalk::walk(folder, [&](const std::string& path, std::string_view name,
                                                     StrictWalk::Kind kind) {
        if (name == ".git") return StrictWalk::Step::stop;
        if (kind == StrictWalk::Kind::directory && insideAny(path, generated)) return StrictWalk::Step::skip;
        return StrictWalk::Step::descend;
    });
    return result != StrictWalk::Result::finished;
}

// Matches only the last path component: exact names such as "app/dist", or patterns such as
// "ios/Runner/GeneratedPluginRegistrant.m" and "tsconfig.tsbuildinfo".
bool isRegenerable(const std::string& path) {
    static const std::array<std::string_view, 12> names = {
        "dist", "coverage", "__pycache__", ".pytest_cache", ".mypy_cache", ".ruff_cache", ".eslintcache",
        ".flutter-plugins", ".flutter-plugins-dependencies", "Generated.xcconfig", "ephemeral",
        "flutter_export_environment.sh"};
    const auto name = sys::PathText::lastComponent(path);
    for (const auto candidate : names)
        if (name == candidate) return true;
    return name.starts_with("GeneratedPluginRegistrant.") || name.ends_with(".tsbuildinfo");
}

} // namespace tidra::Worktrees
