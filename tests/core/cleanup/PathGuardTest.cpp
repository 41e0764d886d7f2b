/*
 * Checks PathGuard's verdicts on deleting and trashing paths and on moving app bundles to the
 * Trash, inside a temporary machine that the fixture builds. Each test compares a verdict's
 * allowed flag and its exact reason text with tables of expected rows. The guard is built from a
 * home folder, a system Applications folder and the path of the running executable. Some tests
 * first set HOME, XDG_DATA_HOME or the desktop-folder variables through scoped helpers, and they
 * build the guard only after that, since the expected reasons depend on those variables. The
 * static normalize and runningExecutable are called directly, while home() and rootOf() are read
 * off a built guard.
 */
#include "cleanup/PathGuard.h"

#include "support/DesktopFolders.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <tuple>

namespace tidra {
namespace {

using namespace std::string_literals;

// The temporary root may itself sit behind a link; expectations use resolved forms.
std::string real(const std::string& path) {
    // realpath writes at most PATH_MAX bytes, so this buffer is the size it needs. A path that
    // does not resolve, such as a missing one, yields an empty string rather than an error.
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? buffer : "";
}

// A fixture machine: the home folder at <root>/home, the system Applications folder at
// <root>/Applications and a tree outside both at <root>/outside.
class PathGuardTest : public ::testing::Test {
protected:
    // outside/Library/Caches/z copies a cache path outside the home, so a link that escapes the
    // home lands on a name that would be allowed inside it.
    PathGuardTest() {
        for (const char* folder : {"home/Projects", "home/Documents", "home/Library/Caches", "home/.ssh",
                                   "outside/sub", "outside/Library/Caches"})
            fs.dir(folder);
        fs.file("home/notes.txt");
        fs.file("outside/Library/Caches/z");
    }

    // Joins relative onto the home folder as plain text, so rows can spell "..", "." and trailing
    // slashes for the guard itself to resolve.
    std::string home(const std::string& relative) const { return fs.path("home/" + relative); }
    // The executable path points where nothing exists, so no row here meets the rule that refuses
    // moving the app itself.
    PathGuard guard() const { return PathGuard(fs.path("home"), fs.path("Applications"), "/nonexistent/tidra"); }

    // The temporary root that every path in these tests is built under.
    test::TempHome fs;
};

// Delete and trash differ. Documents/old may go to the Trash but may not be deleted, while
// Library/Mail and Pictures keep their entries open yet may not be trashed whole. "homeb/x" is
// outside even though its text starts like the home's path. ".." is applied before judging, so
// Library/Caches/.. is judged as the top-level Library.
TEST_F(PathGuardTest, DeleteAndTrashRules) {
    enum Check { del, trash };
    struct Row {
        Check check;
        // Absolute paths are used as given; others are joined to the home by the loop below.
        std::string path;  // relative to the home folder unless absolute
        std::string reason;  // empty: allowed
    };
    // The guard's reason texts, compared in full, so any change in wording breaks these rows.
    const std::string outside = "outside the home folder";
    const std::string topLevel = "top-level folder in the home folder";
    // Rows built with the s suffix keep their NUL inside the std::string. The guard must refuse
    // such a path outright, since the kernel would read only the text before the NUL.
    const Row rows[] = {
        {del, fs.path("home"), outside},
        {del, fs.path("homeb/x"), outside},
        {del, fs.path("outside/sub"), outside},
        {del, ".cursor", ""},
        {del, ".cargo", topLevel},
        {del, "Library", topLevel},
        {del, "Documents", topLevel},
        {del, "Library/Developer", "would remove Library/Developer/Xcode itself"},
        {del, "Library/Caches", "would remove Library/Caches itself"},
        {del, "Library/Caches/com.x", ""},
        {del, "Library/Caches/com.x/", ""},
        {del, "Library/Caches/./com.x", ""},
        {del, "Library/Caches/..", topLevel},
        {del, "Library/Caches/com.x/../../Mail", "protected folder Library/Mail"},
        {del, "Documents/old", "protected folder Documents"},
        {del, "x/../.ssh/config", "protected folder .ssh"},
        {del, "x/../.ssh", topLevel},
        {del, "Library/Keychains/login", "protected folder Library/Keychains"},
        {del, ".local/share/keyrings/login.keyring", "protected folder .local/share/keyrings"},
        {del, ".local/share", "protected folder .local/share/keyrings"},
        {del, ".local/share/Trash", "would remove .local/share/Trash itself"},
        {del, ".local/share/Trash/files/old", ""},
        {del, "Library/Preferences/x.plist", "protected folder Library/Preferences"},
        {trash, "notes.txt", ""},
        {trash, "Projects", topLevel},
        {trash, "Documents", topLevel},
        {trash, "Documents/old", ""},
        {trash, "Library/Mail", "would remove Library/Mail itself"},
        {trash, "Library/Caches", "would remove Library/Caches itself"},
        {trash, "Library/Caches/com.x", ""},
        {trash, "Library/Foo", ""},
        {trash, "Pictures", "would remove Pictures itself"},
        {trash, ".ssh/id", "protected folder .ssh"},
        {trash, ".local/share/Trash", "would remove .local/share/Trash itself"},
        {trash, fs.path("outside/sub"), outside},
        // The kernel would stop at the NUL: the keyring folder itself, the folder above x.
        {del, ".local/share/keyrings\0"s, "holds a NUL byte"},
        {del, "Library/Caches/x/..\0"s, "holds a NUL byte"},
        {trash, ".ssh\0/id"s, "holds a NUL byte"},
        {del, "", "not an absolute path"},
        {trash, "", "not an absolute path"},
    };
    const PathGuard g = guard();
    for (const auto& row : rows) {
        // Rows starting with "/" are taken as they are; every other row is joined to the home
        // folder.
        std::string path = row.path.starts_with("/") ? row.path : home(row.path);
        // Joining an empty row would give a non-empty path, so an empty row is reset to empty here
        // to reach the "not an absolute path" refusal.
        if (row.path.empty()) path.clear();
        // Names the check and full path on any failure, since the table rows carry no labels.
        SCOPED_TRACE((row.check == del ? "delete " : "trash ") + path);
        const auto verdict = row.check == del ? g.checkDelete(path) : g.checkTrash(path);
        // A verdict counts as allowed exactly when the expected reason is empty, so the flag and
        // the text must agree with the row.
        EXPECT_EQ(verdict.isAllowed(), row.reason.empty());
        EXPECT_EQ(verdict.reason(), row.reason);
    }
    // A relative path passed directly, without the loop's joining, is refused as not absolute.
    EXPECT_EQ(g.checkDelete("Library/Caches/x").reason(), "not an absolute path");
}

// A German desktop's folders, one of them below another folder, and two it turned off.
TEST_F(PathGuardTest, KeepsRemovalsOutOfThePersonsFoldersWhereverTheDesktopNamesThem) {
    // Moves Documents to Dokumente and Music to Medien/Musik, and points Desktop and Templates at
    // the home itself, with and without a trailing slash. Medien/other and Projects stay allowed,
    // which shows that a variable naming the home does not protect the whole home.
    fs.text("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                           "XDG_MUSIC_DIR=\"$HOME/Medien/Musik\"\n"
                                           "XDG_DESKTOP_DIR=\"$HOME\"\nXDG_TEMPLATES_DIR=\"$HOME/\"\n");
    // Only Musik is created. Dokumente's row is refused all the same, so a folder the desktop
    // names is protected whether or not it exists.
    fs.dir("home/Medien/Musik");
    enum Check { del, trash };
    // The usual English names Documents and Videos stay protected beside the renamed ones.
    const std::tuple<Check, std::string, std::string> rows[] = {
        {del, "Dokumente/notes.txt", "protected folder Dokumente"},
        {del, "Documents/old", "protected folder Documents"},
        {del, "Videos/clip.mp4", "protected folder Videos"},
        {del, "Medien/Musik/song.ogg", "protected folder Medien/Musik"},
        {del, "Medien/other", ""},
        {trash, "Medien/Musik", "would remove Medien/Musik itself"},
        {trash, "Medien/Musik/song.ogg", ""},
        {del, "Projects/app/node_modules", ""},
    };
    const PathGuard g = guard();
    for (const auto& [check, path, reason] : rows) {
        SCOPED_TRACE((check == del ? "delete " : "trash ") + path);
        // Only the reason is compared here; an empty expected reason stands for an allowed
        // verdict.
        EXPECT_EQ((check == del ? g.checkDelete(home(path)) : g.checkTrash(home(path))).reason(), reason);
    }
}

// normalize follows links in every existing component except the last and applies ".." to the
// folder it has reached, as the kernel would. Components from the first missing one on are handled
// as text, and empty or relative input yields an empty string.
TEST_F(PathGuardTest, NormalizeResolvesAsTheKernelDoes) {
    // a leads to outside/sub, so anything reached through it resolves outside the home.
    fs.symlink("home/a", fs.path("outside/sub"));
    // As the final component this link stays unresolved, with or without a trailing slash. Any
    // path through it resolves to outside/sub.
    fs.symlink("home/Library/Caches/link", fs.path("outside/sub"));
    const std::string h = fs.path("home");
    const std::string o = fs.path("outside");
    const std::string realHome = real(h);
    const std::string realOutside = real(o);
    // For example, home/a/../Library/Caches/z follows a to outside/sub, and ".." then climbs to
    // outside. The result is outside/Library/Caches/z, not the home's own cache file.
    const std::pair<std::string, std::string> rows[] = {
        {"", ""},
        {"relative/x", ""},
        {"/", "/"},
        {h + "/a/../Library/Caches/z", realOutside + "/Library/Caches/z"},
        {h + "/a/x", realOutside + "/sub/x"},
        {h + "/missing/../Projects/x", realHome + "/Projects/x"},
        {h + "/missing/deeper/../y", realHome + "/missing/y"},
        {h + "/Library/Caches/link", realHome + "/Library/Caches/link"},
        {h + "/Library/Caches/link/", realHome + "/Library/Caches/link"},
        {h + "//Projects///x/.", realHome + "/Projects/x"},
        {h + "/Projects/..", realHome},
        {h + "/a/y", realOutside + "/sub/y"},
        {h + "/./a/z", realOutside + "/sub/z"},
        {h + "/Library/Caches/link/x", realOutside + "/sub/x"},
    };
    for (const auto& [path, expected] : rows) EXPECT_EQ(PathGuard::normalize(path), expected) << path;
}

// Links above the final component are judged where they lead: keys leads into .ssh and out leads
// outside the home.
TEST_F(PathGuardTest, LinksAboveAPathAreJudgedWhereTheyLead) {
    fs.symlink("home/a", fs.path("outside/sub"));
    fs.symlink("home/Library/Caches/keys", home(".ssh"));
    fs.symlink("home/Library/Caches/out", fs.path("outside"));
    const PathGuard g = guard();
    // a/.. climbs out of outside/sub, so a cache-looking name that would be allowed in the home is
    // refused.
    EXPECT_EQ(g.checkDelete(home("a/../Library/Caches/z")).reason(), "outside the home folder");
    EXPECT_EQ(g.checkDelete(home("Library/Caches/keys/config")).reason(), "protected folder .ssh");
    EXPECT_EQ(g.checkDelete(home("Library/Caches/out/sub")).reason(), "outside the home folder");
    // The link itself is judged where it stands.
    EXPECT_TRUE(g.checkDelete(home("Library/Caches/keys")).isAllowed());
    EXPECT_TRUE(g.checkDelete(home("Library/Caches/out")).isAllowed());
}

// A home given through a link is resolved when the guard is built. Paths through the link and
// through the real folder then get the same verdicts.
TEST_F(PathGuardTest, HomeReachedThroughALinkIsResolved) {
    fs.symlink("linkedHome", fs.path("home"));
    const PathGuard g(fs.path("linkedHome"), fs.path("Applications"), "");
    // home() reports the resolved folder, not the link the guard was given.
    EXPECT_EQ(g.home(), real(fs.path("home")));
    EXPECT_TRUE(g.checkDelete(fs.path("linkedHome/Library/Caches/x")).isAllowed());
    EXPECT_TRUE(g.checkDelete(home("Library/Caches/x")).isAllowed());
    EXPECT_EQ(g.checkDelete(fs.path("linkedHome/Documents/x")).reason(), "protected folder Documents");
}

// Wherever $XDG_DATA_HOME puts the user's Trash in the home folder, it stays, as it does in its
// usual place; its entries may go.
TEST_F(PathGuardTest, TheUsersTrashStaysWhereverItIs) {
    // Builds a Trash below my/data, a folder that XDG_DATA_HOME names in place of .local/share.
    fs.dir("home/my/data/Trash/files");
    // Both variables are set before guard() is called, as the rules checked below follow them.
    const test::ScopedVariable user("HOME", fs.path("home"));
    const test::ScopedVariable data("XDG_DATA_HOME", real(home("my/data")));
    const auto g = guard();
    EXPECT_EQ(g.checkDelete(home("my/data/Trash")).reason(), "would remove my/data/Trash itself");
    // The data folder itself holds the keyrings, as ~/.local/share does.
    EXPECT_EQ(g.checkTrash(home("my/data")).reason(), "protected folder my/data/keyrings");
    EXPECT_TRUE(g.checkDelete(home("my/data/Trash/files/old")).isAllowed());
}

// The keyrings are never touched wherever $XDG_DATA_HOME puts them, and the desktop's four
// folders themselves stay wherever their variables put them, as at their usual places, where
// the keyrings stay protected whatever the variables say; what is inside them may go. Unset or
// relative variables leave only the usual places.
TEST_F(PathGuardTest, TheKeyringsAndTheDesktopsFoldersStayWhereverTheyAre) {
    // Creates the keyrings, cache, state and config folders under xdg and at their usual places;
    // each case below builds a fresh guard.
    for (const char* folder : {"xdg/share/keyrings", "xdg/cache/pip", "xdg/state/app", "xdg/config/app",
                               ".local/share/keyrings", ".local/state/app", ".cache/pip"})
        fs.dir("home/"s + folder);
    const test::ScopedVariable user("HOME", fs.path("home"));
    const std::string kept = "would remove ";
    const struct {
        const char* what; // the variables "moved" into the home's "xdg", "unset" or "relative"
        // path -> the refusal of both checks, empty: allowed
        std::vector<std::pair<std::string, std::string>> deletes;
    } cases[] = {
        {"moved",
         {{"xdg/share/keyrings/login.keyring", "protected folder xdg/share/keyrings"},
          {"xdg/share", "protected folder xdg/share/keyrings"},
          {"xdg/cache", kept + "xdg/cache itself"},
          {"xdg/state", kept + "xdg/state itself"},
          {"xdg/config", kept + "xdg/config itself"},
          {"xdg/cache/pip", ""},
          {"xdg/state/app", ""},
          {".local/share/keyrings/login.keyring", "protected folder .local/share/keyrings"},
          {".cache", "top-level folder in the home folder"},
          {".cache/pip", ""}}},
        {"unset",
         {{"xdg/share/keyrings/login.keyring", ""},
          {"xdg/cache", ""},
          {".local/share/keyrings/login.keyring", "protected folder .local/share/keyrings"},
          {".local/state", kept + ".local/state itself"},
          {".local/state/app", ""},
          {".cache/pip", ""}}},
        {"relative",
         {{"xdg/share/keyrings/login.keyring", ""},
          {"xdg/state", ""},
          {".local/share/keyrings/login.keyring", "protected folder .local/share/keyrings"},
          {".local/state", kept + ".local/state itself"}}},
    };
    // For each case, DesktopFolders sets the variables into xdg, as the relative text xdg, or
    // leaves them unset, and a new guard is built while they are in place.
    for (const auto& c : cases) {
        const std::string what = c.what;
        // "moved" passes the resolved xdg folder, "relative" passes the bare text xdg, and "unset"
        // passes no value at all.
        const test::DesktopFolders folders(what == "moved"      ? std::optional(real(home("xdg")))
                                           : what == "relative" ? std::optional<std::string>("xdg")
                                                                : std::nullopt);
        const auto g = guard();
        for (const auto& [path, reason] : c.deletes) {
            // Delete and trash must give the same reason for every path in these cases.
            EXPECT_EQ(g.checkDelete(home(path)).reason(), reason) << what << ": " << path;
            EXPECT_EQ(g.checkTrash(home(path)).reason(), reason) << what << ": " << path;
        }
    }
}

// Where $XDG_DATA_HOME puts the user's Trash outside the home, its entries and records may go
// and it is opened from there; the Trash's own folders and the rest of the data folder stay.
TEST_F(PathGuardTest, TheUsersTrashOutsideTheHomeGivesUpItsEntriesOnly) {
    // Here the data folder sits beside the home rather than inside it.
    fs.dir("home");
    fs.dir("data/Trash/files/old");
    fs.dir("data/Trash/info");
    const test::ScopedVariable user("HOME", fs.path("home"));
    const test::ScopedVariable data("XDG_DATA_HOME", fs.path("data"));
    const auto g = guard();
    // Resolved, because the guard compares paths in resolved form.
    const std::string trash = real(fs.path("data/Trash"));
    // Entries at any depth below files, and records in info, may be deleted.
    for (const char* entry : {"files/old", "files/old/deep", "info/old.trashinfo"})
        EXPECT_TRUE(g.checkDelete(trash + "/" + entry).isAllowed()) << entry;
    // The Trash's own folders, the data folder's other content and the unknown Trash/other are all
    // refused as being outside the home.
    for (const char* kept : {"data/Trash/files", "data/Trash/info", "data/Trash", "data/notes.txt", "data/Trash/other/x"})
        EXPECT_EQ(g.checkDelete(fs.path(kept)).reason(), "outside the home folder") << kept;
    // Only deletion is opened in that Trash; trashing its entries is still refused.
    EXPECT_EQ(g.checkTrash(trash + "/files/old").reason(), "outside the home folder");
    // rootOf gives that Trash for a path inside it, and the home for a path in the home.
    EXPECT_EQ(g.rootOf(trash + "/files"), trash);
    EXPECT_EQ(g.rootOf(real(home("Library"))), g.home());
}

// Every home here leaves home() empty. Each check then refuses every path, including one under the
// fixture's real home, with the same reason before any other rule applies.
TEST_F(PathGuardTest, UnusableHomeRefusesEverything) {
    // "/", "/." and "//" all name the root, which is not accepted as a home.
    for (const std::string bad : {"", "relative/home", "/", "/.", "//"}) {
        const PathGuard g(bad, fs.path("Applications"), "");
        EXPECT_EQ(g.home(), "") << bad;
        for (const auto& path : {std::string("/x/y"), home("Library/Caches/x"), std::string("/Applications/A.app")}) {
            EXPECT_EQ(g.checkDelete(path).reason(), "no usable home folder") << bad << " " << path;
            EXPECT_EQ(g.checkTrash(path).reason(), "no usable home folder") << bad << " " << path;
            EXPECT_EQ(g.checkTrashApp(path).reason(), "no usable home folder") << bad << " " << path;
        }
    }
}

TEST_F(PathGuardTest, TrashAppRules) {
    // Each bundle gets Contents/Info.plist; Bare.app lacks one, and so it is refused as not an app
    // bundle.
    for (const char* app : {"Applications/Utilities/Foo.app", "Applications/Foo.app", "Applications/Foo.app/Contents/Bar.app",
                            "Applications/a/b/Foo.app", "home/Applications/Tidra.app", "home/Other/Foo.app"})
        fs.file(std::string(app) + "/Contents/Info.plist");
    fs.dir("home/Applications/Bare.app");
    fs.file("home/Applications/Foo.txt");
    // Link.app is a link to a real bundle and is refused because it is a link; Gone.app gets the
    // same reason because it does not exist.
    fs.symlink("Applications/Link.app", fs.path("Applications/Foo.app"));
    // The executable sits inside Tidra.app, so that bundle is refused as the app itself, even when
    // reached through Applications/.. into the home.
    const PathGuard g(fs.path("home"), fs.path("Applications"), home("Applications/Tidra.app/Contents/MacOS/tidra"));
    const std::pair<std::string, std::string> rows[] = {
        {"Applications/Utilities/Foo.app", ""},
        {"Applications/Foo.app", ""},
        {"Applications/Foo.app/Contents/Bar.app", "inside another folder or app"},
        {"Applications/a/b/Foo.app", "inside another folder or app"},
        {"Applications/Link.app", "not a folder, or a symbolic link"},
        {"Applications/Gone.app", "not a folder, or a symbolic link"},
        {"home/Applications/Bare.app", "not an app bundle"},
        {"home/Applications/Foo.txt", "not an app"},
        {"home/Other/Foo.app", "not in an Applications folder"},
        {"home/Applications/Tidra.app", "Tidra itself"},
        {"Applications/../home/Applications/Tidra.app", "Tidra itself"},
        // Would move the Applications folder itself.
        {"Applications/Utilities/..\0.app"s, "holds a NUL byte"},
    };
    for (const auto& [relative, reason] : rows) {
        // Each relative path already carries its Applications or home prefix, joined here to the
        // temporary root.
        const auto verdict = g.checkTrashApp(fs.path(relative));
        EXPECT_EQ(verdict.isAllowed(), reason.empty()) << relative;
        EXPECT_EQ(verdict.reason(), reason) << relative;
    }
}

// Holds only while the test binary is named test_cleanup.
TEST_F(PathGuardTest, RunningExecutableIsThisTest) {
    EXPECT_TRUE(PathGuard::runningExecutable().ends_with("/test_cleanup"));
}

} // namespace
} // namespace tidra
