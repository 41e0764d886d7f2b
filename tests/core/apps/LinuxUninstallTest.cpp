#include "apps/AppFootprint.h"
#include "apps/AppParts.h"
#include "apps/AppRemover.h"
#include "apps/LinuxApps.h"
#include "platform/Trash.h"

#include "support/DesktopFolders.h"
#include "support/FakeTool.h"
#include "support/FileProbe.h"
#include "support/LinuxAppsHome.h"
#include "support/RunAsNobody.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace tidra {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Failure = CleanReport::Failure;

class LinuxUninstallTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return home + "/" + relative; }
    PathGuard guard() const { return PathGuard(home, home + "/Applications", ""); }
    InstalledApp app(AppKind kind, const std::string& path) const {
        return {path, "App", "org.example.App", std::nullopt, std::nullopt, false, kind};
    }
    // A flatpak that removes the app's folder only for the ids in `uninstalls`, answering `reason`.
    AppRemover::FlatpakRemove fakeFlatpak(Strings uninstalls, std::optional<std::string> reason = std::nullopt) {
        return [this, uninstalls, reason](const std::string& id, const std::string& installation) {
            flatpakCalls.push_back(id + " in " + installation);
            if (std::find(uninstalls.begin(), uninstalls.end(), id) != uninstalls.end()) fs::remove_all(installation + "/" + id);
            return reason;
        };
    }
    AppRemover::TrashMove trash() {
        return [this](const std::string& path, std::string&) {
            trashed.push_back(path);
            fs::remove_all(path);
            return sys::Outcome::done();
        };
    }

    // Each app's main path as it is now, as the scan pins it.
    AppPins::Pins pinned(const std::vector<InstalledApp>& apps) const {
        AppPins::Pins pins;
        for (const auto& app : apps) pins[app.mainPath()] = AppPins::read(guard().home(), app.mainPath());
        return pins;
    }

    // What the sheet shows ticked for each of `chosen` (settings found only by name stay
    // unticked), and the pins of the apps and of every part ticked.
    struct Sheet {
        std::vector<Strings> ticked;
        AppPins::Pins pins;
    };
    Sheet sheet(const std::vector<InstalledApp>& chosen, const std::vector<InstalledApp>& listed,
                const Strings& commands, const PathGuard& guardian) const {
        Sheet shown{std::vector<Strings>(chosen.size()), pinned(chosen)};
        for (std::size_t i = 0; i < chosen.size(); ++i)
            for (const auto& path : AppParts::of(chosen[i], listed, home, true, commands))
                if (!AppFootprint::isSettingsFoundByName(path, chosen[i].bundleID, home)) {
                    shown.ticked[i].push_back(path);
                    shown.pins[path] = AppPins::read(guardian.home(), path);
                }
        return shown;
    }

    // The home becomes nobody's, as a user's own home is, when the tests run as root.
    void giveHomeToNobody() const {
        if (::geteuid() != 0) return;
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
        for (const auto& entry : fs::recursive_directory_iterator(home))
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
    }

    test::LinuxAppsHome fixture;
    std::string home = fixture.homePath();
    Strings flatpakCalls;
    Strings trashed;
};

TEST_F(LinuxUninstallTest, EachKindLeavesItsOwnWayAndTheSystemsAppsNever) {
    const std::string notes = at(".local/share/flatpak/app/org.example.Notes");
    const std::string image = at("Applications/Cursor-1.2.3-x86_64.AppImage");
    const std::string system = fixture.path("system/applications/org.gnome.TextEditor.desktop");
    const std::string inkscape = fixture.path("var-flatpak/app/org.inkscape.Inkscape");
    const AppRemover remover(guard(), trash(), {}, fakeFlatpak({"org.example.Notes"}));
    const std::vector<InstalledApp> apps{
        app(AppKind::appImage, image),
        app(AppKind::flatpak, notes),
        app(AppKind::systemPackage, system),
        app(AppKind::systemFlatpak, inkscape),
        app(AppKind::snap, fixture.path("system/applications/snappy_snappy.desktop")),
        app(AppKind::appImage, at("Applications/linked.AppImage")),
        app(AppKind::program, at(".ssh/id_ed25519")),
        app(AppKind::program, "/usr/bin/gnome-text-editor"),
        app(AppKind::flatpak, at(".var/app/org.example.Notes")),
        app(AppKind::flatpak, at("Applications")),
    };
    const auto report = remover.uninstall(apps, pinned(apps));
    EXPECT_EQ(report.removed, 2);
    EXPECT_EQ(report.failures, (std::vector<Failure>{
        {system, "Installed by the system's package manager. Remove it there."},
        {inkscape, "Installed with Flatpak for every user. Remove it with Flatpak."},
        {fixture.path("system/applications/snappy_snappy.desktop"), "Installed as a Snap. Remove it with snap."},
        {at("Applications/linked.AppImage"), "not a single file, or a symbolic link"},
        {at(".ssh/id_ed25519"), "protected folder .ssh"},
        {"/usr/bin/gnome-text-editor", "outside the home folder"},
        {at(".var/app/org.example.Notes"), "not a Flatpak of your own"},
        {at("Applications"), "top-level folder in the home folder"},
    }));
    EXPECT_EQ(trashed, Strings{image});
    EXPECT_EQ(flatpakCalls, Strings{"org.example.Notes in " + at(".local/share/flatpak/app")});
    EXPECT_FALSE(test::exists(notes));
    EXPECT_TRUE(test::exists(system));
    EXPECT_TRUE(test::exists(inkscape));
}

TEST_F(LinuxUninstallTest, AnUnpackedProgramLeavesAsItsWholeFolder) {
    fixture.temp.file("home/opt/toolbox/lib/libtool.so", 50 << 10);
    fixture.temp.symlink("home/opt/linked", at("opt/toolbox"));
    const std::string program = at("opt/toolbox/bin/toolbox");
    InstalledApp whole = app(AppKind::program, program), viaLink = whole, top = whole;
    whole.folder = at("opt/toolbox");
    viaLink.folder = at("opt/linked");
    top.folder = at("opt");
    const auto report = AppRemover(guard(), trash(), {}, {}).uninstall({viaLink, top, whole}, pinned({viaLink, top, whole}));
    EXPECT_EQ(report.removed, 1);
    EXPECT_EQ(report.failures, (std::vector<Failure>{{program, "not a folder, or a symbolic link"},
                                                     {program, "top-level folder in the home folder"}}));
    EXPECT_EQ(trashed, Strings{at("opt/toolbox")});
}

TEST_F(LinuxUninstallTest, AFlatpakCountsAsGoneOnlyWhenItsFolderIs) {
    const std::string notes = at(".local/share/flatpak/app/org.example.Notes");
    const InstalledApp flatpak = app(AppKind::flatpak, notes);
    EXPECT_EQ(AppRemover(guard(), trash(), {}, fakeFlatpak({}, "error: app is running")).uninstall({flatpak}, {}),
              (CleanReport{0, {{notes, "error: app is running"}}}));
    EXPECT_EQ(AppRemover(guard(), trash(), {}, fakeFlatpak({})).uninstall({flatpak}, {}),
              (CleanReport{0, {{notes, "flatpak did not uninstall it"}}}));
    EXPECT_EQ(AppRemover(guard(), trash(), {}, fakeFlatpak({"org.example.Notes"}, "warning")).uninstall({flatpak}, {}),
              (CleanReport{1, {}}));
    // Uninstalled already, by another Tidra: flatpak is not asked and nothing counts as removed.
    flatpakCalls.clear();
    EXPECT_EQ(AppRemover(guard(), trash(), {}, fakeFlatpak({"org.example.Notes"})).uninstall({flatpak}, {}),
              (CleanReport{0, {{notes, "not there any more"}}}));
    EXPECT_TRUE(flatpakCalls.empty());
}

TEST_F(LinuxUninstallTest, FlatpakIsAskedForTheUsersInstallationOnly) {
    test::FakeTool tool(fixture.path("flatpak"), test::reply("", 0));
    EXPECT_EQ(AppRemover::flatpakUninstall("org.example.Notes", at(".local/share/flatpak/app"), tool.path()), std::nullopt);
    EXPECT_EQ(tool.arguments(), (Strings{"uninstall", "--user", "--noninteractive", "org.example.Notes"}));
    EXPECT_EQ(tool.environment().at("FLATPAK_USER_DIR"), at(".local/share/flatpak"));

    test::FakeTool failing(fixture.path("failing"), test::reply("", 1, "  error: No such ref\n"));
    test::FakeTool silent(fixture.path("silent"), test::reply("", 7));
    EXPECT_EQ(AppRemover::flatpakUninstall("a.b.c", "/x", failing.path()), "error: No such ref");
    EXPECT_EQ(AppRemover::flatpakUninstall("a.b.c", "/x", silent.path()), "exit code 7");
    EXPECT_EQ(AppRemover::flatpakUninstall("a.b.c", "/x", fixture.path("missing")), "flatpak could not be started");
}

TEST_F(LinuxUninstallTest, FootprintsAreFoundAtTheXdgPlacesButNeverInSharedOrSecretOnes) {
    fixture.temp.file("home/.local/state/Cursor/log", 10);
    fixture.temp.file("home/.local/share/org.example.Notes.extra/x", 10);
    EXPECT_EQ(AppFootprint::paths("cursor", std::string("Cursor"), home, false, {}),
              (Strings{at(".cache/cursor"), at(".config/Cursor"), at(".local/state/Cursor")}));
    EXPECT_EQ(AppFootprint::paths("org.example.Notes", std::string("Notes"), home, false, {}),
              (Strings{at(".config/org.example.Notes"), at(".local/share/org.example.Notes.extra"),
                       at(".var/app/org.example.Notes")}));
    for (const char* name : {"keyrings", "Applications", "autostart", "flatpak"})
        EXPECT_EQ(AppFootprint::paths("x", std::string(name), home, false, {}), Strings{}) << name;
}

// The desktop's four folders are searched where its variables put them for the user's own
// home: an absolute value moves a folder, an unset or relative one leaves the default. What
// was found by name in the moved settings or state folder is a guess, as at the defaults;
// in the moved cache folder it is not.
TEST_F(LinuxUninstallTest, FootprintsFollowTheDesktopsFolders) {
    for (const char* folder : {".config", ".cache", ".local/share", ".local/state", "xdg/config", "xdg/cache",
                               "xdg/share", "xdg/state"}) {
        fixture.temp.file("home/" + std::string(folder) + "/org.example.Clock/x", 10);
        fixture.temp.file("home/" + std::string(folder) + "/Clocky/x", 10);
    }
    const test::ScopedVariable user("HOME", home);
    const Strings defaults{at(".cache/Clocky"), at(".cache/org.example.Clock"), at(".config/Clocky"),
                           at(".config/org.example.Clock"), at(".local/share/Clocky"),
                           at(".local/share/org.example.Clock"), at(".local/state/Clocky"),
                           at(".local/state/org.example.Clock")};
    const struct {
        const char* what;
        std::optional<std::string> folders;
        Strings expected;
        Strings guesses;
    } cases[] = {
        {"moved", at("xdg"),
         {at("xdg/cache/Clocky"), at("xdg/cache/org.example.Clock"), at("xdg/config/Clocky"),
          at("xdg/config/org.example.Clock"), at("xdg/share/Clocky"), at("xdg/share/org.example.Clock"),
          at("xdg/state/Clocky"), at("xdg/state/org.example.Clock")},
         {at("xdg/config/Clocky"), at("xdg/share/Clocky"), at("xdg/state/Clocky")}},
        {"unset", std::nullopt, defaults, {at(".config/Clocky"), at(".local/share/Clocky"), at(".local/state/Clocky")}},
        {"relative", "xdg", defaults, {at(".config/Clocky"), at(".local/share/Clocky"), at(".local/state/Clocky")}},
    };
    for (const auto& c : cases) {
        const test::DesktopFolders folders(c.folders);
        const auto found = AppFootprint::paths("org.example.Clock", std::string("Clocky"), home, false, {});
        EXPECT_EQ(found, c.expected) << c.what;
        Strings guesses;
        for (const auto& path : found)
            if (AppFootprint::isSettingsFoundByName(path, "org.example.Clock", home)) guesses.push_back(path);
        EXPECT_EQ(guesses, c.guesses) << c.what;
    }
}

// What the sheet showed moves, or nothing: a shelf exchanged for a link to the person's own
// folder between the sheet and the removal, or another folder put in a program's place, takes
// nothing of the person's along, and no app counts as uninstalled.
TEST_F(LinuxUninstallTest, WhatTookAPartsPlaceAfterTheSheetStays) {
    const struct {
        const char* shelf;
        const char* part;
        AppKind kind;
    } cases[] = {
        {"Tools", "Tools/mytool", AppKind::program},
        {"Applications", "Applications/Cursor-1.2.3-x86_64.AppImage", AppKind::appImage},
        {".config", ".config/Cursor", AppKind::bundle}, // a leftover
    };
    fixture.temp.text("home/Tools/mytool/bin/mytool", "#!/bin/sh\n");
    giveHomeToNobody();
    const std::string answer = test::runAsNobody([&] {
        const PathGuard guardian(home, home + "/Applications", "");
        const AppRemover remover(guardian);
        std::string out;
        for (const auto& c : cases) {
            // The person's folder holds an entry of the same name, and one never shown.
            const std::string name = fs::path(c.part).filename().string();
            const std::string mine = std::string("home/Documents/important/") + name;
            fixture.temp.text(c.kind == AppKind::appImage ? mine : mine + "/notes", "mine");
            fixture.temp.text("home/Documents/important/swp", "mine");
            const std::string important = at("Documents/important");
            const std::string part = at(c.part);
            const auto pin = AppPins::read(guardian.home(), part);
            // Between the sheet and the removal the shelf becomes a link to the person's folder.
            fs::rename(at(c.shelf), at(std::string(c.shelf) + ".moved"));
            fs::create_directory_symlink(important, at(c.shelf));
            InstalledApp app{part, "App", "x.y.z", std::nullopt, std::nullopt, false, c.kind};
            if (c.kind == AppKind::program) app = {part + "/bin/mytool", "App", "x.y.z", {}, {}, false, c.kind, {}, {}, part};
            const auto report = c.kind == AppKind::bundle
                                    ? CleanReport{0, {{part, remover.trashLeftover(part, pin).reason}}}
                                    : remover.uninstall({app}, {{part, pin}});
            out += std::string(c.shelf) + ": " + std::to_string(report.removed);
            for (const auto& failure : report.failures) out += " " + failure.reason;
            out += test::exists(important + "/" + name) && test::exists(important + "/swp") &&
                           !test::exists(at(".local/share/Trash/files"))
                       ? " kept;"
                       : " TAKEN;";
            fs::remove(at(c.shelf));
            fs::rename(at(std::string(c.shelf) + ".moved"), at(c.shelf));
        }
        return out;
    });
    EXPECT_EQ(answer, "Tools: 0 has changed since the scan kept;"
                      "Applications: 0 has changed since the scan kept;"
                      ".config: 0 has changed since the scan kept;");
}

// Another entry put in the part's place in the very moment of the move goes back where it
// stood, without its record in the Trash.
TEST_F(LinuxUninstallTest, AnEntryTheTrashTookInAPinnedOnesPlaceGoesBack) {
    const std::string tool = at("Tools/mytool");
    fixture.temp.text("home/Tools/mytool/bin/mytool", "#!/bin/sh\n");
    fixture.temp.text("home/Documents/important/notes", "mine");
    const PathGuard guardian(home, home + "/Applications", "");
    const auto pin = AppPins::read(guardian.home(), tool);
    const AppRemover remover(guardian, [&](const std::string& path, std::string& trashed) {
        fs::rename(path, at("Tools/mytool.elsewhere"));
        fs::rename(at("Documents/important"), path);
        return sys::Trash::move(path, guardian.home(), trashed);
    });
    InstalledApp app{tool + "/bin/mytool", "MyTool", "mytool", {}, {}, false, AppKind::program, {}, {}, tool};
    EXPECT_EQ(remover.uninstall({app}, {{tool, pin}}), (CleanReport{0, {{app.path, "has changed since the scan"}}}));
    EXPECT_EQ(test::readFile(tool + "/notes"), "mine");
    EXPECT_TRUE(fs::is_empty(at(".local/share/Trash/files")));
    EXPECT_TRUE(fs::is_empty(at(".local/share/Trash/info")));
}

// The sheet showed a program's folder as the program's alone; whatever is written into it
// after that may be the person's, so the folder stays whole, the program with it, and the
// failure says what changed. So does an AppImage updated in place since the sheet. A folder
// nobody touched still leaves whole.
TEST_F(LinuxUninstallTest, WhatIsWrittenIntoAnAppSinceTheSheetStaysWithIt) {
    const std::string tool = at("Tools/mytool");
    const std::string image = at("Applications/Cursor-1.2.3-x86_64.AppImage");
    const struct {
        const char* title;
        std::function<void()> change;
        bool appImage;
        const char* failure; // nothing when it leaves
    } cases[] = {
        {"nothing changed", [] {}, false, nullptr},
        {"the person's note beside the program", [&] { fixture.temp.text("home/Tools/mytool/notes.txt", "mine"); }, false,
         "~/Tools/mytool stays with the program: notes.txt in it changed since the scan"},
        {"a note one folder deeper", [&] { fixture.temp.text("home/Tools/mytool/lib/notes.txt", "mine"); }, false,
         "~/Tools/mytool stays with the program: lib/notes.txt in it changed since the scan"},
        {"a part of it rewritten", [&] { fixture.temp.text("home/Tools/mytool/lib/libmytool.so", "rebuilt"); }, false,
         "~/Tools/mytool stays with the program: lib/libmytool.so in it changed since the scan"},
        {"a part of it taken away", [&] { fs::remove(at("Tools/mytool/lib/libmytool.so")); }, false,
         "~/Tools/mytool stays with the program: lib in it changed since the scan"},
        {"a file moved in from elsewhere", [&] { fs::rename(at("Documents/moved.txt"), at("Tools/mytool/moved.txt")); }, false,
         "~/Tools/mytool stays with the program: moved.txt in it changed since the scan"},
        {"an AppImage updated in place", [&] { fixture.temp.text("home/Applications/Cursor-1.2.3-x86_64.AppImage", test::appImageHead() + "1.2.4"); },
         true, "has changed since the scan"},
        {"an AppImage replaced by its update", [&] {
             fixture.temp.text("home/Applications/.update", test::appImageHead() + "1.2.4");
             fs::rename(at("Applications/.update"), image);
         },
         true, "has changed since the scan"},
    };
    for (const auto& c : cases) {
        fixture.temp.text("home/Tools/mytool/bin/mytool", "#!/bin/sh\n");
        fixture.temp.text("home/Tools/mytool/lib/libmytool.so", "lib");
        fixture.temp.text("home/Documents/moved.txt", "mine");
        const PathGuard guardian(home, home + "/Applications", "");
        InstalledApp app{tool + "/bin/mytool", "MyTool", "mytool", {}, {}, false, AppKind::program, {}, {}, tool};
        if (c.appImage) app = {image, "Cursor", "cursor", {}, {}, false, AppKind::appImage};
        const auto pins = pinned({app});
        c.change();
        const auto report = AppRemover(guardian).uninstall({app}, pins);
        if (!c.failure) {
            EXPECT_EQ(report, (CleanReport{1, {}})) << c.title;
            EXPECT_FALSE(test::exists(tool)) << c.title;
        } else {
            EXPECT_EQ(report, (CleanReport{0, {{app.path, c.failure}}})) << c.title;
            EXPECT_TRUE(test::exists(app.mainPath())) << c.title;
            EXPECT_FALSE(test::exists(at(".local/share/Trash/files/mytool"))) << c.title;
        }
        fs::remove_all(at(".local/share/Trash"));
        fs::remove_all(tool);
    }
}

// A note written in the very moment the folder moves is found where it landed, and the folder
// goes back where it stood, note and all, without its record in the Trash.
TEST_F(LinuxUninstallTest, ANoteWrittenAsTheFolderMovesBringsItBack) {
    const std::string tool = at("Tools/mytool");
    fixture.temp.text("home/Tools/mytool/bin/mytool", "#!/bin/sh\n");
    fixture.temp.text("home/Tools/mytool/share/doc", "doc");
    const PathGuard guardian(home, home + "/Applications", "");
    InstalledApp app{tool + "/bin/mytool", "MyTool", "mytool", {}, {}, false, AppKind::program, {}, {}, tool};
    const auto pins = pinned({app});
    const AppRemover remover(guardian, [&](const std::string& path, std::string& trashed) {
        fixture.temp.text("home/Tools/mytool/share/notes.txt", "mine");
        return sys::Trash::move(path, guardian.home(), trashed);
    });
    EXPECT_EQ(remover.uninstall({app}, pins),
              (CleanReport{0, {{app.path, "~/Tools/mytool stays with the program: share/notes.txt in it changed since the scan"}}}));
    EXPECT_EQ(test::readFile(tool + "/share/notes.txt"), "mine");
    EXPECT_TRUE(fs::is_empty(at(".local/share/Trash/files")));
    EXPECT_TRUE(fs::is_empty(at(".local/share/Trash/info")));
}

// A leftover folder moves whole too: what the program or the person wrote into it after the
// sheet would go unseen, so all of it stays and the failure says what changed; a note written
// in the very moment of the move brings it back from the Trash. Untouched, it leaves whole.
TEST_F(LinuxUninstallTest, WhatIsWrittenIntoALeftoverSinceTheSheetStaysWithIt) {
    const std::string cache = at(".cache/mytool");
    const struct {
        const char* title;
        std::function<void()> before; // between the sheet and the removal
        std::function<void()> during; // as the folder moves
        const char* failure;          // nothing when it leaves
    } cases[] = {
        {"nothing changed", [] {}, [] {}, nullptr},
        {"a file written in", [&] { fixture.temp.text("home/.cache/mytool/new.bin", "new"); }, [] {},
         "new.bin in it changed since the scan"},
        {"a file rewritten one folder deeper", [&] { fixture.temp.text("home/.cache/mytool/GPUCache/data_1", "again"); }, [] {},
         "GPUCache/data_1 in it changed since the scan"},
        {"an entry taken away", [&] { fs::remove(at(".cache/mytool/index")); }, [] {}, "it changed since the scan"},
        {"a file written as it moves", [] {}, [&] { fixture.temp.text("home/.cache/mytool/GPUCache/late", "late"); },
         "GPUCache/late in it changed since the scan"},
    };
    for (const auto& c : cases) {
        fixture.temp.text("home/.cache/mytool/index", "index");
        fixture.temp.text("home/.cache/mytool/GPUCache/data_1", "cache");
        const PathGuard guardian(home, home + "/Applications", "");
        const auto pin = AppPins::read(guardian.home(), cache);
        c.before();
        const AppRemover remover(guardian, [&](const std::string& path, std::string& trashed) {
            c.during();
            return sys::Trash::move(path, guardian.home(), trashed);
        });
        const auto outcome = remover.trashLeftover(cache, pin);
        if (!c.failure) {
            EXPECT_EQ(outcome.status, sys::Outcome::Status::done) << c.title << ": " << outcome.reason;
            EXPECT_FALSE(test::exists(cache)) << c.title;
        } else {
            EXPECT_EQ(outcome.reason, c.failure) << c.title;
            EXPECT_TRUE(CleanReport::isChangedSinceScan(outcome.reason)) << c.title;
            EXPECT_TRUE(test::exists(cache + "/GPUCache/data_1")) << c.title;
            for (const char* folder : {".local/share/Trash/files", ".local/share/Trash/info"})
                EXPECT_TRUE(!test::exists(at(folder)) || fs::is_empty(at(folder))) << c.title;
        }
        fs::remove_all(at(".local/share/Trash"));
        fs::remove_all(cache);
    }
}

// A part exchanged, between the sheet and the removal, for another folder of its name on the
// same disk is never handed to the Trash: its folder and its device are the pinned ones, the
// entry is not.
TEST_F(LinuxUninstallTest, APartExchangedOnTheSameDiskIsNeverHandedToTheTrash) {
    const std::string tool = at("Tools/mytool");
    fixture.temp.text("home/Tools/mytool/bin/mytool", "#!/bin/sh\n");
    const auto pin = AppPins::read(guard().home(), tool);
    // The pinned folder stays on the disk, so the new one cannot take its inode.
    fs::rename(tool, at("Tools/mytool.before"));
    fixture.temp.text("home/Tools/mytool/bin/mytool", "#!/bin/sh\n");
    fixture.temp.text("home/Tools/mytool/notes", "mine");
    struct stat before {}, now {};
    ASSERT_EQ(::stat(at("Tools/mytool.before").c_str(), &before), 0);
    ASSERT_EQ(::stat(tool.c_str(), &now), 0);
    ASSERT_EQ(before.st_dev, now.st_dev);
    ASSERT_NE(before.st_ino, now.st_ino);
    const AppRemover remover(guard(), trash());
    const InstalledApp app{tool + "/bin/mytool", "MyTool", "mytool", {}, {}, false, AppKind::program, {}, {}, tool};
    const auto report = remover.uninstall({app}, {{tool, pin}});
    EXPECT_TRUE(trashed.empty()) << trashed.front();
    EXPECT_EQ(report.removed, 0);
    EXPECT_EQ(test::readFile(tool + "/notes"), "mine");
}

// Every entry below `root` (links not followed): its kind, mode, and a file's size and content
// or a link's target.
std::map<std::string, std::string> tree(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        struct stat st {};
        ::lstat(path.c_str(), &st);
        std::string value = std::to_string(st.st_mode) + ":";
        if (S_ISLNK(st.st_mode)) value += fs::read_symlink(path).string();
        else if (S_ISREG(st.st_mode))
            value += std::to_string(st.st_size) + ":" + std::to_string(std::hash<std::string>{}(test::readFile(path)));
        entries[path.substr(root.size())] = value;
    }
    return entries;
}

// `entries` of a tree() of the fixture's root without the home's entries `gone` and what is in them.
std::map<std::string, std::string> without(std::map<std::string, std::string> entries, const Strings& gone) {
    const std::string home = "/home/";
    for (const auto& path : gone)
        std::erase_if(entries, [&](const auto& entry) {
            return entry.first == home + path || entry.first.starts_with(home + path + "/");
        });
    return entries;
}

TEST_F(LinuxUninstallTest, ALiveUninstallAsTheUserLeavesEverythingElseAsItWas) {
    fixture.temp.text("flatpak", "#!/bin/sh\n[ \"$1\" = uninstall ] && rm -rf \"$FLATPAK_USER_DIR/app/$4\"\n"
                                 "[ \"$1\" = list ] && exit 1\nexit 0\n");
    fixture.temp.chmod("flatpak", 0755);
    giveHomeToNobody();
    auto places = fixture.places();
    places.flatpakTool = fixture.path("flatpak");
    const auto before = tree(fixture.root());

    const std::string answer = test::runAsNobody([&] {
        std::vector<InstalledApp> chosen;
        for (const auto& app : LinuxApps::list(places))
            if (app.name == "Cursor" || app.name == "Notes" || app.name == "Text Editor") chosen.push_back(app);
        const PathGuard guardian(home, home + "/Applications", "");
        const auto flatpak = [&](const std::string& id, const std::string& installation) {
            return AppRemover::flatpakUninstall(id, installation, places.flatpakTool);
        };
        const AppRemover remover(guardian, {}, {}, flatpak);
        auto report = remover.uninstall(chosen, pinned(chosen));
        for (const auto& app : chosen) {
            if (app.needsPassword) continue;
            auto leftovers = AppFootprint::paths(app.bundleID, app.name, home, true, {});
            leftovers.insert(leftovers.end(), app.launchers.begin(), app.launchers.end());
            for (const auto& path : leftovers) {
                const auto moved = remover.trashLeftover(path, AppPins::read(guardian.home(), path));
                if (moved.status == sys::Outcome::Status::done) ++report.removed;
                else if (moved.status == sys::Outcome::Status::failed) report.failures.push_back({path, moved.reason});
            }
        }
        std::string out = std::to_string(report.removed);
        for (const auto& failure : report.failures) out += "|" + failure.reason;
        return out;
    });
    EXPECT_EQ(answer, "8|Installed by the system's package manager. Remove it there.");

    const auto expected =
        without(before, {"Applications/Cursor-1.2.3-x86_64.AppImage", ".local/share/applications/cursor.desktop",
                         ".config/autostart/cursor.desktop", ".config/Cursor", ".cache/cursor",
                         ".local/share/flatpak/app/org.example.Notes", ".var/app/org.example.Notes",
                         ".config/org.example.Notes"});
    auto after = without(tree(fixture.root()), {".local/share/Trash"});
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(test::exists(at(".local/share/Trash/files/Cursor-1.2.3-x86_64.AppImage")));
}

// As a person would, through the whole road (list, parts with the sheet's default ticks,
// uninstall, leftovers to the Trash), as an unprivileged user: a program unpacked in ~/opt
// with a link in ~/.local/bin, nvim.appimage beside the system's nvim, and an old Tidra
// AppImage. Only the apps' own parts leave; the settings found by name alone stay, as the
// sheet says by leaving them unticked.
TEST_F(LinuxUninstallTest, ALiveUninstallTakesAllOfEachAppAndNothingElse) {
    fixture.temp.text("home/opt/mytool/bin/mytool", "#!/bin/sh\n");
    fixture.temp.chmod("home/opt/mytool/bin/mytool", 0755);
    fixture.temp.file("home/opt/mytool/lib/libmytool.so", 50 << 10);
    fixture.temp.text("home/.local/share/applications/mytool.desktop",
                      "[Desktop Entry]\nType=Application\nName=MyTool\nExec=" + at("opt/mytool/bin/mytool") + "\n");
    fixture.temp.symlink("home/.local/bin/mytool", at("opt/mytool/bin/mytool"));
    fixture.temp.file("home/.config/MyTool/settings.json", 100);
    fixture.temp.file("home/.cache/MyTool/index", 100);
    fs::remove(at(".local/share/applications/nvim.desktop"));
    fixture.temp.file("home/.config/nvim/init.lua", 100);
    fixture.temp.file("home/.cache/nvim/luac", 100);
    fixture.temp.text("usr/bin/nvim", "#!/bin/sh\n");
    fixture.temp.chmod("usr/bin/nvim", 0755);
    fixture.temp.text("home/Downloads/Tidra-0.9.AppImage", test::appImageHead() + "old");
    fixture.temp.chmod("home/Downloads/Tidra-0.9.AppImage", 0755);
    fixture.temp.file("home/.config/Tidra/Tidra.conf", 100);
    fixture.temp.file("home/.local/share/Tidra/history.json", 100);
    giveHomeToNobody();
    const auto places = fixture.places();
    const Strings commands{fixture.path("usr/bin"), at(".local/bin"), at("bin")};
    const auto before = tree(fixture.root());

    const std::string answer = test::runAsNobody([&] {
        const auto listed = LinuxApps::list(places);
        std::vector<InstalledApp> chosen;
        for (const auto& app : listed)
            if (app.name == "MyTool" || app.name == "nvim" || app.name == "Tidra") chosen.push_back(app);
        // The sheet shows the parts, pinned, before anything moves.
        const PathGuard guardian(home, home + "/Applications", "");
        auto shown = sheet(chosen, listed, commands, guardian);
        const auto& ticked = shown.ticked;
        auto& pins = shown.pins;
        const AppRemover remover(guardian);
        auto report = remover.uninstall(chosen, pins);
        for (const auto& parts : ticked)
            for (const auto& path : parts) {
                const auto moved = remover.trashLeftover(path, pins.at(path));
                if (moved.status == sys::Outcome::Status::done) ++report.removed;
                else if (moved.status == sys::Outcome::Status::failed) report.failures.push_back({path, moved.reason});
            }
        std::string out = std::to_string(chosen.size()) + " apps, " + std::to_string(report.removed) + " moved";
        for (const auto& failure : report.failures) out += "|" + failure.path + ": " + failure.reason;
        return out;
    });
    EXPECT_EQ(answer, "3 apps, 7 moved");

    const auto expected =
        without(before, {"opt/mytool", ".local/share/applications/mytool.desktop", ".local/bin/mytool", ".cache/MyTool",
                         "Apps/nvim.appimage", ".local/bin/nvim", "Downloads/Tidra-0.9.AppImage"});
    auto after = without(tree(fixture.root()), {".local/share/Trash"});
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(test::exists(at(".local/share/Trash/files/mytool/lib/libmytool.so")));
}

// As a person would whose desktop keeps its folders elsewhere in the home ($XDG_CONFIG_HOME,
// $XDG_CACHE_HOME, $XDG_DATA_HOME and $XDG_STATE_HOME set), as an unprivileged user, through the
// whole road: the app's entry, cache and state found by name in the moved folders are on the
// sheet (settings and state found by name alone unticked), and only what was ticked leaves; the
// same names at the default places, which the desktop no longer uses, stay, as does everything
// else, byte for byte.
TEST_F(LinuxUninstallTest, AnUninstallWithTheDesktopsFoldersMovedTakesOnlyTheAppsOwn) {
    fixture.temp.text("home/opt/mytool/bin/mytool", "#!/bin/sh\n");
    fixture.temp.chmod("home/opt/mytool/bin/mytool", 0755);
    fixture.temp.text("home/dot/share/applications/mytool.desktop",
                      "[Desktop Entry]\nType=Application\nName=MyTool\nExec=" + at("opt/mytool/bin/mytool") + "\n");
    for (const char* folder : {"dot/config", "dot/cache", "dot/share", "dot/state", ".config", ".cache", ".local/share",
                               ".local/state"})
        fixture.temp.file("home/" + std::string(folder) + "/MyTool/data", 100);
    fixture.temp.file("home/dot/share/keyrings/login.keyring", 100);
    giveHomeToNobody();
    const test::ScopedVariable user("HOME", home);
    const test::DesktopFolders folders(at("dot"));
    const auto places = fixture.places();
    const auto before = tree(fixture.root());

    const std::string answer = test::runAsNobody([&] {
        const auto listed = LinuxApps::list(places);
        std::vector<InstalledApp> chosen;
        for (const auto& app : listed)
            if (app.name == "MyTool") chosen.push_back(app);
        const PathGuard guardian(home, home + "/Applications", "");
        auto shown = sheet(chosen, listed, {}, guardian);
        const AppRemover remover(guardian);
        auto report = remover.uninstall(chosen, shown.pins);
        std::string out = std::to_string(chosen.size()) + " apps, ticked";
        for (const auto& parts : shown.ticked)
            for (const auto& path : parts) {
                out += " " + path.substr(home.size() + 1);
                const auto moved = remover.trashLeftover(path, shown.pins.at(path));
                if (moved.status == sys::Outcome::Status::done) ++report.removed;
                else if (moved.status == sys::Outcome::Status::failed) report.failures.push_back({path, moved.reason});
            }
        out += ", " + std::to_string(report.removed) + " moved";
        for (const auto& failure : report.failures) out += "|" + failure.path + ": " + failure.reason;
        return out;
    });
    EXPECT_EQ(answer, "1 apps, ticked dot/cache/MyTool dot/share/applications/mytool.desktop, 3 moved");

    const auto expected = without(before, {"opt/mytool", "dot/share/applications/mytool.desktop", "dot/cache/MyTool"});
    auto after = without(tree(fixture.root()), {"dot/share/Trash"});
    EXPECT_EQ(after, expected);
    EXPECT_TRUE(test::exists(at("dot/share/Trash/files/MyTool/data")));
}

// As a person would, in a developer's home, as an unprivileged user: every program is listed,
// shown on the sheet with its parts pinned, and uninstalled with the sheet's ticks. Programs
// unpacked with few files beside the person's newer notes, scripts and clips go as their file
// alone and their folders stay; a release unpacked whole goes whole; a tool built in its
// checkout leaves the checkout; a folder written into and an AppImage updated after the sheet
// stay whole. Everything that is not the programs' own is byte for byte what it was.
TEST_F(LinuxUninstallTest, AnUninstallInADevelopersHomeTakesOnlyWhatIsThePrograms) {
    const auto now = std::chrono::system_clock::now();
    const auto daysAgo = [&](int days) { return now - std::chrono::hours(24 * days); };
    const auto program = [&](const std::string& relative, const std::string& name, int age) {
        fixture.temp.text("home/" + relative, "#!/bin/sh\n");
        fixture.temp.chmod("home/" + relative, 0755);
        fixture.temp.setModified("home/" + relative, daysAgo(age));
        fixture.temp.text("home/.local/share/applications/" + name + ".desktop",
                          "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + at(relative) + "\n");
    };
    const auto file = [&](const std::string& relative, std::int64_t bytes, int age) {
        fixture.temp.file("home/" + relative, bytes);
        fixture.temp.setModified("home/" + relative, daysAgo(age));
    };
    // A tool unpacked a month ago with the person's notes beside it.
    program("Tools/mytool-1.2/bin/mytool", "mytool", 30);
    file("Tools/mytool-1.2/lib/libmytool.so", 2 << 20, 30);
    file("Tools/mytool-1.2/notes.txt", 2000, 0);
    // A program of two files, outnumbered by the person's scripts and clips of this week.
    program("Tools/clipper-2.0/clipper", "clipper", 200);
    file("Tools/clipper-2.0/libclip.so", 100 << 10, 200);
    file("Tools/clipper-2.0/cut.sh", 300, 3);
    file("Tools/clipper-2.0/join.sh", 300, 2);
    file("Tools/clipper-2.0/clips/a.mp4", 300 << 10, 1);
    file("Tools/clipper-2.0/clips/b.mp4", 300 << 10, 1);
    // A release unpacked whole, its files at their build dates and one kept from long before.
    program("opt/release-9/bin/release", "release", 40);
    file("opt/release-9/lib/librelease.so", 1 << 20, 40);
    file("opt/release-9/LICENSE", 1000, 2000);
    // A release nobody wrote into before the sheet, but someone did after it.
    program("opt/other-3/bin/other", "other", 40);
    file("opt/other-3/lib/libother.so", 1 << 20, 40);
    // A tool built in its checkout.
    program("src/builder/build/builder", "builder", 0);
    fixture.temp.text("home/src/builder/Makefile", "all:\n");
    fixture.temp.dir("home/src/builder/.git");
    // The person's own work and settings all around.
    fixture.temp.text("home/Documents/report.md", "mine");
    fixture.temp.text("home/projects/web/package.json", "{}");
    fixture.temp.file("home/projects/web/node_modules/x/index.js", 100);
    fixture.temp.text("home/.config/mytool/settings.json", "{}");
    fixture.temp.file("home/.cache/clipper/thumbs", 100);
    giveHomeToNobody();
    const auto places = fixture.places();
    const Strings commands{at(".local/bin"), at("bin")};
    const auto before = tree(fixture.root());

    const std::string answer = test::runAsNobody([&] {
        const auto listed = LinuxApps::list(places);
        std::vector<InstalledApp> chosen;
        for (const auto& app : listed)
            if (app.kind == AppKind::program || app.name == "Cursor") chosen.push_back(app);
        const PathGuard guardian(home, home + "/Applications", "");
        auto shown = sheet(chosen, listed, commands, guardian);
        const auto& ticked = shown.ticked;
        auto& pins = shown.pins;
        // After the sheet: a note in a folder shown as the program's, an AppImage updated.
        std::ofstream(at("opt/other-3/notes.txt")) << "mine";
        std::ofstream(at("Applications/Cursor-1.2.3-x86_64.AppImage"), std::ios::app) << "1.2.4";
        const AppRemover remover(guardian);
        const auto report = remover.uninstall(chosen, pins);
        std::string out;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            const auto& app = chosen[i];
            out += app.name + ": " + (app.folder.empty() ? "file" : "whole");
            if (!app.remains.empty()) out += ", " + app.remains.substr(home.size() + 1) + " stays (" + app.whyRemains + ")";
            const auto failed = std::find_if(report.failures.begin(), report.failures.end(),
                                             [&](const Failure& failure) { return failure.path == app.path; });
            if (failed != report.failures.end()) {
                out += ", stayed: " + failed->reason + "\n";
                continue;
            }
            for (const auto& path : ticked[i])
                if (remover.trashLeftover(path, pins.at(path)).status == sys::Outcome::Status::failed) out += ", " + path + " stayed";
            out += "\n";
        }
        return out;
    });
    EXPECT_EQ(answer,
              "builder: file, src/builder stays (it holds .git, a mark of your own work)\n"
              "clipper: file, Tools/clipper-2.0 stays (it holds clips/a.mp4 and 3 more files newer than the program, "
              "which may be yours)\n"
              "Cursor: file, stayed: has changed since the scan\n"
              "mytool: file, Tools/mytool-1.2 stays (it holds notes.txt newer than the program, which may be yours)\n"
              "other: whole, stayed: ~/opt/other-3 stays with the program: notes.txt in it changed since the scan\n"
              "release: whole\n"
              "Toolbox: whole\n");

    auto expected = without(before, {"Tools/mytool-1.2/bin/mytool", ".local/share/applications/mytool.desktop",
                                     "Tools/clipper-2.0/clipper", ".local/share/applications/clipper.desktop",
                                     ".cache/clipper", "opt/release-9", ".local/share/applications/release.desktop",
                                     "src/builder/build/builder", ".local/share/applications/builder.desktop",
                                     "opt/toolbox", ".local/share/applications/toolbox.desktop"});
    auto after = without(tree(fixture.root()), {".local/share/Trash"});
    // What was written after the sheet is the person's, and stays as they wrote it.
    const std::string h = "/home/";
    for (const char* written : {"opt/other-3/notes.txt", "Applications/Cursor-1.2.3-x86_64.AppImage"}) {
        EXPECT_TRUE(after.contains(h + written)) << written;
        expected[h + written] = after[h + written];
    }
    EXPECT_EQ(after, expected);
}

} // namespace
} // namespace tidra
