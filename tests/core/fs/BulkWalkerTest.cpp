/*
 * Builds real folder trees under a TempHome and runs BulkWalker::walk over them to check four
 * areas: visit order and depth, the status fields each entry carries under each field mask,
 * pruning and early stopping, and which folders are reported as unreadable. Most tests go through
 * bulkWalk, which copies every visitor call into a Record so that checks can run after the walk
 * returns. A visitor returns true to go on and false to end the whole walk. Indices placed in
 * folder.skipped keep those subfolders from being entered. Some tests run as an unprivileged user
 * or inside a private mount namespace, so permissions and mounts take effect.
 */
#include "fs/BulkWalker.h"

#include "support/MountNamespace.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace tidra {
namespace {

using test::TempHome;

// What a walk handed over, copied while the visitor ran.
struct Visit {
    std::string path;
    // Number of folders between the walk root and this one: 0 for the root.
    std::int64_t depth;
    std::vector<std::string> names;
    std::vector<std::string> subfolders;  // directory entries, listing order
};

// Visits are kept in the order the visitor was called; unreadable paths are kept in the order they
// were reported.
struct Record {
    std::vector<Visit> visits;
    std::vector<std::string> unreadable;
};

// The visitor records the folder before it runs `extra`. A folder on which `extra` returns false
// is therefore still counted, and any indices that `extra` adds to `skipped` apply to a listing
// already copied.
Record bulkWalk(const std::string& root, BulkWalker::Fields fields = BulkWalker::Field::allFiles,
            const std::function<bool(BulkFolder&)>& extra = nullptr) {
    Record record;
    BulkWalker::walk(
        root,
        [&](BulkFolder& folder) {
            Visit visit{folder.path, folder.depth, {}, {}};
            for (const auto& entry : folder.entries) {
                visit.names.push_back(entry.name());
                if (entry.kind == BulkEntry::Kind::directory) visit.subfolders.push_back(entry.name());
            }
            record.visits.push_back(visit);
            // With no `extra`, every folder answers true and the whole tree is walked.
            return extra ? extra(folder) : true;
        },
        [&](const std::string& path) { record.unreadable.push_back(path); }, fields);
    return record;
}

std::vector<std::string> visitedPaths(const Record& record) {
    std::vector<std::string> paths;
    for (const auto& visit : record.visits) paths.push_back(visit.path);
    return paths;
}

// The pre-order the walk promises, rebuilt from the listings it handed over.
void expectedOrder(const std::map<std::string, const Visit*>& byPath, const std::string& path,
                   std::vector<std::string>& out) {
    out.push_back(path);
    const auto found = byPath.find(path);
    // Folders that were never visited, such as a symlink or a pruned branch, have no listing here
    // and end the recursion.
    if (found == byPath.end()) return;
    // Children are joined with a single "/", so this rebuild matches the walker's paths only for a
    // root given without a trailing slash.
    for (const auto& name : found->second->subfolders) expectedOrder(byPath, path + "/" + name, out);
}

// Uses lstat so that a symlink describes itself. EXPECT rather than ASSERT lets a failed call
// yield a zeroed stat while the test goes on.
struct stat lstatOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Linear scan by isNamed. Callers turn a null result into ADD_FAILURE instead of dereferencing it.
const BulkEntry* findEntry(const BulkFolder& folder, std::string_view name) {
    for (const auto& entry : folder.entries)
        if (entry.isNamed(name)) return &entry;
    return nullptr;
}

TEST(BulkWalkerTest, VisitsFoldersInPreOrderWithSubfoldersInListingOrder) {
    TempHome home;
    // Eight folders: a, a/x, a/x/deep, a/y, b, c, c/z and empty. With the root that makes nine
    // visits. "link" points at "a" and must show up only as an entry.
    for (const char* dir : {"a/x/deep", "a/y", "b", "c/z", "empty"}) home.dir(dir);
    home.file("a/x/deep/f", 10);
    home.file("b/g", 10);
    home.symlink("link", "a");

    const Record record = bulkWalk(home.root());
    std::map<std::string, const Visit*> byPath;
    // The pointers refer into record.visits, which stays unchanged from here on.
    for (const auto& visit : record.visits) byPath[visit.path] = &visit;
    std::vector<std::string> expected;
    expectedOrder(byPath, home.root(), expected);
    EXPECT_EQ(visitedPaths(record), expected);
    EXPECT_EQ(record.visits.size(), 9u);  // the root and eight folders; the link is not entered
    EXPECT_TRUE(record.unreadable.empty());
    for (const auto& visit : record.visits) {
        // Depth is the count of slashes after the root prefix: root 0, root/a/x 2.
        const auto depth = std::count(visit.path.begin() + long(home.root().size()), visit.path.end(), '/');
        EXPECT_EQ(visit.depth, depth) << visit.path;
    }
    // A folder with nothing in it is still visited, with an empty listing.
    EXPECT_TRUE(byPath.at(home.path("empty"))->names.empty());
}

// The entry names of `path` read by its path, sorted.
std::vector<std::string> namesByPath(const std::string& path) {
    std::vector<std::string> names;
    // directory_iterator leaves out "." and "..", so the walker's listing must leave them out too
    // for the sorted lists to match.
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t openDescriptors() {
    // The count includes the descriptor held by this iterator. That adds the same amount before
    // and after a walk, so only the difference is checked.
    return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Folders are opened from the folder above them while it is held, by their path once it no
// longer is: on branches deeper than the folders held, climbing back to the top, pruned or
// ended early, every folder is the one its path names, its listing the one its path gives,
// and no descriptor stays open after the walk.
TEST(BulkWalkerTest, FoldersOpenedFromTheFolderAboveListWhatTheirPathsList) {
    TempHome home;
    std::string chain = "chain";
    // Forty levels: chain, chain/next, chain/next/next, and so on. Each has side/leaf and one
    // file. That gives 40 chain folders, 40 side folders and 40 leaves.
    for (int level = 0; level < 40; ++level, chain += "/next") {
        home.dir(chain + "/side/leaf");
        home.file(chain + "/f" + std::to_string(level), 1);
    }
    // wide, its four children and x, y, z add 8 folders. The whole tree is 1 + 120 + 8 = 129
    // visits, and pruning every "side" removes 80 of them.
    for (const char* dir : {"wide/a/x", "wide/b/y", "wide/c/z", "wide/d"}) home.dir(dir);
    struct Case {
        const char* name;
        std::function<bool(BulkFolder&)> visitor;
        std::size_t visits;
    };
    // skipped takes entry indices as int64, not names, so the index is looked up by name first.
    const auto pruneSides = [](BulkFolder& folder) {
        for (std::size_t i = 0; i < folder.entries.size(); ++i)
            if (folder.entries[i].isNamed("side")) folder.skipped.insert(std::int64_t(i));
        return true;
    };
    // Only the third case increments this counter. It returns false on the 70th call, and that
    // folder is already recorded, so exactly 70 visits are expected.
    int seen = 0;
    const Case cases[] = {
        {"whole tree", nullptr, 1 + 40 * 3 + 8},
        {"side folders pruned", pruneSides, 1 + 40 + 8},
        {"ended at the 70th folder", [&](BulkFolder&) { return ++seen < 70; }, 70},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto before = openDescriptors();
        // Field::none reads listings only. Any leftover descriptor or wrong folder would show up
        // here through the count or the names.
        const Record record = bulkWalk(home.root(), BulkWalker::Field::none, each.visitor);
        EXPECT_EQ(openDescriptors(), before);
        EXPECT_EQ(record.visits.size(), each.visits);
        EXPECT_TRUE(record.unreadable.empty());
        for (const auto& visit : record.visits) {
            auto names = visit.names;
            std::sort(names.begin(), names.end());
            // Both sides are sorted, because the walker hands over listing order, not name order.
            EXPECT_EQ(names, namesByPath(visit.path)) << visit.path;
        }
    }
}

TEST(BulkWalkerTest, EntriesCarryKindAndStatusFields) {
    TempHome home;
    home.file("data", 10'000);
    // A hard link raises data's link count to 2, which is checked below.
    home.hardlink("second", "data");
    home.symlink("link", "data");
    home.dir("folder");
    // A FIFO is neither file, folder nor symlink, so it must come out as Kind::other.
    ASSERT_EQ(::mkfifo(home.path("pipe").c_str(), 0644), 0);
    home.setModified("data", std::chrono::system_clock::time_point(std::chrono::seconds(1'234'567)));

    int visits = 0;
    BulkWalker::walk(
        home.root(),
        [&](BulkFolder& folder) {
            // Only the root listing is checked. Deeper folders return true so that the walk
            // carries on without counting them.
            if (folder.depth > 0) return true;
            ++visits;
            EXPECT_EQ(folder.entries.size(), 5u);
            struct Row {
                const char* name;
                BulkEntry::Kind kind;
            };
            for (const Row& row : {Row{"data", BulkEntry::Kind::file}, Row{"second", BulkEntry::Kind::file},
                                   Row{"link", BulkEntry::Kind::symlink}, Row{"folder", BulkEntry::Kind::directory},
                                   Row{"pipe", BulkEntry::Kind::other}}) {
                SCOPED_TRACE(row.name);
                const BulkEntry* entry = findEntry(folder, row.name);
                if (!entry) {
                    ADD_FAILURE() << "entry missing";
                    continue;
                }
                const struct stat st = lstatOf(folder.pathOf(*entry));
                EXPECT_EQ(entry->kind, row.kind);
                EXPECT_EQ(entry->fileID, st.st_ino);
                // cloneID is expected to be 0 for every kind of entry here.
                EXPECT_EQ(entry->cloneID, 0u);
                // Under the default allFiles mask, folder entries carry no link count and no
                // allocation.
                if (row.kind == BulkEntry::Kind::directory) {
                    EXPECT_EQ(entry->linkCount, 0);
                    EXPECT_EQ(entry->allocatedBytes, 0);
                    continue;
                }
                EXPECT_EQ(entry->device, st.st_dev);
                EXPECT_EQ(entry->linkCount, std::int64_t(st.st_nlink));
                // st_blocks counts 512-byte units, so 20 blocks must read as 10,240 bytes.
                EXPECT_EQ(entry->allocatedBytes, std::int64_t(st.st_blocks) * 512);
                EXPECT_EQ(entry->modified, st.st_mtime);
            }
            const BulkEntry* data = findEntry(folder, "data");
            if (!data) {
                ADD_FAILURE() << "entry missing";
                return false;
            }
            EXPECT_EQ(data->linkCount, 2);
            // Allocation is whole blocks, so it is at least the 10,000 bytes written.
            EXPECT_GE(data->allocatedBytes, 10'000);
            EXPECT_EQ(data->modified, 1'234'567);
            return true;
        },
        nullptr);
    EXPECT_EQ(visits, 1);
}

TEST(BulkWalkerTest, FieldMaskDecidesWhatIsRead) {
    TempHome home;
    home.file("data", 5'000);
    home.dir("folder");
    const struct stat folderStatus = lstatOf(home.path("folder"));

    struct Case {
        BulkWalker::Fields fields;
        bool fileStatus;
        bool folderStatus;
    };
    // Per the table: none and folders alone read no status at all, allocatedBytes reads file
    // status only, and allFiles together with folders reads both.
    for (const Case c : {Case{BulkWalker::Field::none, false, false},
                         Case{BulkWalker::Field::folders, false, false},
                         Case{BulkWalker::Field::allocatedBytes, true, false},
                         Case{BulkWalker::Field::allFiles | BulkWalker::Field::folders, true, true}}) {
        SCOPED_TRACE(c.fields);
        BulkWalker::walk(
            home.root(),
            [&](BulkFolder& folder) {
                if (folder.depth > 0) return true;
                const BulkEntry* file = findEntry(folder, "data");
                const BulkEntry* dir = findEntry(folder, "folder");
                if (!file || !dir) {
                    ADD_FAILURE() << "entry missing";
                    return false;
                }
                EXPECT_EQ(file->kind, BulkEntry::Kind::file);
                EXPECT_EQ(dir->kind, BulkEntry::Kind::directory);
                // The listing's inode number is there whatever was asked.
                EXPECT_EQ(dir->fileID, folderStatus.st_ino);
                // allocatedBytes above 0 and a link count of 1 serve as markers that file status
                // was read; without it both must fail to match.
                EXPECT_EQ(file->allocatedBytes > 0, c.fileStatus);
                EXPECT_EQ(file->linkCount == 1, c.fileStatus);
                // The folder's mtime and device match lstat only when folder status was read.
                EXPECT_EQ(dir->modified == folderStatus.st_mtime, c.folderStatus);
                EXPECT_EQ(dir->device == folderStatus.st_dev, c.folderStatus);
                // A folder's allocatedBytes stays 0 under every mask, even when its status is
                // read.
                EXPECT_EQ(dir->allocatedBytes, 0);
                return true;
            },
            nullptr, c.fields);
    }
}

TEST(BulkWalkerTest, SkippedSubfolderIsLeftOutAndFalseEndsTheWalk) {
    TempHome home;
    for (const char* dir : {"keep/inner", "prune/inner", "other"}) home.dir(dir);

    // Pruning "prune" must drop both it and prune/inner, leaving root, keep, keep/inner and other.
    const Record pruned = bulkWalk(home.root(), BulkWalker::Field::none, [](BulkFolder& folder) {
        for (std::size_t i = 0; i < folder.entries.size(); ++i)
            if (folder.entries[i].isNamed("prune")) folder.skipped.insert(std::int64_t(i));
        return true;
    });
    const auto paths = visitedPaths(pruned);
    EXPECT_EQ(paths.size(), 4u);  // the root, keep, keep/inner, other
    EXPECT_EQ(std::count(paths.begin(), paths.end(), home.path("prune")), 0);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), home.path("prune/inner")), 0);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), home.path("keep/inner")), 1);

    int visits = 0;
    // Returns false on the second call, so the walk stops after the root and one folder.
    const Record stopped = bulkWalk(home.root(), BulkWalker::Field::none, [&](BulkFolder&) { return ++visits < 2; });
    EXPECT_EQ(stopped.visits.size(), 2u);
}

TEST(BulkWalkerTest, RootThatIsNoFolderYieldsNothing) {
    TempHome home;
    home.dir("real/inner");
    home.file("file", 1);
    home.symlink("link", "real");
    // A symlink to a folder, a plain file and a missing path are each refused as a root. Each must
    // give no visit and no unreadable report.
    for (const char* root : {"link", "file", "missing"}) {
        const Record record = bulkWalk(home.path(root));
        EXPECT_TRUE(record.visits.empty()) << root;
        EXPECT_TRUE(record.unreadable.empty()) << root;
    }
}

TEST(BulkWalkerTest, RootOnAnotherVolumeThanAskedYieldsNothing) {
    TempHome home;
    home.dir("inner");
    const auto device = std::uint64_t(lstatOf(home.root()).st_dev);
    int visits = 0;
    // The last argument is the device the root must be on. device + 1 never matches, so nothing is
    // visited.
    BulkWalker::walk(home.root(), [&](BulkFolder&) { return ++visits > 0; }, nullptr, BulkWalker::Field::none,
                     device + 1);
    EXPECT_EQ(visits, 0);
    BulkWalker::walk(home.root(), [&](BulkFolder&) { return ++visits > 0; }, nullptr, BulkWalker::Field::none,
                     device);
    // Root and inner, counted from 0, because the first walk never called the visitor.
    EXPECT_EQ(visits, 2);
}

TEST(BulkWalkerTest, TrailingSlashIsKeptInChildPaths) {
    TempHome home;
    home.dir("sub");
    const Record record = bulkWalk(home.root() + "/");
    ASSERT_EQ(record.visits.size(), 2u);
    // The walker appends "/" plus the name to the path as given, so a trailing slash gives a
    // double slash.
    EXPECT_EQ(record.visits[1].path, home.root() + "//sub");
}

TEST(BulkWalkerTest, FolderLargerThanOneBufferIsVisitedOnceWithValidNames) {
    TempHome home;
    std::set<std::string> made;
    for (int i = 0; i < 3'000; ++i) {
        const std::string name = "entry-with-a-rather-long-name-" + std::to_string(i);
        home.file("big/" + name);
        made.insert(name);
    }
    home.dir("big/sub");
    made.insert("sub");

    const Record record = bulkWalk(home.path("big"));
    // The big folder and big/sub. A names count equal to the set size shows no entry was lost or
    // repeated across reads of the listing.
    ASSERT_EQ(record.visits.size(), 2u);
    const auto& names = record.visits[0].names;
    EXPECT_EQ(names.size(), made.size());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), made);
}

TEST(BulkWalkerTest, FolderHelpersAndDescriptor) {
    TempHome home;
    home.file("a.txt", 1);
    home.file("ab", 1);
    BulkWalker::walk(
        home.root(),
        [&](BulkFolder& folder) {
            EXPECT_TRUE(folder.contains("a.txt"));
            // contains matches whole names: a prefix "a" or a longer "a.txt2" does not match
            // "a.txt".
            EXPECT_FALSE(folder.contains("a"));
            EXPECT_FALSE(folder.contains("a.txt2"));
            const BulkEntry* entry = findEntry(folder, "ab");
            if (!entry) {
                ADD_FAILURE() << "entry missing";
                return false;
            }
            EXPECT_EQ(folder.pathOf(*entry), home.path("ab"));
            EXPECT_FALSE(entry->isNamed("a"));
            EXPECT_FALSE(entry->isNamed("abc"));
            struct stat st{};
            // descriptor stays open during the visit, and namePointer is a name usable relative to
            // it.
            EXPECT_EQ(::fstatat(folder.descriptor, entry->namePointer, &st, AT_SYMLINK_NOFOLLOW), 0);
            EXPECT_EQ(st.st_ino, entry->fileID);
            return true;
        },
        nullptr);
}

TEST(BulkEntryTest, CloneOnlyWhenCloneIdDiffersFromFileId) {
    struct Case {
        std::uint64_t fileID, cloneID;
        bool isClone;
    };
    // A clone needs a nonzero cloneID that differs from fileID: 0 or equal to fileID is not a
    // clone.
    for (const Case c : {Case{7, 0, false}, Case{7, 7, false}, Case{7, 9, true}}) {
        BulkEntry entry;
        entry.fileID = c.fileID;
        entry.cloneID = c.cloneID;
        EXPECT_EQ(entry.isClone(), c.isClone) << c.fileID << " " << c.cloneID;
    }
}

// Reports and visits as relative paths, each list sorted: their order follows the listing.
std::string describe(const Record& record, const std::string& root) {
    auto line = [&](std::vector<std::string> paths) {
        std::sort(paths.begin(), paths.end());
        std::string text;
        // The root prints as "." and every other path without the root and its slash, e.g.
        // root/open/sub as "open/sub".
        for (const auto& path : paths) text.append(" ").append(path == root ? "." : path.substr(root.size() + 1));
        return text;
    };
    return "unreadable:" + line(record.unreadable) + " visited:" + line(visitedPaths(record));
}

TEST(BulkWalkerTest, UnreadableSubfolderIsReportedOnceWhileSiblingsAreWalked) {
    TempHome home;
    home.file("locked/inner/f", 1);
    home.file("listonly/f", 1);
    home.dir("listonly/sub");
    home.dir("open/sub");
    home.dir("zzz");
    // With mode 0000 the folder cannot even be listed.
    home.chmod("locked", 0000);
    home.chmod("listonly", 0444);  // names can be listed, entries not looked at

    struct Case {
        BulkWalker::Fields fields;
        const char* expected;
    };
    // With allFiles, listonly cannot have its entries looked at, so it is reported and not
    // visited. With none it is listed and visited, and only opening listonly/sub fails. zzz shows
    // that siblings are still walked after a failure.
    for (const Case c :
         {Case{BulkWalker::Field::allFiles, "unreadable: listonly locked visited: . open open/sub zzz"},
          Case{BulkWalker::Field::none, "unreadable: listonly/sub locked visited: . listonly open open/sub zzz"}}) {
        // Run as nobody because the superuser bypasses these permission bits and nothing would be
        // unreadable.
        EXPECT_EQ(test::runAsNobody([&] { return describe(bulkWalk(home.root(), c.fields), home.root()); }),
                  c.expected);
    }
}

TEST(BulkWalkerTest, MountPointBelowRootIsNeitherVisitedNorReported) {
    TempHome home;
    home.dir("mnt");
    home.dir("plain");
    // Files made after the mount land on the tmpfs, so mnt has content of its own that must not be
    // visited.
    const auto answer = test::runInMountNamespace([&] {
        if (!test::mountTmpfs(home.path("mnt"))) return std::string("<mount failed>");
        home.file("mnt/on-tmpfs", 1);
        home.dir("mnt/sub");
        return describe(bulkWalk(home.root()), home.root());
    });
    // No answer or a failed mount means the platform does not allow this, so the test is skipped
    // rather than failed.
    if (!answer || *answer == "<mount failed>") GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace";
    EXPECT_EQ(*answer, "unreadable: visited: . plain");
}

} // namespace
} // namespace tidra
