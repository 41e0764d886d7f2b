/*
 * Tests LinuxApps::list, which gathers a home's AppImages, unpacked programs, Flatpaks, snaps and
 * system packages into InstalledApp entries from the folders that LinuxAppPlaces names. It also
 * tests the helpers that read an Exec line, check a Flatpak id and tell an AppImage by its magic.
 * Most tests use the LinuxAppsHome fixture and print each entry with row() as one pipe-separated
 * line, so whole lists compare at once. A Runner stands in for running flatpak: noTool answers
 * nothing, while FakeTool records the arguments and environment of a real run.
 */
#include "apps/FlatpakApps.h"
#include "apps/LinuxApps.h"

#include "support/FakeTool.h"
#include "support/LinuxAppsHome.h"

#include <gtest/gtest.h>

namespace tidra {
namespace {

using Strings = std::vector<std::string>;

// What a row shows, in one line for readable expectations.
std::string row(const InstalledApp& app, const std::string& home) {
    // Indexed by AppKind's integer value, so this order must follow the enum's declaration order.
    static const char* kinds[] = {"bundle", "appImage", "program", "flatpak", "systemFlatpak", "snap", "systemPackage"};
    // Shows paths under the home with "~": home + "/Apps/x" becomes "~/Apps/x".
    std::string path = app.path.starts_with(home) ? "~" + app.path.substr(home.size()) : app.path;
    std::string line = app.name + "|" + kinds[static_cast<int>(app.kind)] + "|" + app.version.value_or("-") + "|" +
                       (app.needsPassword ? "locked" : "free") + "|" + path;
    // Keeps each launcher's last two components: the inner rfind finds the final slash, and the
    // outer one finds the slash before it. So ".../share/applications/cursor.desktop" prints as
    // "applications/cursor.desktop".
    for (const auto& launcher : app.launchers) line += "|+" + launcher.substr(launcher.rfind('/', launcher.rfind('/') - 1) + 1);
    const auto tilde = [&](const std::string& p) { return p.starts_with(home) ? "~" + p.substr(home.size()) : p; };
    // "whole" marks a folder that leaves with the program, and "stays" marks one kept beside it;
    // an entry with neither adds nothing.
    if (!app.folder.empty()) line += "|whole " + tilde(app.folder);
    if (!app.remains.empty()) line += "|stays " + tilde(app.remains);
    return line;
}

Strings rows(const std::vector<InstalledApp>& apps, const std::string& home) {
    Strings out;
    for (const auto& app : apps) out.push_back(row(app, home));
    return out;
}

// A runner for a machine without flatpak.
const LinuxApps::Runner noTool = [](const std::string&, const Strings&, const std::map<std::string, std::string>&,
                                    std::chrono::milliseconds) { return std::optional<Shell::Output>(); };

class LinuxAppsTest : public ::testing::Test {
protected:
    test::LinuxAppsHome fixture;
    // Initialised after fixture because it is declared after it.
    std::string home = fixture.homePath();
};

TEST_F(LinuxAppsTest, ListsWhatTheUserInstalledAndTheSystemsAppsLocked) {
    // Expected rows come back ordered by name, so apps[4] is Notes and apps[5] is Obsidian. Those
    // indices depend on that order.
    const auto apps = LinuxApps::list(fixture.places(), {}, noTool);
    EXPECT_EQ(rows(apps, home), (Strings{
        "Cursor|appImage|1.2.3|free|~/Applications/Cursor-1.2.3-x86_64.AppImage|+applications/cursor.desktop|+autostart/cursor.desktop",
        "Etcher|appImage|2.0|free|~/Tools/etcher.AppImage|+applications/etcher.desktop",
        "Inkscape|systemFlatpak|-|locked|" + fixture.root() + "/var-flatpak/app/org.inkscape.Inkscape",
        "Neovim|appImage|-|free|~/Apps/nvim.appimage|+applications/nvim.desktop",
        "Notes|flatpak|4.5|free|~/.local/share/flatpak/app/org.example.Notes",
        "Obsidian|appImage|1.5.12|free|~/Downloads/Obsidian-1.5.12.AppImage",
        "Snappy|snap|-|locked|" + fixture.root() + "/system/applications/snappy_snappy.desktop",
        "Text Editor|systemPackage|-|locked|" + fixture.root() + "/system/applications/org.gnome.TextEditor.desktop",
        "Toolbox|program|-|free|~/opt/toolbox/bin/toolbox|+applications/toolbox.desktop|whole ~/opt/toolbox",
    }));
    EXPECT_EQ(apps[0].icon, "cursor");
    EXPECT_EQ(apps[0].bundleID, "cursor");
    EXPECT_EQ(apps[4].icon, home + "/.local/share/flatpak/app/org.example.Notes/current/active/export/share/icons/"
                                   "hicolor/128x128/apps/org.example.Notes.png");
    // Obsidian has no launcher, so its identifier is its file name; Cursor's is "cursor".
    EXPECT_EQ(apps[5].bundleID, "Obsidian-1.5.12.AppImage");
    for (const auto& app : apps) EXPECT_FALSE(app.lastOpened) << app.name;
}

// Browsers save an AppImage where the desktop says downloads go: in French, Téléchargements.
TEST(LinuxAppPlacesTest, AppImagesAreLookedForInEveryDownloadsFolder) {
    test::TempHome home;
    // "$HOME" in the file is read as the home itself, so the French folder is searched, and it
    // comes before the plain Downloads folder.
    home.text(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    const auto h = home.root();
    EXPECT_EQ(LinuxAppPlaces::live(h, false).appImageFolders,
              (Strings{h + "/Applications", h + "/Apps", h + "/.local/bin", h + "/bin", h + "/Téléchargements",
                       h + "/Downloads"}));
}

TEST_F(LinuxAppsTest, LeavesOutExcludedIdentifiersItselfAndTheSystemForAnotherHome) {
    // Clearing the system lists and setting ownProgram to Toolbox's path leaves only user apps.
    // The two excluded ids then remove Cursor and Notes.
    auto places = fixture.places();
    places.systemEntries.clear();
    places.systemFlatpaks.clear();
    places.ownProgram = home + "/opt/toolbox/bin/toolbox";
    const auto apps = LinuxApps::list(places, {"cursor", "org.example.Notes"}, noTool);
    Strings names;
    for (const auto& app : apps) names.push_back(app.name);
    EXPECT_EQ(names, (Strings{"Etcher", "Neovim", "Obsidian"}));
}

// A program unpacked below the home leaves as its whole folder where that folder is plainly
// its own; otherwise the folder stays and says so. A folder named for the program is no proof:
// a checkout the tool was built in, or the person's own files beside it, keep it.
TEST_F(LinuxAppsTest, AnUnpackedProgramIsItsWholeFolderWhenThatIsSafe) {
    // program is written under the home, and expected is the row's tail after the launcher. others
    // are extra files written beside the program. An empty expected means the entry has neither a
    // whole folder nor one that stays.
    const struct {
        const char* program;
        const char* expected;
        Strings others = {};
    } cases[] = {
        {"opt/idea-IC-233.1/bin/idea.sh", "|whole ~/opt/idea-IC-233.1", {"opt/idea-IC-233.1/lib/app.jar"}},
        {".local/opt/VSCode-linux-x64/code", "|whole ~/.local/opt/VSCode-linux-x64",
         {".local/opt/VSCode-linux-x64/resources/app/package.json"}},
        {"Programs/zig-0.11/zig", "|whole ~/Programs/zig-0.11"},
        {"android-studio/bin/studio.sh", "|stays ~/android-studio"}, // the top of the home stays as it is
        {"go/bin/gotool", "|stays ~/go"},                            // a toolchain's folder
        {"opt/suite/bin/helper", "|stays ~/opt/suite"},              // not named for the program
        {"opt/.hidden-tool/tool", "|stays ~/opt/.hidden-tool"},
        {"opt/shared/shared", "|stays ~/opt/shared"},                 // holds another listed app
        {"opt/single", ""},
        {"bin/loose", ""},
        // Named for "doc" only as part of a word.
        {"opt/documents-backup/doc", "|stays ~/opt/documents-backup", {"opt/documents-backup/thesis.pdf"}},
        // Built inside its own checkout.
        {"Programs/mytool-src/build/mytool", "|stays ~/Programs/mytool-src",
         {"Programs/mytool-src/.git/HEAD", "Programs/mytool-src/src/main.c", "Programs/mytool-src/Makefile"}},
        {"Programs/cli-src/bin/cli", "|stays ~/Programs/cli-src", {"Programs/cli-src/Cargo.toml"}},
        // A repository of the person's inside the unpacked folder, or around the shelf.
        {"Tools/fmt/bin/fmt", "|stays ~/Tools/fmt", {"Tools/fmt/scripts/.git/HEAD"}},
        {"software/delta-0.16/delta", "|stays ~/software/delta-0.16", {"software/.git/HEAD"}},
    };
    // Puts an AppImage into opt/shared, so that folder holds another listed app.
    fixture.temp.text("home/opt/shared/Other-1.0.AppImage", test::appImageHead() + "x");
    std::string entries;
    for (const auto& c : cases) {
        fixture.temp.text(std::string("home/") + c.program, "#!/bin/sh\n");
        fixture.temp.chmod(std::string("home/") + c.program, 0755);
        for (const auto& other : c.others) fixture.temp.text("home/" + other, "x");
        const std::string name = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
        fixture.temp.text("home/.local/share/applications/t-" + name + ".desktop",
                          "[Desktop Entry]\nType=Application\nName=T " + name + "\nExec=" + home + "/" + c.program + "\n");
    }
    const auto apps = LinuxApps::list(fixture.places(), {}, noTool);
    for (const auto& c : cases) {
        // Matched by exact path, so each case checks only its own program.
        const auto found = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp& a) { return a.path == home + "/" + c.program; });
        ASSERT_NE(found, apps.end()) << c.program;
        const std::string line = row(*found, home);
        // Eight is the length of ".desktop". Each program has one launcher, so what follows it is
        // just the "whole" or "stays" part.
        EXPECT_EQ(line.substr(line.find(".desktop") + 8), c.expected) << c.program;
    }
}

// Notes and scripts the person keeps beside what they unpacked are newer than the program.
TEST_F(LinuxAppsTest, AFolderHoldingFilesMuchNewerThanTheProgramStays) {
    // The program and its library are dated 90 days back. The notes file is written now, so only
    // mytool's folder holds a much newer file.
    const auto unpacked = std::chrono::system_clock::now() - std::chrono::hours(24 * 90);
    for (const char* tool : {"mytool", "clean"}) {
        const std::string folder = std::string("home/Tools/") + tool;
        fixture.temp.text(folder + "/bin/" + tool, "#!/bin/sh\n");
        fixture.temp.chmod(folder + "/bin/" + tool, 0755);
        fixture.temp.file(folder + "/lib/lib" + tool + ".so", 100);
        fixture.temp.setModified(folder + "/bin/" + tool, unpacked);
        fixture.temp.setModified(folder + "/lib/lib" + tool + ".so", unpacked);
        fixture.temp.text("home/.local/share/applications/" + std::string(tool) + ".desktop",
                          "[Desktop Entry]\nType=Application\nName=" + std::string(tool) + "\nExec=" + home +
                              "/Tools/" + tool + "/bin/" + tool + "\n");
    }
    fixture.temp.text("home/Tools/mytool/notes/ideas.txt", "mine");
    Strings lines;
    for (const auto& app : LinuxApps::list(fixture.places(), {}, noTool))
        if (app.path.find("/Tools/") != std::string::npos && app.kind == AppKind::program)
            lines.push_back(row(app, home).substr(row(app, home).find(".desktop") + 8));
    // clean has nothing newer and leaves whole; mytool's notes keep its folder. The two are
    // ordered by name.
    EXPECT_EQ(lines, (Strings{"|whole ~/Tools/clean", "|stays ~/Tools/mytool"}));
}

// A folder beside the home whose name merely begins with the home's ("/home/al" and
// "/home/alice") is not the home: a program there is not the user's to remove.
TEST_F(LinuxAppsTest, AProgramBesideTheHomeIsNotTheUsers) {
    auto places = fixture.places();
    places.systemEntries.clear();
    places.systemFlatpaks.clear();
    // temp/homeless begins with the same characters as temp/home, so a bare prefix test would
    // wrongly count this program as the user's.
    const std::string beside = fixture.temp.file("homeless/bin/tool");
    fixture.temp.chmod("homeless/bin/tool", 0755);
    fixture.temp.text("home/.local/share/applications/beside.desktop",
                      "[Desktop Entry]\nType=Application\nName=Beside\nExec=" + beside + "\n");
    for (const auto& app : LinuxApps::list(places, {}, noTool)) EXPECT_NE(app.path, beside) << app.name;
}

TEST_F(LinuxAppsTest, FlatpakItselfNamesTheUsersFlatpaksWhenItRuns) {
    // The tool's first line is a header. org.example.Gone has an empty name and version, so its
    // row falls back to "Gone" and "-". Notes Pro's 4.6 replaces the 4.5 that the fixture's folder
    // gives.
    test::FakeTool tool(fixture.path("flatpak"), test::reply("Application ID\tName\tVersion\tSize\n"
                                                             "org.example.Notes\tNotes Pro\t4.6\t12 MB\n"
                                                             "org.example.Gone\t\t\t1 MB\n"));
    auto places = fixture.places();
    places.flatpakTool = tool.path();
    const auto apps = LinuxApps::list(places);
    Strings flatpaks;
    for (const auto& app : apps)
        if (app.kind == AppKind::flatpak) flatpaks.push_back(row(app, home));
    EXPECT_EQ(flatpaks, (Strings{"Gone|flatpak|-|free|~/.local/share/flatpak/app/org.example.Gone",
                                 "Notes Pro|flatpak|4.6|free|~/.local/share/flatpak/app/org.example.Notes"}));
    // list asks for user apps only, with these columns, and points FLATPAK_USER_DIR at the home's
    // own Flatpak folder.
    EXPECT_EQ(tool.arguments(), (Strings{"list", "--user", "--app", "--columns=application,name,version,size"}));
    EXPECT_EQ(tool.environment().at("FLATPAK_USER_DIR"), home + "/.local/share/flatpak");

    // Exiting with status 1, the tool is ignored. Only the app found on disk, Notes under its
    // folder name, is listed, and Gone, which only the tool named, is not.
    test::FakeTool failing(fixture.path("failing"), test::reply("", 1, "error: no"));
    places.flatpakTool = failing.path();
    flatpaks.clear();
    for (const auto& app : LinuxApps::list(places))
        if (app.kind == AppKind::flatpak) flatpaks.push_back(app.name);
    EXPECT_EQ(flatpaks, (Strings{"Notes"}));
}

TEST(LinuxAppsProgram, ReadsTheProgramOfAnExecLine) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/opt/app/bin/app %U", "/opt/app/bin/app"},
        {"\"/home/u/My Apps/tool\" --flag", "/home/u/My Apps/tool"},
        {"env GDK_BACKEND=x11 LANG=C /home/u/bin/tool %f", "/home/u/bin/tool"},
        {"\"/home/u/a \\\"b\\\"\"", "/home/u/a \"b\""},
        {"  code --new-window", "code"},
        {"", ""},
        {"env", ""},
    };
    // Field codes such as %U and %f are dropped, quotes and escaped quotes are undone, and env
    // with its assignments is skipped. A line of only "env", or an empty one, gives "".
    for (const auto& [exec, expected] : cases) EXPECT_EQ(LinuxApps::program(exec), expected) << exec;
}

TEST(FlatpakAppID, FollowsFlatpaksOwnRules) {
    for (const char* id : {"org.example.Notes", "net._86box._86Box", "com.github.a-b.Tool", "a.b.c"})
        EXPECT_TRUE(FlatpakApps::isAppID(id)) << id;
    // Refused: fewer than three parts, an empty part, a slash, a part starting with a digit, a
    // space, and the tool's own header "Application ID".
    for (const char* id : {"", "a.b", "a..b.c", "a.b.", "a.b/c.d", "org.1example.App", "Application ID", "a.b.c d"})
        EXPECT_FALSE(FlatpakApps::isAppID(id)) << id;
    // "a.b." plus 254 characters is 258 characters long and refused, though its parts are well
    // formed.
    EXPECT_FALSE(FlatpakApps::isAppID("a.b." + std::string(254, 'c')));
}

TEST_F(LinuxAppsTest, AnAppImageIsKnownByItsMagicNotItsName) {
    EXPECT_TRUE(LinuxApps::isAppImage(home + "/Applications/Cursor-1.2.3-x86_64.AppImage"));
    // These cases show the magic is read from the file's content, a link is refused even where an
    // image would be, and a folder or a missing path is never an image.
    EXPECT_FALSE(LinuxApps::isAppImage(home + "/Applications/fake.AppImage"));  // ELF without AppImage's mark
    EXPECT_FALSE(LinuxApps::isAppImage(home + "/Applications/linked.AppImage")); // a link is never one
    EXPECT_FALSE(LinuxApps::isAppImage(home + "/Applications"));
    EXPECT_FALSE(LinuxApps::isAppImage(home + "/missing"));
}

} // namespace
} // namespace tidra
