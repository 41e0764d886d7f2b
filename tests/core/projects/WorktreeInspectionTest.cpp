/*
 * Tests worktree inspection against real repositories built by GitFixture. A table of rows each
 * builds one linked worktree and states the expected state, removability, ignored files, clutter,
 * nested repositories and whether a last commit is found. One subcommand's answer can be faked
 * while real git runs the rest. A fake gh in a temporary bin answers pull request JSON after
 * origin is pointed at a GitHub URL. Further tests cover list order and folder identity, git
 * command counts, inspect's short cuts, Worktrees::paths, holdsOnlyGenerated and holdsRepository.
 */
#include "support/GitFixture.h"
#include "projects/WorktreeInspection.h"
#include "projects/Worktrees.h"
#include "support/FakeTool.h"
#include "support/RunAsNobody.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <functional>

namespace tidra {
namespace {

using State = Worktree::State;
using Paths = std::vector<std::string>;
using test::GitFixture;

// A git that answers `answer` to one subcommand and runs the real git for the rest.
Worktrees::Git failing(const std::string& subcommand, Shell::Output answer = {1, "", "fatal", false}) {
    // The canned answer is matched by the first argument only, so it covers every call of that
    // subcommand whatever the path or other arguments.
    return [subcommand, answer](const std::string& path, const std::vector<std::string>& arguments) {
        if (!arguments.empty() && arguments[0] == subcommand) return std::optional<Shell::Output>(answer);
        return Worktrees::run(path, arguments);
    };
}

// What a row sets up: the worktree to look at and what the inspection is given.
struct Scene {
    std::string worktree;
    Paths generated = {};    // relative to the worktree
    std::string ghJson = {}; // a fake gh answering this when not empty
    // The real git is the default; rows override it only to simulate a failing subcommand.
    Worktrees::Git git = Worktrees::run;
};

struct Expected {
    State state;
    bool canRemove;
    Paths ignored = {};
    Paths clutter = {};  // relative to the worktree
    Paths nested = {};   // relative to the worktree
    // Locked and missing rows set this to false.
    bool lastCommit = true;
};

struct Row {
    const char* name;
    std::function<Scene(GitFixture&)> build;
    Expected expected;
};

// This is a one-element JSON array of a pull request. cross set to true marks it as coming from
// another repository.
std::string pullJson(int number, const char* state, const std::string& head, const std::string& oid, bool cross = false) {
    return R"([{"number":)" + std::to_string(number) + R"(,"state":")" + state + R"(","headRefName":")" + head +
           R"(","headRefOid":")" + oid + R"(","isCrossRepository":)" + (cross ? "true" : "false") + "}]";
}

// A branch pushed with an upstream and then deleted on the remote.
Scene goneUpstream(GitFixture& f, Worktrees::Git git) {
    const auto wt = f.addWorktree("g", "g");
    f.commit(wt, "g.txt");
    f.git(wt, {"push", "-q", "-u", "origin", "g"});
    // Deleting the branch on the remote leaves the local upstream set but gone.
    f.git(wt, {"push", "-q", "origin", "--delete", "g"});
    return Scene{wt, {}, {}, std::move(git)};
}

Paths under(const std::string& root, const Paths& relative) {
    Paths full;
    for (const auto& path : relative) full.push_back(root + "/" + path);
    return full;
}

const Row rows[] = {
    {"merged into the default branch",
     [](GitFixture& f) { return Scene{f.addWorktree("a", "a")}; },
     {State::Merged{"main"}, true}},
    {"merged through a squashed pull request",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("b", "b");
         const auto head = f.commit(wt, "b.txt");
         f.git(wt, {"push", "-q", "-u", "origin", "b"});
         // The pull request head equals the worktree head, so a squash merge is recognised even
         // though main does not contain the commit.
         return Scene{wt, {}, pullJson(7, "MERGED", "b", head)};
     },
     {State::PullRequestMerged{7}, true}},
    {"merged pull request with local work beyond its head",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("b", "b");
         const auto head = f.commit(wt, "b.txt");
         f.git(wt, {"push", "-q", "-u", "origin", "b"});
         // One commit past the pull request head outweighs the merge, giving one unpushed commit.
         f.commit(wt, "more.txt");
         return Scene{wt, {}, pullJson(7, "MERGED", "b", head)};
     },
     {State::UnpushedCommits{1}, true}},
    {"open pull request",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("b", "b");
         return Scene{wt, {}, pullJson(8, "OPEN", "b", f.commit(wt, "b.txt"))};
     },
     {State::PullRequestOpen{8}, true}},
    {"a fork's merged pull request from a branch of the same name",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("p", "patch-1");
         const auto head = f.commit(wt, "p.txt");
         f.git(wt, {"push", "-q", "-u", "origin", "patch-1"});
         // A cross-repository pull request with the same branch name is not taken as this
         // branch's, so the row falls back to Pushed.
         return Scene{wt, {}, pullJson(9, "MERGED", "patch-1", head, true)};
     },
     {State::Pushed{}, true}},
    {"branch deleted on the remote",
     [](GitFixture& f) { return goneUpstream(f, Worktrees::run); },
     {State::RemoteBranchDeleted{}, true}},
    {"upstream lookup fails: never reads as deleted",
     [](GitFixture& f) { return goneUpstream(f, failing("for-each-ref", {0, "[gone]", "", true})); },
     {State::UnpushedCommits{1}, true}},
    {"unpushed commits on a branch",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("u", "u");
         f.commit(wt, "1.txt");
         f.commit(wt, "2.txt");
         return Scene{wt};
     },
     {State::UnpushedCommits{2}, true}},
    {"never pushed: the default branch's own commits are not the branch's",
     [](GitFixture& f) {
         // Without origin, the comparison is against local main. main.txt lands before the
         // worktree branches off, so only 1.txt counts.
         f.git(f.repo(), {"remote", "remove", "origin"});
         f.commit(f.repo(), "main.txt");
         const auto wt = f.addWorktree("u", "u");
         f.commit(wt, "1.txt");
         return Scene{wt};
     },
     {State::UnpushedCommits{1}, true}},
    {"pushed, not merged",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("p", "p");
         f.commit(wt, "p.txt");
         f.git(wt, {"push", "-q", "-u", "origin", "p"});
         return Scene{wt};
     },
     {State::Pushed{}, true}},
    {"uncommitted changes: a rename counts once",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("c", "c");
         f.commit(wt, "old.txt");
         f.git(wt, {"mv", "old.txt", "new.txt"});
         f.write(wt, "README", "changed");
         // The rename plus the README change give 2. The .DS_Store is not counted.
         f.write(wt, ".DS_Store");
         return Scene{wt};
     },
     {State::UncommittedChanges{2}, false}},
    {"untracked files in git's order",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("t", "t");
         f.write(wt, "notes.txt");
         // An untracked folder is reported as the folder, and entries keep git's order.
         f.write(wt, "docs/plan.md");
         return Scene{wt};
     },
     {State::UntrackedFiles{Paths{"docs", "notes.txt"}}, false}},
    {"only clutter and generated folders",
     [](GitFixture& f) {
         f.commit(f.repo(), "web/package.json");
         f.git(f.repo(), {"push", "-q"});
         const auto wt = f.addWorktree("o", "o");
         f.write(wt, ".DS_Store");
         f.write(wt, "web/node_modules/left-pad/index.js");
         f.write(wt, "tools/.DS_Store");
         f.write(wt, "tools/node_modules/x.js");
         // The generated folders are given relative to the worktree; under() makes them absolute.
         return Scene{wt, {"web/node_modules", "tools/node_modules"}};
     },
     {State::Merged{"main"}, true, {}, {".DS_Store", "tools/.DS_Store"}}},
    {"a real file beside generated folders",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("o", "o");
         f.write(wt, "tools/.DS_Store");
         f.write(wt, "tools/node_modules/x.js");
         f.write(wt, "tools/todo.txt");
         return Scene{wt, {"tools/node_modules"}};
     },
     {State::UntrackedFiles{Paths{"tools"}}, false}},
    {"ignored .env is kept, files that rebuild themselves are not",
     [](GitFixture& f) {
         // The ignored .env is reported. dist/ and *.tsbuildinfo are expected to be left out of
         // ignoredFiles.
         f.ignore(".env");
         f.ignore("dist/");
         f.ignore("*.tsbuildinfo");
         const auto wt = f.addWorktree("e", "e");
         f.write(wt, ".env", "TOKEN=1");
         f.write(wt, "dist/app.js");
         f.write(wt, "tsconfig.tsbuildinfo");
         return Scene{wt};
     },
     {State::Merged{"main"}, true, {".env"}}},
    {"ignored nested repository",
     [](GitFixture& f) {
         f.ignore("vendor/");
         const auto wt = f.addWorktree("n", "n");
         // A repository inside an ignored folder is both ignored and nested, and that blocks
         // removal.
         f.git(wt, {"init", "-q", "vendor/lib"});
         f.write(wt, "vendor/lib/work.txt", "not committed anywhere");
         return Scene{wt};
     },
     {State::Merged{"main"}, false, {"vendor"}, {}, {"vendor"}}},
    {"nested repository inside a folder that otherwise rebuilds itself",
     [](GitFixture& f) {
         f.ignore("dist/");
         const auto wt = f.addWorktree("n", "n");
         // dist alone would be dropped, but the repository inside it still appears as nested.
         f.git(wt, {"init", "-q", "dist"});
         return Scene{wt};
     },
     {State::Merged{"main"}, false, {}, {}, {"dist"}}},
    {"locked",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("l", "l");
         // A locked worktree is expected to have no last commit and cannot be removed.
         f.git(f.repo(), {"worktree", "lock", "--reason", "on a stick", wt});
         return Scene{wt};
     },
     {State::Locked{}, false, {}, {}, {}, false}},
    {"folder deleted",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("m", "m");
         std::filesystem::remove_all(wt);
         return Scene{wt};
     },
     {State::Missing{}, false, {}, {}, {}, false}},
    {"detached HEAD with commits on no branch",
     [](GitFixture& f) {
         // An empty branch name makes a detached HEAD.
         const auto wt = f.addWorktree("d", "");
         f.commit(wt, "lost.txt");
         return Scene{wt};
     },
     {State::UnpushedCommits{1}, false}},
    {"detached HEAD whose commits a local branch holds",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("d", "");
         // commit returns the new hash, which a local branch then keeps.
         f.git(f.repo(), {"branch", "keep", f.commit(wt, "kept.txt")});
         return Scene{wt};
     },
     {State::Pushed{}, true}},
    {"detached HEAD on the default branch",
     [](GitFixture& f) { return Scene{f.addWorktree("d", "")}; },
     {State::Merged{"main"}, true}},
    {"status fails",
     [](GitFixture& f) { return Scene{f.addWorktree("s", "s"), {}, {}, failing("status")}; },
     {State::UntrackedFiles{Paths{"git status failed"}}, false}},
    {"merge test fails: never reads as merged",
     [](GitFixture& f) { return Scene{f.addWorktree("s", "s"), {}, {}, failing("merge-base")}; },
     {State::Pushed{}, true}},
    {"commit count fails",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("r", "r");
         f.commit(wt, "r.txt");
         return Scene{wt, {}, {}, failing("rev-list")};
     },
     {State::UntrackedFiles{Paths{"git rev-list failed"}}, false}},
    {"commit count times out",
     [](GitFixture& f) {
         const auto wt = f.addWorktree("r", "r");
         f.commit(wt, "r.txt");
         // Exit code 0 and a count of 0 still fail, because the answer is flagged.
         return Scene{wt, {}, {}, failing("rev-list", {0, "0\n", "", true})};
     },
     {State::UntrackedFiles{Paths{"git rev-list failed"}}, false}},
};

class WorktreeStatesTest : public testing::TestWithParam<Row> {};

TEST_P(WorktreeStatesTest, OfARealWorktree) {
    const auto& row = GetParam();
    GitFixture fixture;
    auto scene = row.build(fixture);
    Worktrees::Tools tools{scene.git, {}};
    std::optional<test::FakeTool> gh;
    if (!scene.ghJson.empty()) {
        // The fake gh is set up only for rows that carry pull request JSON.
        fixture.git(fixture.repo(), {"remote", "set-url", "origin", "https://github.com/owner/repo.git"});
        fixture.home.dir("bin");
        gh.emplace(fixture.home.path("bin/gh"), test::FakeTool::Answer{scene.ghJson, "", 0, 0, false});
        tools.ghLocations = {gh->path()};
    }
    const auto generated = under(scene.worktree, scene.generated);
    // The generated-folder finder returns the same list whatever path it is asked about.
    const auto found = Worktrees::list(fixture.repo(), [&](const std::string&) { return generated; }, tools);
    // The main repository is not listed, so each scene yields exactly one worktree.
    ASSERT_EQ(found.size(), 1u);
    const auto& w = found[0];
    const auto& want = row.expected;
    EXPECT_EQ(w.path, scene.worktree);
    EXPECT_EQ(w.repository, fixture.repo());
    EXPECT_EQ(w.state, want.state) << w.summary();
    EXPECT_EQ(w.canRemove(), want.canRemove);
    EXPECT_EQ(w.ignoredFiles, want.ignored);
    // Clutter and nested repositories come back as absolute paths.
    EXPECT_EQ(w.clutter, under(scene.worktree, want.clutter));
    EXPECT_EQ(w.nestedRepositories, under(scene.worktree, want.nested));
    EXPECT_EQ(w.lastCommit.has_value(), want.lastCommit);
}

// Row names keep letters and digits and turn every other character into an underscore to form the
// test name.
std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, WorktreeStatesTest, testing::ValuesIn(rows), rowName);

TEST(WorktreeInspectionTest, ListingSortsByPathAndAsksForGeneratedFoldersOncePerWorktree) {
    GitFixture fixture;
    const auto b = fixture.addWorktree("b", "b");
    const auto a = fixture.addWorktree("a", "a");
    // The folder is removed after git has recorded it, so it is listed as Missing. It sorts last
    // by path.
    fixture.addWorktree("gone", "gone");
    std::filesystem::remove_all(fixture.home.path("wt/gone"));
    // The finder may be called from several threads, so the calls are recorded under a lock.
    std::mutex lock;
    Paths asked;
    const auto found = Worktrees::list(
        fixture.repo(),
        [&](const std::string& path) {
            const std::lock_guard guard(lock);
            asked.push_back(path);
            return Paths{};
        },
        {Worktrees::run, {}});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, a);
    EXPECT_EQ(found[1].path, b);
    EXPECT_EQ(found[1].branch, "b");
    EXPECT_EQ(found[2].state, State{State::Missing{}});
    // Each folder as it was seen, so that removing it later cannot reach another one in its place.
    using Identity = std::pair<std::uint64_t, std::uint64_t>;
    // This reads a path's device and inode without following links. A path that cannot be read
    // gives (0, 0).
    const auto identity = [](const std::string& path) {
        struct stat folder{};
        return ::lstat(path.c_str(), &folder) == 0 ? Identity(folder.st_dev, folder.st_ino) : Identity(0, 0);
    };
    EXPECT_NE(identity(a), identity(b));
    // The missing worktree must report the same (0, 0) that lstat gives for its path.
    for (const auto& w : found) EXPECT_EQ(Identity(w.device, w.inode), identity(w.path)) << w.path;
    std::sort(asked.begin(), asked.end());
    // The finder was asked three times, including for the missing worktree.
    EXPECT_EQ(asked.size(), 3u);
}

TEST(WorktreeInspectionTest, RepositoryWithoutLinkedWorktreesCostsOneCommand) {
    GitFixture fixture;
    std::atomic<int> calls = 0;
    const Worktrees::Git counting = [&](const std::string& path, const std::vector<std::string>& arguments) {
        ++calls;
        return Worktrees::run(path, arguments);
    };
    EXPECT_TRUE(Worktrees::list(fixture.repo(), [](const std::string&) { return Paths{}; }, {counting, {}}).empty());
    // A repository with no linked worktrees takes a single git command.
    EXPECT_EQ(calls, 1);
    // The hooks folder inside the bare origin is passed to show that a non-worktree path gives an
    // empty list.
    EXPECT_TRUE(Worktrees::list(fixture.home.path("origin.git/hooks"), [](const std::string&) { return Paths{}; },
                                {counting, {}})
                    .empty());
}

TEST(WorktreeInspectionTest, MissingPlainFileAndLockedRunNoGit) {
    test::TempHome home;
    const auto file = home.file("not-a-folder");
    const auto folder = home.dir("locked");
    int calls = 0;
    const Worktrees::Git counting = [&](const std::string&, const std::vector<std::string>&) {
        ++calls;
        return std::optional<Shell::Output>();
    };
    const auto inspect = [&](const Worktrees::Record& record) {
        // The third Record field marks a lock. Setting the fourth gives Missing even for an
        // existing folder.
        return Worktrees::inspect(record, home.root(), "origin/main", {}, {}, counting).state;
    };
    // A plain file is Missing, just as a path that does not exist is.
    EXPECT_EQ(inspect({file, "x", false, false}), State{State::Missing{}});
    EXPECT_EQ(inspect({home.path("nowhere"), "x", false, false}), State{State::Missing{}});
    EXPECT_EQ(inspect({folder, "x", false, true}), State{State::Missing{}});
    EXPECT_EQ(inspect({folder, "x", true, false}), State{State::Locked{}});
    // None of these cases called git.
    EXPECT_EQ(calls, 0);
}

TEST(WorktreesPathsTest, LinkedWorktreesAsRealPaths) {
    GitFixture fixture;
    // With no linked worktrees the list is empty.
    EXPECT_TRUE(Worktrees::paths(fixture.repo()).empty());
    const auto a = fixture.addWorktree("a", "a");
    const auto b = fixture.addWorktree("b", "b");
    fixture.git(fixture.repo(), {"worktree", "lock", b});
    // git keeps the path it was given; one reached through a link must still match the finder's.
    fixture.home.symlink("link", fixture.home.path("wt"));
    const auto through = fixture.home.path("link/a/.git");
    // Rewriting gitdir makes git record worktree a by a path through the link.
    std::ofstream(fixture.repo() + "/.git/worktrees/a/gitdir", std::ios::trunc) << through << "\n";
    ASSERT_NE(fixture.git(fixture.repo(), {"worktree", "list"}).find(fixture.home.path("link/a")), std::string::npos);
    // Paths come back resolved, with the locked b included.
    EXPECT_EQ(Worktrees::paths(fixture.repo()), (Paths{a, b}));
    std::filesystem::remove_all(b);
    // A worktree whose folder was deleted is still listed.
    EXPECT_EQ(Worktrees::paths(fixture.repo()), (Paths{a, b}));
    EXPECT_TRUE(Worktrees::paths(fixture.home.root()).empty());
}

TEST(HoldsOnlyGeneratedTest, WhatCountsAsGenerated) {
    test::TempHome home;
    home.file("clean/.DS_Store");
    home.file("clean/sub/.DS_Store");
    home.file("clean/node_modules/pkg/index.js");
    home.file("work/.DS_Store");
    home.file("work/sub/notes.txt");
    home.symlink("link/dangling", "nowhere");
    home.dir("empty");
    const Paths generated = {home.path("clean/node_modules")};

    // clutter is appended to, not cleared, so the existing entry stays first.
    Paths clutter = {"before"};
    EXPECT_TRUE(Worktrees::holdsOnlyGenerated(home.path("clean"), generated, clutter));
    // .DS_Store files at any depth count as clutter, and the generated node_modules is skipped
    // entirely.
    EXPECT_EQ(clutter, (Paths{"before", home.path("clean/.DS_Store"), home.path("clean/sub/.DS_Store")}));
    // An empty folder counts as holding only generated files.
    EXPECT_TRUE(Worktrees::holdsOnlyGenerated(home.path("empty"), generated, clutter));
    // work holds a real file, link holds a dangling link, and nowhere does not exist. Each gives
    // false and adds no clutter, not even work's .DS_Store.
    for (const char* folder : {"work", "link", "nowhere"}) {
        clutter = {};
        EXPECT_FALSE(Worktrees::holdsOnlyGenerated(home.path(folder), generated, clutter)) << folder;
        EXPECT_TRUE(clutter.empty()) << folder;
    }
    // A link to a clean folder is not walked through.
    home.symlink("toclean", home.path("clean"));
    // A symlink to a clean folder is not followed and gives false.
    EXPECT_FALSE(Worktrees::holdsOnlyGenerated(home.path("toclean"), generated, clutter));
}

TEST(HoldsOnlyGeneratedTest, WhatCannotBeReadIsNotGenerated) {
    test::TempHome home;
    home.file("web/.DS_Store");
    home.dir("web/private", 0700);
    home.file("web/private/key.pem");
    // The check runs as an unprivileged user who cannot read web/private.
    const auto answer = test::runAsNobody([&] {
        Paths clutter;
        const bool only = Worktrees::holdsOnlyGenerated(home.path("web"), {}, clutter);
        const bool repository = Worktrees::holdsRepository(home.path("web"), {});
        return std::string(only ? "only" : "work") + (clutter.empty() ? "" : " clutter") +
               (repository ? " maybe-repository" : "");
    });
    // An unreadable folder means not only generated, no clutter reported, and a repository that
    // cannot be ruled out.
    EXPECT_EQ(answer, "work maybe-repository");
}

TEST(HoldsRepositoryTest, AnyGitEntryBelowOutsideGeneratedFolders) {
    test::TempHome home;
    home.file("plain/a/b/c.txt");
    // A .git file, as a submodule has, counts like a .git folder.
    home.text("submodule/lib/.git", "gitdir: ../../.git/modules/lib\n");
    home.dir("deep/x/y/.git/objects");
    home.dir("generated/node_modules/dep/.git");
    const Paths generated = {home.path("generated/node_modules")};
    EXPECT_FALSE(Worktrees::holdsRepository(home.path("plain"), generated));
    EXPECT_TRUE(Worktrees::holdsRepository(home.path("submodule"), generated));
    EXPECT_TRUE(Worktrees::holdsRepository(home.path("deep"), generated));
    // A .git inside a generated folder is ignored.
    EXPECT_FALSE(Worktrees::holdsRepository(home.path("generated"), generated));
    // A path that does not exist gives true, since a repository cannot be ruled out.
    EXPECT_TRUE(Worktrees::holdsRepository(home.path("nowhere"), generated));
}

} // namespace
} // namespace tidra
