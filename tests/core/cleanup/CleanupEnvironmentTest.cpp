/*
 * Tests CleanupEnvironment, the machine view that catalog builders query. live() uses the home
 * reported by test::LiveHome, fixed system config paths, and isAppInstalled/appName lookups over
 * app bundles, desktop entries and commands on PATH. forHome() covers another home and sees only
 * the places handed to it in AppPlaces. Several tests then run CleanupCatalog::leftovers on such
 * an environment to show that an installed editor's settings are not offered. Runs as nobody show
 * that an unreadable desktop-entry folder is treated as possibly holding the app.
 */
#include "cleanup/CatalogBuilders.h"
#include "cleanup/CleanupEnvironment.h"

#include "apps/LinuxApps.h"
#include "platform/HomeFolder.h"
#include "support/LinuxAppsHome.h"
#include "support/LiveHome.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

namespace tidra {
namespace {

using Strings = std::vector<std::string>;

// Builds a dictionary plist holding only CFBundleIdentifier, the one key the bundle-id lookup here
// needs.
plist_t infoPlist(const char* bundleID) {
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "CFBundleIdentifier", plist_new_string(bundleID));
    return root;
}

TEST(CleanupEnvironmentTest, LiveHomeAndFixedValues) {
    test::LiveHome f;
    const auto env = CleanupEnvironment::live();
    EXPECT_EQ(env.home, f.home.root());
    // These lists are fixed and do not depend on the home.
    EXPECT_EQ(env.globalNpmConfigFiles,
              (Strings{"/opt/homebrew/etc/npmrc", "/usr/local/etc/npmrc", "/etc/npmrc", "/usr/etc/npmrc"}));
    EXPECT_EQ(env.rootYarnCaches, (Strings{"/usr/local/share/Library/Caches/Yarn", "/usr/local/share/.cache/yarn"}));
    EXPECT_TRUE(env.simulators().empty()); // no simulator tool on this platform
}

TEST(CleanupEnvironmentTest, LiveIsAppInstalledFromBundlesAndDesktopEntries) {
    test::LiveHome f;
    f.home.dir("Applications/Home Tool.app");
    f.home.text("data/applications/com.Example.Tool.desktop", "[Desktop Entry]\nName=Example\n");
    f.home.text("system/applications/code.desktop", "[Desktop Entry]\nName=Visual Studio Code\nExec=code\n");
    f.home.text("data/applications/gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");
    f.home.text("other/applications/gone.desktop", "[Desktop Entry]\nName=Gone\n");
    const auto env = CleanupEnvironment::live();
    struct Row {
        Strings names;
        Strings ids;
        bool installed;
    };
    // Names match app bundle names exactly: "Home" does not match "Home Tool.app", and a
    // lower-case name misses. Ids match desktop file ids ignoring case but never as a prefix. An
    // entry marked Hidden=true counts as absent.
    const Row rows[] = {
        {{}, {}, false},
        {{"Home Tool"}, {}, true},
        {{"Home"}, {}, false},
        {{}, {"com.example.tool"}, true},
        {{}, {"COM.EXAMPLE.TOOL"}, true},
        {{}, {"com.example"}, false},
        {{"Visual Studio Code"}, {"com.microsoft.VSCode"}, true},
        {{"visual studio code"}, {}, false},
        {{"Gone"}, {"gone"}, false},
        {{"Nothing"}, {"org.nothing"}, false},
    };
    for (const auto& row : rows) {
        const std::string label = (row.names.empty() ? "" : row.names[0]) + "/" + (row.ids.empty() ? "" : row.ids[0]);
        EXPECT_EQ(env.isAppInstalled(row.names, row.ids), row.installed) << label;
    }
    // appName returns the Name= of the desktop entry whose id matches, ignoring case. A hidden or
    // unknown entry gives nullopt.
    EXPECT_EQ(env.appName("com.example.TOOL"), "Example");
    EXPECT_EQ(env.appName("code"), "Visual Studio Code");
    EXPECT_EQ(env.appName("gone"), std::nullopt);
    EXPECT_EQ(env.appName("org.nothing"), std::nullopt);
}

TEST(CleanupEnvironmentTest, LiveIsAppInstalledFindsCommandsOnPath) {
    test::LiveHome f;
    f.home.text("bin/code", "#!/bin/sh\n");
    f.home.chmod("bin/code", 0755);
    f.home.text("bin/cursor", "not executable");
    f.home.dir("bin/windsurf");
    // PATH mixes a relative entry, a missing folder, an empty entry and the real bin folder. Only
    // bin can answer.
    test::ScopedVariable path("PATH", "relative:" + f.home.path("empty") + "::" + f.home.path("bin"));
    const auto env = CleanupEnvironment::live();
    // Only an executable regular file counts. The non-executable file and the directory do not,
    // and names holding a slash are never resolved as paths.
    EXPECT_TRUE(env.isAppInstalled({"Visual Studio Code", "code"}, {"com.microsoft.VSCode"}));
    EXPECT_FALSE(env.isAppInstalled({"Cursor", "cursor"}, {}));
    EXPECT_FALSE(env.isAppInstalled({"Windsurf", "windsurf"}, {}));
    EXPECT_FALSE(env.isAppInstalled({"bin/code", "../bin/code"}, {}));
}

// Editors installed the ways this platform knows never have their settings offered as leftovers.
TEST(CleanupEnvironmentTest, InstalledEditorsAreNeverLeftovers) {
    test::LiveHome f;
    // Three of the four editors are installed in three different ways: a command on PATH, a
    // desktop entry and an app bundle. Only the fourth, with none of these, is offered.
    for (const char* folder : {".cursor", ".trae", ".windsurf", ".vscode"}) f.home.dir(folder);
    f.home.text("bin/code", "#!/bin/sh\n");
    f.home.chmod("bin/code", 0755);
    f.home.text("system/applications/cursor.desktop", "[Desktop Entry]\nName=Cursor\nExec=cursor\n");
    f.home.dir("Applications/Trae.app");
    test::ScopedVariable path("PATH", f.home.path("bin"));
    CleanupCatalog::Builder b{CleanupEnvironment::live(), {}, {}};
    CleanupCatalog::leftovers(b);
    ASSERT_EQ(b.items.size(), 1u);
    EXPECT_EQ(b.items[0].id, "leftover.Windsurf");

    // A registry that cannot be read offers no editor at all.
    f.home.chmod("system/applications", 0700);
    // As nobody the 0700 folder cannot be read, so whether an editor is installed is unknown, and
    // leftovers offers none.
    EXPECT_EQ(test::runAsNobody([] {
                  CleanupCatalog::Builder nobody{CleanupEnvironment::live(), {}, {}};
                  CleanupCatalog::leftovers(nobody);
                  return std::to_string(nobody.items.size());
              }),
              "0");
}

TEST(CleanupEnvironmentTest, UnreadableRegistryIsNeverNotInstalled) {
    test::LiveHome f;
    f.home.text("system/applications/other.desktop", "[Desktop Entry]\nName=Other\n");
    f.home.chmod("system/applications", 0700);
    // With the registry unreadable, an unknown app answers installed and appName finds nothing,
    // not even an entry that exists.
    const std::string answer = test::runAsNobody([] {
        const auto env = CleanupEnvironment::live();
        return std::string(env.isAppInstalled({"Nothing"}, {"org.nothing"}) ? "installed" : "absent") + "," +
               env.appName("other").value_or("no name");
    });
    EXPECT_EQ(answer, "installed,no name");
    // Empty questions stay false even then.
    EXPECT_EQ(test::runAsNobody([] { return std::to_string(CleanupEnvironment::live().isAppInstalled({}, {})); }), "0");
}

TEST(CleanupEnvironmentTest, LiveInstalledBundleIDsFromTheHomeApplications) {
    test::LiveHome f;
    f.home.plist("Applications/One.app/Contents/Info.plist", infoPlist("com.example.one"));
    f.home.plist("Applications/Vendor/Two.app/Contents/Info.plist", infoPlist("com.example.two"), true);
    const auto ids = CleanupEnvironment::live().installedBundleIDs();
    // The system folders are searched too; on this machine they normally hold nothing.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "com.example.one"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "com.example.two"), ids.end());
}

// The --home environment knows nothing of the machine: every app counts as gone, and Docker
// is asked only at the folder's own .docker/bin/docker.
TEST(CleanupEnvironmentTest, ForHomeHasTheAppsOfItsPlacesTheHomeAndItsDockerProbe) {
    test::TempHome home;
    home.dir("Applications/Tool.app");
    // Default AppPlaces gives forHome no places to search, so the home's own Tool.app is not seen
    // and every lookup comes back empty.
    const auto env = CleanupEnvironment::forHome(home.root(), AppPlaces{});
    EXPECT_EQ(env.home, home.root());
    EXPECT_FALSE(env.isAppInstalled({"Tool", "sh"}, {"com.example.tool"}));
    EXPECT_EQ(env.appName("com.example.tool"), std::nullopt);
    EXPECT_TRUE(env.installedBundleIDs().empty());
    EXPECT_TRUE(env.simulators().empty());
    EXPECT_TRUE(env.globalNpmConfigFiles.empty());
    EXPECT_TRUE(env.rootYarnCaches.empty());
    EXPECT_TRUE(env.toolItems().empty());
    // With no tool at the home's .docker/bin/docker, the status is NotInstalled.
    EXPECT_EQ(env.docker(), DockerStatus{DockerStatus::NotInstalled{}});

    // A docker tool there is asked (and, answering nothing useful, reads as not running).
    home.text(".docker/bin/docker", "#!/bin/sh\nexit 1\n");
    home.chmod(".docker/bin/docker", 0755);
    // The script exits 1 and prints nothing, which reads as NotRunning.
    EXPECT_EQ(env.docker(), DockerStatus{DockerStatus::NotRunning{}});
}

// An app the system installed (VS Code from a package) is installed for every home: under
// --home its settings are no leftover of a removed app.
TEST(CleanupEnvironmentTest, ForHomeCountsTheSystemsAppsAsInstalled) {
    test::TempHome machine;
    // The "machine" tree plays the system. Its desktop and command folders are placed in AppPlaces
    // by hand, replacing the folders forHome(home) chose.
    machine.text("usr/share/applications/code.desktop",
                 "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nExec=/usr/share/code/code %F\n");
    machine.text("usr/bin/code", "#!/bin/sh\n");
    machine.chmod("usr/bin/code", 0755);
    machine.dir("home/.vscode/extensions");
    machine.dir("home/.config/Code");
    const std::string home = machine.path("home");
    auto places = AppPlaces::forHome(home);
    places.desktopFolders = {home + "/.local/share/applications", machine.path("usr/share/applications")};
    places.commandFolders = {machine.path("usr/bin")};
    const auto env = CleanupEnvironment::forHome(home, places);
    EXPECT_TRUE(env.isAppInstalled({"Visual Studio Code", "code"}, {"com.microsoft.VSCode"}));
    EXPECT_EQ(env.appName("code"), "Visual Studio Code");
    // Under forHome, bundle ids are the desktop file ids, so code.desktop yields "code".
    EXPECT_EQ(env.installedBundleIDs(), Strings{"code"});
    CleanupCatalog::Builder builder{env, {}, {}};
    CleanupCatalog::leftovers(builder);
    // The editor's settings folders exist, but the editor counts as installed, so no leftover is
    // offered.
    EXPECT_TRUE(builder.items.empty());
}

// The Applications screen and the removed-app leftovers ask one list of places: an editor kept
// as an AppImage where the screen lists it is installed, and its settings are no leftover.
TEST(CleanupEnvironmentTest, AnAppImageTheApplicationsListShowsIsInstalled) {
    // This runner answers every command with an empty optional, so LinuxApps::list must find the
    // AppImage from the files alone.
    const LinuxApps::Runner noTool = [](const std::string&, const Strings&, const std::map<std::string, std::string>&,
                                        std::chrono::milliseconds) { return std::optional<Shell::Output>{}; };
    // Each folder is one place where an AppImage is looked for. The localized download folder is
    // known only through user-dirs.dirs.
    for (const std::string folder : {"Applications", "Apps", "Downloads", "Téléchargements", ".local/bin", "bin"}) {
        test::TempHome home;
        home.text(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
        const std::string image = folder + "/Cursor-1.2.3-x86_64.AppImage";
        home.text(image, test::appImageHead() + "c");
        home.chmod(image, 0755);
        home.file(".config/Cursor/settings.json", 300);
        const auto listed = LinuxApps::list(LinuxAppPlaces::live(home.root(), false), {}, noTool);
        ASSERT_EQ(listed.size(), 1u) << folder;
        EXPECT_EQ(listed[0].name, "Cursor");
        auto places = AppPlaces::forHome(home.root());
        // The desktop and command folders are narrowed to nothing useful, so only the AppImage can
        // make isAppInstalled true.
        places.desktopFolders = {home.path(".local/share/applications")};
        places.commandFolders = {};
        const auto env = CleanupEnvironment::forHome(home.root(), places);
        EXPECT_TRUE(env.isAppInstalled({"Cursor", "cursor"}, {"com.todesktop.230313mzl4w4u92"})) << folder;
        CleanupCatalog::Builder builder{env, {}, {}};
        CleanupCatalog::leftovers(builder);
        EXPECT_TRUE(builder.items.empty()) << folder;
    }
}

TEST(CleanupEnvironmentTest, AnotherHomesPlacesAreTheSystemsAndItsOwn) {
    const auto places = AppPlaces::forHome("/srv/other");
    EXPECT_EQ(places.desktopFolders.front(), "/srv/other/.local/share/applications");
    // The last two command folders belong to the other home.
    EXPECT_EQ(Strings(places.commandFolders.end() - 2, places.commandFolders.end()),
              (Strings{"/srv/other/.local/bin", "/srv/other/bin"}));
    const std::string user = sys::homeFolder();
    // No searched folder lies under the running user's own home, so another home's answers never
    // mix in the caller's apps.
    for (const auto& list : {places.desktopFolders, places.commandFolders})
        for (const auto& folder : list) EXPECT_FALSE(folder.starts_with(user + "/")) << folder;
}

} // namespace
} // namespace tidra
