/*
 * Tests the Trash cleanup step by running CleanupCatalog::trash against a temporary home.
 * trashItem shortens the step's first item to who must act ("admin" or "user") and the paths it
 * would empty, relative to home, or to "none" when the step offers nothing. The cases cover an
 * empty Trash, files with and without their records, a Trash moved by XDG_DATA_HOME, and folders
 * that nobody may not list.
 */
#include "support/CatalogFixture.h"

#include "support/RunAsNobody.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

const std::string trashFolder = ".local/share/Trash";

std::string trashItem(const CleanupEnvironment& env) {
    const auto items = test::runStep(CleanupCatalog::trash, env).items;
    if (items.empty()) return "none";
    std::string out = items[0].requiresAdmin ? "admin" : "user";
    // Each path is cut past home and its slash, so every path must begin with home: with home
    // "/tmp/h" (6 characters), "/tmp/h/.local/share/Trash/files" becomes
    // ".local/share/Trash/files".
    for (const auto& path : items[0].action.paths()) out.append(" ").append(path, env.home.size() + 1);
    return out;
}

TEST(TrashItemsTest, EmptiesFilesAndRecordsOfTheHomeTrash) {
    test::TempHome home;
    const auto env = test::FakeMachine{}.environment(home.root());
    EXPECT_EQ(trashItem(env), "none");
    home.file(trashFolder + "/files/old.txt", 10);
    // With no info folder yet, only the files folder is named.
    EXPECT_EQ(trashItem(env), "user " + trashFolder + "/files");
    home.text(trashFolder + "/info/old.txt.trashinfo", "[Trash Info]\n");
    const auto items = test::runStep(CleanupCatalog::trash, env).items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (CleanupItem{"trash", "Everything in the Trash", CleanupCategory::trash,
                                     "Erased for good. It can no longer be put back.", Safety::review,
                                     CleanupAction::DeleteContents{{home.path(trashFolder + "/files"),
                                                                    home.path(trashFolder + "/info")}},
                                     false, 1, std::nullopt}));
}

// Desktops keep the user's Trash in $XDG_DATA_HOME.
TEST(TrashItemsTest, TheUsersTrashIsWhereXdgDataHomePutsIt) {
    test::TempHome home;
    home.file("data/Trash/files/old.txt", 10);
    home.text("data/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
    // A decoy in the default place, so only the XDG_DATA_HOME Trash may be found.
    home.file(trashFolder + "/files/not-the-trash.txt", 10);
    const test::ScopedVariable user("HOME", home.root());
    const test::ScopedVariable data("XDG_DATA_HOME", home.path("data"));
    EXPECT_EQ(trashItem(test::FakeMachine{}.environment(home.root())), "user data/Trash/files data/Trash/info");
}

TEST(TrashItemsTest, UnlistableTrashOrHomeGivesNoItem) {
    test::TempHome home;
    home.dir(trashFolder + "/files", 0755);
    home.dir(trashFolder + "/info", 0755);
    const auto env = test::FakeMachine{}.environment(home.root());
    // Listable but not the user's to empty.
    EXPECT_EQ(test::runAsNobody([&] { return trashItem(env); }),
              "admin " + trashFolder + "/files " + trashFolder + "/info");
    // Mode 0711 lets nobody pass through the Trash folder but not list it, which gives no item.
    home.chmod(trashFolder, 0711);
    EXPECT_EQ(test::runAsNobody([&] { return trashItem(env); }), "none");
    // The Trash is restored first, so the next "none" comes only from the mode set below.
    home.chmod(trashFolder, 0755);
    home.chmod("", 0711);
    EXPECT_EQ(test::runAsNobody([&] { return trashItem(env); }), "none");
}

} // namespace
} // namespace tidra
