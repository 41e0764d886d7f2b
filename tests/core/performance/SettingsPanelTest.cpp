/*
 * Table-driven test of SettingsPanel::commandFor, which maps a settings link, a search path, a
 * colon-separated desktop name and a program-exists predicate to the command that opens that
 * panel, or to nothing. Each row fakes the installed programs as a set of full paths, so the
 * predicate answers without touching the disk. The rows check that the current desktop's own panel
 * program wins when several are installed. They also check that an unknown link, a missing program
 * or a desktop with no startup panel gives std::nullopt.
 */
#include "performance/SettingsPanel.h"

#include "performance/SlownessCheck.h"

#include <gtest/gtest.h>

#include <set>

namespace tidra {
namespace {

using Command = SettingsPanel::Command;

// One case: the link to open, the full paths that count as installed programs, the desktop string,
// and the command expected back.
struct Row {
    const char* name;
    std::string_view link;
    std::set<std::string> programs;
    std::string desktop;
    // std::nullopt here means no panel should be opened at all.
    std::optional<Command> expected;
};

TEST(SettingsPanelTest, EachLinkOpensThisDesktopsPanelOrNothing) {
    // Named strings keep the text that the rows' string_view fields point at alive for the whole
    // loop.
    const std::string spotlight(SlownessCheck::spotlight);
    const std::string battery(SlownessCheck::battery);
    const std::string startup(SettingsPanel::loginItems);
    const Row rows[] = {
        {"GNOME power", battery, {"/usr/bin/gnome-control-center"}, "GNOME", Command{"/usr/bin/gnome-control-center", {"power"}}},
        {"GNOME search", spotlight, {"/usr/bin/gnome-control-center"}, "ubuntu:GNOME",
         Command{"/usr/bin/gnome-control-center", {"search"}}},
        {"KDE settings app", spotlight, {"/usr/bin/systemsettings", "/usr/bin/kcmshell6"}, "KDE",
         Command{"/usr/bin/systemsettings", {"kcm_baloofile"}}},
        {"KDE module alone", battery, {"/usr/local/bin/kcmshell6"}, "KDE",
         Command{"/usr/local/bin/kcmshell6", {"kcm_powerdevilprofilesconfig"}}},
        {"both installed, on KDE", battery, {"/usr/bin/gnome-control-center", "/usr/bin/systemsettings"}, "KDE",
         Command{"/usr/bin/systemsettings", {"kcm_powerdevilprofilesconfig"}}},
        {"both installed, elsewhere", battery, {"/usr/bin/gnome-control-center", "/usr/bin/systemsettings"}, "XFCE",
         Command{"/usr/bin/gnome-control-center", {"power"}}},
        {"no panel program", battery, {"/usr/bin/xfce4-settings-manager"}, "XFCE", std::nullopt},
        {"a relative PATH folder is never searched", battery, {"bin/gnome-control-center"}, "GNOME", std::nullopt},
        {"unknown link", "x-apple.systempreferences:com.apple.preference.security",
         {"/usr/bin/gnome-control-center"}, "GNOME", std::nullopt},
        {"GNOME has no startup panel of its own", startup, {"/usr/bin/gnome-control-center"}, "GNOME", std::nullopt},
        {"GNOME's session properties", startup, {"/usr/bin/gnome-session-properties"}, "GNOME",
         Command{"/usr/bin/gnome-session-properties", {}}},
        {"Xfce", startup, {"/usr/bin/xfce4-session-settings"}, "XFCE", Command{"/usr/bin/xfce4-session-settings", {}}},
        {"Cinnamon", startup, {"/usr/bin/cinnamon-settings"}, "X-Cinnamon", Command{"/usr/bin/cinnamon-settings", {"startup"}}},
        {"MATE", startup, {"/usr/bin/mate-session-properties"}, "MATE", Command{"/usr/bin/mate-session-properties", {}}},
        {"KDE", startup, {"/usr/bin/kcmshell6"}, "KDE", Command{"/usr/bin/kcmshell6", {"kcm_autostart"}}},
        {"the desktop's own first", startup, {"/usr/bin/xfce4-session-settings", "/usr/bin/systemsettings"}, "KDE",
         Command{"/usr/bin/systemsettings", {"kcm_autostart"}}},
        {"a bare window manager", startup, {"/usr/bin/openbox"}, "", std::nullopt},
    };
    for (const auto& row : rows) {
        // Answers only from the row's set, so only exact full paths count as installed.
        const auto isProgram = [&](const std::string& path) { return row.programs.contains(path); };
        // The search path starts with the relative folder "bin". The row whose only program is
        // "bin/gnome-control-center" expects nothing, so a relative folder never produces a match.
        EXPECT_EQ(SettingsPanel::commandFor(row.link, "bin:/usr/local/bin:/usr/bin", row.desktop, isProgram),
                  row.expected)
            << row.name;
    }
}

} // namespace
} // namespace tidra
