#include "files/DuplicateFinder.h"

#include "files/LinkedFolders.h"
#include "files/UserFiles.h"

#include "support/DeepTree.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/FileProbe.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tidra {
namespace {

using test::TempHome;

// `size` bytes whose head and tail are fixed and whose middle carries `marker`.
std::string content(std::size_t size, char marker) {
    std::string data(size, 'h');
    data[size / 2] = marker;
    return data;
}

// Groups as sorted relative paths, for comparisons that ignore keeper order.
std::vector<std::vector<std::string>> shapes(const std::vector<DuplicateGroup>& groups, const TempHome& home) {
    std::vector<std::vector<std::string>> out;
    for (const auto& group : groups) {
        std::vector<std::string> paths;
        for (const auto& file : group.files) paths.push_back(file.path.substr(home.root().size() + 1));
        std::sort(paths.begin(), paths.end());
        out.push_back(paths);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<DuplicateGroup> findIn(const TempHome& home, std::int64_t minimumBytes = 1,
                                   const DuplicateFinder::Progress& progress = nullptr,
                                   const DuplicateFinder::IsCancelled& isCancelled = nullptr,
                                   const CloneKeyProvider& cloneKeys = sharedDataKey) {
    return DuplicateFinder::find({home.root()}, minimumBytes, home.root(), progress, isCancelled, cloneKeys);
}

TEST(DuplicateFinder, GroupsIdenticalFilesOnlyAcrossHeadTailCollisions) {
    TempHome home;
    home.text("small/a", std::string(100'000, 'x'));
    home.text("small/b", std::string(100'000, 'x'));
    home.text("small/other", std::string(100'000, 'y'));
    // Equal heads and tails, different middles: a head-and-tail match that the whole read undoes.
    home.text("big/m1", content(1'000'000, '1'));
    home.text("big/m2", content(1'000'000, '2'));
    home.text("big/same1", content(1'000'001, 's'));
    home.text("big/same2", content(1'000'001, 's'));
    home.text("big/same3", content(1'000'001, 's'));
    home.text("big/differs", content(1'000'001, 'd'));
    const auto groups = findIn(home);
    EXPECT_EQ(shapes(groups, home), (std::vector<std::vector<std::string>>{{"big/same1", "big/same2", "big/same3"},
                                                                          {"small/a", "small/b"}}));
    // Sets this small are compared byte for byte and never hashed.
    for (const auto& group : groups) EXPECT_EQ(group.hash, "") << group.size;
    // Three copies give back twice their space: the biggest set comes first.
    EXPECT_EQ(groups.front().size, 1'000'001);
}

TEST(DuplicateFinder, NeverMatchesEmptyFilesHardLinksOrSmallAllocations) {
    TempHome home;
    home.text("empty1", "");
    home.text("empty2", "");
    home.text("linked", "same");
    home.hardlink("link2", "linked");
    home.text("tiny1", "abc");
    home.text("tiny2", "abc");
    EXPECT_EQ(shapes(findIn(home, 0), home), (std::vector<std::vector<std::string>>{{"tiny1", "tiny2"}}));
    EXPECT_TRUE(findIn(home, 1'000'000).empty());
}

// One inode is one file however the search meets it: overlapping folders list it twice, and a
// copy whose data another name outside the search keeps frees nothing when moved.
TEST(DuplicateFinder, OneInodeIsNeverItsOwnDuplicateAndOutsideLinksFreeNothing) {
    TempHome home;
    home.text("Documents/sub/report.pdf", std::string(50'000, 'r'));
    home.text("Documents/sub/solo.bin", std::string(60'000, 's'));
    home.text("Documents/copy.pdf", std::string(50'000, 'r'));
    home.text("Pictures/photo.jpg", std::string(70'000, 'p'));
    home.text("Pictures/photo-copy.jpg", std::string(70'000, 'p'));
    home.hardlink(".backup/photo-copy.jpg", "Pictures/photo-copy.jpg");
    const auto groups = DuplicateFinder::find({home.path("Documents"), home.path("Documents/sub"), home.path("Pictures")},
                                              1, home.root(), nullptr, nullptr, sharedDataKey);
    EXPECT_EQ(shapes(groups, home), (std::vector<std::vector<std::string>>{
                                        {"Documents/copy.pdf", "Documents/sub/report.pdf"},
                                        {"Pictures/photo-copy.jpg", "Pictures/photo.jpg"}}));
    for (const auto& group : groups) {
        if (group.files.front().name().ends_with(".pdf")) continue;
        const std::string linked = home.path("Pictures/photo-copy.jpg");
        const std::string plain = home.path("Pictures/photo.jpg");
        EXPECT_EQ(group.freed({linked}), 0);
        EXPECT_EQ(group.freed({plain}), test::allocated(plain));
    }
}

// The search keeps only names and identities while it reads, and takes each grouped file's
// space, times and links afresh: the files of its groups are the files the listing gives,
// odd bytes in their names and all.
TEST(DuplicateFinder, GroupFilesAreTheListedFilesWhateverTheirNames) {
    TempHome home;
    home.text("Documents/line\nbreak.txt", std::string(5'000, 'a'));
    home.text("Documents/\xff\xfe raw.txt", std::string(5'000, 'a'));
    home.text("Documents/other.txt", std::string(5'000, 'b'));
    home.text("Pictures/\xc3\xbc copy (1).jpg", content(200'000, 'p'));
    home.text("Pictures/sub dir/\xc3\xbc.jpg", content(200'000, 'p'));
    home.hardlink(".backup/kept.jpg", "Pictures/\xc3\xbc copy (1).jpg");
    const std::vector<std::string> roots{home.path("Documents"), home.path("Pictures"), home.path("Documents")};
    const auto groups = DuplicateFinder::find(roots, 1, home.root(), nullptr, nullptr, nullptr);
    EXPECT_EQ(shapes(groups, home), (std::vector<std::vector<std::string>>{
                                        {"Documents/line\nbreak.txt", "Documents/\xff\xfe raw.txt"},
                                        {"Pictures/sub dir/\xc3\xbc.jpg", "Pictures/\xc3\xbc copy (1).jpg"}}));
    std::map<std::string, UserFiles::File> listed;
    for (auto& file : UserFiles::list(roots, 1)) listed[file.path] = file;
    for (const auto& group : groups)
        for (const auto& file : group.files) {
            const auto& want = listed.at(file.path);
            EXPECT_EQ(std::tuple(file.bytes, file.modified, file.created, file.cloneID, file.otherLinks),
                      std::tuple(want.bytes, want.modified, want.created, want.cloneID, want.links > 1))
                << file.path;
        }
}

// Details are read when a group is made: a file gone by then (after the last report of the
// reading) leaves its group, and a group left with one file is none.
TEST(DuplicateFinder, AFileGoneBeforeItsGroupIsMadeLeavesIt) {
    TempHome home;
    for (const auto* name : {"three/a", "three/b", "three/c"}) home.text(name, std::string(1'000, 't'));
    for (const auto* name : {"two/a", "two/b"}) home.text(name, std::string(2'000, 'w'));
    const auto removeWhenRead = [&](const DuplicateFinder::Stage& stage) {
        const auto* confirming = std::get_if<DuplicateFinder::Confirming>(&stage);
        if (!confirming || confirming->bytesDone != confirming->bytesOf) return;
        ::unlink(home.path("three/c").c_str());
        ::unlink(home.path("two/b").c_str());
    };
    EXPECT_EQ(shapes(findIn(home, 1, removeWhenRead), home), (std::vector<std::vector<std::string>>{{"three/a", "three/b"}}));
}

TEST(DuplicateFinder, UnreadableFileDropsOutButCountsAsCompared) {
    TempHome home;
    home.text("a", "identical");
    home.text("b", "identical");
    home.text("c", "different");
    home.chmod("c", 0);
    const auto answer = test::runAsNobody([&] {
        std::mutex mutex;
        std::vector<DuplicateFinder::Stage> stages;
        const auto groups = findIn(home, 1, [&](const DuplicateFinder::Stage& stage) {
            const std::lock_guard lock(mutex);
            stages.push_back(stage);
        });
        const bool lastIsThreeOfThree =
            std::count(stages.begin(), stages.end(), DuplicateFinder::Stage{DuplicateFinder::Comparing{3, 3}}) == 1;
        return std::to_string(groups.size()) + (groups.size() == 1 ? " of " + std::to_string(groups[0].files.size()) : "") +
               (lastIsThreeOfThree ? " 3/3" : " wrong stages");
    });
    EXPECT_EQ(answer, "1 of 2 3/3");
}

// A locked folder and a path too long to open are each reported once; the copies that can be
// read are still matched.
TEST(DuplicateFinder, ReportsEachFolderItCouldNotRead) {
    TempHome home;
    home.text("open/a", "identical");
    home.text("open/b", "identical");
    home.text("open/locked/c", "identical");
    home.chmod("open/locked", 0);
    const auto deepest = test::makeDeepTree(home.dir("deep"), 2100);
    const auto answer = test::runAsNobody([&] {
        std::vector<std::string> unreadable;
        const auto groups = DuplicateFinder::find({home.root()}, 1, home.root(), nullptr, nullptr, sharedDataKey,
                                                  [&](const std::string& folder) {
                                                      unreadable.push_back(folder.size() >= PATH_MAX
                                                                               ? "too-long"
                                                                               : folder.substr(home.root().size() + 1));
                                                  });
        std::sort(unreadable.begin(), unreadable.end());
        std::string out = std::to_string(groups.size()) + " of " +
                          (groups.empty() ? "0" : std::to_string(groups.front().files.size()));
        for (const auto& folder : unreadable) out += " " + folder;
        return out;
    });
    test::removeDeepTree(home.path("deep"));
    EXPECT_GT(deepest.size(), 4096u);
    EXPECT_EQ(answer, "1 of 2 open/locked too-long");
}

TEST(DuplicateFinder, StagesRunLookingComparingConfirming) {
    TempHome home;
    for (int i = 0; i < 20; ++i) home.text("s/f" + std::to_string(i), std::string(1000, char('a' + i % 2)));
    home.text("big/a", content(40'000'000, 'x'));
    home.text("big/b", content(40'000'000, 'x'));
    std::mutex mutex;
    std::vector<DuplicateFinder::Stage> stages;
    findIn(home, 1, [&](const DuplicateFinder::Stage& stage) {
        const std::lock_guard lock(mutex);
        stages.push_back(stage);
    });
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), DuplicateFinder::Stage{DuplicateFinder::Looking{22}});
    const auto comparing = std::find_if(stages.begin(), stages.end(), [](const auto& s) { return s.index() == 1; });
    const auto confirming = std::find_if(stages.begin(), stages.end(), [](const auto& s) { return s.index() == 2; });
    ASSERT_NE(comparing, stages.end());
    ASSERT_NE(confirming, stages.end());
    EXPECT_LT(comparing, confirming);
    EXPECT_TRUE(std::count(stages.begin(), stages.end(), DuplicateFinder::Stage{DuplicateFinder::Comparing{22, 22}}));
    // The pair is read once, compared and not hashed.
    const std::int64_t read = 2 * 40'000'000 + 20'000;
    EXPECT_EQ(stages.back(), (DuplicateFinder::Stage{DuplicateFinder::Confirming{read, read}}));
    // The small files are read whole too. Reading 80 MB shows movement on the way, not only at the end.
    EXPECT_GT(std::count_if(stages.begin(), stages.end(), [](const auto& s) { return s.index() == 2; }), 2);
}

// Counts the closes of files read in one folder, so that a test can wait for a read the
// search does not report.
class ReadWatch {
public:
    // Opens are watched too, only so that two closes of one file are never merged into one
    // event, as inotify merges identical events that follow each other unread.
    explicit ReadWatch(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~ReadWatch() { ::close(fd_); }
    ReadWatch(const ReadWatch&) = delete;
    ReadWatch& operator=(const ReadWatch&) = delete;

    // Waits until `count` files of the folder were closed after reading; false when that did
    // not happen within a minute, which only a hung search explains.
    bool waitFor(int count) {
        alignas(inotify_event) char events[4096];
        for (pollfd ready{fd_, POLLIN, 0}; seen_ < count;) {
            if (::poll(&ready, 1, 60'000) <= 0) return false;
            for (ssize_t got = ::read(fd_, events, sizeof events), at = 0; got > 0 && at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                // Events without a name are the folder's own.
                if (event->len > 0 && (event->mask & IN_CLOSE_NOWRITE)) ++seen_;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return true;
    }

private:
    int fd_;
    int seen_ = 0;
};

TEST(DuplicateFinder, CancellationKeepsOnlyCompleteGroups) {
    TempHome home;
    home.text("small/a", "twin");
    home.text("small/b", "twin");
    home.text("big/a", content(20'000'000, 'x'));
    home.text("big/b", content(20'000'000, 'x'));
    EXPECT_TRUE(findIn(home, 1, nullptr, [] { return true; }).empty());
    // Cancelled while reading the big files whole, once the small pair was read whole too (each
    // small file is closed once, when its set is done): the small group stands, the big one is
    // dropped within a chunk rather than after 40 MB. The pair is never read by the thread that
    // waits: the big pair reports its first 16 MiB long before.
    ReadWatch smallReads(home.path("small"));
    std::atomic<bool> cancelled = false, smallPairRead = true;
    std::atomic<std::int64_t> bytesSeen = 0;
    const auto groups = findIn(
        home, 1,
        [&](const DuplicateFinder::Stage& stage) {
            const auto* c = std::get_if<DuplicateFinder::Confirming>(&stage);
            if (!c || cancelled) return;
            bytesSeen = c->bytesDone;
            smallPairRead = smallReads.waitFor(2);
            cancelled = true;
        },
        [&] { return cancelled.load(); });
    ASSERT_TRUE(smallPairRead);
    EXPECT_EQ(shapes(groups, home), (std::vector<std::vector<std::string>>{{"small/a", "small/b"}}));
    EXPECT_LT(bytesSeen.load(), 40'000'000);
}

// More files of one length than are read by one thread: the odd ones differ only in their
// middle, past the first block and between head and tail, and may match one other only.
TEST(DuplicateFinder, ManySameSizeFilesAreComparedWhole) {
    struct Case {
        const char* why;
        std::size_t size;
        int files;
        // The marker in the middle of file i.
        char (*marker)(int i);
        std::size_t groups;
        std::size_t largest;
    };
    const std::vector<Case> cases{
        {"nine and an odd one, one read each", 100'000, 10, [](int i) { return i == 9 ? 'o' : 's'; }, 1, 9},
        {"nine and an odd one, several reads each", 1'000'001, 10, [](int i) { return i == 9 ? 'o' : 's'; }, 1, 9},
        {"pairs", 300'000, 40, [](int i) { return char(' ' + i / 2); }, 20, 2},
    };
    for (const auto& c : cases) {
        TempHome home;
        std::map<std::string, char> markers;
        for (int i = 0; i < c.files; ++i) {
            const auto name = "f" + std::to_string(i);
            home.text(name, content(c.size, c.marker(i)));
            markers[home.path(name)] = c.marker(i);
        }
        const auto groups = findIn(home);
        ASSERT_EQ(groups.size(), c.groups) << c.why;
        EXPECT_EQ(groups[0].files.size(), c.largest) << c.why;
        for (const auto& group : groups) {
            EXPECT_EQ(group.hash, "") << c.why;
            for (const auto& file : group.files)
                EXPECT_EQ(markers.at(file.path), markers.at(group.files[0].path)) << c.why << " " << file.name();
        }
    }
}

std::int64_t heapInUse() {
    const auto info = ::mallinfo2();
    return std::int64_t(info.uordblks + info.hblkhd);
}

TEST(DuplicateFinder, KeepsNoMemoryOnceItReturns) {
    // In a fresh process, so that no earlier search left its threads' buffers behind; the
    // worker threads are started first, as they live on. The child builds its own files and
    // removes them before it exits, as std::exit skips the destructors of the test's scope.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool kept = true;
            {
                TempHome home;
                for (int i = 0; i < 12; ++i)
                    home.text("big/f" + std::to_string(i), content(3'000'000, char('a' + i % 3)));
                tbb::parallel_for(0, 1000, [](int) {});
                const auto before = heapInUse();
                const auto groups = findIn(home);
                // The groups take a few kilobytes; a read buffer (128 KiB) kept by any thread would show.
                kept = groups.size() != 3 || heapInUse() - before >= 64 * 1024;
            }
            std::exit(kept ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DuplicateFinder, CloneKeysMakeCopiesFreeNothing) {
    TempHome home;
    home.text("Documents/clone1", "cloned data");
    home.text("Documents/clone2", "cloned data");
    home.text("Documents/real1", "copied data");
    home.text("Documents/real2", "copied data");
    std::mutex mutex;
    std::set<std::string> asked;
    const auto groups = findIn(home, 1, nullptr, nullptr, [&](const std::string& path) -> std::optional<std::uint64_t> {
        const std::lock_guard lock(mutex);
        asked.insert(path);
        if (path.find("clone") != std::string::npos) return 42;
        return std::nullopt;
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_GT(groups[0].reclaimable(), 0);
    EXPECT_EQ(groups[1].files[0].name(), "clone1");
    EXPECT_EQ(groups[1].reclaimable(), 0);
    EXPECT_EQ(asked.size(), 4u);
}

// On a loop-mounted btrfs volume: a file, its reflink and a real copy. What removing each
// frees, as the default clone keys see it.
std::string reflinkFreed(TempHome& home) {
    if (auto failed = test::mountImage("btrfs", home.path("btrfs.img"), home.path("mnt")); !failed.empty())
        return "<no image> " + failed;
    const std::string data(200'000, 'r');
    home.text("mnt/Documents/original", data);
    home.clone("mnt/Documents/reflink", "mnt/Documents/original");
    home.text("mnt/Pictures/copy", data);
    const auto groups = DuplicateFinder::find({home.path("mnt")}, 1, home.path("mnt"));
    if (groups.size() != 1 || groups[0].files.size() != 3) return "not one group of three";
    const auto& group = groups[0];
    const auto copyBytes = group.files[2].bytes;
    const auto freed = [&](std::set<std::string> names) {
        std::set<std::string> paths;
        for (const auto& name : names) paths.insert(home.path("mnt/" + name));
        return std::to_string(group.freed(paths) / copyBytes);
    };
    return "reflink " + freed({"Documents/reflink"}) + ", original " + freed({"Documents/original"}) +
           ", both " + freed({"Documents/original", "Documents/reflink"}) + ", copy " + freed({"Pictures/copy"}) +
           ", all but the keeper " + std::to_string(group.reclaimable() / copyBytes);
}

TEST(DuplicateFinder, AReflinkFreesNothingWhileItsOriginalStays) {
    TempHome home;
    home.dir("mnt");
    const auto answer = test::runInMountNamespace([&] { return reflinkFreed(home); });
    if (!answer) GTEST_SKIP() << "no mount namespace here: cannot mount a btrfs image";
    if (answer->starts_with("<no image>")) GTEST_SKIP() << "cannot mount a btrfs image: " << *answer;
    // In units of one file's allocated size.
    EXPECT_EQ(*answer, "reflink 0, original 0, both 1, copy 1, all but the keeper 1");
}

// The download, made first, would be kept for its age: it lies in the folder the desktop
// downloads to, or in the English one, or where that folder links to, so it goes last.
TEST(DuplicateFinder, KeeperFirstWithinGroups) {
    struct Case {
        const char* userDirs;
        const char* downloads;  // where the downloaded copy lies
        const char* link;       // the download folder that links there, if one does
    };
    const Case cases[] = {
        {nullptr, "Downloads", nullptr},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "Téléchargements", nullptr},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "Downloads", nullptr},
        {nullptr, "Dropbox/Downloads", "Downloads"},
    };
    for (const auto& [userDirs, downloads, link] : cases) {
        TempHome home;
        if (userDirs) home.text(".config/user-dirs.dirs", userDirs);
        if (link) home.symlink(link, downloads);
        home.text(std::string(downloads) + "/report.pdf", "same");
        home.text("Documents/report copy.pdf", "same");
        home.text("Documents/report.pdf", "same");
        const auto groups = findIn(home);
        ASSERT_EQ(groups.size(), 1u) << downloads;
        EXPECT_EQ(groups[0].files[0].path, home.path("Documents/report.pdf")) << downloads;
        EXPECT_EQ(groups[0].files[2].path, home.path(std::string(downloads) + "/report.pdf")) << downloads;
    }
}

// Moving a copy whose data another name keeps frees nothing, and its set comes back with that
// name at the next search: that copy is kept, on every run alike, and what the set frees counts
// only the copies whose data goes. Birth times cannot be set: the linked copy is made a few
// clock ticks after the others, so that creation time alone would pick another.
TEST(DuplicateFinder, KeepsTheCopyWhoseDataAnotherNameHolds) {
    for (int run = 0; run < 3; ++run) {
        TempHome home;
        for (const auto* name : {"Documents/a.bin", "Documents/b.bin"}) home.text(name, content(300'000, 'd'));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        home.text("Documents/z.bin", content(300'000, 'd'));
        home.hardlink(".backup/z.bin", "Documents/z.bin");
        const auto groups = findIn(home);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].files[0].path, home.path("Documents/z.bin")) << "run " << run;
        EXPECT_EQ(groups[0].reclaimable(),
                  test::allocated(home.path("Documents/a.bin")) + test::allocated(home.path("Documents/b.bin")))
            << "run " << run;
    }
}

// A copy in a folder the user may not write (read-only, or another user's) is the one kept and
// never among the extra copies: picking it would fail while the copy that could go stayed. Run
// as nobody, so that the folders' rights hold under root too.
TEST(DuplicateFinder, KeepsTheCopiesThatCannotBeTakenAway) {
    TempHome home;
    const auto data = content(300'000, 'f');
    home.text("Documents/a.bin", data);
    home.text("Documents/locked/a.bin", data);
    home.text("Documents/theirs/a.bin", data);
    if (::geteuid() == 0) ASSERT_EQ(::chown(home.path("Documents").c_str(), 65534, 65534), 0);
    else home.chmod("Documents/theirs", 0555);
    home.chmod("Documents/locked", 0555);
    const auto answer = test::runAsNobody([&] {
        const auto groups = findIn(home);
        if (groups.size() != 1) return std::string("sets: ") + std::to_string(groups.size());
        const auto& files = groups[0].files;
        std::string text = files[0].removable || files[1].removable ? "a removable copy kept" : "fixed copies kept";
        for (const auto& path : groups[0].extraCopies()) text += " | " + path.substr(home.root().size() + 1);
        return text;
    });
    home.chmod("Documents/locked", 0755);
    home.chmod("Documents/theirs", 0755);
    EXPECT_EQ(answer, "fixed copies kept | Documents/a.bin");
}

TEST(DuplicateFinder, DefaultRoots) {
    EXPECT_EQ(DuplicateFinder::defaultRoots("/home/me"),
              (std::vector<std::string>{"/home/me/Desktop", "/home/me/Documents", "/home/me/Downloads",
                                        "/home/me/Pictures", "/home/me/Movies", "/home/me/Videos", "/home/me/Music",
                                        "/home/me/Public", "/home/me/Templates"}));
}

// A German desktop's folders: what they hold is searched, and a folder the desktop put inside
// another is walked once, so no file there is its own copy.
TEST(DuplicateFinder, DefaultRootsAreWhereTheDesktopSaysThePersonsFoldersAre) {
    TempHome home;
    home.text(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                        "XDG_MUSIC_DIR=\"$HOME/Dokumente/Musik\"\n");
    home.text("Bilder/urlaub.jpg", "the same picture");
    home.text("Dokumente/urlaub.jpg", "the same picture");
    home.text("Dokumente/Musik/lied.ogg", "only one of these");
    const auto roots = DuplicateFinder::defaultRoots(home.root());
    EXPECT_EQ(std::ranges::count(roots, home.path("Dokumente/Musik")), 0);
    EXPECT_EQ(shapes(DuplicateFinder::find(roots, 1, home.root()), home),
              (std::vector<std::vector<std::string>>{{"Bilder/urlaub.jpg", "Dokumente/urlaub.jpg"}}));
}

// People with a second disk or a synced folder make their folders links. One into the home
// folder is searched where it leads, once, even when two folders lead to the same place or one
// into another; one out of the home is not searched (nothing there could go to the Trash) but
// is named, so the screens can say so.
TEST(DuplicateFinder, DefaultRootsFollowTheLinksPeopleMakeToTheirFolders) {
    TempHome home;
    TempHome disk;
    home.text("Dropbox/Pictures/IMG_0001.jpg", "a photo");
    home.text("Dropbox/Pictures/IMG_0001 (1).jpg", "a photo");
    home.text("Dropbox/Pictures/clips/only.mp4", "one clip");
    home.symlink("Pictures", "Dropbox/Pictures");
    home.symlink("Desktop", home.path("Dropbox/Pictures"));
    home.symlink("Videos", "Dropbox/Pictures/clips");
    disk.text("Documents/tax.pdf", "a return");
    disk.text("Documents/tax (1).pdf", "a return");
    home.symlink("Documents", disk.path("Documents"));
    home.symlink("Public", "nowhere");

    const auto roots = DuplicateFinder::defaultRoots(home.root());
    EXPECT_EQ(std::ranges::count(roots, home.path("Dropbox/Pictures")), 1);
    for (const auto* gone : {"Pictures", "Desktop", "Videos", "Dropbox/Pictures/clips", "Documents"})
        EXPECT_EQ(std::ranges::count(roots, home.path(gone)), 0) << gone;
    EXPECT_EQ(std::ranges::count(roots, home.path("Public")), 1);
    EXPECT_EQ(shapes(DuplicateFinder::find(roots, 1, home.root()), home),
              (std::vector<std::vector<std::string>>{{"Dropbox/Pictures/IMG_0001 (1).jpg", "Dropbox/Pictures/IMG_0001.jpg"}}));
    EXPECT_EQ(LinkedFolders::of(home.root()).outside, std::vector<std::string>{home.path("Documents")});
}

} // namespace
} // namespace tidra
