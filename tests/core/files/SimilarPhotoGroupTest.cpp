/*
 * Checks how SimilarPhotoFinder::bestFirst ranks photos of one picture and how a SimilarPhotoGroup
 * counts freed bytes. photo() builds each entry, varying only what a rule needs, and paths()
 * reduces a ranked list to its paths so a whole order is compared in one expectation. The ranking
 * tests pass a list and, in some calls, detail measurements keyed by path or the folders treated
 * as Downloads, and expect an exact order. One test also requires bestFirst to put first the copy
 * DuplicateFinder::keeperFirst puts first. The last tests sum bytes through freed and reclaimable.
 */
#include "files/KeeperOrder.h"
#include "files/SimilarPhotoFinder.h"
#include "files/SimilarPhotoGroup.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace tidra {
namespace {

using namespace std::chrono_literals;

// Dates and birth times are offsets from the clock's epoch, and `created` defaults to the epoch
// itself, not to `date`. Both identity slots are CloneID::ownIdentity(1, inode), so photos given
// the same inode stand for one stored copy, as the freed tests rely on.
SimilarPhoto photo(const std::string& path, int width, int height, float score, std::int64_t bytes,
                   std::chrono::seconds date, std::uint64_t inode, std::chrono::seconds created = {},
                   bool otherLinks = false, bool removable = true) {
    // Positional initialisation: the arguments must follow SimilarPhoto's member order.
    return SimilarPhoto{path,
                        bytes,
                        width,
                        height,
                        std::chrono::system_clock::time_point{} + date,
                        score,
                        CloneID::ownIdentity(1, inode),
                        CloneID::ownIdentity(1, inode),
                        {},
                        std::chrono::system_clock::time_point{} + created,
                        otherLinks,
                        removable};
}

std::vector<std::string> paths(const std::vector<SimilarPhoto>& photos) {
    std::vector<std::string> result;
    for (const auto& p : photos) result.push_back(p.path);
    return result;
}

// Each case ties or nearly ties the earlier rules, so only its own rule can decide. 200×100 =
// 20000 pixels beats 10000 despite a lower score, but 104×100 = 10400 is only 4% more, so the
// score, 0.1 over -0.5, decides. The last case puts "/B" first because 'B' (0x42) sorts before 'a'
// (0x61).
TEST(SimilarPhotoGroupTest, BestOrder) {
    struct Case {
        const char* rule;
        std::vector<SimilarPhoto> photos;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"more pixels first",
         {photo("/a", 100, 100, 0.9f, 900, 0s, 1), photo("/b", 200, 100, -0.5f, 10, 9s, 2)},
         {"/b", "/a"}},
        {"a few percent more pixels decide nothing",
         {photo("/a", 100, 100, 0.1f, 900, 0s, 1), photo("/b", 104, 100, -0.5f, 10, 9s, 2)},
         {"/a", "/b"}},
        {"then higher score",
         {photo("/a", 100, 100, 0.1f, 900, 0s, 1), photo("/b", 50, 200, 0.2f, 10, 9s, 2)},
         {"/b", "/a"}},
        {"then more bytes",
         {photo("/a", 100, 100, 0.5f, 10, 0s, 1), photo("/b", 100, 100, 0.5f, 20, 9s, 2)},
         {"/b", "/a"}},
        {"then older date",
         {photo("/a", 100, 100, 0.5f, 20, 9s, 1), photo("/b", 100, 100, 0.5f, 20, 1s, 2)},
         {"/b", "/a"}},
        {"then path in code-point order",
         {photo("/b", 100, 100, 0.5f, 20, 1s, 1), photo("/B", 100, 100, 0.5f, 20, 1s, 2),
          photo("/a", 100, 100, 0.5f, 20, 1s, 3)},
         {"/B", "/a", "/b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(paths(SimilarPhotoFinder::bestFirst(c.photos)), c.expected) << c.rule;
}

// Identical copies of one picture tie on everything the picture tells: both searches must keep
// the same copy, the one the duplicate keeper puts first, whatever the copies' dates.
TEST(SimilarPhotoGroupTest, IdenticalCopiesKeepTheCopyTheDuplicateSearchKeeps) {
    // Every case ties on pixels, score and bytes, so only the rules about the files themselves
    // remain. A birth time left out takes the case's date.
    struct Case {
        const char* why;
        std::string kept;
        std::string other;
        std::chrono::seconds keptDate, otherDate;
        // Birth times; the dates where not given.
        std::optional<std::chrono::seconds> keptBorn = {}, otherBorn = {};
        bool keptLinked = false;
        bool keptFixed = false;
    };
    const std::string home = "/home/me";
    const Case cases[] = {
        {"Pictures before Downloads, where the path sorts after",
         home + "/Pictures/IMG_1.jpg", home + "/Downloads/IMG_1.jpg", 5s, 5s},
        {"Pictures before Downloads, even when the download is older",
         home + "/Pictures/IMG_1.jpg", home + "/Downloads/IMG_1.jpg", 9s, 1s},
        {"a plain name before a copy's name, even when the copy is older",
         home + "/Pictures/trip.jpg", home + "/Pictures/trip (1).jpg", 9s, 1s},
        {"a lower-case downloads folder is no Downloads: the older stays first",
         home + "/downloads/a.jpg", home + "/Pictures/a.jpg", 1s, 9s},
        {"otherwise the older copy, then the path, as before",
         home + "/Pictures/b.jpg", home + "/Pictures/a.jpg", 1s, 9s},
        {"one shot's copies: the one made first, though a synced copy's path sorts first",
         home + "/Pictures/2024/IMG_4.jpg", home + "/Documents/Sync/IMG_4.jpg", 5s, 5s, 1s, 9s},
        {"one shot's copies: the one whose data another name keeps, as moving it frees nothing",
         home + "/Pictures/Favourites/IMG_4.jpg", home + "/Documents/Sync/IMG_4.jpg", 5s, 5s, 9s, 1s, true},
        {"one shot's copies: the one that cannot be taken away, though in Downloads under a copy's name",
         home + "/Downloads/IMG_5 (1).jpg", home + "/Pictures/IMG_5.jpg", 9s, 1s, {}, {}, false, true},
    };
    for (const auto& c : cases) {
        const auto keptBorn = c.keptBorn.value_or(c.keptDate), otherBorn = c.otherBorn.value_or(c.otherDate);
        // The other copy is listed first, so the expected order can come only from the rules. No
        // detail measurements are given, and the third argument names the folder treated as
        // Downloads.
        const auto ordered = SimilarPhotoFinder::bestFirst(
            {photo(c.other, 100, 100, 0.5f, 20, c.otherDate, 1, otherBorn),
             photo(c.kept, 100, 100, 0.5f, 20, c.keptDate, 2, keptBorn, c.keptLinked, !c.keptFixed)},
            {}, {home + "/Downloads"});
        EXPECT_EQ(paths(ordered), (std::vector<std::string>{c.kept, c.other})) << c.why;
        const auto at = [](const std::string& path, std::chrono::seconds date, std::chrono::seconds born, bool linked,
                           bool fixed) {
            const auto when = std::chrono::system_clock::time_point{};
            // Each copy's identity comes from a hash of its path, so the two count as separate
            // data; as in photo(), the removable flag is the negation of fixed.
            return DuplicateFile{path, 20, when + date, when + born,
                                 CloneID::ownIdentity(1, std::hash<std::string>()(path)), linked, !fixed};
        };
        // Only the first keeper is compared: both searches must agree on which copy stays.
        EXPECT_EQ(DuplicateFinder::keeperFirst({at(c.other, c.otherDate, otherBorn, false, false),
                                                at(c.kept, c.keptDate, keptBorn, c.keptLinked, c.keptFixed)},
                                               {home + "/Downloads"})[0]
                      .path,
                  c.kept)
            << c.why;
    }
}

// Without details, /big leads on 90000 pixels. A Detail of 40000 pixels marks it as holding no
// more than /shot. It then follows /shot, although its score is 0.9 against 0.1, whether or not it
// was found enlarged.
TEST(SimilarPhotoGroupTest, AnEnlargementCountsOnlyThePixelsThatHoldDetail) {
    const std::vector<SimilarPhoto> photos = {photo("/big", 300, 300, 0.9f, 900, 0s, 1),
                                              photo("/shot", 200, 200, 0.1f, 100, 0s, 2),
                                              photo("/small", 100, 100, 0.9f, 50, 0s, 3)};
    // Enlarged from the shot: as much detail as the shot, in more pixels, so after it.
    EXPECT_EQ(paths(SimilarPhotoFinder::bestFirst(photos, {{"/big", {200 * 200, true}}})),
              (std::vector<std::string>{"/shot", "/big", "/small"}));
    EXPECT_EQ(paths(SimilarPhotoFinder::bestFirst(photos)), (std::vector<std::string>{"/big", "/shot", "/small"}));
    // Not shown to hold more detail, but not found enlarged either: its extra pixels are no
    // reason to keep it, whatever its score.
    EXPECT_EQ(paths(SimilarPhotoFinder::bestFirst(photos, {{"/big", {200 * 200, false}}})),
              (std::vector<std::string>{"/shot", "/big", "/small"}));
    // Found enlarged by a few percent: after the photo it was made from, whatever its score.
    const std::vector<SimilarPhoto> near = {photo("/enlarged", 202, 202, 0.9f, 900, 0s, 1),
                                            photo("/shot", 200, 200, 0.1f, 100, 0s, 2)};
    // 202×202 is 40804 pixels, 2% over /shot, too few to count by size. The enlargement mark alone
    // puts it after /shot.
    EXPECT_EQ(paths(SimilarPhotoFinder::bestFirst(near, {{"/enlarged", {200 * 200, true}}})),
              (std::vector<std::string>{"/shot", "/enlarged"}));
}

// The copies of a shot mostly keep its size; an enlargement whose detail could not be told
// apart from the shot's has a size of its own.
TEST(SimilarPhotoGroupTest, WhereDetailCannotTellTheSizeTheGroupSharesDecides) {
    struct Case {
        const char* rule;
        std::vector<SimilarPhoto> photos;
        std::map<std::string, SimilarPhotoFinder::Detail> details;
        std::vector<std::string> expected;
    };
    // In the first case, 202×202 is within a few percent of 200×200, and the two 200×200 photos
    // put their shared size first; within that size, /shot's 0.1 beats /sepia's 0.0. In the third
    // case, 204×204 wins through its two copies. In the last case, /shot's fourfold pixel count
    // outweighs the two 100×100 photos agreeing on their size.
    const Case cases[] = {
        {"an enlargement by one percent, rated higher, after the shot its copies share a size with",
         {photo("/enlarged", 202, 202, 0.9f, 900, 0s, 1), photo("/shot", 200, 200, 0.1f, 100, 0s, 2),
          photo("/sepia", 200, 200, 0.0f, 100, 0s, 3)},
         {},
         {"/shot", "/sepia", "/enlarged"}},
        {"an enlargement whose detail could not be judged counts as the shot, and the group decides",
         {photo("/enlarged", 300, 300, 0.9f, 900, 0s, 1), photo("/shot", 200, 200, 0.1f, 100, 0s, 2),
          photo("/contrast", 200, 200, 0.0f, 100, 0s, 3)},
         {{"/enlarged", {200 * 200, false}}},
         {"/shot", "/contrast", "/enlarged"}},
        {"the group may agree on the larger size",
         {photo("/reduced", 200, 200, 0.9f, 900, 0s, 1), photo("/shot", 204, 204, 0.1f, 100, 0s, 2),
          photo("/copy", 204, 204, 0.0f, 100, 0s, 3)},
         {},
         {"/shot", "/copy", "/reduced"}},
        {"enlargements agreeing on their size still come after the photo they were made from",
         {photo("/enlarged", 300, 300, 0.9f, 900, 0s, 1), photo("/enlarged-again", 300, 300, 0.8f, 900, 0s, 2),
          photo("/shot", 200, 200, 0.1f, 100, 0s, 3)},
         {{"/enlarged", {200 * 200, true}}, {"/enlarged-again", {200 * 200, true}}},
         {"/shot", "/enlarged", "/enlarged-again"}},
        {"the photo with the most detail comes first, whatever the others agree on",
         {photo("/half", 100, 100, 0.9f, 90, 0s, 1), photo("/half-copy", 100, 100, 0.9f, 90, 0s, 2),
          photo("/shot", 200, 200, 0.1f, 100, 0s, 3)},
         {},
         {"/shot", "/half", "/half-copy"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths(SimilarPhotoFinder::bestFirst(c.photos, c.details)), c.expected) << c.rule;
}

TEST(SimilarPhotoGroupTest, IdAndDerivedNames) {
    // An empty group has an empty id; otherwise the id is the path of the group's first photo.
    EXPECT_EQ(SimilarPhotoGroup{}.id(), "");
    const SimilarPhotoGroup group{{photo("/home/u/Pictures/best.jpg", 30, 20, 0, 1, 0s, 1), photo("/x", 1, 1, 0, 1, 0s, 2)}};
    EXPECT_EQ(group.id(), "/home/u/Pictures/best.jpg");
    EXPECT_EQ(group.photos[0].name(), "best.jpg");
    EXPECT_EQ(group.photos[0].folder(), "/home/u/Pictures");
    // pixels() is width times height: 30 × 20 = 600.
    EXPECT_EQ(group.photos[0].pixels(), 600);
    EXPECT_EQ(group.photos[1].name(), "x");
    // A file at the root reports "/" as its folder.
    EXPECT_EQ(group.photos[1].folder(), "/");
}

TEST(SimilarPhotoGroupTest, FreedCountsSharedBlocksOnceAndNeverWhileKept) {
    // /a, /b and /c share inode 7 and hold 10 bytes between them; /d and /e hold 20 and 30 of
    // their own.
    const SimilarPhotoGroup group{{photo("/a", 1, 1, 0, 10, 0s, 7), photo("/b", 1, 1, 0, 10, 0s, 7),
                                   photo("/c", 1, 1, 0, 10, 0s, 7), photo("/d", 1, 1, 0, 20, 0s, 8),
                                   photo("/e", 1, 1, 0, 30, 0s, 9)}};
    const std::pair<std::set<std::string>, std::int64_t> cases[] = {
        {{}, 0},
        {{"/b", "/c"}, 0},          // "/a" keeps their blocks
        {{"/a", "/b", "/c"}, 10},   // one copy of the shared blocks
        {{"/d", "/e"}, 50},
        {{"/nowhere"}, 0},
    };
    for (const auto& [removing, expected] : cases) EXPECT_EQ(group.freed(removing), expected);
    // 50 is what removing every photo but /a frees: nothing for /b and /c, whose blocks /a keeps,
    // plus 20 and 30.
    EXPECT_EQ(group.reclaimable(), 50);
    // A name whose data another name, not in the group, keeps frees nothing when it goes.
    const SimilarPhotoGroup linked{{photo("/k", 1, 1, 0, 10, 0s, 1), photo("/l", 1, 1, 0, 20, 0s, 2, 0s, true),
                                    photo("/m", 1, 1, 0, 30, 0s, 3)}};
    // 30 matches removing every photo but /k: nothing for /l, plus 30 for /m.
    EXPECT_EQ(linked.freed({"/l"}), 0);
    EXPECT_EQ(linked.reclaimable(), 30);
    // A lone photo or an empty group reclaims nothing.
    EXPECT_EQ(SimilarPhotoGroup{{photo("/a", 1, 1, 0, 10, 0s, 7)}}.reclaimable(), 0);
    EXPECT_EQ(SimilarPhotoGroup{}.reclaimable(), 0);
}

TEST(SimilarPhotoGroupTest, IdentityIsDeviceAndInodeApartFromSharedKeys) {
    // The same inode number on another volume, or a shared-data key that happens to equal it,
    // is other data: removing both copies frees both.
    auto onOtherVolume = photo("/b", 1, 1, 0, 10, 0s, 0);
    onOtherVolume.cloneID = CloneID::ownIdentity(2, 7);
    auto sharedKey = photo("/c", 1, 1, 0, 20, 0s, 0);
    sharedKey.cloneID = CloneID{1, 7, true};
    const SimilarPhotoGroup group{{photo("/a", 1, 1, 0, 10, 0s, 7), onOtherVolume, sharedKey}};
    // 30 is 10 for /b plus 20 for /c. Neither matches /a's identity, although each uses the number
    // 7.
    EXPECT_EQ(group.reclaimable(), 30);
}

} // namespace
} // namespace tidra
