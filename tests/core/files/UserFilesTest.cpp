/*
 * Tests UserFiles::list and UserFiles::freed. Each test builds a small tree under a TempHome,
 * lists some of its folders as roots, and compares the sorted paths relative to the home root. The
 * listing tests cover which files and folders are left out, which roots yield nothing, the
 * allocated-size minimum, hard links, the filled fields, the accept callback, progress reports and
 * cancellation. The freed test counts bytes per CloneID, across the names that share that data.
 */
#include "files/UserFiles.h"

#include "support/TempHome.h"
#include "support/FileProbe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tidra {
namespace {

using test::TempHome;

// Drops the root and its separator, so root "/t/h" and file "/t/h/a/b" give "a/b". The result is
// sorted, so the order of listing does not matter.
std::vector<std::string> relativePaths(const std::vector<UserFiles::File>& files, const TempHome& home) {
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.path.substr(home.root().size() + 1));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Roots are given relative to the home; the default minimum of 1 keeps size filtering out of tests
// about other rules.
std::vector<std::string> listed(const TempHome& home, const std::vector<std::string>& roots,
                                std::int64_t minimumBytes = 1) {
    std::vector<std::string> absolute;
    for (const auto& root : roots) absolute.push_back(home.path(root));
    return relativePaths(UserFiles::list(absolute, minimumBytes), home);
}

using test::allocated;

TEST(UserFilesList, SkipsWhatIsNotTheUsersOwnDocuments) {
    TempHome home;
    // Names that look like build or package folders but lack what makes them one: a target without
    // a Cargo.toml beside it, a build beside a lone gradlew, node as a folder and modules.txt as a
    // file, and .app inside a longer file name.
    const std::vector<std::string> kept{
        "Documents/letter.txt",         "Documents/plain/target/out.bin", "Documents/rust/Cargo.toml",
        "Documents/gradle/gradlew",     "Documents/gradle/build/kept.txt", "Documents/lone/node/modules.txt",
        "Documents/Report.pdf.app.txt", "Documents/nested/deeper/deepest.txt",
    };
    for (const auto& path : kept) home.file(path, 10);
    // Expected to be dropped: hidden entries, a folder holding a .git (its ordinary sources too),
    // target beside Cargo.toml, node_modules, Pods, __pycache__, venv, and folders ending
    // .photoslibrary, .framework or .APP (so the suffix ignores case). Media.localized under Music
    // is dropped as well.
    for (const auto& path : std::vector<std::string>{
             "Documents/.DS_Store", "Documents/.cache/blob", "Documents/repo/.git/HEAD", "Documents/repo/main.c",
             "Documents/repo/src/lib.c", "Documents/rust/target/debug/app", "Documents/web/package.json",
             "Documents/web/node_modules/x/index.js", "Documents/lone/node_modules/y.js",
             "Documents/ios/Pods/Lib/a.m", "Documents/py/__pycache__/m.pyc", "Documents/py/venv/bin/python",
             "Documents/Photos Library.photoslibrary/db", "Documents/Old.APP/Contents/bin",
             "Documents/Kit.framework/Kit", "Music/Media.localized/song.mp3"})
        home.file(path, 10);
    // A .git that is a file pointing elsewhere still marks a repository, so tracked.txt is not in
    // the expected list.
    home.dir("Documents/gitfile");
    home.text("Documents/gitfile/.git", "gitdir: elsewhere");
    home.file("Documents/gitfile/tracked.txt", 10);
    // A lone "gradlew" marks no Gradle build folder; the web folder's own marker is listed.
    std::vector<std::string> expected = kept;
    expected.push_back("Documents/web/package.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed(home, {"Documents", "Music"}), expected);
}

// Copies of a bare repository's packs or of an environment's libraries repeat from one to the
// next, and taking one away breaks the repository or the environment.
TEST(UserFilesList, FoldersAProgramKeepsContributeNothing) {
    // Files are written with 10 bytes and folders are made empty; expected holds sorted relative
    // paths.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::vector<std::string> expected;
    };
    // Each store is recognised only by a combination of entries. A folder with one sign alone
    // stays listed, and so does one where a sign has the right name but the wrong kind: a file
    // named objects, or a folder named pyvenv.cfg.
    const std::vector<Case> cases{
        {"bare repository",
         {"Documents/api.git/HEAD", "Documents/api.git/objects/pack/pack-1.pack", "Documents/api.git/config"},
         {"Documents/api.git/refs"},
         {}},
        {"Python environment",
         {"Documents/env/pyvenv.cfg", "Documents/env/lib/python3.11/site-packages/numpy/core.so"},
         {},
         {}},
        {"conda environment",
         {"Documents/envs/torch/conda-meta/history", "Documents/envs/torch/lib/libtorch_cpu.so"},
         {},
         {}},
        {"parent of either stays listed",
         {"Documents/notes.txt", "Documents/py311/pyvenv.cfg", "Documents/py311/bin/python"},
         {},
         {"Documents/notes.txt"}},
        {"a file named HEAD without objects and refs",
         {"Documents/plans/HEAD", "Documents/plans/objects"},
         {"Documents/plans/refs"},
         {"Documents/plans/HEAD", "Documents/plans/objects"}},
        {"Flatpak's store, an OSTree repository",
         {"Documents/flatpak/repo/config", "Documents/flatpak/repo/objects/3e/a9c0.file"},
         {"Documents/flatpak/repo/refs/heads"},
         {}},
        {"an app Flatpak deployed, its files hard links into that store",
         {"Documents/flatpak/app/org.mozilla.firefox/x86_64/stable/8b1f/deploy",
          "Documents/flatpak/app/org.mozilla.firefox/x86_64/stable/8b1f/metadata",
          "Documents/flatpak/app/org.mozilla.firefox/x86_64/stable/8b1f/files/lib/firefox/libxul.so"},
         {},
         {}},
        {"podman's store, whose image layers repeat the same libraries",
         {"Documents/storage/storage.lock", "Documents/storage/overlay/5f70/diff/usr/lib/libLLVM-15.so.1",
          "Documents/storage/overlay/c2e4/diff/usr/lib/libLLVM-15.so.1"},
         {"Documents/storage/overlay-layers"},
         {}},
        {"a person's folders that share one sign only",
         {"Documents/site/config", "Documents/site/refs", "Documents/show/metadata",
          "Documents/show/files/clip.mov", "Documents/lock/storage.lock", "Documents/lock/layers/a.psd"},
         {"Documents/site/objects"},
         {"Documents/lock/layers/a.psd", "Documents/lock/storage.lock", "Documents/show/files/clip.mov",
          "Documents/show/metadata", "Documents/site/config", "Documents/site/refs"}},
        {"a folder named pyvenv.cfg",
         {"Documents/odd/pyvenv.cfg/inside.txt", "Documents/odd/kept.txt"},
         {},
         {"Documents/odd/kept.txt", "Documents/odd/pyvenv.cfg/inside.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh home per case, so one case's marker files cannot touch another case's listing.
        TempHome home;
        for (const auto& path : c.files) home.file(path, 10);
        for (const auto& path : c.folders) home.dir(path);
        EXPECT_EQ(listed(home, {"Documents"}), c.expected);
    }
}

TEST(UserFilesList, RootsThatAreNoFoldersOrRepositoriesYieldNothing) {
    TempHome home;
    home.file("real/a.txt", 10);
    home.symlink("link", home.path("real"));
    home.file("plain.txt", 10);
    home.file("repo/a.txt", 10);
    home.dir("repo/.git");
    // A symlinked folder, a plain file, a repository and a missing path all give nothing as roots.
    EXPECT_TRUE(listed(home, {"link", "plain.txt", "repo", "missing"}).empty());
    // The link's target is listed when named directly, so the link root was skipped rather than
    // its contents.
    EXPECT_EQ(listed(home, {"real"}), std::vector<std::string>{"real/a.txt"});
}

TEST(UserFilesList, MinimumIsTheAllocatedSize) {
    TempHome home;
    const auto whole = home.file("whole.bin", 100'000);
    const auto sparse = home.file("sparse.bin", 0);
    // The sparse file gets an apparent length of 5,000,000, yet the test expects it below both
    // minimums, because allocation is what is compared.
    ASSERT_EQ(::truncate(sparse.c_str(), 5'000'000), 0);
    const auto size = allocated(whole);
    // The minimum is inclusive: exactly the allocated size keeps whole.bin, and one byte more
    // drops it.
    EXPECT_EQ(listed(home, {""}, size), std::vector<std::string>{"whole.bin"});
    EXPECT_TRUE(listed(home, {""}, size + 1).empty());
}

TEST(UserFilesList, HardLinkedFileListedOnceUnderTheFirstPathMet) {
    TempHome home;
    home.file("a/first.bin", 10);
    home.hardlink("b/second.bin", "a/first.bin");
    const auto files = UserFiles::list({home.path("a"), home.path("b")}, 1);
    ASSERT_EQ(files.size(), 1u);
    // Roots are walked in the order given, so the name under "a" is met first.
    EXPECT_EQ(files[0].path, home.path("a/first.bin"));
}

TEST(UserFilesList, FillsSizesIdentityAndTimes) {
    TempHome home;
    const auto path = home.file("doc.txt", 5000);
    // Nanoseconds are set so the check below shows the modification time is kept at full
    // precision.
    home.setModified("doc.txt", std::chrono::system_clock::time_point(std::chrono::nanoseconds(1'600'000'000'123'456'789)));
    struct stat st{};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    const auto files = UserFiles::list({home.root()}, 1);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].length, 5000);
    EXPECT_EQ(files[0].bytes, allocated(path));
    // The identity comes from lstat's device and inode, not from following links.
    EXPECT_EQ(files[0].cloneID, CloneID::ownIdentity(st.st_dev, st.st_ino));
    // length is the apparent size, while bytes is the allocated size.
    EXPECT_EQ(files[0].modified.time_since_epoch(), std::chrono::nanoseconds(1'600'000'000'123'456'789));
}

TEST(UserFilesList, AcceptSeesNamesOfFilesThatPassedTheOtherTests) {
    TempHome home;
    home.file("d/keep.jpg", 10);
    home.file("d/drop.txt", 10);
    home.file("d/.hidden.jpg", 10);
    std::vector<std::string> asked;
    const auto files = UserFiles::list({home.root()}, 1, [&](std::string_view name) {
        asked.emplace_back(name);
        return name.ends_with(".jpg");
    });
    std::sort(asked.begin(), asked.end());
    // Accept is given bare names, not paths, and only after the other tests: the hidden file is
    // never offered.
    EXPECT_EQ(asked, (std::vector<std::string>{"drop.txt", "keep.jpg"}));
    EXPECT_EQ(relativePaths(files, home), std::vector<std::string>{"d/keep.jpg"});
}

TEST(UserFilesList, ProgressAfterABigFolderAndAtTheEnd) {
    TempHome home;
    for (int i = 0; i < 2500; ++i) home.file("many/f" + std::to_string(i), 0);
    home.file("many/.DS_Store", 0);
    std::vector<std::int64_t> reports;
    UserFiles::list({home.path("many")}, 1'000'000, nullptr, [&](std::int64_t n) { reports.push_back(n); });
    // All 2501 entries count, the hidden one and those below the minimum too. One report comes
    // after the big folder and one at the end, both with the same total.
    EXPECT_EQ(reports, (std::vector<std::int64_t>{2501, 2501}));
}

TEST(UserFilesList, CancellationEndsOnlyTheCurrentRoot) {
    TempHome home;
    for (const auto& root : {"one", "two"}) {
        home.file(std::string(root) + "/top.txt", 10);
        home.file(std::string(root) + "/sub/below.txt", 10);
    }
    // The cancel callback always answers true, yet each root still gives its top-level file; only
    // the subfolders go unread.
    const auto files = UserFiles::list({home.path("one"), home.path("two")}, 1, nullptr, nullptr, [] { return true; });
    EXPECT_EQ(relativePaths(files, home), (std::vector<std::string>{"one/top.txt", "two/top.txt"}));
}

TEST(UserFilesFreed, CountsSharedDataOnceAndKeptDataNever) {
    // a and b differ only in the second field; sameInodeOtherDevice shares a's second field but
    // not its first, and counts as other data.
    const CloneID a{1, 7, false}, b{1, 8, false}, sameInodeOtherDevice{2, 7, false};
    struct Case {
        const char* what;
        std::vector<UserFiles::Entry> entries;
        std::set<std::string> removing;
        std::int64_t expected;
    };
    // Three names of one 10-byte piece of data: it is freed only when all three go, and then
    // counted once.
    const std::vector<UserFiles::Entry> clones{{"x", 10, a}, {"y", 10, a}, {"z", 10, a}};
    const std::vector<Case> cases{
        {"nothing removed", clones, {}, 0},
        {"all clones removed", clones, {"x", "y", "z"}, 10},
        {"a clone stays", clones, {"x", "y"}, 0},
        {"distinct data", {{"x", 10, a}, {"y", 20, b}}, {"x", "y"}, 30},
        {"unknown path", {{"x", 10, a}, {"y", 20, b}}, {"nope"}, 0},
        {"equal inode on two devices", {{"x", 10, a}, {"y", 20, sameInodeOtherDevice}}, {"y"}, 20},
        {"a name whose data an unlisted name keeps", {{"x", 10, a}, {"y", 20, b, true}}, {"x", "y"}, 10},
        {"a clone of data an unlisted name keeps", {{"x", 10, a, true}, {"y", 10, a}}, {"x", "y"}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(UserFiles::freed(c.entries, c.removing), c.expected) << c.what;
}

} // namespace
} // namespace tidra
