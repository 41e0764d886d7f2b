#include "platform/FolderTree.h"

#include "platform/FileStatus.h"
#include "support/DeepTree.h"
#include "support/MountNamespace.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace tidra::sys {
namespace {

using Identities = std::set<std::pair<std::uint64_t, std::uint64_t>>;

Identities walked(const std::string& root, std::size_t maxDepth = 4096) {
    Identities all;
    FolderTree::walk(root, [&](std::uint64_t device, std::uint64_t inode) { all.insert({device, inode}); }, maxDepth);
    return all;
}

Identities of(const test::TempHome& fs, std::initializer_list<const char*> folders) {
    Identities all;
    for (const char* folder : folders) {
        const auto status = FileStatus::of(fs.path(folder)).value();
        all.insert({status.device, status.inode});
    }
    return all;
}

// Every folder of the tree and none beside it: links are not followed, a file is no tree, and
// the walk stops at the depth asked.
TEST(FolderTreeTest, WalksTheFoldersOfATreeAndNoneBeside) {
    test::TempHome fs;
    fs.file("t/a/b/file");
    fs.dir("t/c");
    fs.dir("outside/o");
    fs.symlink("t/link", fs.path("outside"));
    fs.symlink("linkToTree", fs.path("t"));
    EXPECT_EQ(walked(fs.path("t")), of(fs, {"t", "t/a", "t/a/b", "t/c"}));
    EXPECT_EQ(walked(fs.path("t"), 1), of(fs, {"t", "t/a", "t/c"}));
    EXPECT_EQ(walked(fs.path("linkToTree")), Identities{});
    EXPECT_EQ(walked(fs.path("t/a/b/file")), Identities{});
    EXPECT_EQ(walked(fs.path("missing")), Identities{});
}

// A tree deeper than a path can name is walked whole; a mounted file system below the root is
// never entered, and a root that is one is walked.
TEST(FolderTreeTest, WalksPastWhatAPathCanNameAndStaysOnTheRootsVolume) {
    test::TempHome fs;
    fs.dir("disk/t/mnt");
    fs.dir("disk/t/after");
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(fs.path("disk")) || !test::mountTmpfs(fs.dir("disk/t/mnt"))) return std::string("no mount");
        fs.dir("disk/t/mnt/inside");
        fs.dir("disk/t/after");
        test::makeDeepTree(fs.dir("disk/t/deep"), 2100);
        const auto all = walked(fs.path("disk"));
        const auto mount = FileStatus::of(fs.path("disk/t/mnt")).value();
        const auto after = FileStatus::of(fs.path("disk/t/after")).value();
        return std::to_string(all.size()) + " " + std::to_string(all.contains({mount.device, mount.inode})) +
               std::to_string(all.contains({after.device, after.inode}));
    });
    if (!answer) GTEST_SKIP() << test::kNoMountNamespace;
    // disk, t, after, deep and its 2100 levels.
    EXPECT_EQ(*answer, "2104 01");
}

} // namespace
} // namespace tidra::sys
