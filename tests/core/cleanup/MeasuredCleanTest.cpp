#include "cleanup/Cleaner.h"

#include "cleanup/PinnedAction.h"
#include "fs/SizeScanner.h"
#include "platform/FileStatus.h"
#include "support/DeepTree.h"
#include "support/FileProbe.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tidra {
namespace {

using Failure = CleanReport::Failure;
using Paths = std::vector<std::string>;
using test::exists;
using test::names;
using test::readFile;

// A home with a cache the scan measures and a ~/.ssh beside it, each of its keys with a second
// link in a vault, so a key deleted is told from one moved.
class MeasuredCleanTest : public ::testing::Test {
protected:
    MeasuredCleanTest() {
        for (const char* file : {"sub/a", "sub/deep/b", "top"}) fs.file(std::string("home/.cache/app/") + file, 8192);
        fs.text("home/.ssh/id_ed25519", "key");
        fs.hardlink("vault/id_ed25519", "home/.ssh/id_ed25519");
        settle();
    }

    std::string home(const std::string& relative = "") const { return fs.path(relative.empty() ? "home" : "home/" + relative); }
    Cleaner cleaner() const { return Cleaner(PathGuard(home(), fs.path("Applications"), "")); }
    CleanupAction pinned(const CleanupAction& action) const { return PinnedAction::of(action, home(), PinnedFolder::fineNow()); }
    // Lets the clock the file system stamps with pass what was written, as a scan a moment later would.
    static void settle() { PinnedFolder::awaitPast(PinnedFolder::fineNow()); }
    bool keyIntact() const {
        struct stat status {};
        return ::stat(fs.path("vault/id_ed25519").c_str(), &status) == 0 && status.st_nlink == 2;
    }
    void move(const std::string& from, const std::string& to) const {
        ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0) << from;
    }

    test::TempHome fs;
    const std::string app = home(".cache/app");
};

// What came into a measured cache after the scan stays, and is said once per path, never a
// failure; everything measured goes, however busy its folders were.
TEST_F(MeasuredCleanTest, WhatCameSinceTheScanStaysAndTheRestGoes) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Paths left;  // in the cache after the clean, "/" separated below it
        std::int64_t stayed;
    };
    const auto leftIn = [&] {
        Paths left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(app))
            left.push_back(entry.path().string().substr(app.size() + 1));
        std::sort(left.begin(), left.end());
        return left;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, {}, 0},
        {"a file written into a measured folder", [&] { fs.file("home/.cache/app/sub/new", 10); }, {"sub", "sub/new"}, 1},
        {"a folder made since", [&] { fs.file("home/.cache/app/sub/fresh/x", 10); }, {"sub", "sub/fresh", "sub/fresh/x"}, 1},
        {"a key renamed over a cached name", [&] { move(home(".ssh/id_ed25519"), app + "/sub/a"); }, {"sub", "sub/a"}, 1},
        {"~/.ssh moved into the cache", [&] { move(home(".ssh"), app + "/sub/deep/ssh"); },
         {"sub", "sub/deep", "sub/deep/ssh", "sub/deep/ssh/id_ed25519"}, 1},
        {"a cached file rewritten", [&] { fs.text("home/.cache/app/top", "rewritten"); }, {"top"}, 1},
    };
    for (const bool whole : {false, true}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + (whole ? " (Delete)" : " (DeleteContents)");
            const auto action = pinned(whole ? CleanupAction(CleanupAction::Delete{{app}}) : CleanupAction(CleanupAction::DeleteContents{{app}}));
            c.change();
            const auto report = cleaner().perform(action);
            EXPECT_EQ(report.failures, std::vector<Failure>{}) << name;
            const auto expected = c.stayed ? std::vector<CleanReport::Stayed>{{app, c.stayed}} : std::vector<CleanReport::Stayed>{};
            EXPECT_EQ(report.stayed, expected) << name;
            EXPECT_TRUE(keyIntact()) << name;
            if (whole && c.left.empty()) {
                EXPECT_FALSE(exists(app)) << name;
            } else {
                EXPECT_EQ(leftIn(), c.left) << name;
            }
            std::filesystem::remove_all(home(".cache"));
            std::filesystem::remove_all(home(".ssh"));
            for (const char* file : {"sub/a", "sub/deep/b", "top"}) fs.file(std::string("home/.cache/app/") + file, 8192);
            fs.hardlink("home/.ssh/id_ed25519", "vault/id_ed25519");
            settle();
        }
    }
}

// A cache deeper than a path can name is measured folder by folder from the one above, and
// goes whole: none of it is taken for something that came since.
TEST_F(MeasuredCleanTest, ACacheDeeperThanAPathCanNameGoesWhole) {
    test::makeDeepTree(fs.dir("home/.cache/app/sub/deep"), 2100);
    settle();
    const auto report = cleaner().perform(pinned(CleanupAction::Delete{{app}}));
    EXPECT_EQ(report.failures, std::vector<Failure>{});
    EXPECT_EQ(report.stayed, std::vector<CleanReport::Stayed>{});
    EXPECT_FALSE(exists(app));
    test::removeDeepTree(app);
}

// Where $XDG_DATA_HOME puts the user's Trash outside the home, emptying it still takes only the
// entries and records it measured, by name: what was moved to the Trash since stays, and so do
// its two folders.
TEST_F(MeasuredCleanTest, ATrashOutsideTheHomeIsEmptiedByName) {
    fs.file("data/Trash/files/old.txt", 100);
    fs.text("data/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
    const test::ScopedVariable user("HOME", home());
    const test::ScopedVariable data("XDG_DATA_HOME", fs.path("data"));
    settle();
    const std::string files = fs.path("data/Trash/files"), info = fs.path("data/Trash/info");
    const auto action = pinned(CleanupAction::DeleteContents{{files, info}});
    fs.file("data/Trash/files/new.txt", 100);
    fs.text("data/Trash/info/new.txt.trashinfo", "[Trash Info]\n");
    const auto report = cleaner().perform(action);
    EXPECT_EQ(report.failures, std::vector<Failure>{});
    EXPECT_EQ(names(files), Paths{"new.txt"});
    EXPECT_EQ(names(info), Paths{"new.txt.trashinfo"});
}

// A file put in the place of a measured one on the inode number the measured one had (ext4
// reuses them) is not the entry measured: its status is newer than the reading.
TEST_F(MeasuredCleanTest, ANewFileOnAReusedInodeStays) {
    const std::string note = app + "/top";
    const auto readAt = PinnedFolder::now();
    settle();
    std::filesystem::remove(note);
    fs.text("home/.cache/app/top", "a new file in the Trash's place");
    // The reader saw the old file; given the new file's number, it stands for the reuse.
    const auto reused = [&](const std::string& homeFolder, const std::string& path) {
        auto measured = PinnedEntry::read(homeFolder, path);
        measured.pinnedAt = readAt;
        return measured;
    };
    const auto action = PinnedAction::of(CleanupAction::Delete{{note}}, home(), PinnedFolder::fineNow(), PinnedFolder::read, reused);
    const auto report = cleaner().perform(action);
    EXPECT_EQ(readFile(note), "a new file in the Trash's place");
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(report.freedBytes, 0);
}

// A cache reached through the person's own link is pinned where the link led at the scan; a
// link retargeted since leads the clean nowhere.
TEST_F(MeasuredCleanTest, ACacheReachedThroughALinkGoesOnlyWhileTheLinkLeadsThere) {
    fs.dir("home/work");
    std::filesystem::rename(home(".cache"), home("work/cache"));
    fs.file("home/work/pip/keep", 4096);
    fs.symlink("home/.cache", "work/cache");
    settle();
    for (const bool retargeted : {true, false}) {
        const auto action = pinned(CleanupAction::Delete{{home(".cache/app")}});
        if (retargeted) {
            std::filesystem::remove(home(".cache"));
            fs.symlink("home/.cache", "work");
            // What the link leads to now has a folder of the cached name.
            fs.file("home/work/app/keep", 4096);
        }
        const auto report = cleaner().perform(action);
        EXPECT_EQ(report.failures.empty(), !retargeted) << retargeted;
        EXPECT_EQ(exists(home("work/app/keep")), retargeted);
        EXPECT_EQ(exists(home("work/cache/app")), retargeted);
        EXPECT_TRUE(exists(home("work/pip/keep")));
        std::filesystem::remove(home(".cache"));
        std::filesystem::remove_all(home("work/app"));
        fs.symlink("home/.cache", "work/cache");
    }
}

// The folders a pin holds are those below where each path lies, however the person's links
// lead to it: the same as a walk of the path with every link on the way resolved.
TEST_F(MeasuredCleanTest, APinHoldsTheFoldersWhereEachPathLies) {
    fs.dir("home/work");
    std::filesystem::rename(home(".cache"), home("work/cache"));
    fs.symlink("home/.cache", "work/cache");
    fs.dir("home/work/cache/other");
    settle();
    struct Case {
        std::string path;
        std::string where;
    };
    const Case cases[] = {
        {home("work/cache/app"), home("work/cache/app")},
        {home(".cache/app"), home("work/cache/app")},
        {home(".cache/app/sub"), home("work/cache/app/sub")},
        {home(".cache/other/../app"), home("work/cache/app")},
    };
    for (const auto& each : cases) {
        const auto where = MeasuredFolders::read({each.where});
        ASSERT_GT(where.size(), 0u) << each.where;
        const auto erase = pinned(CleanupAction::Delete{{each.path}});
        ASSERT_TRUE(std::holds_alternative<CleanupAction::Delete>(erase.value)) << each.path;
        EXPECT_EQ(std::get<CleanupAction::Delete>(erase.value).folders, where) << each.path;
        const auto empty = pinned(CleanupAction::DeleteContents{{each.path}});
        ASSERT_TRUE(std::holds_alternative<CleanupAction::DeleteContents>(empty.value)) << each.path;
        EXPECT_EQ(std::get<CleanupAction::DeleteContents>(empty.value).folders, where) << each.path;
    }
}

// A removal of home paths that carries no pins was never measured, and goes nowhere.
TEST_F(MeasuredCleanTest, AnUnpinnedRemovalOfHomePathsIsRefused) {
    const std::string reason = "was not measured by the scan; rescan to clean it";
    for (const auto& action : {CleanupAction(CleanupAction::Delete{{app}}), CleanupAction(CleanupAction::DeleteContents{{app}}),
                               CleanupAction(CleanupAction::Trash{{app + "/top"}})}) {
        const auto report = cleaner().perform(action);
        EXPECT_EQ(report.failures, (std::vector<Failure>{{action.paths().front(), reason}}));
        EXPECT_EQ(report.removed, 0);
        EXPECT_TRUE(exists(app + "/top"));
    }
}

// Three caches shaped as npm's, pip's and a browser's, with a program writing a file every
// 50 ms into new and existing folders of each across the scan and the clean.
class BusyCachesTest : public MeasuredCleanTest {
protected:
    BusyCachesTest() {
        for (int i = 0; i < 40; ++i) {
            const auto n = std::to_string(i);
            fs.file("home/.npm/_cacache/content-v2/sha512/" + hex(i) + "/" + hex(i * 7) + "/" + n, 16384);
            fs.file("home/.npm/_cacache/index-v5/" + hex(i) + "/" + n, 4096);
            fs.file("home/.cache/pip/http-v2/" + hex(i % 8) + "/" + hex(i) + "/" + n, 16384);
            fs.file("home/.cache/chromium/Default/Cache/Cache_Data/f_" + n, 32768);
        }
        settle();
    }
    static std::string hex(int i) {
        static const char digits[] = "0123456789abcdef";
        return std::string{digits[(i / 16) % 16], digits[i % 16]};
    }
    std::vector<std::string> caches() const {
        return {home(".npm/_cacache"), home(".cache/pip"), home(".cache/chromium/Default/Cache")};
    }

    // Every file below the caches with its allocated bytes.
    std::map<std::string, std::int64_t> files() const {
        std::map<std::string, std::int64_t> all;
        for (const auto& cache : caches())
            for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
                if (entry.is_regular_file())
                    if (const auto status = sys::FileStatus::of(entry.path())) all[entry.path()] = status->allocatedBytes;
        return all;
    }

    // Writes one file every 50 ms, turn by turn into an existing folder of a cache and a new one.
    class Writer {
    public:
        explicit Writer(std::vector<std::string> folders) : folders_(std::move(folders)), thread_([this] { run(); }) {}
        ~Writer() { stop(); }
        void stop() {
            running_ = false;
            if (thread_.joinable()) thread_.join();
        }
        struct Written {
            std::string path;
            std::int64_t startedAt;  // PinnedFolder::fineNow before it was opened
            std::int64_t bytes;
        };
        std::vector<Written> written() {
            std::lock_guard lock(mutex_);
            return written_;
        }

    private:
        void run() {
            for (int n = 0; running_; ++n) {
                const auto& cache = folders_[n % folders_.size()];
                const std::string folder = n % 2 ? cache + "/new" + std::to_string(n) : cache;
                std::filesystem::create_directories(folder);
                const std::string path = folder + "/w" + std::to_string(n);
                const auto startedAt = PinnedFolder::fineNow();
                std::FILE* file = std::fopen(path.c_str(), "w");
                if (file) {
                    std::fputs("written while Tidra works", file);
                    std::fclose(file);
                    const auto status = sys::FileStatus::of(path);
                    std::lock_guard lock(mutex_);
                    written_.push_back({path, startedAt, status ? status->allocatedBytes : 0});
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        std::vector<std::string> folders_;
        std::atomic<bool> running_{true};
        std::mutex mutex_;
        std::vector<Written> written_;
        std::thread thread_;
    };

    struct Scan {
        CleanupAction pinned;
        std::int64_t shown;
        // When the last of its folders was read: whatever was written after is not the scan's.
        std::int64_t readAt;
    };
    // Pins and measures the caches as a scan does.
    Scan scan() const {
        const auto action = PinnedAction::of(CleanupAction::DeleteContents{caches()}, home(), PinnedFolder::fineNow());
        std::int64_t readAt = 0;
        for (const auto& folder : std::get<CleanupAction::DeleteContents>(action.value).measured)
            readAt = std::max(readAt, folder.readAt);
        return {action, SizeScanner::measure(caches(), [] { return false; }).bytes, readAt};
    }
};

TEST_F(BusyCachesTest, WhatWasMeasuredLeavesWhileAProgramWritesBesideIt) {
    const auto before = files();
    Writer writer({home(".npm/_cacache/content-v2/sha512/00"), home(".npm/_cacache/index-v5/01"),
                   home(".cache/pip/http-v2/02"), home(".cache/chromium/Default/Cache/Cache_Data")});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto first = scan();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto report = cleaner().perform(first.pinned);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writer.stop();

    std::int64_t untouched = 0, left = 0, gone = 0;
    for (const auto& [path, bytes] : before) {
        untouched += bytes;
        (exists(path) ? left : gone) += bytes;
    }
    EXPECT_GE(gone * 100, untouched * 95) << gone << " of " << untouched;
    EXPECT_TRUE(report.failures.empty()) << report.failures.front().path << ": " << report.failures.front().reason;
    EXPECT_FALSE(report.stayed.empty());
    // Whatever the writer made after the scan began is still there; what went is what was counted.
    const auto written = writer.written();
    ASSERT_FALSE(written.empty());
    std::int64_t writtenGone = 0;
    for (const auto& file : written) {
        if (file.startedAt > first.readAt) {
            EXPECT_TRUE(exists(file.path)) << file.path;
        }
        if (!exists(file.path)) writtenGone += file.bytes;
    }
    EXPECT_EQ(report.freedBytes, gone + writtenGone);

    // Measured again after the clean, without a rescan: the next clean takes what that showed.
    settle();
    const auto again = scan();
    EXPECT_GT(again.shown, 0);
    const auto second = cleaner().perform(again.pinned);
    EXPECT_EQ(second.freedBytes, again.shown);
    EXPECT_TRUE(second.failures.empty());
    EXPECT_EQ(SizeScanner::measure(caches(), [] { return false; }).bytes, 0);
}

} // namespace
} // namespace tidra
