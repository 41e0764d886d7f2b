/*
 * Tests of the developer-tools catalog step. Each test builds a throwaway home with TempHome and
 * runs either the single step through runStep or the whole catalog through CleanupCatalog::build.
 * It then checks the items that come out: ids, order, actions, safety, consequence text and
 * whether admin is needed. runStep keeps the step's own order, while build re-sorts, which puts
 * docker.scout ahead of the tools. The admin tests run as an unprivileged user, and one also pins
 * the Go action and runs Cleaner on it.
 */
#include "cleanup/CatalogBuilders.h"

#include "cleanup/Cleaner.h"
#include "cleanup/PinnedAction.h"

#include "support/CatalogFixture.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;

TEST(DeveloperToolsItemsTest, AllSevenInOrder) {
    test::TempHome home;
    // Every folder is created so all seven items appear; a folder that is absent yields no item,
    // as the pip and Docker Scout test shows.
    for (const char* dir : {"Library/Caches/Homebrew", "Library/Caches/JetBrains", "Library/Caches/pip",
                            "Library/Caches/go-build", ".cargo/registry/cache", ".local/share/kraftkit/runtime/oci",
                            ".docker/scout"})
        home.dir(dir);
    const auto p = [&](const std::string& relative) { return home.path(relative); };
    const auto tools = CleanupCategory::developerTools;
    // JetBrains and KraftKit are DeleteContents, so their folders stay and only what is inside
    // goes; the rest Delete the folder itself. In this list only KraftKit is Safety::review.
    const std::vector<CleanupItem> expected{
        {"homebrew.cache", "Homebrew downloads", tools,
         "None. Homebrew keeps them only so a reinstall can skip the download.", Safety::safe,
         CleanupAction::Delete{{p("Library/Caches/Homebrew")}}, false, 1, std::nullopt},
        {"jetbrains.caches", "JetBrains IDE caches", tools, "The IDE re-indexes each project the next time you open it.",
         Safety::safe, CleanupAction::DeleteContents{{p("Library/Caches/JetBrains")}}, false, 1, std::nullopt},
        {"pip.cache", "pip cache", tools, "Packages download again on the next install.", Safety::safe,
         CleanupAction::Delete{{p("Library/Caches/pip")}}, false, 1, std::nullopt},
        {"go.buildCache", "Go build cache", tools, "The next Go build compiles everything again.", Safety::safe,
         CleanupAction::Delete{{p("Library/Caches/go-build")}}, false, 1, std::nullopt},
        {"cargo.cache", "Cargo download cache", tools, "Crates download again when a build needs them.", Safety::safe,
         CleanupAction::Delete{{p(".cargo/registry/cache")}}, false, 1, std::nullopt},
        {"kraftkit.packages", "KraftKit unikernel images", tools,
         "kraft downloads the images it needs again on the next build.", Safety::review,
         CleanupAction::DeleteContents{{p(".local/share/kraftkit/runtime/oci")}}, false, 1, std::nullopt},
        {"docker.scout", "Docker Scout cache", CleanupCategory::docker,
         "Rebuilt the next time Docker Scout analyses an image.", Safety::safe,
         CleanupAction::Delete{{p(".docker/scout")}}, false, 1, std::nullopt},
    };
    // runStep returns the step's own order, with docker.scout last even though its category is
    // docker.
    EXPECT_EQ(test::runStep(CleanupCatalog::developerTools, test::quietEnvironment(home.root())).items, expected);
}

// The named tools at their Linux places. Model weights and project environments cost hours to
// get back, so they are never selected by default, and the app caches leave them alone.
TEST(DeveloperToolsItemsTest, LinuxPlacesOfTheNamedTools) {
    test::TempHome home;
    for (const char* dir : {".cargo/registry/index/github", ".cargo/registry/src/x", ".cargo/git/db/y",
                            ".cargo/git/checkouts/z", ".cargo/bin", "go/pkg/mod/cache/download", ".m2/repository/org",
                            ".cache/torch/hub/checkpoints", ".cache/pypoetry/virtualenvs/app-py3.11",
                            ".cache/pypoetry/cache/repositories"})
        home.dir(dir);
    const auto p = [&](const std::string& relative) { return home.path(relative); };
    auto env = test::quietEnvironment(home.root());
    // The search path lists the Cargo and Go bin folders of this home, set on top of the quiet
    // environment.
    env.searchPath = {p(".cargo/bin"), p("go/bin")};
    const auto built = test::runStep(CleanupCatalog::developerTools, env);
    // Only tools with a folder present produce an item: Cargo, Go, Maven, Torch and Poetry, in
    // that order.
    EXPECT_EQ(test::idsOf(built.items), (Paths{"cargo.cache", "go.moduleCache", "maven.repository", "torch.models",
                                               "poetry.virtualenvs"}));
    ASSERT_EQ(built.items.size(), 5u);
    // Cargo's item names the four registry and git parents, not the leaf folders made above, and
    // never .cargo/bin.
    EXPECT_EQ(built.items[0].action.paths(), (Paths{p(".cargo/registry/index"), p(".cargo/registry/src"),
                                                    p(".cargo/git/db"), p(".cargo/git/checkouts")}));
    // Only go/pkg/mod/cache/download exists, yet the item takes the whole go/pkg/mod.
    EXPECT_EQ(built.items[1].action.paths(), Paths{p("go/pkg/mod")});
    EXPECT_EQ(built.items[1].safety, Safety::safe);
    // Items 2 to 4 are maven.repository, torch.models and poetry.virtualenvs; the streamed id
    // names any that fails.
    for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(built.items[i].safety, Safety::review) << built.items[i].id;
    EXPECT_EQ(built.items[3].consequence, "Models download again the next time a program loads them, which can take hours.");
    EXPECT_EQ(built.items[4].consequence, "Each project needs \"poetry install\" again before it runs.");

    // With appCaches added, cache.pypoetry appears last and covers only the pypoetry cache folder,
    // not virtualenvs.
    const auto all = CleanupCatalog::build(env, {CleanupCatalog::developerTools, CleanupCatalog::appCaches});
    EXPECT_EQ(test::idsOf(all), (Paths{"cargo.cache", "go.moduleCache", "maven.repository", "torch.models",
                                       "poetry.virtualenvs", "cache.pypoetry"}));
    EXPECT_EQ(all.back().action.paths(), Paths{p(".cache/pypoetry/cache")});
}

// pip and Poetry check dependencies from git out into the environment's "src" folder, where
// people fix them in place: such an environment stays, and no app cache offers it instead.
TEST(DeveloperToolsItemsTest, APoetryEnvironmentHoldingARepositoryStays) {
    test::TempHome home;
    home.dir(".cache/pypoetry/virtualenvs/app-py3.11/lib");
    // The lib-py3.11 environment holds a git checkout under src, so it is kept out of every item.
    home.file(".cache/pypoetry/virtualenvs/lib-py3.11/src/dep/.git/HEAD", 10);
    home.dir(".cache/pypoetry/cache/repositories");
    const auto p = [&](const std::string& relative) { return home.path(relative); };
    const auto all = CleanupCatalog::build(test::quietEnvironment(home.root()),
                                           {CleanupCatalog::developerTools, CleanupCatalog::appCaches});
    EXPECT_EQ(test::idsOf(all), (Paths{"poetry.virtualenvs", "cache.pypoetry"}));
    ASSERT_EQ(all.size(), 2u);
    // Comparing the whole action, not just its paths, also pins its kind as Delete, with
    // app-py3.11 as the only path.
    EXPECT_EQ(all[0].action, CleanupAction(CleanupAction::Delete{{p(".cache/pypoetry/virtualenvs/app-py3.11")}}));
    EXPECT_EQ(all[1].action.paths(), Paths{p(".cache/pypoetry/cache")});
}

TEST(DeveloperToolsItemsTest, DockerScoutSortsAheadOfTools) {
    test::TempHome home;
    home.dir("Library/Caches/pip");
    home.dir(".docker/scout");
    const auto env = test::quietEnvironment(home.root());
    EXPECT_EQ(test::idsOf(test::runStep(CleanupCatalog::developerTools, env).items),
              (Paths{"pip.cache", "docker.scout"}));
    // build re-sorts, so docker.scout now comes before pip.cache, the reverse of the step's order.
    EXPECT_EQ(test::idsOf(CleanupCatalog::build(env, {CleanupCatalog::developerTools})),
              (Paths{"docker.scout", "pip.cache"}));
}

// Emptying needs only a writable folder, removing a writable parent.
TEST(DeveloperToolsItemsTest, AdminFollowsTheActionsOwnTest) {
    test::TempHome home;
    // The modes set the test run below. Library/Caches is 0755, so nobody cannot remove pip from
    // it, which makes pip admin. .cargo/registry is 0777, so cargo is user. JetBrains is 0777 and
    // can be emptied, so it is user. kraftkit's oci is 0755 and cannot be emptied, so it is admin.
    home.dir("Library/Caches", 0755);
    home.dir("Library/Caches/JetBrains", 0777);
    home.dir("Library/Caches/pip", 0777);
    home.dir(".cargo/registry", 0777);
    home.dir(".cargo/registry/cache", 0777);
    home.dir(".local/share/kraftkit/runtime", 0777);
    home.dir(".local/share/kraftkit/runtime/oci", 0755);
    // Running as nobody makes the mode bits set above, not ownership, decide what the step may do.
    const std::string answer = test::runAsNobody([&] {
        std::string out;
        for (const auto& item : test::runStep(CleanupCatalog::developerTools, test::quietEnvironment(home.root())).items)
            out += item.id + (item.requiresAdmin ? ":admin " : ":user ");
        return out;
    });
    EXPECT_EQ(answer, "jetbrains.caches:user pip.cache:admin cargo.cache:user kraftkit.packages:admin ");
}

// Go leaves its module cache read-only, folders and files alike, and "go clean -modcache" makes
// the folders writable before it removes them: the person's own removal takes all of it, so it
// asks for no password.
TEST(DeveloperToolsItemsTest, AReadOnlyGoModuleCacheIsThePersonsToRemove) {
    test::TempHome home;
    // go/pkg is 0777 so that nobody can create the module cache inside it.
    home.dir("go/pkg", 0777);
    const std::string answer = test::runAsNobody([&] {
        const std::string mod = home.path("go/pkg/mod");
        for (const char* folder : {"", "/cache", "/cache/download", "/example.com", "/example.com/m@v1.0.0"})
            ::mkdir((mod + folder).c_str(), 0755);
        for (const char* file : {"/example.com/m@v1.0.0/go.mod", "/cache/download/m.zip"})
            if (FILE* out = std::fopen((mod + file).c_str(), "w")) std::fclose(out);
        // Each file and folder, down to mod itself, is made 0555, so nothing in the cache is
        // writable.
        for (const char* entry : {"/example.com/m@v1.0.0/go.mod", "/cache/download/m.zip", "/example.com/m@v1.0.0",
                                  "/example.com", "/cache/download", "/cache", ""})
            ::chmod((mod + entry).c_str(), 0555);
        std::string out;
        for (const auto& item : test::runStep(CleanupCatalog::developerTools, test::quietEnvironment(home.root())).items) {
            if (item.id != "go.moduleCache") continue;
            out += item.requiresAdmin ? "admin" : "user";
            // The item's action is pinned to the home root, then performed by a Cleaner guarded by
            // the home and its Applications folder.
            const auto scanned = PinnedAction::of(item.action, home.root(), PinnedFolder::fineNow());
            const auto report = Cleaner(PathGuard(home.root(), home.path("Applications"), "")).perform(scanned);
            out += " removed " + std::to_string(report.removed) + " failed " + std::to_string(report.failures.size());
        }
        struct stat st {};
        return out + (::lstat(mod.c_str(), &st) == 0 ? " still there" : " gone");
    });
    // One removal covering all of mod, no failures, and lstat no longer finding mod.
    EXPECT_EQ(answer, "user removed 1 failed 0 gone");
}

} // namespace
} // namespace tidra
