/*
 * Tests the cleanup catalog. CleanupCatalog::build runs a list of builder functions against an
 * environment and sorts the items they add. Builder::add keeps the candidate paths that exist,
 * picks the action case, judges requiresAdmin and records what it claimed. Further tests cover the
 * claim prefix test, children listing, the isTaken identifier match and the shared lookup tables.
 * Each test builds its own temporary home and passes it to test::quietEnvironment. Some steps run
 * as the unprivileged nobody user, so permission checks see only ordinary rights.
 */
#include "cleanup/CatalogBuilders.h"
#include "cleanup/CleanupCatalog.h"
#include "cleanup/Cleaner.h"
#include "cleanup/PinnedAction.h"

#include "support/CatalogFixture.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using CleanupCatalog::Builder;
using Paths = std::vector<std::string>;
using PathAction = Builder::PathAction;

// Builds an entry whose title comes from its id ("x" gives "Title x"), with fixed consequence text
// and Safety::safe. Whole items can then be compared from the id and category alone. The category
// defaults to apps.
Builder::Entry entry(const std::string& id, CleanupCategory category = CleanupCategory::apps) {
    return {id, "Title " + id, category, "Consequence", Safety::safe};
}

// Collects item ids in their current order, so order checks compare plain string lists.
std::vector<std::string> ids(const std::vector<CleanupItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.id);
    return out;
}

// A home with no folders gives every builder nothing to find, so the full catalog is empty.
TEST(CleanupCatalogTest, EmptyHomeGivesNoItems) {
    test::TempHome home;
    EXPECT_TRUE(CleanupCatalog::items(test::quietEnvironment(home.root())).empty());
}

TEST(CleanupCatalogTest, BuildersRunInFixedOrder) {
    using Fn = void (*)(Builder&);
    const Fn expected[] = {CleanupCatalog::xcode,          CleanupCatalog::android,      CleanupCatalog::javascript,
                           CleanupCatalog::flutter,        CleanupCatalog::developerTools, CleanupCatalog::oldSettings,
                           CleanupCatalog::assistants,     CleanupCatalog::personalData, CleanupCatalog::leftovers,
                           CleanupCatalog::deletedApps,    CleanupCatalog::downloads,    CleanupCatalog::trash,
                           CleanupCatalog::appCaches};
    // builderOrder holds std::function objects. target<Fn>() is null unless the stored callable is
    // a plain function pointer of exactly type Fn, so a lambda or another signature fails the
    // ASSERT_NE instead of the comparison.
    const auto& order = CleanupCatalog::builderOrder();
    ASSERT_EQ(order.size(), std::size(expected));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Fn* target = order[i].target<Fn>();
        ASSERT_NE(target, nullptr) << i;
        EXPECT_EQ(*target, expected[i]) << i;
    }
}

TEST(CleanupCatalogTest, SortsByCategoryKeepingBuilderOrderWithin) {
    test::TempHome home;
    home.dir("a");
    // Returns a builder that adds one item per row, all on the one existing folder "a", so every
    // add keeps a path. The rows are captured by value because the outer lambda returns before
    // build calls the inner one.
    const auto addAll = [&](std::vector<std::pair<std::string, CleanupCategory>> rows) {
        return [=, &home](Builder& b) {
            for (const auto& [id, category] : rows) b.add(entry(id, category), PathAction::remove, {home.path("a")});
        };
    };
    const auto items = CleanupCatalog::build(
        test::quietEnvironment(home.root()),
        {addAll({{"flutter.1", CleanupCategory::flutter}, {"tools.1", CleanupCategory::developerTools}}),
         addAll({{"tools.2", CleanupCategory::developerTools},
                 {"docker.scout", CleanupCategory::docker},
                 {"xcode.late", CleanupCategory::xcode},
                 {"flutter.2", CleanupCategory::flutter}})});
    // The sort is by category: here xcode, flutter, docker, then developerTools. Within a
    // category, items keep the order in which builders added them: flutter.1 from the first
    // builder precedes flutter.2 from the second, and tools.1 precedes tools.2.
    EXPECT_EQ(ids(items), (Paths{"xcode.late", "flutter.1", "flutter.2", "docker.scout", "tools.1", "tools.2"}));
}

TEST(CleanupCatalogTest, AddKeepsExistingCandidatesInOrderAndClaimsThem) {
    test::TempHome home;
    home.dir("b");
    home.symlink("dangling", home.path("nowhere"));
    home.file("a", 3);
    // The builder starts with no items and no claimed paths.
    Builder b{test::quietEnvironment(home.root()), {}, {}};
    auto e = entry("x", CleanupCategory::javascript);
    e.minimumBytesToShow = 5'000'000;
    // Of the four candidates only "missing" is dropped. The dangling symlink is kept, so existence
    // is judged on the link itself, not on its target. Kept paths stay in the given order.
    ASSERT_TRUE(
        b.add(e, PathAction::trash, {home.path("b"), home.path("missing"), home.path("dangling"), home.path("a")}));
    const Paths kept{home.path("b"), home.path("dangling"), home.path("a")};
    ASSERT_EQ(b.items.size(), 1u);
    const CleanupItem& item = b.items[0];
    // minimumBytesToShow is carried into the item unchanged, and a trash item does not set
    // requiresAdmin.
    EXPECT_EQ(item, (CleanupItem{"x", "Title x", CleanupCategory::javascript, "Consequence", Safety::safe,
                                 CleanupAction::Trash{kept}, false, 5'000'000, std::nullopt}));
    EXPECT_EQ(b.claimed, kept);

    // With no existing candidate, including an empty list, add returns false, adds no item and
    // leaves claimed as it was.
    EXPECT_FALSE(b.add(entry("y"), PathAction::remove, {home.path("missing")}));
    EXPECT_FALSE(b.add(entry("z"), PathAction::remove, {}));
    EXPECT_EQ(b.items.size(), 1u);
    EXPECT_EQ(b.claimed, kept);
}

// The catalog offers only what the cleaner takes: a tool's folder that a link leads out of the
// home folder is refused by the path guard at every clean, so it is neither offered nor counted
// as space to win back. A link that stays in the home folder leads where the cleaner goes too.
TEST(CleanupCatalogTest, OffersNothingTheCleanerRefuses) {
    test::TempHome home;
    test::TempHome elsewhere;
    // These files sit in a second temporary home, so the .gradle, .cache and Downloads links lead
    // outside the home. The .m2 link leads to a folder inside it.
    elsewhere.file("gradle/caches/modules-2/lib.jar", 4096);
    elsewhere.file("cache/JetBrains/IntelliJIdea2024.1/caches/content.dat", 4096);
    elsewhere.file("cache/pip/http/body", 4096);
    elsewhere.file("downloads/tool_1.0_amd64.deb", 4096);
    home.symlink(".gradle", elsewhere.path("gradle"));
    home.symlink(".cache", elsewhere.path("cache"));
    home.symlink("Downloads", elsewhere.path("downloads"));
    home.file("data/m2/repository/org/lib.jar", 4096);
    home.symlink(".m2", home.path("data/m2"));

    const auto items = CleanupCatalog::items(test::quietEnvironment(home.root()));
    // Only the repository reached through the in-home link is offered.
    EXPECT_EQ(ids(items), Paths{"maven.repository"});
    const Cleaner cleaner(PathGuard(home.root(), home.path("Applications"), ""));
    for (const auto& item : items) {
        const auto report = cleaner.perform(PinnedAction::of(item.action, home.root(), PinnedFolder::fineNow()));
        // failures.front() is reached only when the expectation fails, since gtest streams the
        // message only then, so it never reads an empty vector.
        EXPECT_TRUE(report.failures.empty()) << item.id << ": " << report.failures.front().reason;
    }
}

TEST(CleanupCatalogTest, AddBuildsTheRequestedActionCase) {
    test::TempHome home;
    const Paths paths{home.dir("f")};
    Builder b{test::quietEnvironment(home.root()), {}, {}};
    b.add(entry("remove"), PathAction::remove, paths);
    b.add(entry("empty"), PathAction::removeContents, paths);
    b.add(entry("trash"), PathAction::trash, paths);
    ASSERT_EQ(b.items.size(), 3u);
    EXPECT_EQ(b.items[0].action, CleanupAction(CleanupAction::Delete{paths}));
    EXPECT_EQ(b.items[1].action, CleanupAction(CleanupAction::DeleteContents{paths}));
    EXPECT_EQ(b.items[2].action, CleanupAction(CleanupAction::Trash{paths}));
    // Each add claims its paths again, so claimed can hold the same path three times. add does not
    // refuse a path that is already claimed.
    EXPECT_EQ(b.claimed, (Paths{paths[0], paths[0], paths[0]}));
}

// Permissions are judged as the user sees them, so the cases run as nobody.
TEST(CleanupCatalogTest, RequiresAdminFollowsTheActionsPermissionTest) {
    test::TempHome home;
    // The folders belong to the test's own user, so nobody may write only in the 0777 ones.
    home.dir("mine", 0777);
    home.dir("mine/sub", 0777);
    home.dir("locked", 0755);           // folder nobody cannot write: cannot empty it, or remove it whole
    home.dir("open/locked", 0755);      // removable entry? parent open, but its contents cannot go
    // "open" was created with a default mode as the parent of open/locked. It is opened
    // afterwards, so nobody may remove entries from it.
    home.chmod("open", 0777);
    home.dir("sealed", 0755);
    home.dir("sealed/writable", 0777);  // writable itself, but its parent keeps it
    home.file("sealed/file", 1);
    struct Row {
        const char* name;
        PathAction action;
        Paths relative;
        bool requiresAdmin;
    };
    // The rows show the rule. Emptying needs write access to the folder itself. Removing needs
    // write access to the parent, and for a folder also to the folder itself: open/locked is empty
    // yet needs admin. Trash never asks, and one path that needs admin makes the whole item need
    // it.
    const Row rows[] = {
        {"own folder, remove", PathAction::remove, {"mine/sub"}, false},
        {"own folder, empty", PathAction::removeContents, {"mine"}, false},
        {"locked folder, empty", PathAction::removeContents, {"locked"}, true},
        {"writable folder in sealed parent, empty", PathAction::removeContents, {"sealed/writable"}, false},
        {"writable folder in sealed parent, remove", PathAction::remove, {"sealed/writable"}, true},
        {"file in sealed parent, remove", PathAction::remove, {"sealed/file"}, true},
        {"locked folder in open parent, remove", PathAction::remove, {"open/locked"}, true},
        {"one of several not removable", PathAction::remove, {"mine/sub", "sealed/file"}, true},
        {"trash never asks", PathAction::trash, {"locked", "sealed/file"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Paths paths;
        for (const auto& r : row.relative) paths.push_back(home.path(r));
        // The builder runs as nobody, so its checks use nobody's rights. The lambda answers "bad
        // item" when add did not keep exactly the given paths, rather than guessing at
        // requiresAdmin.
        const std::string answer = test::runAsNobody([&] {
            Builder b{test::quietEnvironment(home.root()), {}, {}};
            b.add(entry("x"), row.action, paths);
            if (b.items.size() != 1 || b.items[0].action.paths() != paths) return std::string("bad item");
            return std::string(b.items[0].requiresAdmin ? "admin" : "user");
        });
        EXPECT_EQ(answer, row.requiresAdmin ? "admin" : "user");
    }
}

TEST(CleanupCatalogTest, ClaimTestCoversPathAndEverythingBelowOnly) {
    // One claimed path has no trailing slash and one has.
    Builder b{test::quietEnvironment("/h"), {}, {"/h/Library/Caches/Foo", "/h/x/"}};
    struct Row {
        const char* path;
        bool claimed;
    };
    // A path is claimed when it equals a claimed entry or continues it past a slash. "FooBar", the
    // parent folder and a case variant are not. With "/h/x/" claimed, "/h/x" is not, but "/h/x//y"
    // is.
    const Row rows[] = {
        {"/h/Library/Caches/Foo", true},     {"/h/Library/Caches/Foo/bar", true},
        {"/h/Library/Caches/Foo/a/b", true}, {"/h/Library/Caches/FooBar", false},
        {"/h/Library/Caches", false},        {"/h/Library/Caches/foo", false},
        {"/h/Library/Caches/Foo/", true},    {"/h/x", false},
        {"/h/x/", true},                     {"/h/x//y", true},
    };
    for (const auto& row : rows) EXPECT_EQ(b.isClaimed(row.path), row.claimed) << row.path;
    // An empty claim list claims nothing, not even the home itself.
    EXPECT_FALSE((Builder{test::quietEnvironment("/h"), {}, {}}.isClaimed("/h")));
}

TEST(CleanupCatalogTest, ChildrenAreFullPathsInByteOrder) {
    test::TempHome home;
    home.file("f/b");
    home.dir("f/a");
    home.file("f/.c");
    home.file("f/B");
    home.symlink("f/link", "nowhere");
    const std::string f = home.path("f");
    // Entries come back as full paths sorted by byte value, so "." and capitals come before lower
    // case. Hidden entries and dangling links are included. The filter sees bare names: the
    // length-1 test drops ".c" and "link". A missing path or a regular file gives an empty list.
    EXPECT_EQ(Builder::children(f), (Paths{f + "/.c", f + "/B", f + "/a", f + "/b", f + "/link"}));
    EXPECT_EQ(Builder::children(f, [](const std::string& name) { return name.size() == 1; }),
              (Paths{f + "/B", f + "/a", f + "/b"}));
    EXPECT_TRUE(Builder::children(home.path("missing")).empty());
    EXPECT_TRUE(Builder::children(home.path("f/b")).empty());
}

TEST(CleanupCatalogTest, UnlistableFolderHasNoChildren) {
    test::TempHome home;
    home.file("closed/a");
    home.chmod("closed", 0700);
    // The 0700 folder belongs to the test's user, so nobody cannot list it. children then returns
    // an empty list instead of failing, and the count travels back as text.
    EXPECT_EQ(test::runAsNobody([&] { return std::to_string(Builder::children(home.path("closed")).size()); }), "0");
}

TEST(CleanupCatalogTest, IsTakenMatchesTheIdentifierFamily) {
    const Paths list{"com.example.tool", "org.other"};
    struct Row {
        const char* id;
        bool taken;
    };
    const Row rows[] = {
        {"com.example.tool", true},      {"com.example.tool.helper", true}, {"com.example.tool.a.b", true},
        {"com.example.toolbox", false},  {"com.example", false},            {"Com.Example.Tool", false},
        {"org.other.x", true},           {"org.others", false},             {"", false},
    };
    // An id is taken when it equals a listed id or extends one after a dot. The match is
    // case-sensitive, and the empty id matches nothing.
    for (const auto& row : rows) EXPECT_EQ(CleanupCatalog::isTaken(row.id, list), row.taken) << row.id;
    EXPECT_FALSE(CleanupCatalog::isTaken("com.example.tool", {}));
}

TEST(CleanupCatalogTest, SharedTables) {
    const auto& names = CleanupCatalog::ideNames();
    // ideNames maps folder-name keys to display names and holds 14 entries. installerExtensions
    // are lower case without a leading dot.
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(names.at("AndroidStudio"), "Android Studio");
    EXPECT_EQ(names.at("IdeaIC"), "IntelliJ IDEA CE");
    EXPECT_EQ(names.at("PyCharmCE"), "PyCharm CE");
    EXPECT_EQ(names.at("Fleet"), "Fleet");
    EXPECT_EQ(CleanupCatalog::installerExtensions(), (std::set<std::string>{"dmg", "pkg", "xip", "iso", "deb", "rpm",
                                                                         "snap", "flatpak", "flatpakref", "run"}));
}

} // namespace
} // namespace tidra
