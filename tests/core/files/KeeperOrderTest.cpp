/*
 * Checks DuplicateFinder's decisions over duplicate files. These are which names look like copies,
 * the order in which keeperFirst ranks a set with the first choice to keep at the front, how much
 * space a group gives back when files share data as clones, and the order of groups. keeperFirst
 * takes the files and a list of download folders. Each ordering case is also run with its input
 * reversed, so the result cannot depend on the order it is given.
 */
#include "files/KeeperOrder.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using namespace std::chrono;

TEST(KeeperOrder, CopyNames) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"Report copy.pdf", true},      {"Report copy 2.pdf", true},   {"Report (1).pdf", true},
        {"x copy 2.txt", true},         {"x (1).txt", true},           {"Report copy", true},
        {"Report.pdf", false},          {"Copy of Report.pdf", false}, {"Report Copy.pdf", false},
        {"Report copy2.pdf", false},    {"Report (final).pdf", false}, {"Report copy.pdf.zip", false},
        {"Report ().pdf", false},       {"Report(1).pdf", false},      {".copy", false},
        {"archive copy.tar.gz", false},
    };
    // A name counts only with a space before "copy", "copy N" or "(N)" at the end of its stem, in
    // lower case. The stem drops only the last extension, so "archive copy.tar.gz" has the stem
    // "archive copy.tar" and does not count.
    for (const auto& [name, copy] : cases) EXPECT_EQ(DuplicateFinder::looksLikeACopy(name), copy) << name;
}

DuplicateFile fileAt(const std::string& path, int createdYear) {
    // Years are 365-day steps from 1970 with no leap days, which is enough to order the test
    // files.
    const auto created = system_clock::time_point(hours(24 * 365) * (createdYear - 1970));
    // Each file's clone identity is built from its path's hash, and every file is 100 bytes.
    return {path, 100, created, created, CloneID::ownIdentity(1, std::hash<std::string>()(path))};
}

// A file whose data another name, outside the set, keeps too.
DuplicateFile linked(DuplicateFile file) {
    file.otherLinks = true;
    return file;
}

// A file the user may not take away (a folder not theirs, a read-only mount).
DuplicateFile fixedInPlace(DuplicateFile file) {
    file.removable = false;
    return file;
}

std::vector<std::string> keeperOrder(const std::vector<DuplicateFile>& files) {
    std::vector<std::string> paths;
    // The one download folder is given with a capital D, so "/home/me/downloads" does not match
    // it.
    for (const auto& file : DuplicateFinder::keeperFirst(files, {"/home/me/Downloads"})) paths.push_back(file.path);
    return paths;
}

TEST(KeeperOrder, FirstDifferenceDecides) {
    struct Case {
        const char* why;
        std::vector<DuplicateFile> files;  // listed in the wrong order
        std::vector<std::string> expected;
    };
    const std::string nfd = "/home/me/Documents/e\xCC\x81.txt";  // e + combining acute
    const std::string nfc = "/home/me/Documents/\xC3\xA9.txt";   // é
    // The cases imply this ranking: files that cannot be removed first, then files outside
    // Downloads, then names not shaped like copies, then files with other links. After that comes
    // the older creation time, then the shorter path in characters, then path order.
    const std::vector<Case> cases{
        {"a copy that cannot be taken away first, though in Downloads, named as a copy and newer",
         {fileAt("/home/me/d/a.pdf", 2019), fixedInPlace(fileAt("/home/me/Downloads/a copy.pdf", 2024)),
          linked(fileAt("/home/me/d/b.pdf", 2019))},
         {"/home/me/Downloads/a copy.pdf", "/home/me/d/b.pdf", "/home/me/d/a.pdf"}},
        {"between copies that cannot be taken away, the usual order",
         {fileAt("/home/me/d/c.pdf", 2019), fixedInPlace(fileAt("/home/me/d/b.pdf", 2020)),
          fixedInPlace(fileAt("/home/me/d/a.pdf", 2020))},
         {"/home/me/d/a.pdf", "/home/me/d/b.pdf", "/home/me/d/c.pdf"}},
        {"Downloads last even when older",
         {fileAt("/home/me/Downloads/a.pdf", 2019), fileAt("/home/me/Documents/a.pdf", 2024)},
         {"/home/me/Documents/a.pdf", "/home/me/Downloads/a.pdf"}},
        {"a lower-case downloads folder is no Downloads",
         {fileAt("/home/me/Documents/a.pdf", 2024), fileAt("/home/me/downloads/a.pdf", 2019)},
         {"/home/me/downloads/a.pdf", "/home/me/Documents/a.pdf"}},
        {"copy names after originals even when older",
         {fileAt("/home/me/d/a copy.pdf", 2019), fileAt("/home/me/d/x (1).txt", 2018), fileAt("/home/me/d/a.pdf", 2024)},
         {"/home/me/d/a.pdf", "/home/me/d/x (1).txt", "/home/me/d/a copy.pdf"}},
        {"a copy whose data another name keeps first, even when newer and longer",
         {fileAt("/home/me/d/a.pdf", 2019), linked(fileAt("/home/me/d/zz-linked.pdf", 2024)),
          fileAt("/home/me/d/b.pdf", 2019)},
         {"/home/me/d/zz-linked.pdf", "/home/me/d/a.pdf", "/home/me/d/b.pdf"}},
        {"Downloads and copy names outrank other links",
         {linked(fileAt("/home/me/Downloads/a.pdf", 2019)), linked(fileAt("/home/me/d/a copy.pdf", 2019)),
          fileAt("/home/me/d/a.pdf", 2024)},
         {"/home/me/d/a.pdf", "/home/me/d/a copy.pdf", "/home/me/Downloads/a.pdf"}},
        {"between linked copies, older first",
         {linked(fileAt("/home/me/d/a.pdf", 2024)), linked(fileAt("/home/me/d/b.pdf", 2019))},
         {"/home/me/d/b.pdf", "/home/me/d/a.pdf"}},
        {"older first",
         {fileAt("/home/me/d/newer.pdf", 2024), fileAt("/home/me/d/a-much-longer-name.pdf", 2020)},
         {"/home/me/d/a-much-longer-name.pdf", "/home/me/d/newer.pdf"}},
        {"shorter path in characters first",
         {fileAt("/home/me/d/bb.pdf", 2020), fileAt("/home/me/d/\xC3\xA9\xC3\xA9\xC3\xA9.pdf", 2020)},
         {"/home/me/d/bb.pdf", "/home/me/d/\xC3\xA9\xC3\xA9\xC3\xA9.pdf"}},
        {"a decomposed accent is one character",
         {fileAt("/home/me/d/ab.pdf", 2020), fileAt("/home/me/d/e\xCC\x81.pdf", 2020)},
         {"/home/me/d/e\xCC\x81.pdf", "/home/me/d/ab.pdf"}},
        {"equal length: path order", {fileAt("/home/me/d/b.pdf", 2020), fileAt("/home/me/d/a.pdf", 2020)},
         {"/home/me/d/a.pdf", "/home/me/d/b.pdf"}},
        {"composed order: é sorts after f", {fileAt(nfd, 2020), fileAt("/home/me/Documents/f.txt", 2020)},
         {"/home/me/Documents/f.txt", nfd}},
        {"two spellings of one name still order totally", {fileAt(nfc, 2020), fileAt(nfd, 2020)}, {nfd, nfc}},
    };
    // Both directions must give the same list, so ties must break on the path itself and not on
    // input position.
    for (const auto& c : cases) {
        EXPECT_EQ(keeperOrder(c.files), c.expected) << c.why;
        auto reversed = c.files;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(keeperOrder(reversed), c.expected) << c.why << " (input reversed)";
    }
}

// Files are named by hash and index. With clones set, every file gets the same second CloneID
// value, and the group then frees nothing.
DuplicateGroup groupOf(const std::string& hash, std::vector<std::int64_t> bytes, bool clones = false) {
    DuplicateGroup group{hash, 100, {}};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        group.files.push_back({hash + std::to_string(i), bytes[i], {}, {}, CloneID{1, clones ? 9 : i, false}});
    return group;
}

TEST(KeeperOrder, ReclaimableIsCloneAware) {
    // Three 4096-byte files with one kept give back 2 × 4096 = 8192.
    EXPECT_EQ(groupOf("a", {4096, 4096, 4096}).reclaimable(), 8192);
    // freed counts every name it is given, the keeper included, so naming all three gives 3 ×
    // 4096.
    EXPECT_EQ(groupOf("a", {4096, 4096, 4096}).freed({"a0", "a1", "a2"}), 3 * 4096);
    EXPECT_EQ(groupOf("a", {4096, 4096, 4096}).freed({"a0"}), 4096);
    // Clones share their data, so removing one frees nothing.
    EXPECT_EQ(groupOf("a", {4096, 4096}, true).reclaimable(), 0);
    EXPECT_EQ(groupOf("a", {4096}).reclaimable(), 0);
}

// The automatic pick and its figure leave out what the user may not take away.
TEST(KeeperOrder, ExtraCopiesAreTheCopiesThatCanGo) {
    auto group = groupOf("a", {4096, 4096, 4096});
    // With a1 fixed in place, a0 is still kept, and only a2 is extra.
    group.files[1].removable = false;
    EXPECT_EQ(group.extraCopies(), (std::set<std::string>{"a2"}));
    EXPECT_EQ(group.reclaimable(), 4096);
    group.files[2].removable = false;
    EXPECT_EQ(group.extraCopies(), std::set<std::string>{});
    EXPECT_EQ(group.reclaimable(), 0);
}

TEST(KeeperOrder, GroupsByReclaimableThenGreaterHash) {
    // Reclaimable figures are 10 for 0aa and faa, 0 for clones, and at least 10 for big. big comes
    // first, faa comes before 0aa because its hash is greater, and clones come last.
    const auto ordered = DuplicateFinder::orderGroups({groupOf("0aa", {10, 10}), groupOf("clones", {99, 99}, true),
                                                      groupOf("big", {10, 50}), groupOf("faa", {10, 10})});
    std::vector<std::string> hashes;
    for (const auto& group : ordered) hashes.push_back(group.hash);
    EXPECT_EQ(hashes, (std::vector<std::string>{"big", "faa", "0aa", "clones"}));
}

} // namespace
} // namespace tidra
