/*
 * Checks Cleaner::perform for each kind of CleanupAction: Delete, DeleteContents and Trash of
 * paths, Run of a cleaning tool, and RemoveWorktree through git. Every test works in a temporary
 * tree with a home and an outside tree beside it, builds an action, usually pinned with
 * PinnedAction::of as a scan would leave it, then changes the tree before perform, to see that
 * only what was measured goes and that each refusal names its path and a reason. The CleanReport
 * returned counts removals, failures and the bytes freed or moved to the Trash. Run and worktree
 * tests hand the Cleaner a runner of their own in place of Shell::run, to see its arguments,
 * environment and time limit, or to change the tree while it runs.
 */
#include "cleanup/Cleaner.h"

#include "cleanup/PinnedAction.h"
#include "fs/SizeScanner.h"
#include "platform/FileStatus.h"
#include "platform/SafeRemove.h"
#include "platform/UniqueFd.h"
#include "projects/GitCommand.h"
#include "support/DeepTree.h"
#include "support/FakeTool.h"
#include "support/FileProbe.h"
#include "support/ForkedChild.h"
#include "support/GitFixture.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace tidra {
namespace {

using ::testing::UnorderedElementsAre;
using Failure = CleanReport::Failure;
using Paths = std::vector<std::string>;
using test::exists;
using test::names;
using test::readFile;

// What went and what failed; the bytes are left to the tests that count them.
CleanReport whatWent(CleanReport report) {
    // Zeroing both byte counts lets a test compare a report with CleanReport{removed, failures}
    // alone.
    report.freedBytes = report.trashedBytes = 0;
    return report;
}

// Each test gets a fresh home holding Library/Caches and, beside it, an outside tree whose a/b/c
// repeats names found inside the home, so a removal that strayed out of the home shows in
// outsideIntact.
class CleanerTest : public ::testing::Test {
protected:
    CleanerTest() {
        fs.dir("home/Library/Caches");
        fs.text("outside/tree/f", "outside data");
        fs.text("outside/tree/d/g", "more outside data");
        fs.text("outside/tree/a/b/c", "same names as inside");
    }

    std::string home(const std::string& relative) const { return fs.path("home/" + relative); }
    // Guards the home and an Applications folder; what the guard refuses comes back as failure
    // reasons such as protected folder or outside the home folder.
    PathGuard guard() const { return PathGuard(fs.path("home"), fs.path("Applications"), ""); }
    Cleaner cleaner() const { return Cleaner(guard()); }
    // The action as a scan made now pins it.
    CleanupAction scanned(const CleanupAction& action) const {
        // Pinning records what a scan found at each path, taken as read at fineNow; perform then
        // acts only on what still matches it.
        return PinnedAction::of(action, fs.path("home"), PinnedFolder::fineNow());
    }
    // Reads each outside file back; a removal or any change to one of them turns this false.
    bool outsideIntact() const {
        return readFile(fs.path("outside/tree/f")) == "outside data" &&
               readFile(fs.path("outside/tree/a/b/c")) == "same names as inside" &&
               readFile(fs.path("outside/tree/d/g")) == "more outside data";
    }

    test::TempHome fs;
};

TEST_F(CleanerTest, DeleteHandlesEachPathOnItsOwn) {
    // A link out of the home is removed as a link; outsideIntact below shows its target kept.
    fs.symlink("home/Library/Caches/link", fs.path("outside/tree"));
    fs.file("home/Library/Caches/file", 10);
    fs.file("home/Library/Caches/tree/a/b/c", 10);
    fs.file("home/Documents/old");
    // Of six paths, the two missing ones are neither removals nor failures, Documents/old is
    // refused, and the link, the file and the tree go, giving 3.
    const auto report = cleaner().perform(scanned(CleanupAction::Delete{{
        home("Library/Caches/missing"), home("Documents/gone"), home("Library/Caches/link"),
        home("Documents/old"), home("Library/Caches/file"), home("Library/Caches/tree")}}));
    EXPECT_EQ(report.removed, 3);
    EXPECT_EQ(report.failures, (std::vector<Failure>{{home("Documents/old"), "protected folder Documents"}}));
    // An unpinned action still meets the guard: a relative path is refused before anything is
    // looked up.
    EXPECT_EQ(cleaner().perform(CleanupAction::Delete{{"relative/x"}}).failures,
              (std::vector<Failure>{{"relative/x", "not an absolute path"}}));
    EXPECT_EQ(names(home("Library/Caches")), Paths{});
    EXPECT_TRUE(exists(home("Documents/old")));
    EXPECT_TRUE(outsideIntact());
}

TEST_F(CleanerTest, DeleteContentsEmptiesFoldersChildByChild) {
    for (const char* file : {"Library/Caches/app/.hidden", "Library/Caches/app/a", "Library/Caches/app/sub/b",
                             "Library/Junk/x", "Library/Preferences/p.plist"})
        fs.file(std::string("home/") + file);
    fs.symlink("home/Library/Caches/linked", fs.path("outside/tree"));
    // A folder the scan could not pin from the home (a link out of it, not there) is not emptied.
    const auto report = cleaner().perform(scanned(CleanupAction::DeleteContents{{
        home("Library/Caches/app"), home("Library/Caches/linked"), home("Library/Caches/missing"), home("Library")}}));
    // Four entries go: .hidden, a and sub from app, and Junk from Library; Library's other two
    // children are refused, and the linked and missing folders add neither a removal nor a
    // failure.
    EXPECT_EQ(report.removed, 4);
    EXPECT_THAT(report.failures,
                UnorderedElementsAre(Failure{home("Library/Caches"), "would remove Library/Caches itself"},
                                     Failure{home("Library/Preferences"), "protected folder Library/Preferences"}));
    EXPECT_EQ(names(home("Library/Caches/app")), Paths{});
    EXPECT_EQ(names(home("Library")), (Paths{"Caches", "Preferences"}));
    EXPECT_TRUE(outsideIntact());
}

TEST_F(CleanerTest, TrashIsAllowedWhereDeleteIsNot) {
    const std::string old = fs.text("home/Documents/old", "keep me");
    EXPECT_EQ(cleaner().perform(scanned(CleanupAction::Delete{{old}})).failures,
              (std::vector<Failure>{{old, "protected folder Documents"}}));
    // Trash may take a file in Documents, but not the top-level Documents folder itself; the
    // missing gone adds nothing, so one item moves.
    const auto report = cleaner().perform(scanned(CleanupAction::Trash{{old, home("Documents/gone"), home("Documents")}}));
    EXPECT_EQ(report.removed, 1);
    EXPECT_EQ(report.failures, (std::vector<Failure>{{home("Documents"), "top-level folder in the home folder"}}));
    EXPECT_FALSE(exists(old));
    // The item lands in the home's own Trash under .local/share, with its content unchanged.
    EXPECT_EQ(readFile(home(".local/share/Trash/files/old")), "keep me");
}

TEST_F(CleanerTest, DotDotAfterALinkActsWhereTheKernelWould) {
    // home/a leads to outside/tree, so the kernel resolves a/.. to outside, and tricky names
    // outside/Library/Caches/z, not the home's file of the same name.
    fs.symlink("home/a", fs.path("outside/tree"));
    fs.text("outside/Library/Caches/z", "outside cache");
    fs.text("home/Library/Caches/z", "home cache");
    const std::string tricky = home("a/../Library/Caches/z");
    for (const CleanupAction& action : {CleanupAction(CleanupAction::Delete{{tricky}}),
                                        CleanupAction(CleanupAction::Trash{{tricky}})}) {
        // Unpinned, so the guard alone decides, and it resolves the path as the kernel does rather
        // than dropping a/.. as text.
        const auto report = cleaner().perform(action);
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.failures, (std::vector<Failure>{{tricky, "outside the home folder"}}));
    }
    EXPECT_EQ(readFile(fs.path("outside/Library/Caches/z")), "outside cache");
    EXPECT_EQ(readFile(home("Library/Caches/z")), "home cache");
}

TEST_F(CleanerTest, APathHoldingANulByteIsRefused) {
    fs.file("home/.local/share/keyrings/login.keyring");
    fs.file("home/Library/Caches/x/inside");
    fs.file("home/Library/Caches/precious");
    // The kernel would stop at the NUL: the keyring folder, the folder above x.
    const Paths tricky = {home(".local/share/keyrings") + '\0', home("Library/Caches/x/..") + '\0'};
    for (const CleanupAction& action : {CleanupAction(CleanupAction::Delete{tricky}),
                                        CleanupAction(CleanupAction::Trash{tricky}),
                                        CleanupAction(CleanupAction::DeleteContents{tricky})}) {
        const auto report = cleaner().perform(action);
        EXPECT_EQ(report.removed, 0);
        EXPECT_EQ(report.failures, (std::vector<Failure>{{tricky[0], "holds a NUL byte"}, {tricky[1], "holds a NUL byte"}}));
    }
    EXPECT_TRUE(exists(home(".local/share/keyrings/login.keyring")));
    EXPECT_TRUE(exists(home("Library/Caches/precious")));
}

TEST_F(CleanerTest, AnEntryThatCannotBeExaminedIsAFailureNotGone) {
    fs.file("home/Library/Caches/closed/file");
    // Mode 0700 on a folder of the test's user keeps the nobody user from reaching the file
    // inside.
    fs.chmod("home/Library/Caches/closed", 0700);
    // Thirty levels of 200-character names make a path longer than PATH_MAX.
    const std::string deep = test::makeDeepTree(fs.dir("home/Library/Caches/deep"), 30, std::string(200, 'n'));
    ASSERT_GT(deep.size(), std::size_t(PATH_MAX));
    const auto action = scanned(CleanupAction::Delete{{home("Library/Caches/closed/file"), deep}});
    const std::string answer = test::runAsNobody([&] {
        const auto report = cleaner().perform(action);
        std::string out = std::to_string(report.removed);
        for (const auto& failure : report.failures) out += "|" + failure.reason;
        return out;
    });
    // Too long a path to read at the scan: never measured, so it stays.
    EXPECT_EQ(answer, "0|Permission denied");
    EXPECT_TRUE(exists(home("Library/Caches/closed/file")));
    // removeDeepTree clears the tree for the next test, since ordinary calls on its full path fail
    // at its length.
    EXPECT_TRUE(test::removeDeepTree(home("Library/Caches/deep")));
}

TEST_F(CleanerTest, HomeReachedThroughALinkWorks) {
    // The Cleaner is given the home by a link to it; pinning and guarding must still match paths
    // spelled through that link.
    fs.symlink("linkedHome", fs.path("home"));
    fs.file("home/Library/Caches/app/a");
    const Cleaner viaLink(PathGuard(fs.path("linkedHome"), fs.path("Applications"), ""));
    const auto report = viaLink.perform(PinnedAction::of(CleanupAction::DeleteContents{{fs.path("linkedHome/Library/Caches/app")}},
                                                         fs.path("linkedHome"), PinnedFolder::fineNow()));
    // One emptied folder counts as one removal, with no failures.
    EXPECT_EQ(report, (CleanReport{1, {}}));
}

// Turns each %XX into the byte its two hex digits give, as trash records write a path: a%20b gives
// a b. A % with fewer than two characters after it is kept as it is.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    return out;
}

// Original path -> content of every item in the home Trash, read from its records.
std::map<std::string, std::string> trashedItems(const std::string& trash) {
    std::map<std::string, std::string> items;
    for (const auto& record : names(trash + "/info")) {
        const std::string text = readFile(trash + "/info/" + record);
        const auto start = text.find("\nPath=") + 6;
        const std::string path = percentDecoded(text.substr(start, text.find('\n', start) - start));
        items[path] = readFile(trash + "/files/" + record.substr(0, record.size() - 10));
    }
    return items;
}

TEST_F(CleanerTest, OddNamesAreRemovedAndTrashedByteExact) {
    // Names a shell or a text format would split or misread: a leading dash, a space, a newline,
    // quotes, command substitution text, a byte not valid as UTF-8, and a 255-byte name, the
    // longest one entry may have.
    const Paths odd = {"-rf", "with space", "new\nline", "quo'te\"s", "$(id)", "\xff", std::string(255, 'n')};
    std::map<std::string, std::string> expected;
    // fs.text returns the full path, so expected maps each path to its own name as content.
    for (const auto& name : odd) expected[fs.text("home/Library/Caches/odd/" + name, name)] = name;
    Paths paths;
    for (const auto& [path, content] : expected) paths.push_back(path);

    EXPECT_EQ(whatWent(cleaner().perform(scanned(CleanupAction::Trash{paths}))), (CleanReport{int(odd.size()), {}}));
    // Each record's decoded Path must give back the exact original path, and its file the original
    // content.
    EXPECT_EQ(trashedItems(home(".local/share/Trash")), expected);

    // Recreates each file at its path below the root for the Delete round.
    for (const auto& [path, content] : expected) fs.text(path.substr(fs.root().size() + 1), content);
    EXPECT_EQ(whatWent(cleaner().perform(scanned(CleanupAction::Delete{paths}))), (CleanReport{int(odd.size()), {}}));
    EXPECT_EQ(names(home("Library/Caches/odd")), Paths{});
}

TEST_F(CleanerTest, AFolderFlippingToALinkNeverLeadsOutside) {
    const std::string flip = home("Library/Caches/flip");
    const std::string other = home("Library/Caches/flip.other");
    const Cleaner c = cleaner();
    // 300 rounds give the flipper many chances to swap at each step of the removal.
    for (int round = 0; round < 300; ++round) {
        fs.file("home/Library/Caches/flip/a/b/c");
        fs.file("home/Library/Caches/flip/d");
        fs.symlink("home/Library/Caches/flip.other", fs.path("outside/tree"));
        std::atomic<bool> stop{false};
        std::thread flipper([&] {
            while (!stop) ::renameat2(AT_FDCWD, flip.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        });
        // Delete gets two paths and DeleteContents a folder of two entries, so neither can report
        // more than 2.
        const auto whole = c.perform(scanned(CleanupAction::Delete{{flip + "/a/b", flip}}));
        const auto contents = c.perform(scanned(CleanupAction::DeleteContents{{flip}}));
        stop = true;
        flipper.join();
        // Whatever the interleaving, no outside file may be lost in any round.
        ASSERT_TRUE(outsideIntact()) << "round " << round;
        EXPECT_LE(whole.removed + int(whole.failures.size()), 2) << "round " << round;
        EXPECT_LE(contents.removed, 2) << "round " << round;
        // Either name may now be the link or the folder, so both are removed.
        sys::SafeRemove::remove(flip);
        sys::SafeRemove::remove(other);
    }
}

TEST_F(CleanerTest, AnotherVolumeInsideAFolderIsNotEmptied) {
    fs.dir("home/Library/Caches/big/mnt");
    fs.file("home/Library/Caches/big/sibling");
    const auto answer = test::runInMountNamespace([&] {
        // Mounts a tmpfs on mnt inside the namespace, so precious lies on another file system than
        // the folder holding it.
        if (!test::mountTmpfs(home("Library/Caches/big/mnt"))) return std::string("no mount");
        fs.file("home/Library/Caches/big/mnt/precious");
        const auto contents = cleaner().perform(scanned(CleanupAction::DeleteContents{{home("Library/Caches/big")}}));
        const auto whole = cleaner().perform(scanned(CleanupAction::Delete{{home("Library/Caches/big")}}));
        // contents.removed then whole.removed, joined without a separator: 10 reads as one
        // removal, the sibling, then none.
        std::string out = std::to_string(contents.removed) + std::to_string(whole.removed);
        for (const auto& failure : contents.failures) out += "|" + failure.path + ": " + failure.reason;
        for (const auto& failure : whole.failures) out += "|" + failure.path + ": " + failure.reason;
        return out + "|" + std::to_string(exists(home("Library/Caches/big/mnt/precious")));
    });
    if (!answer) GTEST_SKIP() << "needs root to mount a tmpfs inside unshare -m";
    // DeleteContents refuses the mount point and removes only the sibling; the Delete of big is
    // refused whole; precious is still there.
    EXPECT_EQ(*answer, "10|" + home("Library/Caches/big/mnt") + ": contains another volume|" +
                          home("Library/Caches/big") + ": contains another volume|1");
}

TEST_F(CleanerTest, PartlyRemovedTreeIsAFailure) {
    fs.file("home/Library/Caches/app/locked/stuck");
    fs.file("home/Library/Caches/app/free");
    for (const char* path : {"home", "home/Library", "home/Library/Caches", "home/Library/Caches/app",
                             "home/Library/Caches/app/free"})
        ASSERT_EQ(::chown(fs.path(path).c_str(), 65534, 65534), 0);
    const std::string answer = test::runAsNobody([&] {
        const auto report = cleaner().perform(scanned(CleanupAction::Delete{{home("Library/Caches/app")}}));
        return std::to_string(report.removed) + "|" + (report.failures.empty() ? "" : report.failures[0].reason);
    });
    // free is gone but locked/stuck stays, so the Delete counts no removal and reports the error
    // that stopped it.
    EXPECT_EQ(answer, "0|Permission denied");
    EXPECT_TRUE(exists(home("Library/Caches/app/locked/stuck")));
    EXPECT_FALSE(exists(home("Library/Caches/app/free")));
}

TEST_F(CleanerTest, RunJudgesTheToolsAnswer) {
    struct Row {
        // Each row gives the fake tool's standard output, standard error and exit code, and the
        // report expected.
        test::FakeTool::Answer answer;
        CleanReport expected;
    };
    const std::string tool = fs.path("tool");
    const Row rows[] = {
        {{"ignored output\n", "", 0}, {1, {}}},
        {{"", " \n\t \n", 3}, {0, {{tool, "exit code 3"}}}},
        {{"", "  cache is busy\n", 1}, {0, {{tool, "cache is busy"}}}},
    };
    for (const auto& row : rows) {
        const test::FakeTool fake(tool, row.answer);
        EXPECT_EQ(cleaner().perform(CleanupAction::Run{tool, {"clean", "--all files"}, {home("x")}}), row.expected);
        // Arguments are passed one by one, so the one holding a space reaches the tool as one.
        EXPECT_EQ(fake.arguments(), (Paths{"clean", "--all files"}));
    }
    const std::string missing = fs.path("missing-tool");
    // A tool that does not exist gives could not be started, not an exit code.
    EXPECT_EQ(cleaner().perform(CleanupAction::Run{missing, {}, {}}), (CleanReport{0, {{missing, "could not be started"}}}));
}

TEST_F(CleanerTest, RunStoppedAtItsLimitIsAFailure) {
    // A tool may well exit 0 when stopped at its limit: the limit decides, not the status.
    for (const int status : {15, 0}) {
        // Seeded with one entry so the test can see perform pass an empty environment.
        std::map<std::string, std::string> environment{{"unset", "yes"}};
        std::chrono::milliseconds limit{};
        const Cleaner c(guard(), [&](const std::string&, const Paths&, const std::map<std::string, std::string>& env,
                                     std::chrono::milliseconds timeout) {
            environment = env;
            limit = timeout;
            // The fourth field set marks the run as stopped at its limit.
            return Shell::Output{status, "", "", true};
        });
        EXPECT_EQ(c.perform(CleanupAction::Run{"/usr/bin/tool", {}, {}}),
                  (CleanReport{0, {{"/usr/bin/tool", "timed out after 300 s"}}})) << "status " << status;
        EXPECT_TRUE(environment.empty());
        // 300 s is the limit each Run gets here.
        EXPECT_EQ(limit, std::chrono::seconds(300));
    }
}

// A tool's removal is measured around it: what it unlinked that a program still holds open
// stays on the disk and is not counted, as a removal of Tidra's own would not count it.
TEST_F(CleanerTest, RunCountsNothingForWhatAProgramStillHolds) {
    // held stays open through holding for the whole test, so its blocks stay allocated after the
    // tool unlinks it.
    const auto held = fs.file("home/Library/Caches/tool/held.bin", 300'000);
    const auto free = fs.file("home/Library/Caches/tool/free.bin", 100'000);
    // allocated reads the blocks the file takes on the disk, the measure freed is compared with.
    const std::int64_t freeBytes = test::allocated(free);
    const sys::UniqueFd holding(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(holding.ok());
    const Cleaner c(guard(), [&](const std::string&, const Paths&, const std::map<std::string, std::string>&,
                                 std::chrono::milliseconds) {
        std::filesystem::remove_all(home("Library/Caches/tool"));
        return Shell::Output{0, "", "", false};
    });
    const auto report = c.perform(CleanupAction::Run{"/usr/bin/tool", {"clean"}, {home("Library/Caches/tool")}});
    // One Run is one removal, and the bytes freed are free.bin's alone.
    EXPECT_EQ(report, (CleanReport{1, {}, freeBytes}));
}

// What a removal of a cache takes, however many cleaners go for it.
class CountedCleanTest : public CleanerTest {
protected:
    // A cache of small and larger files in two levels; what removing it frees.
    std::int64_t makeCache(const std::string& relative) {
        // 5 folders of 10 files each, sized 4096 × (f + 1): 4,096 to 40,960 bytes, 225,280 per
        // folder.
        for (int d = 0; d < 5; ++d)
            for (int f = 0; f < 10; ++f)
                fs.file("home/" + relative + "/p" + std::to_string(d) + "/f" + std::to_string(f), 4096 * (f + 1));
        // What SizeScanner reports for the tree is the total each test below must account for.
        return SizeScanner::measure({home(relative)}, [] { return false; }).bytes;
    }
    // kind 0 asks for a Delete of the folder, any other value for a DeleteContents.
    CleanupAction removal(const std::string& relative, int kind) const {
        if (kind == 0) return scanned(CleanupAction::Delete{{home(relative)}});
        return scanned(CleanupAction::DeleteContents{{home(relative)}});
    }
};

TEST_F(CountedCleanTest, EachRemovalCountsWhatItTookAndTheTrashWhatItMoved) {
    const std::int64_t cache = makeCache("Library/Caches/app");
    const std::int64_t moved = makeCache("Library/Caches/old");
    // Emptying the folder frees exactly what was measured.
    EXPECT_EQ(cleaner().perform(scanned(CleanupAction::DeleteContents{{home("Library/Caches/app")}})).freedBytes, cache);
    const auto trashed = cleaner().perform(scanned(CleanupAction::Trash{{home("Library/Caches/old")}}));
    // A move to the Trash frees nothing; its bytes are counted as trashed instead.
    EXPECT_EQ(trashed.trashedBytes, moved);
    EXPECT_EQ(trashed.freedBytes, 0);
    // Gone since: nothing more to count for anyone.
    const auto again = cleaner().perform(scanned(CleanupAction::Trash{{home("Library/Caches/old")}}));
    // A Trash of a path already gone is no failure and counts nothing.
    EXPECT_EQ(again, CleanReport{});
}

// A tool's paths are measured around it: what it took, never what grew meanwhile.
TEST_F(CountedCleanTest, ARunCountsWhatItsPathsLost) {
    const std::int64_t cache = makeCache("Library/Caches/tool");
    const std::string path = home("Library/Caches/tool");
    // The runner takes any arguments and removes p0 as the tool would.
    const Cleaner shrinks(guard(), [&](auto&&...) {
        std::filesystem::remove_all(path + "/p0");
        return Shell::Output{0, "", "", false};
    });
    const std::int64_t left = SizeScanner::measure({path + "/p1", path + "/p2", path + "/p3", path + "/p4"}, [] { return false; }).bytes;
    // What the tool freed is the drop in its paths' size: the whole cache less what p1 to p4 still
    // hold.
    EXPECT_EQ(shrinks.perform(CleanupAction::Run{"/usr/bin/tool", {}, {path}}).freedBytes, cache - left);
    const Cleaner grows(guard(), [&](auto&&...) {
        fs.file("home/Library/Caches/tool/new", 100'000);
        return Shell::Output{0, "", "", false};
    });
    // The path grew by 100,000 bytes during the run; that counts as nothing freed, not as a
    // negative amount.
    EXPECT_EQ(grows.perform(CleanupAction::Run{"/usr/bin/tool", {}, {path}}).freedBytes, 0);
}

// Two cleaners going for one cache at once, on two threads or in two processes (two Tidras on
// one home), count its bytes once between them: each counts only what its own removal took.
TEST_F(CountedCleanTest, TwoCleansOfOneCacheAtOnceCountItOnce) {
    for (int kind = 0; kind < 2; ++kind)
        for (int round = 0; round < 10; ++round) {
            const std::string relative = "Library/Caches/c" + std::to_string(kind) + "-" + std::to_string(round);
            const std::int64_t total = makeCache(relative);
            std::int64_t theirs = 0;
            // This thread and the other perform the same removal at once.
            std::thread other([&] { theirs = cleaner().perform(removal(relative, kind)).freedBytes; });
            const std::int64_t ours = cleaner().perform(removal(relative, kind)).freedBytes;
            other.join();
            // A third removal after both collects what each left, so the three counts must add up
            // to the total.
            const std::int64_t rest = cleaner().perform(removal(relative, kind)).freedBytes;
            ASSERT_EQ(ours + theirs + rest, total) << "kind " << kind << ", round " << round;
        }
    for (int round = 0; round < 5; ++round) {
        const std::string relative = "Library/Caches/forked" + std::to_string(round);
        const std::int64_t total = makeCache(relative);
        const auto clean = [&] { return std::to_string(cleaner().perform(removal(relative, 0)).freedBytes); };
        // StartedChild runs clean in a forked process of its own, and its answer is the count as
        // text.
        test::StartedChild first(clean), second(clean);
        const std::int64_t counted = std::stoll(first.answer()) + std::stoll(second.answer());
        // Parsed back, the two counts plus a later removal must give the total exactly once.
        ASSERT_EQ(counted + cleaner().perform(removal(relative, 0)).freedBytes, total) << "round " << round;
    }
}

// The Trash as its row measures it, and a Delete pinned to that measurement.
class MeasuredDeleteTest : public CleanerTest {
protected:
    MeasuredDeleteTest() {
        // home/work repeats the Trash's layout and names with its own content, so a removal led
        // there by a path shows in workIntact.
        for (const char* tree : {"home/.local/share/Trash", "home/work"}) {
            fs.text(std::string(tree) + "/files/old/f", tree);
            fs.text(std::string(tree) + "/info/old.trashinfo", tree);
        }
        fs.text("home/.local/share/Trash/files/note", "note");
        fs.text("home/.local/share/Trash/info/note.trashinfo", "record");
    }

    CleanupAction::Identity identity(const std::string& path) const {
        // A missing path gives an empty Identity, as for the later entry measured before it
        // exists.
        const auto status = sys::FileStatus::of(path);
        return status ? CleanupAction::Identity{status->device, status->inode} : CleanupAction::Identity{};
    }
    // Each of `names` in "files" with its record in "info", as measured now.
    CleanupAction::Delete measured(const Paths& names) const {
        // Waits until the clock has passed the fine time, so everything written before counts as
        // written before readAt.
        PinnedFolder::awaitPast(PinnedFolder::fineNow());
        const auto readAt = PinnedFolder::now();
        CleanupAction::Delete erase;
        for (const auto& name : names)
            for (const auto& [folder, entry] : {std::pair{trash + "/files", name}, {trash + "/info", name + ".trashinfo"}}) {
                erase.paths.push_back(folder + "/" + entry);
                // Each path is pinned to its folder's identity and its own, flagged when it is a
                // record in info, and stamped with readAt.
                erase.measured.push_back({identity(folder), identity(folder + "/" + entry), folder.ends_with("info"), readAt});
            }
        // Only the files folder's listing is measured.
        erase.folders = MeasuredFolders::read({trash + "/files"});
        return erase;
    }
    bool workIntact() const {
        return readFile(home("work/files/old/f")) == "home/work" && readFile(home("work/info/old.trashinfo")) == "home/work";
    }

    const std::string trash = home(".local/share/Trash");
};

TEST_F(MeasuredDeleteTest, OnlyWhatWasMeasuredGoes) {
    const auto erase = measured({"old", "note", "later"});
    fs.text("home/.local/share/Trash/files/later", "put in the Trash after the scan");
    // old, note and their two records go, four in all; later was measured while absent and stays,
    // and it has no record to go with it.
    EXPECT_EQ(whatWent(cleaner().perform(erase)), (CleanReport{4, {}}));
    EXPECT_EQ(names(trash + "/files"), Paths{"later"});
    EXPECT_EQ(names(trash + "/info"), Paths{});
    // Measured once more, nothing is left of it: what went is not there, and is no failure.
    EXPECT_EQ(cleaner().perform(erase), (CleanReport{0, {}}));
    EXPECT_TRUE(workIntact());
}

// An entry that stays, whatever kept it, keeps the record that can put it back; the others
// go with theirs.
TEST_F(MeasuredDeleteTest, AnEntryThatStaysKeepsItsRecord) {
    struct Case {
        const char* kept;
        const char* reason;
        bool asNobody;
    };
    // Two ways for an entry to stay: note replaced since the measure, and old holding a folder the
    // nobody user cannot empty.
    for (const Case& c : {Case{"note", "has changed since the scan", false}, Case{"old", "Permission denied", true}}) {
        fs.text("home/.local/share/Trash/files/old/f", "old");
        fs.text("home/.local/share/Trash/info/old.trashinfo", "record");
        fs.text("home/.local/share/Trash/files/note", "note");
        fs.text("home/.local/share/Trash/info/note.trashinfo", "record");
        if (c.asNobody) {
            // The user's Trash, but a folder of root's inside one entry.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(trash))
                ::lchown(entry.path().c_str(), 65534, 65534);
            fs.text("home/.local/share/Trash/files/old/root/g", "root's");
        }
        const auto erase = measured({"old", "note"});
        if (!c.asNobody) {
            // Made before the measured one goes, so it cannot take over its inode number.
            fs.text("home/.local/share/Trash/files/note.new", "another note");
            ASSERT_EQ(::rename((trash + "/files/note.new").c_str(), (trash + "/files/note").c_str()), 0);
        }
        // Runs perform and prints the removals and each failure with its path below the Trash.
        const auto run = [&] {
            const auto report = whatWent(cleaner().perform(erase));
            std::string out = std::to_string(report.removed);
            for (const auto& failure : report.failures) out += "|" + failure.path.substr(trash.size()) + ": " + failure.reason;
            return out;
        };
        // Two removals, the other entry and its record, and one failure naming the entry that
        // stayed.
        EXPECT_EQ(c.asNobody ? test::runAsNobody(run) : run(), std::string("2|/files/") + c.kept + ": " + c.reason);
        EXPECT_EQ(names(trash + "/files"), Paths{c.kept});
        // The stayed entry's record is all that is left in info.
        EXPECT_EQ(names(trash + "/info"), Paths{c.kept + std::string(".trashinfo")});
        EXPECT_TRUE(workIntact());
        // Clears what stayed, so the next case starts from the fixture's Trash.
        sys::SafeRemove::remove(trash + "/files/" + c.kept);
        sys::SafeRemove::remove(trash + "/info/" + c.kept + ".trashinfo");
    }
}

// The Trash, or its "files", replaced since the scan by another folder, a link to one, or a
// link to a folder outside the home: nothing in it goes, and the refusal says why.
TEST_F(MeasuredDeleteTest, AFolderThatIsNoLongerTheOneMeasuredLosesNothing) {
    struct Case {
        const char* name;
        const char* replaced; // below the home
        const char* link;     // where a link in its place leads; else a real folder moves in
        std::vector<Failure> failures;
        const char* measured; // a measured file, below the folder moved away
    };
    const std::string files = home(".local/share/Trash/files");
    const Case cases[] = {
        // The records wait for their entries, which stay.
        {"Trash linked to ~/work", ".local/share/Trash", "home/work", {{files, "has changed since the scan"}},
         "/files/old/f"},
        {"files linked to ~/work/files", ".local/share/Trash/files", "home/work/files",
         {{files, "has changed since the scan"}}, "/old/f"},
        {"files linked outside", ".local/share/Trash/files", "outside/tree",
         {{files + "/old", "outside the home folder"}, {files + "/note", "outside the home folder"}}, "/old/f"},
        {"files replaced by a copy", ".local/share/Trash/files", nullptr, {{files, "has changed since the scan"}},
         "/old/f"},
    };
    // Each case pins first, then moves the folder aside and puts a link or a copy in its place
    // before perform.
    for (const auto& c : cases) {
        const auto erase = measured({"old", "note"});
        const std::string replaced = home(c.replaced);
        ASSERT_EQ(::rename(replaced.c_str(), (replaced + ".away").c_str()), 0) << c.name;
        if (c.link)
            fs.symlink(std::string("home/") + c.replaced, fs.path(c.link));
        else
            std::filesystem::copy(replaced + ".away", replaced, std::filesystem::copy_options::recursive);
        const auto report = cleaner().perform(erase);
        EXPECT_EQ(report.failures, c.failures) << c.name;
        EXPECT_TRUE(workIntact()) << c.name;
        EXPECT_TRUE(outsideIntact()) << c.name;
        // The moved original still holds its measured file with the Trash's content, so nothing
        // went from it.
        EXPECT_EQ(readFile(replaced + ".away" + c.measured), "home/.local/share/Trash") << c.name;
        // Removes the link or copy and moves the original back for the next case.
        std::filesystem::remove_all(replaced);
        ASSERT_EQ(::rename((replaced + ".away").c_str(), replaced.c_str()), 0) << c.name;
    }
}

// A cache folder pinned as the scan measured it, and ~/.ssh with the same names, each of its
// files with a second link in a vault so a file deleted is told from one moved.
class PinnedRemovalTest : public CleanerTest {
protected:
    PinnedRemovalTest() { build(); }

    // Both trees afresh, whatever the last case left.
    void build() {
        // Removes home/Library, home/.ssh and vault, then builds both trees with the same names,
        // each file's text being its tree's path.
        for (const char* top : {"home/Library", "home/.ssh", "vault"}) std::filesystem::remove_all(fs.path(top));
        for (const char* tree : {"home/Library/Caches/app", "home/.ssh"}) {
            fs.text(std::string(tree) + "/a/f", tree);
            fs.text(std::string(tree) + "/note", tree);
        }
        // vault holds a second hard link to each .ssh file, so each has a link count of 2 while
        // its .ssh name exists.
        fs.hardlink("vault/f", "home/.ssh/a/f");
        fs.hardlink("vault/note", "home/.ssh/note");
        // Waits so that a pin taken after build is later than build's writes.
        PinnedFolder::awaitPast(PinnedFolder::fineNow());
    }

    bool sshIntact() const {
        for (const char* kept : {"vault/f", "vault/note"}) {
            struct stat status {};
            // A count below 2 means one of the file's two links is gone; a rename leaves it at 2.
            if (::stat(fs.path(kept).c_str(), &status) != 0 || status.st_nlink < 2) return false;
        }
        return true;
    }

    const std::string app = home("Library/Caches/app");
};

// What stands at the measured paths since the scan decides nothing: only the folder measured,
// reached from the home without a link, loses only the entries measured in it.
TEST_F(PinnedRemovalTest, OnlyTheMeasuredEntriesOfTheMeasuredFolderGo) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<Failure> failures;
        Paths left; // in the cache folder, when it is still a real folder
        // When the Delete's differ: its paths are judged through the link, so the guard speaks,
        // and an entry no longer the one measured stays whole.
        std::optional<std::vector<Failure>> wholeFailures = std::nullopt;
        std::optional<Paths> wholeLeft = std::nullopt;
    };
    // An ASSERT inside a lambda returning void ends only that lambda.
    const auto move = [](const std::string& from, const std::string& to) {
        ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << from;
    };
    const std::string changed = "has changed since the scan";
    const Case cases[] = {
        {"unchanged, a file put in later", [&] { fs.text("home/Library/Caches/app/later", "new"); }, {}, {"later"}},
        {"folder replaced by ~/.ssh", [&] { move(app, app + ".away"), move(home(".ssh"), app); },
         {{app, changed}}, {"a", "note"}},
        {"folder linked to ~/.ssh", [&] { move(app, app + ".away"), fs.symlink("home/Library/Caches/app", home(".ssh")); },
         {{app, "is a symbolic link"}}, {},
         std::vector<Failure>{{app + "/a", "protected folder .ssh"}, {app + "/note", "protected folder .ssh"}}},
        {"folder above linked to where ~/.ssh went", [&] {
             move(home("Library/Caches"), home("Library/Caches.away"));
             fs.dir("home/Library/ssh");
             move(home(".ssh"), home("Library/ssh/app"));
             fs.symlink("home/Library/Caches", home("Library/ssh"));
         },
         {{app, changed}}, {}},
        // The measured folder goes under its new name; the one put in its place stays.
        {"entry replaced by ~/.ssh's", [&] { move(app + "/a", app + "/a.away"), move(home(".ssh/a"), app + "/a"); },
         {}, {"a"}, std::vector<Failure>{{app + "/a", changed}}, Paths{"a", "a.away"}},
        // What a racer moving folders by path leaves after the measured entry was seen.
        {"~/.ssh's folder moved into an entry", [&] { move(home(".ssh/a"), app + "/a/moved"); }, {}, {"a"}},
        {"a file put later into an entry", [&] { fs.text("home/Library/Caches/app/a/later", "new"); }, {}, {"a"}},
    };
    // Every case runs once with a Delete of a and note, and once with a DeleteContents of app.
    for (const bool whole : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + (whole ? " (Delete)" : " (DeleteContents)");
            // Pinned before the change, as a scan would be.
            const auto action = PinnedAction::of(whole ? CleanupAction(CleanupAction::Delete{{app + "/a", app + "/note"}})
                                                       : CleanupAction(CleanupAction::DeleteContents{{app}}),
                                                 fs.path("home"), PinnedFolder::fineNow());
            c.change();
            const auto failures = cleaner().perform(action).failures;
            EXPECT_EQ(failures, whole && c.wholeFailures ? *c.wholeFailures : c.failures) << name;
            EXPECT_TRUE(sshIntact()) << name;
            // Names are compared only where app is a real folder reached without a link.
            if (!test::isLink(app) && !test::isLink(home("Library/Caches"))) {
                EXPECT_EQ(names(app), whole && c.wholeLeft ? *c.wholeLeft : c.left) << name;
            }
            build();
        }
    }
}

// A cache written just before the scan pins it is all the scan measured: all of it goes,
// although its writes and the pin may fall within one tick of the clock the file system stamps.
TEST_F(PinnedRemovalTest, ACacheWrittenJustBeforeItsPinGoesWhole) {
    // No wait lies between the write and the pin, so both may fall in one timestamp tick; 20
    // rounds of each kind give that many chances.
    for (int round = 0; round < 20; ++round) {
        for (const bool whole : {false, true}) {
            fs.text("home/Library/Caches/app/fresh/f", "new");
            const auto action = PinnedAction::of(whole ? CleanupAction(CleanupAction::Delete{{app + "/fresh"}})
                                                       : CleanupAction(CleanupAction::DeleteContents{{app}}),
                                                 fs.path("home"), PinnedFolder::fineNow());
            const auto failures = cleaner().perform(action).failures;
            // The streamed message is built only when the expectation fails, so front() is read
            // only with a failure present.
            EXPECT_TRUE(failures.empty()) << round << (whole ? " Delete: " : " DeleteContents: ")
                                          << failures.front().path << " " << failures.front().reason;
            EXPECT_FALSE(test::exists(app + "/fresh")) << round;
            build();
        }
    }
}

// A cache the person keeps elsewhere, reached through a link of their own, is pinned where the
// link leads when that lies in the home; elsewhere it cannot be, and the guard refuses it there.
TEST_F(PinnedRemovalTest, ACacheReachedThroughThePersonsOwnLinkIsJudgedWhereItLeads) {
    struct Case {
        const char* name;
        const char* moved; // where the caches folder now lies
        std::vector<Failure> failures;
    };
    const Case cases[] = {
        {"in the home", "home/disk", {}},
        {"outside the home", "disk",
         {{app + "/a", "outside the home folder"}, {app + "/note", "outside the home folder"}}},
    };
    for (const auto& c : cases) {
        // Moves the caches folder to disk, inside or outside the home, and puts a link to it at
        // Library/Caches.
        std::filesystem::rename(home("Library/Caches"), fs.path(c.moved));
        fs.symlink("home/Library/Caches", fs.path(c.moved));
        const CleanupAction::Delete erase{{app + "/a", app + "/note"}};
        const auto action = PinnedAction::of(CleanupAction(erase), fs.path("home"), PinnedFolder::fineNow());
        // Pinning follows the link only when it leads into the home; outside, the action comes
        // back as it was given.
        EXPECT_EQ(action == CleanupAction(erase), !c.failures.empty()) << c.name;
        const auto report = cleaner().perform(action);
        EXPECT_EQ(report.failures, c.failures) << c.name;
        // The files stay exactly where the guard refused them.
        EXPECT_EQ(test::exists(fs.path(std::string(c.moved) + "/app/a")), !c.failures.empty()) << c.name;
        EXPECT_TRUE(sshIntact()) << c.name;
        std::filesystem::remove_all(fs.path(c.moved));
        build();
    }
}

// A throw-away repository with one commit at home/Projects/repo.
class WorktreeTest : public CleanerTest {
protected:
    // Each test starts from a repository at home/Projects/repo with one commit of tracked, reading
    // v1.
    WorktreeTest() {
        fs.text("home/Projects/repo/tracked", "v1");
        git({"init", "-q"});
        git({"add", "tracked"});
        git({"-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "first"});
    }

    Shell::Output git(Paths arguments) {
        // -C makes git act in the repository, and an empty global config keeps the user's settings
        // out; a failed run is recorded and gives an empty Output, so the test goes on.
        arguments.insert(arguments.begin(), {"-C", repo});
        const auto output = Shell::run("/usr/bin/git", arguments, {{"GIT_CONFIG_GLOBAL", "/dev/null"}},
                                       std::chrono::seconds(60));
        EXPECT_TRUE(output && output->succeeded()) << (output ? output->standardError : "git missing");
        return output.value_or(Shell::Output{});
    }

    // The action a scan made now would build: the folder's identity included.
    CleanupAction scanned(const std::string& wt, Paths clearFirst) const {
        // The worktree's device and inode, as a scan would read them, pin the action; a missing
        // folder pins those of an empty FileStatus.
        const auto folder = sys::FileStatus::of(wt);
        EXPECT_TRUE(folder && folder->type == sys::FileStatus::Type::directory) << wt;
        const auto identity = folder.value_or(sys::FileStatus{});
        return CleanupAction::RemoveWorktree{repo, wt, std::move(clearFirst), identity.device, identity.inode};
    }

    std::string repo = fs.path("home/Projects/repo");
};

TEST_F(WorktreeTest, RemovesAWorktreeAfterClearingItsClutter) {
    const std::string wt = home("Projects/wt");
    git({"worktree", "add", "-q", wt});
    fs.file("home/Projects/wt/node_modules/pkg/index.js");
    fs.file("home/Projects/repo/keep");
    const auto report = cleaner().perform(
        scanned(wt, {wt + "/node_modules", home("Projects/repo/keep"), wt + "/../repo/keep", wt + "/missing"}));
    // Two removals: the cleared folder and the worktree.
    EXPECT_EQ(whatWent(report), (CleanReport{2, {}}));
    EXPECT_GT(report.freedBytes, 0);
    EXPECT_FALSE(exists(wt));
    EXPECT_TRUE(exists(home("Projects/repo/keep")));
    // git dropped its records of the worktree and kept its branch.
    EXPECT_EQ(git({"worktree", "list", "--porcelain"}).standardOutput.find(wt), std::string::npos);
    // git worktree add made the branch wt, named after the folder.
    EXPECT_TRUE(git({"rev-parse", "--verify", "-q", "refs/heads/wt"}).succeeded());
}

// Only the removed worktree's record leaves git: another worktree whose folder is away (on a
// drive that is not plugged in) keeps its record, and with it the commit only its HEAD holds.
TEST_F(WorktreeTest, OnlyTheRemovedWorktreesRecordGoes) {
    const std::string wt = home("Projects/wt");
    const std::string away = home("Projects/usb");
    git({"worktree", "add", "-q", wt});
    // Detached, so the commit made next is held only by this worktree's HEAD.
    git({"worktree", "add", "-q", "--detach", away});
    fs.text("home/Projects/usb/work", "only here");
    test::runGit(away, {"add", "work"});
    // The comma operator runs the commit, then keeps rev-parse's answer.
    const std::string commit = (test::runGit(away, {"commit", "-qm", "detached"}), test::runGit(away, {"rev-parse", "HEAD"}));
    // Moving the folder away leaves git a record whose folder is missing, which a prune of all
    // records would drop.
    ASSERT_EQ(::rename(away.c_str(), fs.path("unplugged").c_str()), 0);

    // Only wt goes, counted as one removal.
    EXPECT_EQ(whatWent(cleaner().perform(scanned(wt, {}))), (CleanReport{1, {}}));
    EXPECT_FALSE(exists(wt));
    const std::string listed = git({"worktree", "list", "--porcelain"}).standardOutput;
    EXPECT_EQ(listed.find(wt), std::string::npos);
    EXPECT_NE(listed.find(away), std::string::npos);

    ASSERT_EQ(::rename(fs.path("unplugged").c_str(), away.c_str()), 0);
    EXPECT_EQ(test::runGit(away, {"rev-parse", "HEAD"}), commit);
    // Back in place, the worktree still has its commit and no changes.
    EXPECT_EQ(test::runGit(away, {"status", "--porcelain"}), "");
}

// The record that goes is the one the worktree's ".git" file names (relative names as git reads
// them) and that names the worktree back; a ".git" file naming another worktree's record keeps
// the worktree whole and both records.
TEST_F(WorktreeTest, TheRecordThatGoesIsTheOneThatNamesTheWorktree) {
    const struct {
        const char* what;
        std::string gitFile;
        bool goes;
    } cases[] = {
        {"as git wrote it", "", true},
        {"relative", "gitdir: ../repo/.git/worktrees/wt\n", true},
        {"naming another worktree's record", "gitdir: " + repo + "/.git/worktrees/other\n", false},
    };
    const std::string wt = home("Projects/wt");
    const std::string other = home("Projects/other");
    for (const auto& c : cases) {
        git({"worktree", "add", "-q", "--detach", wt});
        git({"worktree", "add", "-q", "--detach", other});
        if (!c.gitFile.empty()) fs.text("home/Projects/wt/.git", c.gitFile);
        const auto report = cleaner().perform(scanned(wt, {}));
        // A .git file naming other's record is refused, since that record does not name wt back.
        const CleanReport expected = c.goes ? CleanReport{1, {}} : CleanReport{0, {{wt, "git's record of it was not found"}}};
        EXPECT_EQ(whatWent(report), expected) << c.what;
        EXPECT_EQ(exists(wt), !c.goes) << c.what;
        EXPECT_EQ(exists(repo + "/.git/worktrees/wt"), !c.goes) << c.what;
        EXPECT_TRUE(exists(repo + "/.git/worktrees/other/HEAD")) << c.what;
        std::filesystem::remove_all(wt);
        std::filesystem::remove_all(other);
        // Each case starts afresh: both folders gone and their records pruned.
        git({"worktree", "prune"});
    }
}

// What `git worktree remove` refuses without force is refused, and nothing of it goes.
TEST_F(WorktreeTest, WhatGitWouldRefuseIsLeftWhole) {
    fs.text("home/Projects/plain/tracked", "v1");
    git({"worktree", "add", "-q", home("Projects/locked")});
    git({"worktree", "lock", home("Projects/locked")});
    struct Case {
        std::string path;
        const char* reason;
    };
    // Registered, but its ".git" file replaced by a repository of its own.
    git({"worktree", "add", "-q", home("Projects/cloned")});
    ASSERT_EQ(::unlink(home("Projects/cloned/.git").c_str()), 0);
    test::runGit(home("Projects/cloned"), {"init", "-q"});
    git({"worktree", "add", "-q", home("Projects/untracked")});
    fs.text("home/Projects/untracked/notes", "mine");
    // What is to be cleared first counts when git tracks something in it.
    git({"worktree", "add", "-q", home("Projects/vendored")});
    fs.text("home/Projects/vendored/node_modules/pkg/index.js", "vendored");
    test::runGit(home("Projects/vendored"), {"add", "-f", "node_modules"});
    test::runGit(home("Projects/vendored"), {"-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "vendored"});
    // Each case is a folder git would not remove without force: a locked worktree, one with an
    // untracked file, one whose folder to clear is tracked, the main working tree, an unregistered
    // folder, and a registered one whose .git is a repository of its own.
    const Case cases[] = {{home("Projects/locked"), "cannot remove a locked working tree"},
                          {home("Projects/untracked"), "contains modified or untracked files"},
                          {home("Projects/vendored"), "contains modified or untracked files"},
                          {repo, "is a main working tree"},
                          {home("Projects/plain"), "is not a working tree"},
                          {home("Projects/cloned"), "'.git' is not a .git file"}};
    for (const auto& c : cases) {
        // Gives every folder a node_modules to clear, so a clearing done before git's refusal
        // would show.
        fs.file(c.path.substr(fs.root().size() + 1) + "/node_modules/pkg/index.js");
        EXPECT_EQ(cleaner().perform(scanned(c.path, {c.path + "/node_modules"})), (CleanReport{0, {{c.path, c.reason}}}))
            << c.path;
        EXPECT_EQ(readFile(c.path + "/tracked"), "v1") << c.path;
        // node_modules survived: nothing was cleared before git's answer.
        EXPECT_TRUE(exists(c.path + "/node_modules/pkg/index.js")) << c.path;
    }
    EXPECT_TRUE(exists(repo + "/.git/HEAD"));
}

// A submodule checked out in a worktree keeps its own history there, which git will not lose.
TEST_F(WorktreeTest, AWorktreeWithASubmoduleIsLeftWhole) {
    fs.text("home/Projects/lib/file", "lib");
    for (const Paths& step : {Paths{"init", "-q"}, Paths{"add", "file"}, Paths{"commit", "-qm", "lib"}})
        test::runGit(home("Projects/lib"), step);
    // git does not clone a submodule from a local path unless protocol.file.allow lets it.
    git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", home("Projects/lib"), "lib"});
    git({"-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "with lib"});
    const std::string wt = home("Projects/wt");
    git({"worktree", "add", "-q", wt});
    // The worktree gets its own checkout of the submodule, with its own git data.
    test::runGit(wt, {"-c", "protocol.file.allow=always", "submodule", "update", "-q", "--init"});
    ASSERT_EQ(readFile(wt + "/lib/file"), "lib");
    // git's message becomes the reason, and the worktree with its submodule stays.
    EXPECT_EQ(cleaner().perform(scanned(wt, {})),
              (CleanReport{0, {{wt, "working trees containing submodules cannot be moved or removed"}}}));
    EXPECT_EQ(readFile(wt + "/lib/file"), "lib");
    EXPECT_EQ(readFile(wt + "/tracked"), "v1");
}

// git answers by path: swapped for a link, or another folder put in its place, while it
// answered, the folder in hand is no longer the one at the path, and neither loses anything,
// not even what was to be cleared first.
TEST_F(WorktreeTest, AWorktreeSwappedWhileGitLooksIsLeftAlone) {
    struct Case {
        const char* name;
        bool link; // to a copy of the worktree; else an unrelated folder
        const char* reason;
    };
    for (const Case& c : {Case{"linked", true, "is a symbolic link"}, Case{"replaced", false, "has changed since the scan"}}) {
        const std::string wt = home(std::string("Projects/") + c.name);
        const std::string copy = fs.path(std::string("outside/") + c.name);
        git({"worktree", "add", "-q", wt});
        fs.file(std::string("home/Projects/") + c.name + "/node_modules/pkg/index.js");
        std::filesystem::copy(wt, copy, std::filesystem::copy_options::recursive);
        // Wraps the real Shell::run and, once git has answered a command that includes status,
        // moves the worktree away and puts either a link to the copy or a new folder at its path.
        const Cleaner racing(guard(), [&](const std::string& tool, const Paths& arguments,
                                          const std::map<std::string, std::string>& environment,
                                          std::chrono::milliseconds limit) {
            auto output = Shell::run(tool, arguments, environment, limit);
            if (std::find(arguments.begin(), arguments.end(), "status") != arguments.end()) {
                EXPECT_EQ(::rename(wt.c_str(), (wt + ".away").c_str()), 0);
                if (c.link) fs.symlink(std::string("home/Projects/") + c.name, copy);
                else fs.text(std::string("home/Projects/") + c.name + "/notes", "mine");
            }
            return output;
        });
        // Refused with the case's reason, and no removal.
        EXPECT_EQ(racing.perform(scanned(wt, {wt + "/node_modules"})), (CleanReport{0, {{wt, c.reason}}})) << c.name;
        // Both the outside copy and the moved original keep their files, node_modules included.
        for (const auto& kept : {copy, wt + ".away"}) {
            EXPECT_EQ(readFile(kept + "/tracked"), "v1") << kept;
            EXPECT_TRUE(exists(kept + "/.git")) << kept;
            EXPECT_TRUE(exists(kept + "/node_modules/pkg/index.js")) << kept;
        }
        if (!c.link) {
            // The folder put in its place keeps its file too.
            EXPECT_EQ(readFile(wt + "/notes"), "mine");
        }
    }
}

TEST_F(WorktreeTest, GitsRefusalBecomesTheReason) {
    const std::string wt = home("Projects/dirty");
    git({"worktree", "add", "-q", wt});
    fs.text("home/Projects/dirty/tracked", "changed");
    fs.file("home/Projects/dirty/build/out.o");
    // No device or inode is given; git's refusal still stops everything.
    const auto report = cleaner().perform(CleanupAction::RemoveWorktree{repo, wt, {wt + "/build"}});
    // git was asked first: what was to be cleared is still there.
    EXPECT_EQ(report.removed, 0);
    EXPECT_TRUE(exists(home("Projects/dirty/build/out.o")));
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].path, wt);
    EXPECT_THAT(report.failures[0].reason, ::testing::HasSubstr("contains modified or untracked files"));
    // The reason carries git's message without its trailing newline.
    EXPECT_FALSE(report.failures[0].reason.ends_with("\n"));
    EXPECT_EQ(readFile(home("Projects/dirty/tracked")), "changed");
}

TEST_F(WorktreeTest, AWorktreeSwappedForALinkIsRefusedAndItsTargetKept) {
    const std::string wt = home("Projects/wt");
    git({"worktree", "add", "-q", wt});
    fs.text("home/Projects/wt/.env", "secret");
    const auto action = scanned(wt, {wt + "/.env"});
    ASSERT_EQ(::rename(wt.c_str(), fs.path("outside/moved").c_str()), 0);
    fs.symlink("home/Projects/wt", fs.path("outside/moved"));
    // Pinned or not, a link at the worktree's path is refused, and what it leads to keeps its
    // files.
    for (const auto& unscanned : {action, CleanupAction(CleanupAction::RemoveWorktree{repo, wt, {wt + "/.env"}})})
        EXPECT_EQ(cleaner().perform(unscanned), (CleanReport{0, {{wt, "is a symbolic link"}}}));
    EXPECT_EQ(readFile(fs.path("outside/moved/.env")), "secret");
    EXPECT_EQ(readFile(fs.path("outside/moved/tracked")), "v1");
}

// Another real folder put where the scanned worktree was: the clearing would empty it, and git
// would remove a copy of the worktree with its ignored files.
TEST_F(WorktreeTest, AFolderPutInTheWorktreesPlaceSinceTheScanIsLeftAlone) {
    // Excluding .env makes it an ignored file, which git worktree remove deletes without force.
    fs.text("home/Projects/repo/.git/info/exclude", ".env\n");
    struct Case {
        const char* folder;
        bool copy; // else an unrelated folder
        Paths clearFirst;
    };
    // The unrelated folder would lose .env to the clearing; the copy would pass git's checks as a
    // clean worktree, its ignored .env and all.
    const Case cases[] = {{"unrelated", false, {"/.env"}}, {"copy", true, {}}};
    for (const auto& c : cases) {
        const std::string wt = home(std::string("Projects/") + c.folder);
        const std::string moved = fs.path(std::string("outside/") + c.folder);
        git({"worktree", "add", "-q", wt});
        Paths clearFirst;
        for (const auto& entry : c.clearFirst) clearFirst.push_back(wt + entry);
        const auto action = scanned(wt, clearFirst);
        ASSERT_EQ(::rename(wt.c_str(), moved.c_str()), 0);
        // A copy has a new device and inode pair, so it differs from the one pinned.
        if (c.copy) std::filesystem::copy(moved, wt, std::filesystem::copy_options::recursive);
        // Both cases put .env in the folder now at wt.
        fs.text(std::string("home/Projects/") + c.folder + "/.env", "secret");
        EXPECT_EQ(cleaner().perform(action), (CleanReport{0, {{wt, "has changed since the scan"}}})) << c.folder;
        EXPECT_EQ(readFile(wt + "/.env"), "secret") << c.folder;
        EXPECT_EQ(readFile(moved + "/tracked"), "v1") << c.folder;
    }
}

TEST_F(WorktreeTest, AnotherVolumeInsideAWorktreeIsNotTouched) {
    const std::string wt = home("Projects/wt");
    git({"worktree", "add", "-q", wt});
    // cache/ is excluded, so git has nothing in the mounted folder to refuse for.
    fs.text("home/Projects/repo/.git/info/exclude", "cache/\n");
    fs.dir("home/Projects/wt/cache");
    fs.file("home/Projects/wt/build/out.o");
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(home("Projects/wt/cache"))) return std::string("no mount");
        fs.text("home/Projects/wt/cache/precious", "data");
        // Unpinned; the mount inside the worktree is what refuses it.
        const auto report = cleaner().perform(CleanupAction::RemoveWorktree{repo, wt, {wt + "/build"}});
        std::string out = std::to_string(report.removed);
        for (const auto& failure : report.failures) out += "|" + failure.reason;
        return out + "|" + readFile(home("Projects/wt/cache/precious")) + "|" + std::to_string(exists(wt + "/build"));
    });
    if (!answer) GTEST_SKIP() << test::kNoMountNamespace;
    // No removal, the mounted file kept, and build still there: the refusal came before any
    // clearing.
    EXPECT_EQ(*answer, "0|contains another volume|data|1");
}

TEST_F(CleanerTest, WorktreeRefusedOrGitMissing) {
    int calls = 0;
    Paths arguments;
    std::map<std::string, std::string> environment;
    // An empty optional is what a runner gives for a tool that could not be started; every call is
    // recorded.
    const Cleaner noGit(guard(), [&](const std::string&, const Paths& args, const std::map<std::string, std::string>& env,
                                     std::chrono::milliseconds) {
        ++calls;
        arguments = args;
        environment = env;
        return std::optional<Shell::Output>();
    });
    const std::string inDocuments = home("Documents/wt");
    // The guard refuses the Documents worktree before git is asked.
    EXPECT_EQ(noGit.perform(CleanupAction::RemoveWorktree{home("Projects/repo"), inDocuments, {inDocuments + "/x"}}),
              (CleanReport{0, {{inDocuments, "protected folder Documents"}}}));
    EXPECT_EQ(calls, 0);

    fs.file("home/Projects/wt/build/x");
    const std::string wt = home("Projects/wt");
    EXPECT_EQ(noGit.perform(CleanupAction::RemoveWorktree{home("Projects/repo"), wt, {wt + "/build"}}),
              (CleanReport{0, {{wt, "git could not be started"}}}));
    // git is only asked, and first: nothing was removed.
    EXPECT_EQ(arguments, GitCommand::arguments(home("Projects/repo"), {"worktree", "list", "--porcelain", "-z"}, {}));
    // Optional locks off and no terminal prompt, so git neither takes locks it can skip nor waits
    // for input.
    EXPECT_EQ(environment,
              (std::map<std::string, std::string>{{"GIT_OPTIONAL_LOCKS", "0"}, {"GIT_TERMINAL_PROMPT", "0"}}));
    EXPECT_TRUE(exists(wt + "/build/x"));
}

} // namespace
} // namespace tidra
