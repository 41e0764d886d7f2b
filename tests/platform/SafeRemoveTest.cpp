#include "platform/SafeRemove.h"

#include "platform/SetAside.h"
#include "support/DeepTree.h"
#include "support/ForkedChild.h"
#include "support/FileProbe.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs right after unlinkat refuses an entry for being a folder: the moment a racing process
// would swap that folder for a link. unlinkat below stands in for libc's in this test program.
std::function<void(int folder, const char* name)> onFolderFound;
// Runs right after unlinkat removed a file: the moment a racing process would move the folder
// being emptied somewhere else.
std::function<void(const char* name)> onFileRemoved;

// Runs right before rmdir of a folder: the moment another removal of the same tree may still
// have an entry of its own in there.
std::function<void(int folder, const char* name)> onFolderRemoval;

// Runs right after a look at a file by name: the moment a racing process would rename
// another file over that name. fstatat below stands in for libc's in this test program.
std::function<void(const char* name)> onFileLookedAt;
// The same for a look at a folder: the moment a racing process would exchange it for a file or
// another folder.
std::function<void(int folder, const char* name)> onFolderLookedAt;

// Runs right after an entry was moved to a set-aside name: the moment another process would
// take it from there. renameat2 below stands in for libc's in this test program.
std::function<void(int folder, const char* aside)> onSetAside;

} // namespace

extern "C" int renameat2(int from, const char* fromName, int to, const char* toName, unsigned flags) {
    if (::syscall(SYS_renameat2, from, fromName, to, toName, flags) != 0) return -1;
    if (onSetAside && std::string_view(toName).starts_with(".tidra-removing-")) onSetAside(to, toName);
    return 0;
}

extern "C" int fstatat(int folder, const char* name, struct stat* status, int flags) {
    if (::syscall(SYS_newfstatat, folder, name, status, flags) != 0) return -1;
    if (onFileLookedAt && !S_ISDIR(status->st_mode)) onFileLookedAt(name);
    if (onFolderLookedAt && S_ISDIR(status->st_mode)) onFolderLookedAt(folder, name);
    return 0;
}

extern "C" int unlinkat(int folder, const char* name, int flags) {
    if (onFolderRemoval && (flags & AT_REMOVEDIR)) onFolderRemoval(folder, name);
    if (::syscall(SYS_unlinkat, folder, name, flags) == 0) {
        if (onFileRemoved && !(flags & AT_REMOVEDIR)) onFileRemoved(name);
        return 0;
    }
    const int error = errno;
    if (error == EISDIR && onFolderFound) onFolderFound(folder, name);
    errno = error;
    return -1;
}

namespace tidra::sys {
namespace {

using Status = Outcome::Status;
using test::exists;

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SafeRemoveTest, RemovesEntriesWithoutFollowingLinks) {
    test::TempHome fs;
    fs.file("outside/keep", 10);
    fs.file("t/file", 3);
    fs.symlink("t/toOutside", fs.path("outside"));
    fs.file("t/tree/a/b/c/deep", 100);
    fs.file("t/tree/.hidden");
    fs.symlink("t/tree/a/link", fs.path("outside"));
    fs.symlink("t/tree/dangling", "/nonexistent");
    fs.dir("t/tree/empty");
    fs.file("t/tree/closed/inside");
    fs.chmod("t/tree/closed", 0);
    const std::pair<const char*, Status> rows[] = {
        {"t/file", Status::done},      {"t/toOutside", Status::done},       {"t/tree", Status::done},
        {"t/missing", Status::missing}, {"t/missing/deeper", Status::missing},
    };
    for (const auto& [relative, status] : rows) {
        const Outcome outcome = SafeRemove::remove(fs.path(relative));
        EXPECT_EQ(outcome.status, status) << relative << ": " << outcome.reason;
        EXPECT_FALSE(exists(fs.path(relative))) << relative;
    }
    EXPECT_EQ(test::readFile(fs.path("outside/keep")), std::string(10, 'x'));
}

TEST(SafeRemoveTest, AFolderSwappedForALinkIsNeverFollowed) {
    test::TempHome fs;
    fs.file("outside/keep");
    fs.file("t/tree/sub/x");
    bool swapped = false;
    onFolderFound = [&](int folder, const char* name) {
        if (swapped || std::string(name) != "sub") return;
        swapped = true;
        ::renameat(folder, "sub", folder, "sub.moved");
        ::symlinkat(fs.path("outside").c_str(), folder, "sub");
    };
    const Outcome outcome = SafeRemove::remove(fs.path("t/tree"));
    onFolderFound = nullptr;
    ASSERT_TRUE(swapped);
    EXPECT_EQ(outcome.status, Status::failed);
    EXPECT_TRUE(exists(fs.path("outside/keep")));
    EXPECT_TRUE(test::isLink(fs.path("t/tree/sub")));
}

TEST(SafeRemoveTest, AFolderMovedOutWhileBeingEmptiedStopsTheWayBackUp) {
    test::TempHome fs;
    // The folder above the moved one holds names that the folder it lands in holds too.
    for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"}) {
        fs.file(std::string("t/tree/a/") + name);
        fs.text(std::string("outside/") + name, "outside");
    }
    fs.file("t/tree/a/b/inside");
    bool moved = false;
    onFileRemoved = [&](const char* name) {
        if (moved || std::string(name) != "inside") return;
        moved = ::rename(fs.path("t/tree/a/b").c_str(), fs.path("outside/b").c_str()) == 0;
    };
    const Outcome outcome = SafeRemove::remove(fs.path("t/tree"));
    onFileRemoved = nullptr;
    ASSERT_TRUE(moved);
    EXPECT_EQ(outcome.status, Status::failed);
    EXPECT_EQ(outcome.reason, "was moved while being removed");
    EXPECT_TRUE(exists(fs.path("outside/b")));
    for (const char* name : {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"})
        EXPECT_EQ(test::readFile(fs.path(std::string("outside/") + name)), "outside") << name;
}

TEST(SafeRemoveTest, RefusesLinksAboveAndPathsWithoutAName) {
    test::TempHome fs;
    fs.file("outside/keep");
    fs.symlink("t/up", fs.path("outside"));
    EXPECT_EQ(SafeRemove::remove(fs.path("t/up/keep")).reason, "a folder above it is a symbolic link");
    // The kernel stops at a NUL: "<dir>/..\0" would empty the folder above <dir>.
    for (const std::string& path : {std::string("/"), std::string("relative/x"), std::string(), fs.path("t/.."),
                                    fs.path("outside/..") + '\0', fs.path("outside/keep") + '\0' + "x"})
        EXPECT_EQ(SafeRemove::remove(path).reason, "not a removable path") << path;
    EXPECT_FALSE(SafeRemove::Folder(fs.path("outside/..") + '\0').ok());
    EXPECT_TRUE(exists(fs.path("outside/keep")));
}

TEST(SafeRemoveTest, DeepTreesNeedNoRecursionAndHaveALimit) {
    test::TempHome fs;
    fs.file("keep");
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(fs.dir("disk"))) return std::string("no mount");
        std::string out;
        // Removed whole on a small stack; refused past the limit, with what could go gone.
        for (const int levels : {4000, 4200}) {
            test::makeDeepTree(fs.dir("disk/" + std::to_string(levels)), levels);
            fs.file("disk/" + std::to_string(levels) + "/sibling");
            const std::string top = fs.path("disk/" + std::to_string(levels));
            out += test::onSmallStack([&] { return SafeRemove::remove(top).reason; });
            out += exists(top) ? "|1" : "|0";
            out += exists(top + "/sibling") ? "1;" : "0;";
        }
        return out;
    });
    if (!answer) GTEST_SKIP() << test::kNoMountNamespace;
    EXPECT_EQ(*answer, "|00;is nested too deeply|10;");
    EXPECT_TRUE(exists(fs.path("keep")));
}

TEST(SafeRemoveTest, PartialRemovalIsAFailureAndTheRestGoes) {
    test::TempHome fs;
    for (const char* file : {"t/tree/a", "t/tree/locked/stuck", "t/tree/z"}) fs.file(file);
    for (const char* path : {"t", "t/tree", "t/tree/a", "t/tree/z"}) ASSERT_EQ(::chown(fs.path(path).c_str(), 65534, 65534), 0);
    const std::string answer = test::runAsNobody([&] { return SafeRemove::remove(fs.path("t/tree")).reason; });
    EXPECT_EQ(answer, "Permission denied");
    EXPECT_TRUE(exists(fs.path("t/tree/locked/stuck")));
    EXPECT_FALSE(exists(fs.path("t/tree/a")));
    EXPECT_FALSE(exists(fs.path("t/tree/z")));
}

// Go's module cache: every folder and file read-only. Ours inside the tree are opened up and
// go; the folder holding the tree, and a folder of someone else's inside it, stay as they are.
TEST(SafeRemoveTest, ReadOnlyFoldersOfOursInsideTheTreeAreOpenedUp) {
    test::TempHome fs;
    for (const char* file : {"own/mod/a@v1/sub/file.go", "own/mod/a@v1/go.mod", "parent/mod/x/y", "mixed/mod/b/f",
                             "mixed/mod/rootsafe/stuck"})
        fs.file(file);
    for (const char* tree : {"own", "parent", "mixed"}) {
        ASSERT_EQ(::chown(fs.path(tree).c_str(), 65534, 65534), 0);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(fs.path(tree)))
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chown(fs.path("mixed/mod/rootsafe").c_str(), 0, 0), 0);
    for (const char* folder : {"own/mod", "own/mod/a@v1", "own/mod/a@v1/sub", "parent", "parent/mod/x",
                               "mixed/mod/b", "mixed/mod/rootsafe"})
        fs.chmod(folder, 0555);
    for (const char* file : {"own/mod/a@v1/sub/file.go", "own/mod/a@v1/go.mod"}) fs.chmod(file, 0444);

    const std::string answer = test::runAsNobody([&] {
        std::string out;
        for (const char* tree : {"own/mod", "parent/mod", "mixed/mod"})
            out += std::string(tree) + "=" + SafeRemove::remove(fs.path(tree)).reason + ";";
        return out;
    });
    EXPECT_EQ(answer, "own/mod=;parent/mod=Permission denied;mixed/mod=Permission denied;");
    EXPECT_FALSE(exists(fs.path("own/mod")));
    // The tree's own parent is not opened up: only what lies inside the judged tree.
    EXPECT_TRUE(exists(fs.path("parent/mod/x/y")));
    EXPECT_EQ(modeOf(fs.path("parent")), 0555u);
    EXPECT_TRUE(exists(fs.path("mixed/mod/rootsafe/stuck")));
    EXPECT_EQ(modeOf(fs.path("mixed/mod/rootsafe")), 0555u);
    EXPECT_FALSE(exists(fs.path("mixed/mod/b")));
}

TEST(SafeRemoveTest, NeverEntersAnotherVolume) {
    test::TempHome fs;
    fs.dir("t/tree/mnt");
    fs.file("t/tree/sibling");
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(fs.path("t/tree/mnt"))) return std::string("no mount");
        fs.file("t/tree/mnt/precious");
        const std::string tree = SafeRemove::remove(fs.path("t/tree")).reason;
        const std::string mountPoint = SafeRemove::remove(fs.path("t/tree/mnt")).reason;
        return tree + "|" + mountPoint + "|" + std::to_string(exists(fs.path("t/tree/mnt/precious"))) +
               std::to_string(exists(fs.path("t/tree/sibling")));
    });
    if (!answer) GTEST_SKIP() << "needs root to mount a tmpfs inside unshare -m";
    EXPECT_EQ(*answer, "contains another volume|contains another volume|10");
}

TEST(SafeRemoveTest, ListsOneLevelWithHiddenEntries) {
    test::TempHome fs;
    fs.file("t/a");
    fs.file("t/.hidden");
    fs.file("t/d/deeper");
    fs.symlink("link", fs.path("t"));
    auto listing = SafeRemove::Folder(fs.path("t")).list();
    std::sort(listing.names.begin(), listing.names.end());
    EXPECT_TRUE(listing.ok());
    EXPECT_EQ(listing.names, (std::vector<std::string>{".hidden", "a", "d"}));
    EXPECT_EQ(SafeRemove::Folder(fs.path("link")).error(), "is a symbolic link");
    EXPECT_EQ(SafeRemove::Folder(fs.path("link/d")).error(), "is a symbolic link");
    EXPECT_EQ(SafeRemove::Folder(fs.path("missing")).error(), "No such file or directory");
}

TEST(SafeRemoveTest, AnOpenedFolderRemovesOnlyItsOwnEntries) {
    test::TempHome fs;
    fs.file("t/a");
    fs.file("t/d/deeper");
    fs.text("outside/a", "keep");
    fs.text("outside/d/deeper", "keep");
    const SafeRemove::Folder folder(fs.path("t"));
    // Swapped for a link to another folder once it was opened.
    ASSERT_EQ(::rename(fs.path("t").c_str(), fs.path("t.moved").c_str()), 0);
    fs.symlink("t", fs.path("outside"));
    for (const char* name : {"a", "d", "gone"}) {
        const Outcome outcome = folder.remove(name);
        EXPECT_EQ(outcome.status, std::string(name) == "gone" ? Status::missing : Status::done) << name;
    }
    EXPECT_EQ(test::names(fs.path("t.moved")), std::vector<std::string>{});
    EXPECT_EQ(test::readFile(fs.path("outside/a")), "keep");
    EXPECT_EQ(test::readFile(fs.path("outside/d/deeper")), "keep");
    fs.file("t.moved/d/deeper");
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "d/deeper", std::string("d\0x", 3)})
        EXPECT_EQ(folder.remove(name).reason, "not a removable path") << name;
    EXPECT_TRUE(exists(fs.path("t.moved/d/deeper")));
}

TEST(SafeRemoveTest, AFolderOfTheHomeIsReachedOnlyWithoutLinksBelowIt) {
    test::TempHome fs;
    fs.file("home/a/b/f");
    fs.file("outside/f");
    fs.symlink("home/l", fs.path("home/a"));
    fs.symlink("homelink", fs.path("home"));
    const std::string home = fs.path("home");
    struct Case {
        std::string home;
        std::string path;
        const char* error;
        bool missing;
    };
    const Case cases[] = {
        {home, home + "/a/b", "", false},
        {home, home, "", false},
        {fs.path("homelink"), fs.path("homelink") + "/a/b", "", false}, // the home's own link is followed
        {fs.path("homelink"), fs.path("homelink") + "/l/b", "is a symbolic link", false},
        {home, home + "/l/b", "is a symbolic link", false},
        {home, home + "/l", "is a symbolic link", false},
        {home, home + "/a/./b", "", false},
        {home, home + "/a/../a/b", "", false},
        {home, home + "/a/../../outside", "leads out of its folder", false},
        {home, fs.path("homeward/a"), "outside the home folder", false},
        {home, home + "/missing/b", "No such file or directory", true},
        {home, home + "/a/b/f", "Not a directory", true},
    };
    for (const auto& c : cases) {
        const SafeRemove::Folder folder(c.home, c.path);
        EXPECT_EQ(folder.error(), c.error) << c.path;
        EXPECT_EQ(folder.missing(), c.missing) << c.path;
    }
    const SafeRemove::Folder a(home, home + "/a");
    EXPECT_EQ(SafeRemove::Folder(a, "b").statusOf("f")->type, FileStatus::Type::regular);
    EXPECT_EQ(SafeRemove::Folder(a, "..").error(), "leads out of its folder");
    EXPECT_EQ(SafeRemove::Folder(a, "").status()->inode, a.status()->inode);
}

// A ".." below the home is judged the same while another program renames files anywhere: the
// kernel then answers "try again" to a lookup that climbs, which is no verdict on the path.
TEST(SafeRemoveTest, AWayUpWithinTheHomeIsJudgedAlikeWhileFilesAreRenamedElsewhere) {
    test::TempHome fs;
    fs.file("home/a/b/f");
    fs.file("elsewhere/x");
    const std::string home = fs.path("home");
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        const std::string x = fs.path("elsewhere/x"), y = fs.path("elsewhere/y");
        while (!done) {
            ::rename(x.c_str(), y.c_str());
            ::rename(y.c_str(), x.c_str());
        }
    });
    int wrong = 0;
    for (int round = 0; round < 3000; ++round) {
        wrong += SafeRemove::Folder(home, home + "/a/../a/b").error() != "";
        wrong += SafeRemove::Folder(home, home + "/a/../../outside").error() != "leads out of its folder";
    }
    done = true;
    renamer.join();
    EXPECT_EQ(wrong, 0);
}

// The entry as the caller scanned it, and no other: checked before it goes, and a folder
// checked once more on the descriptor the removal goes down into.
TEST(SafeRemoveTest, AnEntryGoesOnlyWhileItIsTheOneExpected) {
    test::TempHome fs;
    fs.file("t/file");
    fs.file("t/tree/sub/x");
    fs.text("t/other/keep", "keep");
    const SafeRemove::Folder folder(fs.path("t"));
    const auto file = FileStatus::of(fs.path("t/file")).value();
    const auto tree = FileStatus::of(fs.path("t/tree")).value();
    EXPECT_EQ(folder.remove("file", tree.device, tree.inode).reason, "has changed since the scan");
    EXPECT_EQ(folder.remove("file", file.device, file.inode).status, Status::done);
    EXPECT_EQ(folder.remove("file", file.device, file.inode).status, Status::missing);
    bool swapped = false;
    onFolderLookedAt = [&](int at, const char* name) {
        if (swapped || std::string(name) != "tree") return;
        swapped = true;
        ::renameat(at, "tree", at, "tree.moved");
        ::renameat(at, "other", at, "tree");
    };
    const Outcome outcome = folder.remove("tree", tree.device, tree.inode);
    onFolderLookedAt = nullptr;
    ASSERT_TRUE(swapped);
    EXPECT_EQ(outcome.reason, "has changed since the scan");
    EXPECT_EQ(test::readFile(fs.path("t/tree/keep")), "keep");
    EXPECT_TRUE(exists(fs.path("t/tree.moved/sub/x")));
}

// A moment after everything written so far, as the file system stamps changes.
std::int64_t momentPastWrites() {
    const auto nanoseconds = [](clockid_t clock) {
        timespec at {};
        ::clock_gettime(clock, &at);
        return std::int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
    };
    const std::int64_t written = nanoseconds(CLOCK_REALTIME);
    while (nanoseconds(CLOCK_REALTIME_COARSE) <= written) std::this_thread::yield();
    return nanoseconds(CLOCK_REALTIME_COARSE);
}

// A file renamed over a measured name after the removal looked at it, before the unlink, was
// never seen: it stays where it was put, and what else was measured goes. When its name was
// taken again while it was set aside, it is kept beside it, and the removal says under which
// name.
TEST(SafeRemoveTest, AFileRenamedOverANameJustLookedAtStays) {
    struct Case {
        bool takenAgain;
        Status status;
        const char* reason;
        std::vector<std::string> left;
        const char* key;
    };
    const Case cases[] = {
        {false, Status::done, "", {"f1"}, "f1"},
        {true, Status::failed, "a/f1 was kept as a/f1.kept", {"f1", "f1.kept"}, "f1.kept"},
    };
    for (const auto& c : cases) {
        test::TempHome fs;
        fs.file("t/tree/a/f0");
        fs.file("t/tree/a/f1");
        fs.text("ssh/id_ed25519", "key");
        const auto tree = FileStatus::of(fs.path("t/tree")).value();
        const SafeRemove::Reading reading{[](auto, auto) { return true; }, momentPastWrites()};
        int step = 0;
        onFileLookedAt = [&](const char* name) {
            const std::string looked = name;
            if (step == 0 && looked == "f1") {
                ++step;
                ASSERT_EQ(::rename(fs.path("ssh/id_ed25519").c_str(), fs.path("t/tree/a/f1").c_str()), 0);
            } else if (step == 1 && looked.starts_with(".tidra-removing-") && c.takenAgain) {
                ++step;
                fs.text("t/tree/a/f1", "new");
            }
        };
        const Outcome outcome = SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, reading);
        onFileLookedAt = nullptr;
        ASSERT_EQ(step, c.takenAgain ? 2 : 1);
        EXPECT_EQ(outcome.status, c.status) << c.reason;
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(outcome.kept, 1) << c.reason;
        EXPECT_EQ(test::readFile(fs.path(std::string("t/tree/a/") + c.key)), "key") << c.reason;
        EXPECT_EQ(test::names(fs.path("t/tree/a")), c.left) << "only the key, and what took its name, stay";
    }
}

// A folder measured, or expected, and looked at, then exchanged for a file or a link before the
// removal goes into it: what took its name was never measured and stays (a failure where only
// the top was expected), and the folder, carried off with all it holds, stays where it went.
TEST(SafeRemoveTest, WhatIsExchangedForAFolderJustLookedAtStays) {
    struct Case {
        const char* what;
        std::function<void(test::TempHome&)> make;
        bool isLink;
    };
    const Case cases[] = {
        {"a key", [](test::TempHome& fs) { fs.text("ssh/id_ed25519", "key"); }, false},
        {"a link to the keys",
         [](test::TempHome& fs) { fs.symlink("ssh/id_ed25519", fs.path("keys/id_ed25519")); }, true},
    };
    for (const auto& c : cases)
        for (const bool measured : {true, false}) {
            test::TempHome fs;
            fs.file("t/tree/a/f0");
            fs.text("keys/id_ed25519", "key");
            c.make(fs);
            const auto tree = FileStatus::of(fs.path("t/tree")).value();
            const SafeRemove::Reading reading{[](auto, auto) { return true; }, momentPastWrites()};
            bool exchanged = false;
            onFolderLookedAt = [&](int folder, const char* name) {
                if (exchanged || std::string(name) != "a") return;
                const std::string key = fs.path("ssh/id_ed25519");
                exchanged = ::renameat2(folder, "a", AT_FDCWD, key.c_str(), RENAME_EXCHANGE) == 0;
            };
            const SafeRemove::Folder folder(fs.path("t"));
            const Outcome outcome = measured ? folder.remove("tree", tree.device, tree.inode, reading)
                                             : folder.remove("tree", tree.device, tree.inode);
            onFolderLookedAt = nullptr;
            ASSERT_TRUE(exchanged) << c.what;
            EXPECT_EQ(outcome.status, measured ? Status::done : Status::failed)
                << c.what << ": " << outcome.reason;
            EXPECT_EQ(outcome.kept, measured ? 1 : 0) << c.what;
            EXPECT_EQ(test::isLink(fs.path("t/tree/a")), c.isLink) << c.what;
            EXPECT_EQ(test::readFile(fs.path("t/tree/a")), "key") << c.what;
            EXPECT_EQ(test::readFile(fs.path("keys/id_ed25519")), "key") << c.what;
            EXPECT_TRUE(exists(fs.path("ssh/id_ed25519/f0"))) << c.what;
        }
}

// A file taken from its set-aside name by another process before the look there: it left
// the tree by no doing of this removal, so it counts nothing and is no failure; the rest goes.
TEST(SafeRemoveTest, AFileTakenFromItsSetAsideNameCountsNothing) {
    test::TempHome fs;
    fs.file("t/tree/a/f0", 4096);
    fs.file("t/tree/a/f1", 4096);
    // Whichever is set aside first is taken; the two take the same blocks.
    const std::int64_t one = test::allocated(fs.path("t/tree/a/f0"));
    const auto tree = FileStatus::of(fs.path("t/tree")).value();
    const SafeRemove::Reading reading{[](auto, auto) { return true; }, momentPastWrites()};
    bool taken = false;
    onSetAside = [&](int folder, const char* aside) {
        if (taken) return;
        taken = ::unlinkat(folder, aside, 0) == 0;
    };
    const Outcome outcome = SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, reading);
    onSetAside = nullptr;
    ASSERT_TRUE(taken);
    EXPECT_EQ(outcome.status, Status::done) << outcome.reason;
    EXPECT_EQ(outcome.kept, 0);
    EXPECT_EQ(outcome.bytes, one);
    EXPECT_FALSE(exists(fs.path("t/tree")));
}

// Another removal of the same tree racing this one: what it does inside a folder at the moment
// this removal has worked the folder through, and at this removal's next try to remove it.
TEST(SafeRemoveTest, AFolderAnotherRemovalIsStillWorkingInGoesOnceEmpty) {
    const std::string aside = SetAside::nextName();
    struct Case {
        const char* what;
        // The other removal's steps in t/tree/a: before this removal's first rmdir, its second.
        std::function<void(test::TempHome&)> first, second;
        bool left;
        std::int64_t kept;
        std::vector<std::string> inA;
    };
    const Case cases[] = {
        {"set an entry aside, then took it",
         [&](test::TempHome& fs) { fs.file("t/tree/a/" + aside); },
         [&](test::TempHome& fs) { std::filesystem::remove(fs.path("t/tree/a/" + aside)); }, false, 0, {}},
        {"set an entry aside and holds it", [&](test::TempHome& fs) { fs.file("t/tree/a/" + aside); }, nullptr, true,
         1, {aside}},
        {"put back an entry renamed over the name", [](test::TempHome& fs) { fs.text("t/tree/a/f0", "new"); },
         nullptr, true, 1, {"f0"}},
    };
    for (const auto& c : cases) {
        test::TempHome fs;
        fs.file("t/tree/a/f0");
        fs.file("t/tree/a/f1");
        const auto tree = FileStatus::of(fs.path("t/tree")).value();
        const SafeRemove::Reading reading{[](auto, auto) { return true; }, momentPastWrites()};
        int tries = 0;
        onFolderRemoval = [&](int, const char* name) {
            if (std::string(name) != "a") return;
            const auto& step = ++tries == 1 ? c.first : c.second;
            if (step) step(fs);
        };
        const Outcome outcome = SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, reading);
        onFolderRemoval = nullptr;
        EXPECT_EQ(outcome.status, Status::done) << c.what << ": " << outcome.reason;
        EXPECT_EQ(outcome.kept, c.kept) << c.what;
        EXPECT_EQ(exists(fs.path("t/tree")), c.left) << c.what;
        if (c.left) {
            EXPECT_EQ(test::names(fs.path("t/tree/a")), c.inA) << c.what;
        }
    }
}

// A removal killed between setting a file aside and unlinking it leaves the file under its
// set-aside name. At the next reading that is an entry like any other, and the next removal
// takes it; what a removal still running has set aside stays its own.
TEST(SafeRemoveTest, WhatAKilledRemovalSetAsideGoesWithTheNextReading) {
    test::TempHome fs;
    for (const char* name : {"f0", "f1", "f2"}) fs.file(std::string("t/tree/a/") + name);
    const auto tree = FileStatus::of(fs.path("t/tree")).value();
    const SafeRemove::Reading first{[](auto, auto) { return true; }, momentPastWrites()};
    int setAside[2];
    ASSERT_EQ(::pipe(setAside), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        onFileLookedAt = [&](const char* name) {
            if (!std::string(name).starts_with(".tidra-removing-")) return;
            if (::write(setAside[1], "x", 1) == 1)
                while (true) ::pause();
        };
        SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, first);
        ::_exit(1);
    }
    char x = 0;
    ASSERT_EQ(::read(setAside[0], &x, 1), 1);
    ::kill(child, SIGKILL);
    ASSERT_TRUE(test::waitForChild(child).has_value());
    const auto left = test::names(fs.path("t/tree/a"));
    ASSERT_EQ(left.size(), 3u);
    const std::string stopped = left[0];
    ASSERT_TRUE(stopped.starts_with(".tidra-removing-" + std::to_string(child) + "-")) << stopped;

    const std::string running = SetAside::nextName();
    fs.file("t/tree/a/" + running);
    const SafeRemove::Reading next{[](auto, auto) { return true; }, momentPastWrites()};
    const Outcome outcome = SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, next);
    EXPECT_EQ(outcome.status, Status::done) << outcome.reason;
    EXPECT_EQ(outcome.kept, 1);
    EXPECT_EQ(test::names(fs.path("t/tree/a")), std::vector<std::string>{running});
}

// What came since the reading is counted by its files, a new folder by what it holds, an
// empty one as one.
TEST(SafeRemoveTest, WhatStaysIsCountedInFiles) {
    test::TempHome fs;
    fs.file("t/tree/a/old");
    fs.dir("t/tree/b");
    const auto tree = FileStatus::of(fs.path("t/tree")).value();
    const auto a = FileStatus::of(fs.path("t/tree/a")).value();
    const auto b = FileStatus::of(fs.path("t/tree/b")).value();
    const SafeRemove::Reading reading{[&](auto device, auto inode) {
                                          return (device == tree.device && inode == tree.inode) ||
                                                 (device == a.device && inode == a.inode) ||
                                                 (device == b.device && inode == b.inode);
                                      },
                                      momentPastWrites()};
    for (int i = 0; i < 60; ++i) fs.file("t/tree/a/new/" + std::to_string(i % 3) + "/f" + std::to_string(i));
    fs.file("t/tree/a/written");
    fs.dir("t/tree/b/empty");
    const Outcome outcome = SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, reading);
    EXPECT_EQ(outcome.status, Status::done) << outcome.reason;
    EXPECT_EQ(outcome.kept, 62);
    EXPECT_FALSE(exists(fs.path("t/tree/a/old")));
    EXPECT_EQ(test::names(fs.path("t/tree/a/new")).size(), 3u);
    EXPECT_TRUE(exists(fs.path("t/tree/b/empty")));
}

// An entry kept for having changed since the reading, which another removal of the tree then
// took, keeps nothing: the folders that held it go once empty, and nothing is told as stayed.
TEST(SafeRemoveTest, AKeptEntryTakenSinceLeavesNoEmptyFolder) {
    test::TempHome fs;
    fs.file("t/tree/a/old");
    const auto tree = FileStatus::of(fs.path("t/tree")).value();
    const SafeRemove::Reading reading{[](auto, auto) { return true; }, momentPastWrites()};
    fs.file("t/tree/a/new");
    bool taken = false;
    onFileLookedAt = [&](const char* name) {
        if (taken || std::string(name) != "new") return;
        taken = ::unlink(fs.path("t/tree/a/new").c_str()) == 0;
    };
    const Outcome outcome = SafeRemove::Folder(fs.path("t")).remove("tree", tree.device, tree.inode, reading);
    onFileLookedAt = nullptr;
    ASSERT_TRUE(taken);
    EXPECT_EQ(outcome.status, Status::done) << outcome.reason;
    EXPECT_EQ(outcome.kept, 0);
    EXPECT_FALSE(exists(fs.path("t/tree")));
}

TEST(SafeRemoveTest, AnEntryBelowGoesOnlyByFoldersThatAreNoLinks) {
    test::TempHome fs;
    fs.file("t/d/e/f");
    fs.file("outside/e/f");
    fs.symlink("t/l", fs.path("outside"));
    const SafeRemove::Folder folder(fs.path("t"));
    EXPECT_EQ(folder.removeBelow("l/e").reason, "a folder above it is a symbolic link");
    EXPECT_EQ(folder.removeBelow("missing/e").status, Status::missing);
    EXPECT_EQ(folder.removeBelow("d/e/f").status, Status::done);
    EXPECT_EQ(folder.removeBelow("d/e").status, Status::done);
    EXPECT_EQ(test::names(fs.path("t/d")), std::vector<std::string>{});
    EXPECT_TRUE(exists(fs.path("outside/e/f")));
}

// What removing the files below `root` frees: each inode once, and only when all its links lie
// below it; folders' own blocks left out, as the removal leaves them out.
std::int64_t freeable(const std::string& root) {
    struct Inode {
        nlink_t met = 0, links = 0;
        std::int64_t bytes = 0;
    };
    std::map<ino_t, Inode> seen;
    const auto note = [&](const std::string& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
        auto& inode = seen[st.st_ino];
        inode = {nlink_t(inode.met + 1), st.st_nlink, std::int64_t(st.st_blocks) * 512};
    };
    note(root);
    if (std::filesystem::is_directory(std::filesystem::symlink_status(root)))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) note(entry.path());
    std::int64_t total = 0;
    for (const auto& [number, inode] : seen)
        if (inode.met == inode.links) total += inode.bytes;
    return total;
}

std::int64_t allocated(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? std::int64_t(st.st_blocks) * 512 : 0;
}

// A removal counts what its own unlinks took off the disk: a file linked twice inside the tree
// once, a file with a link outside nothing, a folder's own blocks nothing.
TEST(SafeRemoveCountTest, CountsWhatItsOwnUnlinksFreed) {
    test::TempHome fs;
    fs.file("t/one", 10'000);
    fs.file("t/d/e/two", 70'000);
    fs.hardlink("t/d/twoAgain", "t/d/e/two");
    fs.file("keep/kept", 30'000);
    fs.hardlink("t/keptToo", "keep/kept");
    fs.symlink("t/link", fs.path("keep/kept"));
    fs.file("single", 5'000);
    fs.file("opened/entry/f", 9'000);
    const std::int64_t tree = allocated(fs.path("t/one")) + allocated(fs.path("t/d/e/two")) + allocated(fs.path("t/link"));
    const std::int64_t single = allocated(fs.path("single"));
    const std::int64_t entry = allocated(fs.path("opened/entry/f"));
    const std::int64_t kept = allocated(fs.path("keep/kept"));
    ASSERT_GT(tree, 80'000);
    ASSERT_EQ(freeable(fs.path("t")), tree);

    EXPECT_EQ(SafeRemove::remove(fs.path("t")).bytes, tree);
    EXPECT_EQ(SafeRemove::remove(fs.path("single")).bytes, single);
    EXPECT_EQ(SafeRemove::Folder(fs.path("opened")).remove("entry").bytes, entry);
    EXPECT_TRUE(exists(fs.path("keep/kept")));
    // Its last link now: removing it frees it.
    EXPECT_EQ(SafeRemove::remove(fs.path("keep/kept")).bytes, kept);
}

// A file some process holds open keeps its blocks until that process closes it: its removal
// frees nothing yet, whichever way it goes, and the rest of its tree counts as before.
TEST(SafeRemoveCountTest, AFileHeldOpenFreesNothingYet) {
    test::TempHome fs;
    fs.file("single", 50'000);
    fs.file("t/held", 50'000);
    fs.file("t/free", 20'000);
    fs.file("opened/held", 50'000);
    const std::int64_t free = allocated(fs.path("t/free"));
    const std::int64_t held = allocated(fs.path("single"));
    ASSERT_GT(free, 0);
    const UniqueFd single(::open(fs.path("single").c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueFd inTree(::open(fs.path("t/held").c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueFd inFolder(::open(fs.path("opened/held").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(single.ok() && inTree.ok() && inFolder.ok());

    // What stays for the holder is told apart, so a caller can say where those bytes are.
    const sys::Outcome outcomes[] = {SafeRemove::remove(fs.path("single")), SafeRemove::remove(fs.path("t")),
                                     SafeRemove::Folder(fs.path("opened")).remove("held")};
    EXPECT_EQ(outcomes[0].bytes, 0);
    EXPECT_EQ(outcomes[1].bytes, free);
    EXPECT_EQ(outcomes[2].bytes, 0);
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.held, held);
    for (const char* gone : {"single", "t", "opened/held"}) EXPECT_FALSE(exists(fs.path(gone))) << gone;
}

// Two removals of one tree, one after the other or racing on two threads, count its bytes once
// between them; whatever a racing pair leaves, a last removal takes and counts.
TEST(SafeRemoveCountTest, TwoRemovalsOfOneTreeCountItOnce) {
    test::TempHome fs;
    const auto makeTree = [&](const std::string& root) {
        for (int d = 0; d < 6; ++d)
            for (int f = 0; f < 12; ++f) fs.file(root + "/p" + std::to_string(d) + "/q/f" + std::to_string(f), 4096 * (f + 1));
        return freeable(fs.path(root));
    };
    const std::int64_t once = makeTree("seq");
    EXPECT_EQ(SafeRemove::remove(fs.path("seq")).bytes, once);
    const Outcome again = SafeRemove::remove(fs.path("seq"));
    EXPECT_EQ(again.status, Status::missing);
    EXPECT_EQ(again.bytes, 0);

    for (int round = 0; round < 20; ++round) {
        const std::string root = "race" + std::to_string(round);
        const std::int64_t total = makeTree(root);
        std::int64_t theirs = 0;
        std::thread other([&] { theirs = SafeRemove::remove(fs.path(root)).bytes; });
        const std::int64_t ours = SafeRemove::remove(fs.path(root)).bytes;
        other.join();
        const std::int64_t rest = SafeRemove::remove(fs.path(root)).bytes;
        ASSERT_EQ(ours + theirs + rest, total) << "round " << round << ": " << ours << " + " << theirs << " + " << rest;
        EXPECT_FALSE(exists(fs.path(root)));
    }
}

} // namespace
} // namespace tidra::sys
