/*
 * Checks the catalog step that offers the folders left behind by code editors the machine reports
 * as not installed. Each test builds a temporary home and describes the machine through a fake,
 * whose environment feeds the step. The tests then compare the items returned: which editors
 * produce one, which folders are grouped together, which folders are held back because something
 * secret lies inside them, and what the installed check is asked.
 */
#include "support/CatalogFixture.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;

TEST(LeftoverItemsTest, EditorsThatAreGoneOfferTheirFolders) {
    test::TempHome home;
    for (const char* folder : {".cursor", ".trae", "Library/Application Support/Trae", ".vscode",
                               "Library/Application Support/Code", "Library/Application Support/Windsurf"})
        home.dir(folder);
    test::FakeMachine machine;
    // Marked installed only by its command name, and that is enough: neither of its two folders is
    // offered, so the six folders yield three items.
    machine.installed = {"trae"}; // by its command
    const auto items = test::runStep(CleanupCatalog::leftovers, machine.environment(home.root())).items;
    ASSERT_EQ(items.size(), 3u);
    // The full item is compared only for the first editor; the others are checked field by field
    // below.
    EXPECT_EQ(items[0], (CleanupItem{"leftover.Cursor", "Cursor extensions and settings", CleanupCategory::leftovers,
                                     "Cursor is not installed. Reinstalling it later starts with a clean slate.",
                                     Safety::review, CleanupAction::Delete{{home.path(".cursor")}}, false, 1,
                                     std::nullopt}));
    EXPECT_EQ(items[1].id, "leftover.Windsurf");
    EXPECT_EQ(items[1].action.paths(), Paths{home.path("Library/Application Support/Windsurf")});
    EXPECT_EQ(items[2].id, "leftover.Visual Studio Code");
    EXPECT_EQ(items[2].title, "Visual Studio Code extensions and settings");
    // Both folders of one editor go into a single item, in this order, rather than into two items.
    EXPECT_EQ(items[2].action.paths(), (Paths{home.path(".vscode"), home.path("Library/Application Support/Code")}));
}

// Deleted for good, an editor's folder that holds a key or a password store would take it along.
TEST(LeftoverItemsTest, AFolderHoldingSecretsStays) {
    test::TempHome home;
    home.file(".cursor/extensions/e/codicon.ttf", 10);
    home.file(".config/Cursor/User/globalStorage/remote/id_ed25519", 10);
    home.file(".windsurf/keys/pubring.kbx", 10);
    const auto items = test::runStep(CleanupCatalog::leftovers, test::FakeMachine{}.environment(home.root())).items;
    // The folder under .config is held back because of the key below it. The other editor's only
    // folder holds a keyring, so that editor yields no item at all.
    EXPECT_EQ(test::idsOf(items), Paths{"leftover.Cursor"});
    EXPECT_EQ(items.at(0).action.paths(), Paths{home.path(".cursor")});
}

TEST(LeftoverItemsTest, AsksByNameCommandAndIdentifier) {
    test::TempHome home;
    home.dir(".vscode");
    home.dir(".cursor");
    std::vector<std::pair<Paths, Paths>> questions;
    auto env = test::FakeMachine{}.environment(home.root());
    env.isAppInstalled = [&](const Paths& names, const Paths& ids) {
        questions.emplace_back(names, ids);
        // Answers installed only when asked with this identifier list, and records every question
        // it receives.
        return ids == Paths{"com.microsoft.VSCode"};
    };
    const auto items = test::runStep(CleanupCatalog::leftovers, env).items;
    EXPECT_EQ(test::idsOf(items), Paths{"leftover.Cursor"});
    // Every editor is asked, in catalog order, even those with no folder in the home. The editor
    // answered installed gets no item even though its folder exists.
    EXPECT_EQ(questions, (std::vector<std::pair<Paths, Paths>>{
                             {{"Cursor", "cursor"}, {"com.todesktop.230313mzl4w4u92"}},
                             {{"Trae", "trae"}, {"com.trae.app"}},
                             {{"Windsurf", "windsurf"}, {"com.exafunction.windsurf"}},
                             {{"Visual Studio Code", "code"}, {"com.microsoft.VSCode"}},
                         }));
}

} // namespace
} // namespace tidra
