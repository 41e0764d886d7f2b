/*
 * Checks LargeFileFinder::find and LargeFileFinder::subtrees on real folder trees. The tests cover
 * ranking by size and then by path, the limit and the inclusive minimum, and reporting a file with
 * several names once. They also cover reporting folders that cannot be read, and skipping tool,
 * trash and excluded folders at any depth. Further tests check rejection of roots that are not
 * folders, cancellation that waits for a full batch, the split into work folders two levels down,
 * and staying on the root's volume. Most tests go through found, which turns the results into
 * paths relative to the root.
 */
#include "files/LargeFileFinder.h"

#include "support/DeepTree.h"
#include "support/LiveHome.h"
#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <tuple>

namespace tidra {
namespace {

using test::TempHome;

// Sizes are whole multiples of this, so that thresholds such as 2 * block fall exactly on file
// sizes and the size checks are exact.
constexpr std::int64_t block = 4096;

// Strips the root and its separator from each path, so expectations read as relative paths; the
// defaults ask for up to 1000 files with nothing excluded.
std::vector<std::string> found(const TempHome& home, std::int64_t minimumBytes, std::int64_t limit = 1000,
                               const std::set<std::string>& excluding = {}) {
    std::vector<std::string> paths;
    // The result order is kept as find returns it, so the tests check the ranking directly.
    for (const auto& file : LargeFileFinder::find(home.root(), minimumBytes, limit, excluding))
        paths.push_back(file.path.substr(home.root().size() + 1));
    return paths;
}

TEST(LargeFileFinder, RanksBySizeThenPathWithHardLinksOnce) {
    TempHome home;
    home.file("a/b/c/d/deep.bin", 5 * block);
    home.file("loose.bin", 4 * block);
    home.file("first/level.bin", 3 * block);
    home.file("x/y/twin-b.bin", 2 * block);
    home.file("x/y/twin-a.bin", 2 * block);
    home.file("p/q/linked.bin", 6 * block);
    home.hardlink("z/z/a-link.bin", "p/q/linked.bin");
    home.file("small.bin", 1);
    // linked.bin comes first with 6 blocks, and its second name z/z/a-link.bin is not listed. The
    // twins have equal sizes and are ordered by path. small.bin, at 1 byte, is under the minimum.
    EXPECT_EQ(found(home, 2 * block), (std::vector<std::string>{"p/q/linked.bin", "a/b/c/d/deep.bin", "loose.bin",
                                                                 "first/level.bin", "x/y/twin-a.bin", "x/y/twin-b.bin"}));
    // A limit of 2 keeps only the two largest files.
    EXPECT_EQ(found(home, 2 * block, 2), (std::vector<std::string>{"p/q/linked.bin", "a/b/c/d/deep.bin"}));
    // A limit of 0 gives an empty result rather than an error.
    EXPECT_TRUE(found(home, 2 * block, 0).empty());
    // The minimum is inclusive: deep.bin, at exactly 5 blocks, is still listed.
    EXPECT_EQ(found(home, 5 * block), (std::vector<std::string>{"p/q/linked.bin", "a/b/c/d/deep.bin"}));
    // One byte more than 5 blocks leaves only the 6-block file.
    EXPECT_EQ(found(home, 5 * block + 1), std::vector<std::string>{"p/q/linked.bin"});
}

// Folders that cannot be read, above the split and inside a walk, and a path too long to open,
// are each reported once; what can be read is still found.
TEST(LargeFileFinder, ReportsEachFolderItCouldNotRead) {
    TempHome home;
    home.file("open/a/seen.bin", 2 * block);
    home.file("locked/hidden.bin", 2 * block);
    home.file("open/b/locked/hidden.bin", 2 * block);
    // Mode 0 makes these folders unreadable. The search runs as nobody below because root would
    // read them anyway.
    home.chmod("locked", 0);
    home.chmod("open/b/locked", 0);
    // 2100 nested levels make a path longer than PATH_MAX, which cannot be opened by its full
    // path.
    const auto deepest = test::makeDeepTree(home.dir("open/c"), 2100);
    const auto answer = test::runAsNobody([&] {
        std::mutex mutex;
        std::vector<std::string> unreadable;
        // Reports are guarded by a mutex, so that calls from concurrent walks cannot race on the
        // vector.
        const auto files = LargeFileFinder::find(home.root(), block, 1000, {}, nullptr, nullptr,
                                                 [&](const std::string& folder) {
                                                     const std::lock_guard lock(mutex);
                                                     // Any path of PATH_MAX characters or more is written
                                                     // as too-long, so the expectation does not depend on
                                                     // the deep tree's exact path.
                                                     unreadable.push_back(folder.size() >= PATH_MAX ? "too-long"
                                                                                  : folder.substr(home.root().size() + 1));
                                                 });
        // Sorted because the order of reports is not fixed.
        std::sort(unreadable.begin(), unreadable.end());
        std::string out = std::to_string(files.size());
        for (const auto& folder : unreadable) out += " " + folder;
        return out;
    });
    // The deep tree is removed before the checks, so it is cleared even when an expectation fails.
    test::removeDeepTree(home.path("open/c"));
    // Confirms the tree really reached past 4096 characters, so the too-long report was earned.
    EXPECT_GT(deepest.size(), 4096u);
    // One file is found (open/a/seen.bin). Each of the two locked folders and the over-long path
    // is reported exactly once.
    EXPECT_EQ(answer, "1 locked open/b/locked too-long");
}

TEST(LargeFileFinder, FillsSizeAndWholeSecondDate) {
    TempHome home;
    home.file("a/b/f.bin", 3 * block);
    // 700 milliseconds past a whole second, so that the expectation below shows the date
    // truncated, not rounded.
    home.setModified("a/b/f.bin", std::chrono::system_clock::from_time_t(1'600'000'000) + std::chrono::milliseconds(700));
    const auto files = LargeFileFinder::find(home.root(), 1, 10);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].bytes, 3 * block);
    EXPECT_EQ(files[0].modified, std::chrono::system_clock::from_time_t(1'600'000'000));
    // name and folder split the full path at its last separator.
    EXPECT_EQ(files[0].name(), "f.bin");
    EXPECT_EQ(files[0].folder(), home.path("a/b"));
}

// A file with a second name frees nothing when one is moved, whether the other lies in the
// search or outside it; found both beside the root and deep in a walk.
TEST(LargeFileFinder, MarksFilesWithOtherLinks) {
    TempHome home;
    TempHome outside;
    home.file("lone.bin", 2 * block);
    home.file("top.bin", 2 * block);
    home.file("a/b/deep.bin", 2 * block);
    home.file("a/b/lone.bin", 2 * block);
    // The second name lies in another TempHome, outside the search, yet the file is still marked.
    ASSERT_EQ(::link(home.path("top.bin").c_str(), outside.path("top-link.bin").c_str()), 0);
    // Both names lie inside the search. Only a/b/deep.bin appears in the map below, so the file is
    // listed once and is still marked.
    home.hardlink("c/deep-link.bin", "a/b/deep.bin");
    std::map<std::string, bool> marked;
    for (const auto& file : LargeFileFinder::find(home.root(), 1, 10))
        marked[file.path.substr(home.root().size() + 1)] = file.otherLinks;
    EXPECT_EQ(marked, (std::map<std::string, bool>{
                          {"a/b/deep.bin", true}, {"a/b/lone.bin", false}, {"lone.bin", false}, {"top.bin", true}}));
}

// Tool folders, trashes and excluded folders are skipped at the top and deeper down. Files whose
// names merely resemble them are kept.
TEST(LargeFileFinder, SkipsToolFoldersTrashesAndExcludedFolders) {
    TempHome home;
    for (const auto& path : {"node_modules/x.bin", "proj/node_modules/x.bin", "proj/a/b/node_modules/x.bin",
                             ".git/objects/pack.bin", "repo/deep/.git/pack.bin", ".Trash/old.bin", "a/b/.Trash/old.bin",
                             ".local/share/Trash/files/old.bin", "Library/Containers/app/data.bin",
                             "x/y/z/Containers/app/data.bin"})
        home.file(path, block);
    // A file named like the excluded folder plus an extension is not inside it, so it is found.
    home.file("Library/Containers.bin", block);
    // Lies beside the skipped .local/share/Trash, so only the Trash itself is left out.
    home.file(".local/share/kept.bin", block);
    // Exclusions are full paths of folders, one near the root and one deep in a walk.
    const std::set<std::string> excluding{home.path("Library/Containers"), home.path("x/y/z/Containers")};
    EXPECT_EQ(found(home, 1, 1000, excluding),
              (std::vector<std::string>{".local/share/kept.bin", "Library/Containers.bin"}));
}

// A bare repository's pack, a Flatpak's store object or deployed library, a container image's
// layer or an environment's library is no file to move to the Trash, at whatever depth it
// sits: above the split, as a work folder or inside one.
TEST(LargeFileFinder, SkipsFoldersToolsKeep) {
    // Each layout is built directly in the root and one, two and three levels down, to cover the
    // folders above the split, a work folder itself and folders inside one.
    for (const std::string at : {"", "a/", "a/b/", "a/b/c/"}) {
        SCOPED_TRACE(at.empty() ? "directly in the root" : at);
        TempHome home;
        // HEAD, refs and objects side by side, as in a bare repository.
        home.file(at + "mirror.git/HEAD", block);
        home.dir(at + "mirror.git/refs");
        home.file(at + "mirror.git/objects/pack/pack-1.pack", block);
        // pyvenv.cfg makes env an environment, and even env/huge.bin beside it is skipped.
        home.file(at + "env/pyvenv.cfg", 1);
        home.file(at + "env/lib/python3.11/site-packages/torch/lib/libtorch_cpu.so", block);
        home.file(at + "env/huge.bin", block);
        // A conda-meta folder marks conda as an environment.
        home.dir(at + "conda/conda-meta");
        home.file(at + "conda/lib/libtorch_cuda.so", block);
        // config with refs/remotes beside objects, as in a Flatpak repository.
        home.file(at + "flatpak/repo/config", 1);
        home.dir(at + "flatpak/repo/refs/remotes");
        home.file(at + "flatpak/repo/objects/3e/a9c0.file", block);
        const std::string deployed = at + "flatpak/app/org.mozilla.firefox/x86_64/stable/8b1f/";
        // deploy and metadata mark the deployed app folder.
        home.file(deployed + "deploy", 1);
        home.file(deployed + "metadata", 1);
        // The deployed library is another name of the repository object, so skipping both places
        // must leave neither name listed.
        home.hardlink(deployed + "files/lib/firefox/libxul.so", at + "flatpak/repo/objects/3e/a9c0.file");
        // storage.lock beside overlay-layers, as in a container image store.
        home.file(at + "storage/storage.lock", 0);
        home.dir(at + "storage/overlay-layers");
        home.file(at + "storage/overlay/5f70/diff/usr/lib/libLLVM-15.so.1", block);
        home.file(at + "kept.bin", block);
        // Everything except kept.bin is inside a skipped folder.
        EXPECT_EQ(found(home, block), std::vector<std::string>{at + "kept.bin"});
    }
}

// The user's Trash is where the desktop's data folder is, as the Trash item and the path guard
// find it: its files are not large files to move to the Trash again.
TEST(LargeFileFinder, SkipsTheTrashWhereTheDesktopPutsIt) {
    // The data folder is tried at a custom path, a deep path and the usual default.
    for (const std::string data : {"data", "a/b/data", ".local/share"}) {
        test::LiveHome live;
        // XDG_DATA_HOME points the desktop's data folder at the chosen place, so the Trash under
        // it is the user's Trash.
        test::ScopedVariable dataHome{"XDG_DATA_HOME", live.home.path(data)};
        live.home.file(data + "/Trash/files/old.iso", block);
        live.home.file(data + "/Trash/info/old.iso.trashinfo", block);
        live.home.file(data + "/kept.bin", block);
        // Both Trash subfolders are skipped, while kept.bin beside them is still found.
        EXPECT_EQ(found(live.home, 1), std::vector<std::string>{data + "/kept.bin"}) << data;
    }
}

// Exclusions apply to folders: naming a file in the excluded set does not hide it.
TEST(LargeFileFinder, ExcludedFileIsStillFound) {
    TempHome home;
    home.file("a/b/c/file.bin", block);
    EXPECT_EQ(found(home, 1, 10, {home.path("a/b/c/file.bin")}), std::vector<std::string>{"a/b/c/file.bin"});
}

// A plain file, a missing path and a symbolic link to a folder each give an empty result.
TEST(LargeFileFinder, RootsThatAreNoFoldersGiveNothing) {
    TempHome home;
    home.file("plain.bin", block);
    home.symlink("link", home.root());
    EXPECT_TRUE(LargeFileFinder::find(home.path("plain.bin"), 1, 10).empty());
    EXPECT_TRUE(LargeFileFinder::find(home.path("missing"), 1, 10).empty());
    EXPECT_TRUE(LargeFileFinder::find(home.path("link"), 1, 10).empty());
}

// Cancellation is requested from the start, yet the 51 files of one folder are all counted and
// last.bin is still found. The highest total reported is kept, since reports may arrive out of
// order.
TEST(LargeFileFinder, CancellationStopsOnlyAfterAFullBatch) {
    TempHome home;
    for (int i = 0; i < 50; ++i) home.file("a/small/f" + std::to_string(i), 0);
    home.file("a/small/last.bin", block);
    std::atomic<std::int64_t> lastTotal = 0;
    // The fourth argument reports running totals; the fifth is asked whether to stop.
    const auto files = LargeFileFinder::find(
        home.root(), 1, 10, {}, [&](std::int64_t total) { lastTotal = std::max(lastTotal.load(), total); },
        [] { return true; });
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name(), "last.bin");
    EXPECT_EQ(lastTotal.load(), 51);
}

// Two subfolders of 4200 empty files each. With cancellation always requested, the walk stops
// after the first, so the last total reported is 4200 rather than 8400.
TEST(LargeFileFinder, CancellationEndsABigWalkEarly) {
    TempHome home;
    // One work folder (a/b) whose first subfolder alone fills a batch.
    for (int d = 0; d < 2; ++d)
        for (int i = 0; i < 4200; ++i) home.file("a/b/d" + std::to_string(d) + "/f" + std::to_string(i), 0);
    std::atomic<std::int64_t> lastTotal = 0;
    LargeFileFinder::find(home.root(), 1, 10, {}, [&](std::int64_t total) { lastTotal = total; },
                          [] { return true; });
    EXPECT_EQ(lastTotal.load(), 4200);
}

// The files above the split that reach the minimum carry the status they were met with; the
// search ranks them by it.
TEST(LargeFileFinder, SplitsTwoLevelsDown) {
    // Sets up files above the split, a file with a second name, a file inside a future work
    // folder, a tool folder and an excluded leaf.
    TempHome home;
    home.file("top.bin", 2 * block);
    home.file("small.bin", 1);
    home.file("one/mid.bin", 3 * block);
    home.hardlink("one/mid-link.bin", "one/mid.bin");
    home.file("one/two/low.bin", 1);
    home.dir("one/node_modules/x");
    home.dir("other/leaf");
    // Splits two levels down with other/leaf excluded and a minimum of 2 blocks. Only one/two is
    // left as a work folder: one/node_modules is skipped, and other/leaf is excluded.
    const auto work = LargeFileFinder::subtrees(home.root(), 2, {home.path("other/leaf")}, 2 * block);
    EXPECT_EQ(work.folders, std::vector<std::string>{home.path("one/two")});
    using Seen = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t, std::int64_t>;
    // Compares the status fields that matter, not the whole record.
    const auto seen = [](const sys::FileStatus& s) {
        return Seen{s.device, s.inode, s.linkCount, s.allocatedBytes, s.modified};
    };
    std::map<std::string, Seen> files, expected;
    // Both names of the linked file are listed here, unlike in find's results. top.bin passes the
    // minimum; small.bin does not; low.bin lies inside the work folder and is left to its walk.
    for (const auto& file : work.files) files[file.path] = seen(file.status);
    for (const auto* name : {"top.bin", "one/mid.bin", "one/mid-link.bin"})
        expected[home.path(name)] = seen(*sys::FileStatus::of(home.path(name)));
    EXPECT_EQ(files, expected);
}

// Each tmpfs mounted inside the home is another volume, one near the root and one deeper, and
// neither may be entered.
TEST(LargeFileFinder, StaysOnTheRootsVolume) {
    TempHome home;
    home.file("a/b/here.bin", block);
    home.dir("a/mnt");
    home.dir("deep/er/mnt");
    // A private mount namespace keeps the mounts from outliving the test or being seen elsewhere.
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(home.path("a/mnt")) || !test::mountTmpfs(home.path("deep/er/mnt")))
            return std::string("<mount failed>");
        home.file("a/mnt/there.bin", block);
        home.file("deep/er/mnt/there.bin", block);
        std::string names;
        for (const auto& file : LargeFileFinder::find(home.root(), 1, 10)) names += file.name() + " ";
        return names;
    });
    // Without permission to mount, the test is skipped rather than failed.
    if (!answer || *answer == "<mount failed>") GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
    EXPECT_EQ(*answer, "here.bin ");
}

} // namespace
} // namespace tidra
