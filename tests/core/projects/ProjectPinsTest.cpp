// A project scan pins each row before measuring it, and a removal takes only what the scan
// measured: whatever the person puts or writes in a build folder's place afterwards stays.
#include "projects/ProjectScanner.h"

#include "cleanup/Cleaner.h"
#include "support/FileProbe.h"
#include "support/GitFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

namespace tidra {
namespace {

namespace fs = std::filesystem;

// A home with ~/code/web, a Node project whose node_modules holds two packages, and the
// person's own folder ~/Documents/mine with one file.
struct WebProject {
    test::TempHome home;
    std::string web = home.path("code/web");
    std::string modules = web + "/node_modules";
    std::string theirs = home.path("Documents/mine/notes.txt");

    WebProject() {
        home.text("code/web/package.json", "{}");
        home.file("code/web/node_modules/left/index.js", 200'000);
        home.file("code/web/node_modules/right/index.js", 300'000);
        home.text("Documents/mine/notes.txt", "the person's own");
    }

    PathGuard guard() const { return PathGuard(home.root(), home.path("Applications"), ""); }

    ProjectScan scan() const { return ProjectScanner::scan({home.path("code")}, home.root(), guard(), {}); }

    const ProjectScan::ArtifactRow& row(const ProjectScan& scan) const {
        for (const auto& row : scan.artifacts)
            if (row.path == modules) return row;
        ADD_FAILURE() << "no row for " << modules;
        return scan.artifacts.front();
    }

    CleanReport clean(const ProjectScan& scan) const { return Cleaner(guard()).perform(ProjectScan::action(row(scan))); }
};

struct Meddling {
    const char* name;
    // What the person does between the scan and the clean; answers the file of theirs that
    // must come through, with its content.
    std::function<std::string(WebProject&)> meddle;
};

// Allocated bytes of the files below `root`, each inode once, folders' own blocks left out as
// removals count them.
std::int64_t filesBytes(const std::string& root) {
    std::set<std::pair<dev_t, ino_t>> seen;
    std::int64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (seen.insert({status.st_dev, status.st_ino}).second) bytes += std::int64_t(status.st_blocks) * 512;
    }
    return bytes;
}

std::string moveIn(const std::string& from, const std::string& to) {
    fs::rename(from, to);
    return to;
}

const Meddling meddlings[] = {
    {"their folder where node_modules was",
     [](WebProject& p) {
         fs::rename(p.modules, p.home.path("old-modules"));
         return moveIn(p.home.path("Documents/mine"), p.modules) + "/notes.txt";
     }},
    {"their folder in place of a folder inside node_modules",
     [](WebProject& p) {
         fs::remove_all(p.modules + "/left");
         return moveIn(p.home.path("Documents/mine"), p.modules + "/left") + "/notes.txt";
     }},
    {"the project exchanged for a link to their copy",
     [](WebProject& p) {
         p.home.text("copy/web/package.json", "{}");
         p.home.text("copy/web/node_modules/right/index.js", "their patch");
         fs::rename(p.web, p.home.path("code/web-old"));
         p.home.symlink("code/web", p.home.path("copy/web"));
         return p.home.path("copy/web/node_modules/right/index.js");
     }},
    {"a file written into node_modules after the scan",
     [](WebProject& p) {
         p.home.text("code/web/node_modules/right/patch.diff", "their patch");
         return p.modules + "/right/patch.diff";
     }},
};

TEST(ProjectPinsTest, NothingPutOrWrittenInABuildFoldersPlaceAfterTheScanLeaves) {
    for (const auto& meddling : meddlings) {
        SCOPED_TRACE(meddling.name);
        WebProject p;
        const auto scan = p.scan();
        ASSERT_TRUE(p.row(scan).pin.known());
        const std::string theirs = meddling.meddle(p);
        const auto content = test::readFile(theirs);
        const auto report = p.clean(scan);
        EXPECT_EQ(test::readFile(theirs), content);
        // Something of theirs stayed or the removal was refused: either way it says so.
        EXPECT_TRUE(!report.stayed.empty() || !report.failures.empty());
    }
}

TEST(ProjectPinsTest, AnUntouchedBuildFolderGoesWithWhatItsScanMeasuredAndCountsWhatLeftTheDisk) {
    WebProject p;
    const auto scan = p.scan();
    const auto measured = p.row(scan).realBytes;
    const auto before = filesBytes(p.home.root());
    const auto report = p.clean(scan);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(report.stayed.empty());
    EXPECT_FALSE(fs::exists(p.modules));
    EXPECT_GE(report.freedBytes * 100, measured * 95);
    EXPECT_EQ(report.freedBytes, before - filesBytes(p.home.root()));
}

// Package files hard-linked into two projects, as pnpm links them from its store: taking one
// project's names changes the status of the other's, yet that is no change since the scan.
TEST(ProjectPinsTest, FilesLinkedIntoTwoProjectsGoWithBoth) {
    WebProject p;
    p.home.text("code/api/package.json", "{}");
    p.home.hardlink("code/api/node_modules/left/index.js", "code/web/node_modules/left/index.js");
    p.home.hardlink("store/left/index.js", "code/web/node_modules/left/index.js");
    const auto scan = p.scan();
    ASSERT_EQ(scan.artifacts.size(), 2u);
    for (const auto& row : scan.artifacts) {
        const auto report = Cleaner(p.guard()).perform(ProjectScan::action(row));
        EXPECT_TRUE(report.failures.empty()) << row.path;
        EXPECT_TRUE(report.stayed.empty()) << row.path;
        EXPECT_FALSE(fs::exists(row.path)) << row.path;
    }
    EXPECT_TRUE(fs::exists(p.home.path("store/left/index.js")));
}

TEST(ProjectPinsTest, AFolderTheScanCouldNotPinIsRefusedWithWordsToActOn) {
    WebProject p;
    auto scan = p.scan();
    for (auto& row : scan.artifacts) row.pin = {};
    const auto report = p.clean(scan);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures.front().reason, "was not measured by the scan; rescan to clean it");
    EXPECT_TRUE(fs::exists(p.modules + "/left/index.js"));
}

// A finished worktree "done" whose ignored node_modules holds a file, scanned.
struct FinishedWorktree {
    test::GitFixture git;
    std::string done;
    PathGuard guard{git.home.root(), git.home.path("Applications"), ""};

    FinishedWorktree() {
        git.ignore("node_modules");
        git.commit(git.repo(), "package.json", "{}");
        git.git(git.repo(), {"push", "-q", "origin", "main"});
        done = git.addWorktree("done", "done");
        git.home.file("wt/done/node_modules/lib/index.js", 100'000);
    }
    ProjectScan scan() const { return ProjectScanner::scan({git.home.path("repo")}, git.home.root(), guard, {}); }
};

// A finished worktree whose ignored node_modules the person patched after the scan: the patch
// stays, and with it the rest of the worktree, so git still knows it whole.
TEST(ProjectPinsTest, AFileWrittenIntoAWorktreeAfterTheScanStaysWithTheWorktree) {
    FinishedWorktree w;
    auto& git = w.git;
    const auto& done = w.done;
    const auto& guard = w.guard;
    const auto scan = w.scan();
    ASSERT_EQ(scan.worktrees.size(), 1u);
    ASSERT_TRUE(scan.worktrees.front().pin.known());

    git.home.text("wt/done/node_modules/lib/patch.diff", "their patch");
    const auto report = Cleaner(guard).perform(ProjectScan::action(scan.worktrees.front()));
    EXPECT_TRUE(report.failures.empty()) << report.failures.front().reason;
    ASSERT_EQ(report.stayed.size(), 1u);
    EXPECT_EQ(test::readFile(done + "/node_modules/lib/patch.diff"), "their patch");
    EXPECT_FALSE(fs::exists(done + "/node_modules/lib/index.js"));
    EXPECT_TRUE(fs::exists(done + "/.git"));
    EXPECT_TRUE(fs::exists(done + "/package.json"));
}

// The worktree's folder exchanged for the person's copy of it: nothing of the copy goes.
TEST(ProjectPinsTest, AWorktreeExchangedForTheirCopyIsRefused) {
    FinishedWorktree w;
    auto& git = w.git;
    const auto& done = w.done;
    const auto& guard = w.guard;
    const auto scan = w.scan();
    ASSERT_EQ(scan.worktrees.size(), 1u);

    fs::copy(done, git.home.path("copy"), fs::copy_options::recursive);
    git.home.text("copy/node_modules/lib/patch.diff", "their patch");
    fs::rename(done, git.home.path("wt/done-old"));
    fs::rename(git.home.path("copy"), done);
    const auto report = Cleaner(guard).perform(ProjectScan::action(scan.worktrees.front()));
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures.front().reason, "has changed since the scan");
    EXPECT_EQ(test::readFile(done + "/node_modules/lib/patch.diff"), "their patch");
    EXPECT_TRUE(fs::exists(done + "/node_modules/lib/index.js"));
}

} // namespace
} // namespace tidra
