#include "cleanup/CleanupCatalog.h"

#include "cleanup/Cleaner.h"
#include "cleanup/PinnedAction.h"

#include "support/CatalogFixture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;

bool isThere(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// An IDE's version folder holds its caches and its Local History, the earlier versions of the
// person's files that the IDE's own "Invalidate Caches" keeps unless asked. Cleaning every item
// of the catalog takes the caches and leaves the history, wherever the IDE keeps them.
TEST(IdeCachesTest, CleaningTakesTheCachesAndLeavesTheLocalHistory) {
    struct Case {
        const char* vendorFolder;
        const char* withHistory;
        const char* without;
    };
    const Case cases[] = {
        {".cache/JetBrains", "IntelliJIdea2024.1", "PyCharm2023.3"},
        {"Library/Caches/JetBrains", "GoLand2024.1", "WebStorm2023.2"},
        {".cache/Google", "AndroidStudio2024.1", "AndroidStudio2023.3"},
        {"Library/Caches/Google", "AndroidStudio2023.2", "AndroidStudio2022.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendorFolder);
        test::TempHome home;
        const std::string version = std::string(c.vendorFolder) + "/" + c.withHistory;
        const std::string history = home.file(version + "/LocalHistory/changes.storageData", 4096);
        const std::string caches = home.file(version + "/caches/content.dat", 4096);
        const std::string log = home.file(version + "/log/idea.log", 10);
        const std::string other = home.file(std::string(c.vendorFolder) + "/" + c.without + "/index/x.dat", 4096);

        const auto items = CleanupCatalog::items(test::quietEnvironment(home.root()));
        ASSERT_FALSE(items.empty());
        for (const auto& item : items)
            for (const auto& path : item.action.paths())
                EXPECT_FALSE(history == path || history.starts_with(path + "/")) << item.id << " takes " << path;

        const Cleaner cleaner(PathGuard(home.root(), home.path("Applications"), ""));
        for (const auto& item : items) {
            const auto report = cleaner.perform(PinnedAction::of(item.action, home.root(), PinnedFolder::fineNow()));
            EXPECT_TRUE(report.failures.empty()) << item.id;
        }
        EXPECT_TRUE(isThere(history));
        for (const auto& gone : {caches, log, other}) EXPECT_FALSE(isThere(gone)) << gone;
    }
}

// Without a Local History anywhere, the items are as they always were.
TEST(IdeCachesTest, WithoutALocalHistoryTheItemsKeepTheirForm) {
    test::TempHome home;
    home.file(".cache/JetBrains/IntelliJIdea2024.1/caches/content.dat", 10);
    home.file(".cache/Google/AndroidStudio2024.1/caches/content.dat", 10);
    const auto items = CleanupCatalog::items(test::quietEnvironment(home.root()));
    ASSERT_EQ(test::idsOf(items), (Paths{"android.studioCaches", "jetbrains.caches"}));
    EXPECT_EQ(test::kindOf(items[0].action), test::Kind::remove);
    EXPECT_EQ(items[0].action.paths(), Paths{home.path(".cache/Google/AndroidStudio2024.1")});
    EXPECT_EQ(test::kindOf(items[1].action), test::Kind::removeContents);
    EXPECT_EQ(items[1].action.paths(), Paths{home.path(".cache/JetBrains")});
}

} // namespace
} // namespace tidra
