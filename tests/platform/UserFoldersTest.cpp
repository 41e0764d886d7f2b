/*
 * Checks how UserFolders reads the desktop's user-dirs.dirs file under a home's .config folder and
 * turns it into folder names relative to that home. A table of file contents is written in turn
 * into one temporary home, and each row is compared with the map named() returns. Further tests
 * check that an unreadable file names nothing, that all() and paths() keep the English names
 * beside the desktop's, and which config folder is read once $HOME and $XDG_CONFIG_HOME are set.
 */
#include "platform/UserFolders.h"

#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace tidra::sys {
namespace {

using Kind = UserFolders::Kind;
using Named = std::map<Kind, std::string>;

// The file as a German Debian desktop's first login writes it.
const char* const german = R"(# This file is written by xdg-user-dirs-update
# If you want to change or add directories, just edit the line you're
# interested in. All local changes will be retained on the next run.
# Format is XDG_xxx_DIR="$HOME/yyy", where yyy is a shell-escaped
# homedir-relative path, or XDG_xxx_DIR="/yyy", where /yyy is an
# absolute path. No other format is supported.
#
XDG_DESKTOP_DIR="$HOME/Schreibtisch"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_TEMPLATES_DIR="$HOME/Vorlagen"
XDG_PUBLICSHARE_DIR="$HOME/Öffentlich"
XDG_DOCUMENTS_DIR="$HOME/Dokumente"
XDG_MUSIC_DIR="$HOME/Musik"
XDG_PICTURES_DIR="$HOME/Bilder"
XDG_VIDEOS_DIR="$HOME/Videos"
)";

// One row of the table: a label, the file to write and the map named() must return for it.
struct Case {
    const char* what;
    // The file's content; nothing for no file at all.
    std::optional<std::string> file;
    // Kind to folder path relative to the home; kinds the file leaves unnamed, names outside the
    // home or names as the home itself are absent.
    Named expected;
};

TEST(UserFoldersTest, ReadsTheDesktopsFileAsItsRulesSay) {
    test::TempHome home;
    // The home's own path, for rows that write absolute paths; h + "x/Videos" shares this text as
    // a prefix yet lies outside the home, so it must name nothing.
    const std::string h = home.root();
    const Case cases[] = {
        {"German",
         german,
         {{Kind::desktop, "Schreibtisch"},
          {Kind::download, "Downloads"},
          {Kind::templates, "Vorlagen"},
          {Kind::publicShare, "Öffentlich"},
          {Kind::documents, "Dokumente"},
          {Kind::music, "Musik"},
          {Kind::pictures, "Bilder"},
          {Kind::videos, "Videos"}}},
        {"French, with blanks around the parts",
         "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n  XDG_PICTURES_DIR = \"$HOME/Images\"  \r\n"
         "XDG_DESKTOP_DIR=\"$HOME/Bureau\"",
         {{Kind::download, "Téléchargements"}, {Kind::pictures, "Images"}, {Kind::desktop, "Bureau"}}},
        {"absolute path inside the home, folded",
         "XDG_DOCUMENTS_DIR=\"" + h + "//Papiers/./Lettres/\"\nXDG_MUSIC_DIR=\"" + h + "/a/../Son\"\n",
         {{Kind::documents, "Papiers/Lettres"}, {Kind::music, "Son"}}},
        {"outside the home, also by way of \"..\"",
         "XDG_PICTURES_DIR=\"/srv/photos\"\nXDG_MUSIC_DIR=\"$HOME/../music\"\n"
         "XDG_VIDEOS_DIR=\"" + h + "x/Videos\"\n",
         {}},
        {"disabled: the home itself",
         "XDG_DESKTOP_DIR=\"$HOME\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"" + h + "/.\"\n",
         {}},
        {"commented, unknown and malformed lines say nothing",
         "#XDG_DOCUMENTS_DIR=\"$HOME/Alt\"\n# XDG_MUSIC_DIR=\"$HOME/Alt\"\nXDG_FOO_DIR=\"$HOME/Foo\"\n"
         "XDG_PICTURES_DIR=$HOME/Unquoted\nXDG_VIDEOS_DIR=\"$HOME/Open\nXDG_DESKTOP_DIR=\"$HOME/a\" b\n"
         "XDG_DOWNLOAD_DIR=\"relative/dl\"\nXDG_TEMPLATES_DIR=\"$HOMEWORK/t\"\nexport XDG_PUBLICSHARE_DIR=\"$HOME/P\"\n",
         {}},
        {"the later line for a key counts, one of neither form does not",
         "XDG_DOCUMENTS_DIR=\"$HOME/First\"\nXDG_DOCUMENTS_DIR=\"$HOME/Second\"\nXDG_DOCUMENTS_DIR=\"relative\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_MUSIC_DIR=\"$HOME\"\n",
         {{Kind::documents, "Second"}}},
        {"shell escapes", R"(XDG_DOCUMENTS_DIR="$HOME/My \"Docs\" \\ \$x")" "\n" R"(XDG_MUSIC_DIR="$HOME/end\")" "\n",
         {{Kind::documents, "My \"Docs\" \\ $x"}}},
        {"empty file", "", {}},
        {"no file", std::nullopt, {}},
    };
    // The file is removed before each row so that a row with no file, or an empty one, never reads
    // the previous row's content.
    for (const auto& c : cases) {
        ::unlink(home.path(".config/user-dirs.dirs").c_str());
        if (c.file) home.text(".config/user-dirs.dirs", *c.file);
        // The label is printed with a failing comparison to tell the rows apart.
        EXPECT_EQ(UserFolders::named(h), c.expected) << c.what;
    }
}

TEST(UserFoldersTest, AnUnreadableFileNamesNothing) {
    test::TempHome home;
    // A folder in the file's place makes the read fail, and named() then returns an empty map.
    home.dir(".config/user-dirs.dirs");
    EXPECT_TRUE(UserFolders::named(home.root()).empty());
}

TEST(UserFoldersTest, KeepsTheEnglishNamesBesideTheDesktops) {
    test::TempHome home;
    using Folders = std::vector<std::string>;
    // With no file, all() gives the English names only, videos as both Videos and Movies.
    EXPECT_EQ(UserFolders::all(home.root()), (Folders{"Desktop", "Documents", "Downloads", "Pictures", "Movies",
                                                      "Videos", "Music", "Public", "Templates"}));
    // The appended line comes later, so it wins and points downloads at the desktop's folder:
    // Schreibtisch then appears once in all(), and paths() for downloads gives it before the
    // English Downloads.
    home.text(".config/user-dirs.dirs", std::string(german) + "XDG_DOWNLOAD_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(UserFolders::all(home.root()),
              (Folders{"Schreibtisch", "Desktop", "Dokumente", "Documents", "Downloads", "Bilder", "Pictures", "Videos",
                       "Movies", "Musik", "Music", "Öffentlich", "Public", "Vorlagen", "Templates"}));
    EXPECT_EQ(UserFolders::paths(Kind::download, home.root()),
              (Folders{home.path("Schreibtisch"), home.path("Downloads")}));
    // The German videos folder is also named Videos, so it shows once, before Movies.
    EXPECT_EQ(UserFolders::paths(Kind::videos, home.root()), (Folders{home.path("Videos"), home.path("Movies")}));
}

TEST(UserFoldersTest, FollowsTheConfigFolderOfTheUsersOwnHomeOnly) {
    test::TempHome own, other, config;
    // The config folder holds user-dirs.dirs at its root, since $XDG_CONFIG_HOME points straight
    // at it.
    config.text("user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    other.text(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Images\"\n");
    test::ScopedVariable home("HOME", own.root());
    test::ScopedVariable configHome("XDG_CONFIG_HOME", config.root());
    // This home equals $HOME, so the file comes from $XDG_CONFIG_HOME rather than its own .config.
    EXPECT_EQ(UserFolders::named(own.root()), (Named{{Kind::pictures, "Bilder"}}));
    // Another home ignores $XDG_CONFIG_HOME and reads its own .config.
    EXPECT_EQ(UserFolders::named(other.root()), (Named{{Kind::pictures, "Images"}}));
}

} // namespace
} // namespace tidra::sys
