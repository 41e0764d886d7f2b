/*
 * Tests the autostart entry reader. execWords splits an Exec line into words by desktop-entry
 * quoting and field codes, execProgram picks the program from those words after any env prefix,
 * readAutostartEntry reads one file's Desktop Entry group into an AutostartEntry, and showsIn
 * decides from OnlyShowIn and NotShowIn whether an entry applies under a colon-separated list of
 * desktops.
 */
#include "platform/AutostartEntry.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tidra::sys {
namespace {

// env and the NAME=value words after it are skipped to reach the program; field codes such as %U
// and %F are dropped wherever they stand and %% turns into %; an empty quoted first word gives
// nothing rather than moving on to the next word, and only the first word counts, so "sh -c" gives
// sh.
TEST(AutostartEntryTest, FindsTheProgramOfAnExecLine) {
    const struct {
        const char* exec;
        std::optional<std::string> program;
    } cases[] = {
        {"/opt/x %U", "/opt/x"},
        {"env A=1 /opt/x %U", "/opt/x"},
        {"/usr/bin/env A=1 B=two tool --flag", "tool"},
        {"env A=1", std::nullopt},
        {"\"/opt/My App/run\" --start", "/opt/My App/run"},
        {"\"/opt/say \\\"hi\\\"\"", "/opt/say \"hi\""},
        {"%F /opt/x", "/opt/x"},
        {"100%%done", "100%done"},
        {"  \t  ", std::nullopt},
        {"\"\" /opt/x", std::nullopt},
        {"sh -c 'exec foo'", "sh"},
    };
    for (const auto& c : cases) EXPECT_EQ(execProgram(c.exec), c.program) << c.exec;
    // %u is dropped, %% becomes "%", and a code inside a longer word such as x%fy is kept as
    // written.
    EXPECT_EQ(execWords("a \"b c\" %u %% x%fy"), (std::vector<std::string>{"a", "b c", "%", "x%fy"}));
}

// The second Exec value is unescaped twice, first "\\" to "\" as a desktop string and then "\"" to
// a quote inside the quoted word, giving /opt/a"b. Hidden=true and X-GNOME-Autostart-enabled=false
// each turn the entry off, a trailing CR is dropped, only the Desktop Entry group is read, TryExec
// takes \s as a space, and empty items in the show lists are dropped.
TEST(AutostartEntryTest, ReadsNameProgramAndWhetherItIsOn) {
    test::TempHome home;
    const struct {
        const char* text;
        AutostartEntry entry;
    } cases[] = {
        {"[Desktop Entry]\nName=Sync\nExec=/opt/sync\n", {"Sync", "/opt/sync", true}},
        {"[Desktop Entry]\nExec=\"/opt/a\\\\\"b\" %U\n", {"", "/opt/a\"b", true}},
        {"[Desktop Entry]\nHidden=true\nExec=a\n", {"", "a", false}},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", {"", std::nullopt, false}},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\r\n", {"", std::nullopt, true}},
        {"[Desktop Action x]\nExec=/other\n[Desktop Entry]\nExec=/mine\n", {"", "/mine", true}},
        {"", {"", std::nullopt, true}},
        {"[Desktop Entry]\nTryExec=/opt/a\\sb\nOnlyShowIn=GNOME;;KDE\nNotShowIn=XFCE;\n",
         {"", std::nullopt, true, "/opt/a b", {"GNOME", "KDE"}, {"XFCE"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAutostartEntry(home.text("entry.desktop", c.text)), c.entry) << c.text;
}

// OnlyShowIn needs one of its names among the desktops, so it fails on an empty list; NotShowIn
// excludes any match and outweighs OnlyShowIn; names are compared case by case.
TEST(AutostartEntryTest, ShowsInTheDesktopsItIsMeantFor) {
    const struct {
        std::vector<std::string> only, notIn;
        const char* desktops;
        bool shows;
    } cases[] = {
        {{}, {}, "GNOME", true},
        {{}, {}, "", true},
        {{"KDE"}, {}, "GNOME", false},
        {{"KDE"}, {}, "", false},
        {{"KDE", "GNOME"}, {}, "ubuntu:GNOME", true},
        {{}, {"GNOME"}, "ubuntu:GNOME", false},
        {{}, {"GNOME"}, "", true},
        {{"GNOME"}, {"ubuntu"}, "ubuntu:GNOME", false},
        {{"gnome"}, {}, "GNOME", false},
    };
    for (const auto& c : cases) {
        AutostartEntry entry;
        entry.onlyShowIn = c.only;
        entry.notShowIn = c.notIn;
        EXPECT_EQ(showsIn(entry, c.desktops), c.shows) << c.desktops;
    }
}

// A directory, a FIFO and a missing path all give nothing; only the regular file is read.
TEST(AutostartEntryTest, ReadsOnlyRegularFiles) {
    test::TempHome home;
    home.text("a.desktop", "[Desktop Entry]\nName=A\n");
    home.dir("dir.desktop");
    ASSERT_EQ(mkfifo(home.path("pipe.desktop").c_str(), 0644), 0);
    EXPECT_EQ(readAutostartEntry(home.path("a.desktop"))->name, "A");
    EXPECT_FALSE(readAutostartEntry(home.path("dir.desktop")));
    EXPECT_FALSE(readAutostartEntry(home.path("pipe.desktop")));
    EXPECT_FALSE(readAutostartEntry(home.path("missing.desktop")));
}

} // namespace
} // namespace tidra::sys
