/*
 * Answers whether a linked worktree may be removed, asking git the same questions its own removal
 * check asks. registered looks the real path up in `git worktree list`. clean refuses worktrees
 * with submodules, changes or untracked files. record finds the repository's folder for the
 * worktree by following the .git file and checking its back link. askGit folds every kind of git
 * failure into one reason text, so registered and clean return either an empty text or a reason
 * for the user.
 */
#include "projects/WorktreeVerdict.h"

#include "platform/FileAccess.h"
#include "platform/FileStore.h"
#include "platform/PathText.h"
#include "projects/GitOutput.h"
#include "projects/Worktrees.h"

#include <algorithm>
#include <string_view>

namespace tidra::WorktreeVerdict {
namespace {

// The output of a git command that succeeded, else why it did not.
struct GitAnswer {
    // Holds the standard output only when the command succeeded.
    std::string text;
    // Empty exactly when the command succeeded.
    std::string failure;
};

// Failure is checked in this order: git did not start, git timed out, git exited nonzero. A
// nonzero exit with no error text is reported as "git refused".
GitAnswer askGit(const std::string& where, const std::vector<std::string>& arguments, const GitCommand::Runner& git) {
    const auto output = GitCommand::run(where, arguments, git);
    if (!output) return {{}, "git could not be started"};
    if (output->timedOut) return {{}, "git timed out"};
    if (output->status != 0) {
        const std::string reason = output->errorText();
        return {{}, reason.empty() ? "git refused" : reason};
    }
    return {output->standardOutput, {}};
}

// git keeps a submodule's repository in the worktree's own git folder once it was set up there.
bool hasSubmoduleRepositories(const std::string& path, const GitCommand::Runner& git) {
    // `--git-path modules` names the modules folder inside this worktree's git folder, possibly
    // relative to `path`.
    const auto modules = askGit(path, {"rev-parse", "--git-path", "modules"}, git);
    const std::string found(GitOutput::trimmed(modules.text));
    // A git failure or an empty answer counts as no submodule repositories.
    if (!modules.failure.empty() || found.empty()) return false;
    // isDirectoryNoFollow means a symbolic link at that path does not count as the modules folder.
    return sys::isDirectoryNoFollow(found.starts_with('/') ? found : path + "/" + found);
}

// With folder "build", both "build" and "build/x" match, but "builder" does not.
bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The pathspecs that leave the cleared entries out of the status; an entry holding anything
// git tracks stays in, so its changes still count.
std::vector<std::string> leftOut(const std::vector<std::string>& cleared, const std::vector<std::string_view>& tracked) {
    // For example, a cleared "node_modules" with nothing tracked below it gives
    // ":(exclude,literal)node_modules". "literal" keeps characters such as * from acting as
    // wildcards.
    std::vector<std::string> pathspecs;
    for (const auto& entry : cleared)
        if (std::none_of(tracked.begin(), tracked.end(), [&](std::string_view path) { return isAtOrBelow(path, entry); }))
            pathspecs.push_back(":(exclude,literal)" + entry);
    return pathspecs;
}

// The real path a ".git" file ("gitdir: <path>") or a record's "gitdir" file names; a relative
// one is taken from `folder`.
std::optional<std::string> named(const std::string& file, std::string_view prefix, const std::string& folder) {
    const auto contents = sys::FileStore::read(file, 4096);
    // An unreadable file, or one that does not start with the prefix, names nothing.
    if (contents.status != sys::FileStore::Contents::Status::ok || !contents.data.starts_with(prefix)) return std::nullopt;
    const std::string path(GitOutput::trimmed(std::string_view(contents.data).substr(prefix.size())));
    if (path.empty()) return std::nullopt;
    // Resolving to a real path lets callers compare the result directly with other real paths.
    return sys::realPath(path.starts_with('/') ? path : folder + "/" + path);
}

} // namespace

std::optional<std::string> record(const std::string& repository, const std::string& path, const GitCommand::Runner& git) {
    // A worktree whose .git is not a readable "gitdir:" file has no record.
    const auto folder = named(path + "/.git", "gitdir: ", path);
    if (!folder) return std::nullopt;
    const auto common = askGit(repository, {"rev-parse", "--path-format=absolute", "--git-common-dir"}, git);
    const auto records = sys::realPath(std::string(GitOutput::trimmed(common.text)) + "/worktrees");
    // The record must sit directly in the common git folder's "worktrees" folder. A failed git
    // call or a path that cannot be resolved gives nothing.
    if (!common.failure.empty() || !records || sys::PathText::parentFolder(*folder) != *records) return std::nullopt;
    // The back link: the record's gitdir file, which has no prefix, must resolve to this
    // worktree's own .git file.
    if (named(*folder + "/gitdir", "", *folder) != path + "/.git") return std::nullopt;
    return folder;
}

std::string registered(const std::string& repository, const std::string& path, const GitCommand::Runner& git) {
    const auto listed = askGit(repository, {"worktree", "list", "--porcelain", "-z"}, git);
    if (!listed.failure.empty()) return listed.failure;
    const auto records = Worktrees::parse(listed.text);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Listed paths are resolved before comparing with the real `path`; one that cannot be
        // resolved is compared as written.
        if (sys::realPath(records[i].path).value_or(records[i].path) != path) continue;
        // git lists the main working tree first.
        if (i == 0) return "is a main working tree";
        return records[i].locked ? "cannot remove a locked working tree" : "";
    }
    return "is not a working tree";
}

std::string clean(const std::string& path, const GitCommand::Runner& git,
                  const std::function<bool(const std::string& relative)>& checkedOut,
                  const std::vector<std::string>& cleared) {
    // "<mode> <object> <stage>\t<path>" per entry; 160000 marks a submodule.
    const auto staged = askGit(path, {"ls-files", "-z", "--stage"}, git);
    if (!staged.failure.empty()) return staged.failure;
    std::vector<std::string_view> tracked;
    // Each entry's path follows the tab, and entries without a tab are skipped. Every tracked path
    // is kept so that leftOut can tell which cleared entries hold tracked files.
    for (const auto entry : GitOutput::split(staged.text, '\0')) {
        const auto tab = entry.find('\t');
        if (tab == std::string_view::npos) continue;
        tracked.push_back(entry.substr(tab + 1));
        // A submodule that is tracked but not checked out does not refuse removal here.
        if (entry.starts_with("160000 ") && checkedOut(std::string(entry.substr(tab + 1))))
            return "working trees containing submodules cannot be moved or removed";
    }
    if (hasSubmoduleRepositories(path, git)) return "working trees containing submodules cannot be moved or removed";
    // `--ignore-submodules=none` makes changes inside submodules count too.
    std::vector<std::string> arguments = {"status", "--porcelain", "--ignore-submodules=none"};
    if (auto pathspecs = leftOut(cleared, tracked); !pathspecs.empty()) {
        // "--" ends the options so that the pathspecs that follow are read as paths.
        arguments.push_back("--");
        arguments.insert(arguments.end(), pathspecs.begin(), pathspecs.end());
    }
    const auto status = askGit(path, arguments, git);
    if (!status.failure.empty()) return status.failure;
    // Any output line at all, whether a change or an untracked file, makes the worktree unclean.
    return status.text.empty() ? "" : "contains modified or untracked files";
}

} // namespace tidra::WorktreeVerdict
