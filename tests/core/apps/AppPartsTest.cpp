/*
 * Checks which files AppParts::of hands over with an AppImage, in a temporary home built so that
 * names collide: Tidra's own data, a system command, another listed app, and what an AppImage put
 * into the desktop. Each test makes a CollidingHome and an InstalledApp for one image. It then
 * compares the paths AppParts::of returns for that app and the list of apps it is given. The last
 * test calls AppFootprint::isSettingsFoundByName directly over a table of paths and ids.
 */
#include "apps/AppFootprint.h"
#include "apps/AppParts.h"

#include "support/LinuxAppsHome.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Strings = std::vector<std::string>;

// A home where names collide: an old Tidra AppImage beside Tidra's own data, nvim.appimage
// beside the system's nvim, an AppImage called "Code" beside the system's VS Code, and what
// the Zettlr AppImage put into the desktop (a command link, icons, a MIME package).
struct CollidingHome {
    // Declared first so it exists before home and systemBin are computed from it; members are
    // initialised in declaration order.
    test::TempHome temp;
    std::string home = temp.path("home");
    // Stands for the system's command folder, and partsOf searches it first, so the script written
    // to usr/bin/nvim is a second program answering to "nvim".
    std::string systemBin = temp.dir("usr/bin");

    CollidingHome() {
        // Every image gets the same head plus one byte and mode 0755. LinuxAppsTest shows an
        // AppImage is known by its magic, so these read as real images.
        const std::string head = test::appImageHead();
        for (const char* image : {"Downloads/Tidra-0.9.AppImage", "Apps/nvim.appimage", "Apps/Code.AppImage",
                                  "Apps/Zettlr-3.0.AppImage"}) {
            temp.text(std::string("home/") + image, head + "x");
            temp.chmod(std::string("home/") + image, 0755);
        }
        // Tidra's settings, history and thumbnails carry the same name as the old Tidra image in
        // Downloads, which must claim none of them.
        temp.file("home/.config/Tidra/settings.conf", 10);
        temp.file("home/.local/share/Tidra/history.json", 10);
        temp.file("home/.cache/Tidra/thumbs", 10);
        temp.file("home/.config/nvim/init.lua", 10);
        temp.file("home/.cache/nvim/luac", 10);
        // A relative target, resolved from home/.local/bin: "../../Apps" climbs to home and
        // reaches home/Apps/nvim.appimage, so the link is the AppImage's own.
        temp.symlink("home/.local/bin/nvim", "../../Apps/nvim.appimage");
        temp.text("usr/bin/nvim", "#!/bin/sh\n");
        temp.chmod("usr/bin/nvim", 0755);
        temp.file("home/.config/Code/settings.json", 10);
        temp.file("home/.config/Zettlr/config.json", 10);
        temp.file("home/.cache/Zettlr/x", 10);
        temp.symlink("home/.local/bin/zettlr", home + "/Apps/Zettlr-3.0.AppImage");
        // Points at an image that is not there; the Zettlr test expects it among nobody's parts
        // even though its name starts with "zettlr".
        temp.symlink("home/bin/zettlr-old", home + "/Apps/gone.AppImage");
        // A link to the system's nvim rather than to any AppImage; it appears in no expected list.
        temp.symlink("home/bin/other", systemBin + "/nvim");
        temp.file("home/.local/share/icons/hicolor/256x256/apps/zettlr.png", 10);
        temp.file("home/.local/share/icons/hicolor/scalable/apps/zettlr.svg", 10);
        // Shares the "zettlr" prefix but is never expected, so icons are matched by their whole
        // name, not by the start of it.
        temp.file("home/.local/share/icons/hicolor/scalable/apps/zettlr-extra.svg", 10);
        temp.file("home/.local/share/icons/hicolor/scalable/apps/code.svg", 10);
        temp.file("home/.local/share/mime/packages/zettlr.xml", 10);
        // A MIME package under another name, which must stay when Zettlr's goes.
        temp.file("home/.local/share/mime/packages/other.xml", 10);
        // Claimed only because the Zettlr test puts this path into app.launchers.
        temp.file("home/.local/share/applications/zettlr.desktop", 10);
    }

    // Builds an AppImage entry at home/relative with the given name, id and icon name; the other
    // fields are left empty or false.
    InstalledApp image(const std::string& relative, const std::string& name, const std::string& id,
                       const std::string& icon = "") const {
        return {home + "/" + relative, name, id, std::nullopt, std::nullopt, false, AppKind::appImage, icon};
    }
    // Searches three command folders in this order: the system's, then ~/.local/bin, then ~/bin.
    Strings partsOf(const InstalledApp& app, const std::vector<InstalledApp>& listed) const {
        return AppParts::of(app, listed, home, false, {systemBin, home + "/.local/bin", home + "/bin"});
    }
};

// Named "Tidra", the old image would match ~/.config/Tidra, ~/.local/share/Tidra and
// ~/.cache/Tidra, yet nothing at all may go with it.
TEST(AppPartsTest, AnOldTidraNeverTakesTidrasOwnData) {
    CollidingHome f;
    const auto old = f.image("Downloads/Tidra-0.9.AppImage", "Tidra", "Tidra-0.9.AppImage");
    EXPECT_EQ(f.partsOf(old, {old}), Strings{});
}

// The two calls differ only in the command folders searched. Whether ~/.config/nvim and
// ~/.cache/nvim go depends on whether another program called nvim is found.
TEST(AppPartsTest, WhatACommandOfTheSameNameReadsStays) {
    CollidingHome f;
    const auto nvim = f.image("Apps/nvim.appimage", "nvim", "nvim.appimage");
    // The system's nvim reads ~/.config/nvim and ~/.cache/nvim as well; the link is the app's own.
    EXPECT_EQ(f.partsOf(nvim, {nvim}), Strings{f.home + "/.local/bin/nvim"});
    // Alone, the AppImage's own link does not make its name anybody else's.
    EXPECT_EQ(AppParts::of(nvim, {nvim}, f.home, false, {f.home + "/.local/bin"}),
              (Strings{f.home + "/.cache/nvim", f.home + "/.config/nvim", f.home + "/.local/bin/nvim"}));
}

// The system package's id "code" matches the image's name "Code". With it listed, ~/.config/Code
// stays; without it, that folder goes. code.svg never goes, because this image has no icon name.
TEST(AppPartsTest, WhatAnotherListedAppGoesByStays) {
    CollidingHome f;
    const auto code = f.image("Apps/Code.AppImage", "Code", "Code.AppImage");
    const InstalledApp vscode{"/usr/share/applications/code.desktop", "Visual Studio Code", "code", std::nullopt,
                              std::nullopt, true, AppKind::systemPackage, "vscode"};
    EXPECT_EQ(f.partsOf(code, {code, vscode}), Strings{});
    EXPECT_EQ(f.partsOf(code, {code}), Strings{f.home + "/.config/Code"});
}

// Besides the settings and cache, the parts include the absolute link in ~/.local/bin, the
// exact-name icons, the MIME package and the launcher. The link to the gone image and
// zettlr-extra.svg are left out.
TEST(AppPartsTest, TheLinksIconsAndMimePackagesAnAppImageInstalledLeaveWithIt) {
    CollidingHome f;
    auto zettlr = f.image("Apps/Zettlr-3.0.AppImage", "Zettlr", "zettlr", "zettlr");
    zettlr.launchers = {f.home + "/.local/share/applications/zettlr.desktop"};
    const std::string share = f.home + "/.local/share/";
    EXPECT_EQ(f.partsOf(zettlr, {zettlr}),
              (Strings{f.home + "/.cache/Zettlr", f.home + "/.config/Zettlr", f.home + "/.local/bin/zettlr",
                       share + "icons/hicolor/256x256/apps/zettlr.png", share + "icons/hicolor/scalable/apps/zettlr.svg",
                       share + "mime/packages/zettlr.xml", share + "applications/zettlr.desktop"}));
    // Another listed app with that icon name keeps the icons and the MIME package.
    const auto twin = f.image("Apps/Code.AppImage", "Other", "other", "zettlr");
    // With a second app sharing the icon name "zettlr", the icons and the MIME package drop out.
    // The settings, cache, command link and launcher still leave.
    EXPECT_EQ(f.partsOf(zettlr, {zettlr, twin}),
              (Strings{f.home + "/.cache/Zettlr", f.home + "/.config/Zettlr", f.home + "/.local/bin/zettlr",
                       share + "applications/zettlr.desktop"}));
}

// The person's own home keeps its icons and MIME packages where $XDG_DATA_HOME says; any other
// home is read at its usual places.
TEST(AppPartsTest, IconsAndMimePackagesAreLookedForInTheUsersDataFolder) {
    // Every file below is written under temp/data, outside the home, so the XDG_DATA_HOME value
    // can only be seen in the results through these paths.
    CollidingHome f;
    const std::string data = f.temp.path("data");
    f.temp.file("data/mime/packages/zettlr.xml", 10);
    f.temp.file("data/icons/hicolor/64x64/apps/zettlr.png", 10);
    const auto zettlr = f.image("Apps/Zettlr-3.0.AppImage", "Zettlr", "zettlr", "zettlr");
    // Set before either check; the first check shows the variable alone does not move the search
    // while HOME names another home.
    const test::ScopedVariable dataHome("XDG_DATA_HOME", data);
    // Re-runs partsOf on each call, so it reflects the environment at that moment. It keeps only
    // .xml, .png and .svg paths, dropping settings, cache and links.
    const auto desktopFiles = [&] {
        Strings found;
        for (const auto& path : f.partsOf(zettlr, {zettlr}))
            if (path.ends_with(".xml") || path.ends_with(".png") || path.ends_with(".svg")) found.push_back(path);
        return found;
    };
    const std::string share = f.home + "/.local/share/";
    EXPECT_EQ(desktopFiles(), (Strings{share + "icons/hicolor/256x256/apps/zettlr.png",
                                       share + "icons/hicolor/scalable/apps/zettlr.svg", share + "mime/packages/zettlr.xml"}));
    // With HOME equal to the fixture's home, the data folder replaces ~/.local/share. Only the
    // 64x64 png and the data folder's MIME package are listed, and none of the home's icons.
    const test::ScopedVariable own("HOME", f.home);
    EXPECT_EQ(desktopFiles(), (Strings{data + "/icons/hicolor/64x64/apps/zettlr.png", data + "/mime/packages/zettlr.xml"}));
}

// By the table, only settings folders named after the app are guesses: "nvim" from
// "nvim.appimage", Zettlr under share and state, and Tool under Application Support. Caches, logs,
// folders named with the full id, Flatpak's .var/app, command links, files inside a folder and
// paths outside the home are not.
TEST(AppPartsTest, SettingsFoundByNameAloneAreAGuess) {
    const std::string home = "/home/u";
    const struct {
        std::string path;
        std::string id;
        bool guess;
    } cases[] = {
        {home + "/.config/nvim", "nvim.appimage", true},
        {home + "/.local/share/Zettlr", "zettlr", true},
        {home + "/.local/state/Zettlr", "zettlr", true},
        {home + "/Library/Application Support/Tool", "com.example.tool", true},
        {home + "/.cache/nvim", "nvim.appimage", false},
        {home + "/Library/Caches/Tool", "com.example.tool", false},
        {home + "/Library/Logs/Tool", "com.example.tool", false},
        {home + "/.config/com.example.tool", "com.example.tool", false},
        {home + "/.config/com.example.Tool.beta", "com.example.tool", false},
        {home + "/.var/app/org.example.Notes", "org.example.Notes", false},
        {home + "/.local/bin/nvim", "nvim.appimage", false},
        {home + "/.config/nvim/init.lua", "nvim.appimage", false},
        {"/elsewhere/.config/nvim", "nvim.appimage", false},
    };
    // Streams the path so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(AppFootprint::isSettingsFoundByName(c.path, c.id, home), c.guess) << c.path;
}

} // namespace
} // namespace tidra
