/*
 * Runs the whole cleanup catalog against a real temporary home laid out as a Linux developer's
 * home. It checks each item's id, action kind, paths and safety, and how paths follow the XDG
 * base-directory variables. LinuxHome fills the home with secrets and tool folders through a live
 * environment. Its catalog() builds the live CleanupEnvironment with the system-wide npm config
 * and yarn cache lists emptied before asking for items. A last test walks every offered path
 * against every secret, so that no secret is offered itself and none lies inside an offered
 * folder.
 */
#include "cleanup/CleanupCatalog.h"

#include "support/CatalogFixture.h"
#include "support/DesktopFolders.h"
#include "support/LiveHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;
using test::Kind;

// One row of the expected catalog: the item id, the kind of its action, its paths in order, and
// its safety level.
struct HomeExpected {
    std::string id;
    Kind kind;
    Paths paths; // relative to the home folder
    Safety safety;
};

// What must never be offered, whatever lies around it: keys, keyrings, credentials, history,
// browser profiles, and the mail and passwords in a removed Flatpak's folder.
const Paths& secrets() {
    // Built once on first call and shared by the fixture and the secrets test; every entry is
    // relative to the home.
    static const Paths paths{
        ".ssh/id_ed25519",
        ".gnupg/private-keys-v1.d/key.key",
        ".local/share/keyrings/login.keyring",
        // where $XDG_DATA_HOME puts the keyrings
        "data/keyrings/login.keyring",
        ".gradle/gradle.properties",
        ".docker/config.json",
        ".android/adbkey",
        ".bash_history",
        ".config/google-chrome/Default/Login Data",
        ".mozilla/firefox/abc.default-release/key4.db",
        ".var/app/org.kept.Player/config/player/token",
        ".var/app/org.gone.Mail/.thunderbird/p.default/ImapMail/imap.example.org/INBOX.msf",
        ".var/app/org.gone.Vault/data/Passwords.kdbx",
        ".var/app/org.gone.Browser/.mozilla/firefox/p.default-release/logins.json",
    };
    return paths;
}

// A developer's Linux home, with each tool's data where that tool keeps it on Linux and the
// machine's apps installed the Linux ways, built through the live environment.
struct LinuxHome {
    test::LiveHome live;
    test::TempHome& home = live.home;

    LinuxHome() {
        // Each secret is a 10-byte file, and several sit inside folders the catalog otherwise
        // looks at, such as .gradle, .config/google-chrome and the apps under .var/app.
        for (const auto& secret : secrets()) home.file(secret, 10);
        // Tool folders are created empty. Only the expected table shows what they become:
        // .npm/_cacache/index-v5 yields an item on .npm/_cacache, while .cache/tracker3 and the
        // newest IDE settings folders yield none.
        for (const char* folder :
             {".npm/_cacache/index-v5", ".cache/yarn/v6/npm-left-pad", ".yarn/berry/cache", ".cache/puppeteer/chrome",
              ".cache/ms-playwright/chromium-1140", ".cache/node-gyp/20.11.1", ".cache/typescript/5.4",
              ".gradle/caches/modules-2", ".cache/Google/AndroidStudio2024.1/caches", ".cache/Google/Chrome",
              ".cache/Homebrew/downloads", ".cache/JetBrains/IntelliJIdea2024.1", ".cache/pip/http",
              ".cache/go-build/00", ".cache/node/corepack", ".cache/mesa_shader_cache",
              ".cache/huggingface/hub/models--gpt2", ".cache/tracker3/files", ".config/JetBrains/IntelliJIdea2023.3",
              ".config/JetBrains/IntelliJIdea2024.1", "data/JetBrains/IntelliJIdea2023.3",
              "data/JetBrains/Toolbox", ".config/Google/AndroidStudio2023.1",
              ".config/Google/AndroidStudio2024.1", ".config/google-chrome/OptGuideOnDeviceModel/2024.1",
              ".cursor/extensions", ".config/Cursor/User", ".windsurf/extensions", ".config/Windsurf/User",
              ".var/app/org.gone.Notes/data", ".var/app/org.kept.Player/cache/covers",
              ".var/app/org.gone.Mail/cache/thunderbird",
              "snap/spotify/common/.cache/spotify"})
            home.dir(folder);
        // The user's Trash is in $XDG_DATA_HOME.
        home.file("data/Trash/files/old.txt", 10);
        home.file("data/Trash/info/old.txt.trashinfo", 10);
        // Of the three downloads, only this .deb appears in the expected list, sent to the trash.
        home.file("Downloads/tool_1.0_amd64.deb", 10);
        home.file("Downloads/Editor-1.0.AppImage", 10);
        home.file("Downloads/notes.txt", 10);
        // Installed: Cursor as an AppImage, the player as a Flatpak with its exported entry, in
        // the data folder as flatpak places its user installation.
        home.file("Applications/Cursor-0.45.14-x86_64.AppImage", 10);
        // Of the apps under .var/app, only this one is marked installed. Of the gone apps, only
        // Notes becomes a leftover; the Mail, Vault and Browser apps hold secrets and are not
        // offered whole.
        home.symlink("data/flatpak/app/org.kept.Player/current", "x86_64/stable");
        home.text("data/flatpak/exports/share/applications/org.kept.Player.desktop", "[Desktop Entry]\nName=Player\n");
        // No item in the expected list comes from this entry.
        home.text("system/applications/firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\n");
    }

    std::vector<CleanupItem> catalog() const {
        auto env = CleanupEnvironment::live();
        // The machine's own system folders stay out of the answer.
        env.globalNpmConfigFiles = {};
        env.rootYarnCaches = {};
        // Items come back in catalog order, which the first test checks index by index.
        return CleanupCatalog::items(env);
    }
};

TEST(LinuxHomeCatalogTest, EachToolsDataAtItsLinuxPlace) {
    LinuxHome f;
    const auto items = f.catalog();
    // Kept in the order the catalog returns. Only the Puppeteer, JetBrains-cache and Trash items
    // empty their folders rather than remove them, and the gone app and the download go to the
    // trash.
    const HomeExpected expected[] = {
        {"gradle.caches", Kind::remove, {".gradle/caches"}, Safety::safe},
        {"android.studioCaches", Kind::remove, {".cache/Google/AndroidStudio2024.1"}, Safety::safe},
        {"npm.cache", Kind::remove, {".npm/_cacache"}, Safety::safe},
        {"yarn.cache", Kind::remove, {".cache/yarn", ".yarn/berry/cache"}, Safety::safe},
        {"puppeteer.browsers", Kind::removeContents, {".cache/puppeteer"}, Safety::safe},
        {"playwright.browsers", Kind::remove, {".cache/ms-playwright"}, Safety::safe},
        {"node.buildCaches", Kind::remove, {".cache/node-gyp", ".cache/typescript"}, Safety::safe},
        {"homebrew.cache", Kind::remove, {".cache/Homebrew"}, Safety::safe},
        {"jetbrains.caches", Kind::removeContents, {".cache/JetBrains"}, Safety::safe},
        {"pip.cache", Kind::remove, {".cache/pip"}, Safety::safe},
        {"go.buildCache", Kind::remove, {".cache/go-build"}, Safety::safe},
        {"ide.AndroidStudio2023.1", Kind::remove, {".config/Google/AndroidStudio2023.1"}, Safety::review},
        {"ide.IntelliJIdea2023.3", Kind::remove,
         {".config/JetBrains/IntelliJIdea2023.3", "data/JetBrains/IntelliJIdea2023.3"}, Safety::review},
        {"chrome.onDeviceModel", Kind::remove, {".config/google-chrome/OptGuideOnDeviceModel"}, Safety::review},
        {"cache.Google", Kind::remove, {".cache/Google/Chrome"}, Safety::safe},
        {"cache.mesa_shader_cache", Kind::remove, {".cache/mesa_shader_cache"}, Safety::safe},
        {"cache.node", Kind::remove, {".cache/node"}, Safety::safe},
        {"cache.org.gone.Mail", Kind::remove, {".var/app/org.gone.Mail/cache"}, Safety::safe},
        {"cache.org.kept.Player", Kind::remove, {".var/app/org.kept.Player/cache"}, Safety::safe},
        {"cache.spotify", Kind::remove, {"snap/spotify/common/.cache"}, Safety::safe},
        {"leftover.Windsurf", Kind::remove, {".windsurf", ".config/Windsurf"}, Safety::review},
        {"leftover.app.org.gone.Notes", Kind::trash, {".var/app/org.gone.Notes"}, Safety::review},
        {"download.tool_1.0_amd64.deb", Kind::trash, {"Downloads/tool_1.0_amd64.deb"}, Safety::review},
        {"trash", Kind::removeContents, {"data/Trash/files", "data/Trash/info"}, Safety::review},
    };
    // Stops the test before the loop could index past the end of expected; the message prints the
    // ids actually returned.
    ASSERT_EQ(items.size(), std::size(expected)) << ::testing::PrintToString(test::idsOf(items));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.id);
        Paths paths;
        // Expected paths are relative, so each is made absolute under the temp home before the
        // ordered comparison.
        for (const auto& p : e.paths) paths.push_back(f.home.path(p));
        EXPECT_EQ(items[i].id, e.id);
        EXPECT_EQ(test::kindOf(items[i].action), e.kind);
        EXPECT_EQ(items[i].action.paths(), paths);
        EXPECT_EQ(items[i].safety, e.safety);
    }
    // Indices 18 and 21 are cache.org.kept.Player and leftover.app.org.gone.Notes in the table;
    // their titles use the app's short name, not its full id.
    EXPECT_EQ(items[18].title, "Player cache");
    EXPECT_EQ(items[21].title, "Notes settings and data");
}

// Each tool's data where the desktop's folders are for the user's own home, as the tools
// follow $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_DATA_HOME themselves: moved by absolute
// values, at the defaults when they are unset or relative. Puppeteer alone keeps ~/.cache
// whatever they say.
TEST(LinuxHomeCatalogTest, ToolsDataFollowsTheDesktopsFolders) {
    // Unset and relative expect the same default folders; for example, the pip cache is expected
    // at .cache/pip in both.
    const struct {
        const char* what; // the variables "moved" into the home's "xdg", "unset" or "relative"
        std::string config, cache, data;
    } cases[] = {
        {"moved", "xdg/config", "xdg/cache", "xdg/share"},
        {"unset", ".config", ".cache", ".local/share"},
        {"relative", ".config", ".cache", ".local/share"},
    };
    // Each case builds a fresh live home, so no file or variable carries over into the next case.
    for (const auto& c : cases) {
        test::LiveHome live;
        auto& home = live.home;
        const std::string what = c.what;
        // Gives DesktopFolders an absolute folder inside the home, the relative string xdg, or
        // nothing, depending on the case.
        const test::DesktopFolders folders(what == "moved"      ? std::optional(home.path("xdg"))
                                           : what == "relative" ? std::optional<std::string>("xdg")
                                                                : std::nullopt);
        // Each folder gets a 10-byte file named x, so none is empty. Puppeteer's folder is always
        // placed under .cache, whatever the case.
        for (const auto& folder :
             {c.cache + "/pip/http", c.cache + "/yarn/v6", c.cache + "/ms-playwright/chromium-1140",
              c.cache + "/Google/AndroidStudio2023.1/caches", c.cache + "/Google/AndroidStudio2024.1/caches",
              c.cache + "/mesa_shader_cache", c.config + "/Windsurf/User", c.config + "/JetBrains/IntelliJIdea2023.3",
              c.config + "/JetBrains/IntelliJIdea2024.1", c.data + "/JetBrains/IntelliJIdea2023.3",
              c.config + "/google-chrome/OptGuideOnDeviceModel/2024.1", c.config + "/Slack/Cache",
              std::string(".cache/puppeteer/chrome")})
            home.file(folder + "/x", 10);
        auto env = CleanupEnvironment::live();
        env.globalNpmConfigFiles = {};
        env.rootYarnCaches = {};
        const auto items = CleanupCatalog::items(env);
        // Only these ids are looked up, not the whole list. Slack's cache item lies under the
        // config folder, and Windsurf's leftover is just its config folder, since no .windsurf
        // exists here.
        const std::pair<const char*, Paths> expected[] = {
            {"pip.cache", {c.cache + "/pip"}},
            {"yarn.cache", {c.cache + "/yarn"}},
            {"playwright.browsers", {c.cache + "/ms-playwright"}},
            {"puppeteer.browsers", {".cache/puppeteer"}},
            {"android.studioCaches",
             {c.cache + "/Google/AndroidStudio2023.1", c.cache + "/Google/AndroidStudio2024.1"}},
            {"ide.IntelliJIdea2023.3", {c.config + "/JetBrains/IntelliJIdea2023.3", c.data + "/JetBrains/IntelliJIdea2023.3"}},
            {"chrome.onDeviceModel", {c.config + "/google-chrome/OptGuideOnDeviceModel"}},
            {"leftover.Windsurf", {c.config + "/Windsurf"}},
            {"cache.mesa_shader_cache", {c.cache + "/mesa_shader_cache"}},
            {"cache.Slack", {c.config + "/Slack/Cache"}},
        };
        for (const auto& [id, relative] : expected) {
            Paths paths;
            for (const auto& r : relative) paths.push_back(home.path(r));
            const auto item = std::find_if(items.begin(), items.end(), [&](const CleanupItem& i) { return i.id == id; });
            // An ASSERT inside the loop ends the whole test, not just this case, and prints every
            // id that came back.
            ASSERT_NE(item, items.end()) << c.what << ": no " << id << " in " << ::testing::PrintToString(test::idsOf(items));
            EXPECT_EQ(item->action.paths(), paths) << c.what << ": " << id;
        }
    }
}

// No item's paths reach a secret: none is offered itself, and none lies inside an offered folder.
TEST(LinuxHomeCatalogTest, NothingSecretIsOffered) {
    LinuxHome f;
    for (const auto& item : f.catalog())
        for (const auto& path : item.action.paths())
            for (const auto& secret : secrets()) {
                // Secrets are stored relative, so each is made absolute the same way the catalog's
                // paths are.
                const std::string s = f.home.path(secret);
                // The trailing slash keeps the prefix test exact. An offered .cache/foo does not
                // count as reaching .cache/foobar, while an offered folder that contains the
                // secret does.
                EXPECT_FALSE(s == path || s.starts_with(path + "/")) << item.id << " reaches " << secret;
            }
}

} // namespace
} // namespace tidra
