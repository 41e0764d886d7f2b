/*
 * Tests of the downloads step, where each installer in a downloads folder becomes its own Trash
 * item with review safety. Matching ignores case (Setup.PKG) and accepts a folder (Bundle.pkg). It
 * skips notes.txt, a file named only .iso and disk.iso.part, and the ids come out sorted by name.
 * The second test reads the downloads folder from user-dirs.dirs, still scans the English
 * Downloads too, and keeps only the first file of a given name. That is why Tool.dmg comes from
 * Téléchargements and Downloads adds just Other.iso.
 */
#include "support/CatalogFixture.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

TEST(DownloadItemsTest, InstallersOneByOneInNameOrder) {
    test::TempHome home;
    home.file("Downloads/Tool.dmg", 5);
    home.file("Downloads/Setup.PKG", 5);
    home.file("Downloads/notes.txt", 5);
    home.file("Downloads/.iso");
    home.file("Downloads/disk.iso.part");
    home.dir("Downloads/Bundle.pkg");
    home.file("Downloads/Xcode.xip");
    const auto items = test::runStep(CleanupCatalog::downloads, test::FakeMachine{}.environment(home.root())).items;
    EXPECT_EQ(test::idsOf(items), (std::vector<std::string>{"download.Bundle.pkg", "download.Setup.PKG",
                                                             "download.Tool.dmg", "download.Xcode.xip"}));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[1], (CleanupItem{"download.Setup.PKG", "Setup.PKG", CleanupCategory::downloads,
                                     "Moved to the Trash, so you can still put it back.", Safety::review,
                                     CleanupAction::Trash{{home.path("Downloads/Setup.PKG")}}, false, 20'000'000,
                                     std::nullopt}));
}

// A French desktop's downloads folder, and the English one some tools fill all the same.
TEST(DownloadItemsTest, InstallersOfEveryDownloadsFolderTheFirstOfOneNameOnly) {
    test::TempHome home;
    home.text(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    home.file("Téléchargements/Tool.dmg", 5);
    home.file("Downloads/Tool.dmg", 5);
    home.file("Downloads/Other.iso", 5);
    const auto items = test::runStep(CleanupCatalog::downloads, test::FakeMachine{}.environment(home.root())).items;
    ASSERT_EQ(test::idsOf(items), (std::vector<std::string>{"download.Tool.dmg", "download.Other.iso"}));
    EXPECT_EQ(items[0].action.paths(), (std::vector<std::string>{home.path("Téléchargements/Tool.dmg")}));
}

} // namespace
} // namespace tidra
