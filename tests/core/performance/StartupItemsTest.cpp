#include "performance/StartupItems.h"

#include "files/ListedPins.h"
#include "support/DesktopFolders.h"
#include "support/FakeTool.h"
#include "support/FileProbe.h"
#include "support/RunAsNobody.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

namespace tidra {

// Found by gtest through the argument's namespace.
void PrintTo(const StartupItem& item, std::ostream* out) {
    *out << "{" << item.label << ", " << scopeText(item.scope) << ", " << item.program.value_or("-") << ", "
         << item.startsAutomatically << ", " << item.programMissing << ", " << item.plistPath << ", " << item.overridesShared << "}";
}

namespace {

using Scope = StartupItem::Scope;

std::string service(const std::string& description, const std::string& command) {
    std::string text = "[Unit]\n";
    if (!description.empty()) text += "Description=" + description + "\n";
    return text + "[Service]\nType=simple\nExecStart=" + command + "\n\n[Install]\nWantedBy=default.target\n";
}

// A home with autostart entries and systemd services in every scope, the system folders inside
// it: an enabled user service whose program is gone, one whose program exists, a disabled one
// and an enabled template instance; for all users a shared leftover; system-wide a service
// enabled twice and one that is not enabled.
struct StartupFixture {
    test::TempHome home;
    std::string autostart = home.dir(".config/autostart");
    std::string units = home.dir(".config/systemd/user");
    std::string gone = home.path("gone/tool");
    StartupItems::Machine machine{.autostart = home.dir("system/autostart"),
                                  .userUnits = home.dir("system/user"),
                                  .systemUnits = home.dir("system/system"),
                                  .packageUserUnits = {home.dir("usr/share/user"), home.dir("usr/lib/user")},
                                  .searchPath = "relative:" + home.dir("bin") + "::" + home.path("nobin"),
                                  .systemctl = home.path("systemctl"),
                                  .trash = {},
                                  .ownHome = home.root(),
                                  .dpkgDatabase = home.path("dpkg")};

    StartupFixture() {
        home.text(".config/autostart/x.desktop", "[Desktop Entry]\nName=X App\nExec=env A=1 " + gone + " %U\nHidden=true\n");
        home.text(".config/autostart/y.desktop", "[Desktop Entry]\nExec=present-cmd --tray\n");
        home.text(".config/autostart/z.desktop", "[Desktop Entry]\nExec=tidra-no-such-command\n");
        home.file("bin/present-cmd");

        home.text(".config/systemd/user/gone.service", service("Sync agent", "-" + gone + " --daemon"));
        home.text(".config/systemd/user/present.service", service("", "/bin/sh -c true"));
        home.text(".config/systemd/user/disabled.service", service("Old helper", gone));
        home.text(".config/systemd/user/sync@.service", service("Sync %i", "node sync.js"));
        home.text(".config/systemd/user/notes.txt", "ignored");
        home.dir(".config/systemd/user/folder.service");
        home.symlink(".config/systemd/user/default.target.wants/gone.service", units + "/gone.service");
        home.symlink(".config/systemd/user/default.target.wants/present.service", "../present.service");
        home.symlink(".config/systemd/user/timers.target.wants/sync@home.service", units + "/sync@.service");

        home.text("system/autostart/s.desktop",
                  "[Desktop Entry]\nName=Shared\nExec=/bin/true\nX-GNOME-Autostart-enabled=false\n");
        home.text("system/user/shared.service", service("Shared agent", gone));
        home.text("packages/daemon.service", service("Print daemon", "/bin/true"));
        home.symlink("system/system/multi-user.target.wants/daemon.service", home.path("packages/daemon.service"));
        home.symlink("system/system/printer.target.wants/daemon.service", home.path("packages/daemon.service"));
        home.text("system/system/local.service", service("Not enabled", "/bin/true"));
    }
};

TEST(StartupItemsTest, ListsEveryScopeInFileNameOrder) {
    StartupFixture f;
    const std::string enabledDaemon = f.machine.systemUnits + "/multi-user.target.wants/daemon.service";
    const std::vector<StartupItem> expected = {
        {"X App", Scope::user, f.gone, false, true, f.autostart + "/x.desktop"},
        {"y", Scope::user, "present-cmd", true, false, f.autostart + "/y.desktop"},
        {"z", Scope::user, "tidra-no-such-command", true, true, f.autostart + "/z.desktop"},
        {"Old helper", Scope::user, f.gone, false, true, f.units + "/disabled.service"},
        {"Sync agent", Scope::user, f.gone, true, true, f.units + "/gone.service"},
        {"present", Scope::user, "/bin/sh", true, false, f.units + "/present.service"},
        // systemd finds a bare name in folders of its own: never a leftover. A template has no
        // instance to fill "%i" in with, so its name stands.
        {"sync@", Scope::user, "node", true, false, f.units + "/sync@.service"},
        {"Shared", Scope::allUsers, "/bin/true", false, false, f.machine.autostart + "/s.desktop"},
        {"Shared agent", Scope::allUsers, f.gone, false, true, f.machine.userUnits + "/shared.service"},
        {"Print daemon", Scope::system, "/bin/true", true, false, enabledDaemon},
    };
    const auto items = StartupItems::list(f.home.root(), f.machine);
    EXPECT_EQ(items, expected);
    std::vector<bool> leftovers;
    for (const auto& item : items) leftovers.push_back(item.isLeftover());
    EXPECT_EQ(leftovers, (std::vector<bool>{true, false, true, true, true, false, false, false, false, false}));
}

// A program behind a folder we may not enter is not known to be gone, so it is no leftover.
TEST(StartupItemsTest, AProgramThatCannotBeLookedAtIsNotMissing) {
    test::TempHome home;
    home.file("locked/tool");
    home.chmod("locked", 0700);
    home.text(".config/systemd/user/locked.service", service("", home.path("locked/tool")));
    home.text(".config/systemd/user/gone.service", service("", home.path("locked-not/tool")));
    const std::string flags = test::runAsNobody([&] {
        std::string out;
        for (const auto& item : StartupItems::list(home.root(), {.autostart = "", .userUnits = "", .systemUnits = ""}))
            out += item.label + "=" + std::to_string(item.programMissing) + " ";
        return out;
    });
    EXPECT_EQ(flags, "gone=1 locked=0 ");
}

TEST(StartupItemsTest, ScopesHaveTheirTexts) {
    const std::vector<Scope> scopes(allScopes().begin(), allScopes().end());
    EXPECT_EQ(scopes, (std::vector<Scope>{Scope::user, Scope::allUsers, Scope::system}));
    for (const auto scope : scopes) EXPECT_EQ(scopeFromText(scopeText(scope)), scope);
    EXPECT_EQ(scopeText(Scope::system), "System-wide service");
    EXPECT_EQ(scopeFromText("your account"), std::nullopt);
}

TEST(StartupItemsTest, NoUserFoldersLeavesTheSystemOnes) {
    StartupFixture f;
    const auto items = StartupItems::list(f.home.path("elsewhere"), f.machine);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.front().label, "Shared");
    EXPECT_EQ(items.back().scope, Scope::system);
}

// What a GNOME session starts of an entry in the user's folder, by freedesktop's autostart rules:
// entries for other desktops only, and those whose TryExec= program is gone, do not start; the
// gone TryExec= program is the one shown, and makes the entry a leftover.
TEST(StartupItemsTest, AnAutostartEntryStartsOnlyWhereTheDesktopWouldStartIt) {
    const struct {
        const char* lines;
        bool starts;
        const char* program;
        bool missing;
    } cases[] = {
        {"Exec=/bin/true\n", true, "/bin/true", false},
        {"Exec=/bin/true\nOnlyShowIn=KDE;LXQt;\n", false, "/bin/true", false},
        {"Exec=/bin/true\nOnlyShowIn=XFCE;GNOME;\n", true, "/bin/true", false},
        {"Exec=/bin/true\nNotShowIn=GNOME;\n", false, "/bin/true", false},
        {"Exec=/bin/true\nNotShowIn=KDE;\n", true, "/bin/true", false},
        // The first of the session's desktops that a list names decides.
        {"Exec=/bin/true\nOnlyShowIn=ubuntu;\nNotShowIn=GNOME;\n", true, "/bin/true", false},
        {"Exec=/bin/true\nTryExec=present-cmd\n", true, "/bin/true", false},
        {"Exec=sh -c 'tool --tray'\nTryExec=/opt/gone/tool\n", false, "/opt/gone/tool", true},
        {"Exec=sh -c 'tool --tray'\nTryExec=tidra-no-such-command\n", false, "tidra-no-such-command", true},
        {"Exec=/bin/true\nHidden=true\nOnlyShowIn=GNOME;\n", false, "/bin/true", false},
    };
    for (const auto& c : cases) {
        StartupFixture f;
        f.machine.desktops = "ubuntu:GNOME";
        const std::string path = f.home.text(".config/autostart/e.desktop", std::string("[Desktop Entry]\n") + c.lines);
        StartupItem found;
        for (const auto& item : StartupItems::list(f.home.root(), f.machine))
            if (item.plistPath == path) found = item;
        EXPECT_EQ(found.startsAutomatically, c.starts) << c.lines;
        EXPECT_EQ(found.program, c.program) << c.lines;
        EXPECT_EQ(found.isLeftover(), c.missing) << c.lines;
    }
}

// Without a desktop named, only entries that name none to start in start.
TEST(StartupItemsTest, NoDesktopStartsOnlyEntriesForEveryDesktop) {
    StartupFixture f;
    f.machine.desktops = "";
    f.home.text(".config/autostart/only.desktop", "[Desktop Entry]\nExec=/bin/true\nOnlyShowIn=GNOME;\n");
    f.home.text(".config/autostart/not.desktop", "[Desktop Entry]\nExec=/bin/true\nNotShowIn=GNOME;\n");
    std::string starts;
    for (const auto& item : StartupItems::list(f.home.root(), f.machine))
        if (item.label == "only" || item.label == "not")
            starts += item.label + "=" + std::to_string(item.startsAutomatically) + " ";
    EXPECT_EQ(starts, "not=1 only=0 ");
}

// systemd reads the "*.wants" folders of the user's unit path together: a service for all users
// that the user enabled in their own folder starts at their login, and so does a user's own
// service that the administrator enabled for everyone.
TEST(StartupItemsTest, AServiceEnabledInTheOtherFolderStartsAutomatically) {
    StartupFixture f;
    f.home.text("system/user/opt-in.service", service("Opt in", "/bin/true"));
    f.home.symlink(".config/systemd/user/default.target.wants/opt-in.service", f.machine.userUnits + "/opt-in.service");
    f.home.text(".config/systemd/user/mine.service", service("Mine", "/bin/true"));
    f.home.symlink("system/user/default.target.wants/mine.service", f.units + "/mine.service");
    std::string starts;
    for (const auto& item : StartupItems::list(f.home.root(), f.machine))
        if (item.label == "Opt in" || item.label == "Mine" || item.label == "Shared agent")
            starts += item.label + "=" + std::to_string(item.startsAutomatically) + " ";
    EXPECT_EQ(starts, "Mine=1 Opt in=1 Shared agent=0 ");
}

struct Removal : StartupFixture {
    test::FakeTool systemctl{machine.systemctl, {}};
    std::vector<std::string> trashed;

    Removal() {
        machine.trash = [this](const std::string& path, const std::string& homeFolder,
                               std::int64_t since) -> std::optional<std::string> {
            EXPECT_EQ(homeFolder, home.root());
            EXPECT_EQ(since, listedAt);
            trashed.push_back(path);
            return std::nullopt;
        };
    }
    StartupItem item(const std::string& path) {
        listedAt = ListedPins::begin();
        for (const auto& item : StartupItems::list(home.root(), machine))
            if (item.plistPath == path) return item;
        ADD_FAILURE() << "no item " << path;
        return {};
    }
    std::optional<std::string> remove(const StartupItem& item) {
        return StartupItems::removeLeftover(item, home.root(), listedAt, machine);
    }

    std::int64_t listedAt = 0;
};

TEST(StartupItemsTest, RemovesALeftoverServiceAfterDisablingIt) {
    Removal r;
    const std::string path = r.units + "/gone.service";
    EXPECT_EQ(r.remove(r.item(path)), std::nullopt);
    EXPECT_EQ(r.systemctl.calls(),
              (std::vector<std::vector<std::string>>{{"--user", "disable", "--now", "--", "gone.service"}}));
    EXPECT_EQ(r.trashed, (std::vector<std::string>{path, r.units + "/default.target.wants/gone.service"}));

    // A disabled one has no link left to move.
    EXPECT_EQ(r.remove(r.item(r.units + "/disabled.service")), std::nullopt);
    EXPECT_EQ(r.trashed.back(), r.units + "/disabled.service");
    EXPECT_EQ(r.systemctl.calls().size(), 2u);

    // Autostart entries have nothing to disable.
    EXPECT_EQ(r.remove(r.item(r.autostart + "/z.desktop")), std::nullopt);
    EXPECT_EQ(r.systemctl.calls().size(), 2u);
    EXPECT_EQ(r.trashed.back(), r.autostart + "/z.desktop");
}

// A unit named like an option stays a name; what systemctl refuses is said in one line, without
// its news of the links it removed or its hint, and nothing moves.
TEST(StartupItemsTest, ReportsWhatSystemctlRefused) {
    Removal r;
    r.home.text(".config/systemd/user/-Hx.service", service("", r.gone));
    test::FakeTool refusing(r.machine.systemctl,
                            test::reply("", 1, "Removed \"/x/default.target.wants/-Hx.service\".\n"
                                               "Failed to disable unit: Access denied\n"
                                               "See user logs and 'systemctl --user status -Hx.service' for details.\n"));
    EXPECT_EQ(r.remove(r.item(r.units + "/-Hx.service")), "systemctl did not stop and disable it: Failed to disable unit: Access denied");
    EXPECT_EQ(refusing.calls(), (std::vector<std::vector<std::string>>{{"--user", "disable", "--now", "--", "-Hx.service"}}));
    test::FakeTool silent(r.machine.systemctl, test::reply("", 3));
    EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")), "systemctl did not stop and disable it: exit code 3");
    EXPECT_TRUE(r.trashed.empty());
}

// Without a user service manager (an ssh or container session) systemctl disables the unit,
// then cannot reach a manager to stop it; a manager that has not loaded the unit has nothing to
// stop either, and a unit file systemctl does not find nothing to disable. The unit is
// disabled all the same: its files move, and nothing is reported.
TEST(StartupItemsTest, AServiceNoManagerRunsIsDisabledAndMoved) {
    for (const char* said : {"Removed \"/h/.config/systemd/user/default.target.wants/gone.service\".\n"
                             "Failed to connect to bus: No medium found\n",
                             "Failed to connect to user scope bus via local transport: $DBUS_SESSION_BUS_ADDRESS and "
                             "$XDG_RUNTIME_DIR not defined (consider using --machine=<user>@.host --user to connect "
                             "to bus of other user)\n",
                             "Failed to stop gone.service: Unit gone.service not loaded.\n",
                             // A session bus that cannot start a manager.
                             "Removed \"/h/.config/systemd/user/default.target.wants/gone.service\".\n"
                             "Failed to stop gone.service: Process org.freedesktop.systemd1 exited with status 1\n"
                             "See user logs and 'systemctl --user status gone.service' for details.\n",
                             // $XDG_CONFIG_HOME elsewhere: the unit file is not where systemctl looks.
                             "Failed to disable unit, unit gone.service does not exist.\n"
                             "Failed to connect to bus: No medium found\n"}) {
        Removal r;
        test::FakeTool noManager(r.machine.systemctl, test::reply("", 1, said));
        EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")), std::nullopt) << said;
        EXPECT_EQ(r.trashed, (std::vector<std::string>{r.units + "/gone.service", r.units + "/default.target.wants/gone.service"}));
    }
}

// A refusal beside a line about a missing manager is still a refusal: nothing moves, and the
// refusal is what the person reads. A bus that is there but says no is a refusal too.
TEST(StartupItemsTest, ARefusalBesideAMissingManagerStillRefuses) {
    const struct {
        const char* said;
        const char* refusal;
    } cases[] = {
        {"Failed to disable unit: Access denied\nFailed to connect to bus: No medium found\n",
         "Failed to disable unit: Access denied"},
        {"Removed \"/h/.config/systemd/user/default.target.wants/gone.service\".\n"
         "Failed to stop gone.service: Interactive authentication required.\n"
         "Failed to stop gone.service: Process org.freedesktop.systemd1 exited with status 1\n",
         "Failed to stop gone.service: Interactive authentication required."},
        {"Failed to stop gone.service: Not authorized to perform operation org.freedesktop.systemd1.manage-units\n"
         "Failed to connect to bus: No medium found\n",
         "Failed to stop gone.service: Not authorized to perform operation org.freedesktop.systemd1.manage-units"},
        {"Failed to disable unit: Unit gone.service is not loaded properly: Bad message, see the log\n"
         "Failed to connect to bus: No medium found\n",
         "Failed to disable unit: Unit gone.service is not loaded properly: Bad message, see the log"},
        {"Failed to connect to bus: Permission denied\n", "Failed to connect to bus: Permission denied"},
    };
    for (const auto& c : cases) {
        Removal r;
        test::FakeTool refusing(r.machine.systemctl, test::reply("", 1, c.said));
        EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")),
                  std::string("systemctl did not stop and disable it: ") + c.refusal)
            << c.said;
        EXPECT_TRUE(r.trashed.empty()) << c.said;
    }
}

// A user file of the same name as a shared one takes its place (freedesktop's autostart rules,
// systemd's unit path): the shared one does not start, so it is not listed, and removing the
// user's file would start it again, whether its own program is gone or not. The override is
// looked for again when removing: one that appeared since the list still keeps the file.
TEST(StartupItemsTest, AUserFileOverridingASharedOneStandsForItAndStays) {
    const struct {
        const char* what;
        std::string file;
        std::string shared;
    } cases[] = {
        {"an autostart entry turned off by Hidden=true", ".config/autostart/x.desktop", "system/autostart/x.desktop"},
        {"a service the user rewrote", ".config/systemd/user/gone.service", "system/user/gone.service"},
    };
    for (const auto& c : cases)
        for (const bool sharedSinceTheList : {false, true}) {
            Removal r;
            const std::string path = r.home.path(c.file);
            const auto addShared = [&] {
                r.home.text(c.shared, c.file.ends_with(".desktop") ? "[Desktop Entry]\nName=Shared\nExec=/bin/true\n"
                                                                   : service("Shared", "/bin/true"));
            };
            if (!sharedSinceTheList) addShared();
            const StartupItem item = r.item(path);
            if (sharedSinceTheList) addShared();
            if (!sharedSinceTheList) {
                EXPECT_TRUE(item.overridesShared) << c.what;
                EXPECT_FALSE(item.isLeftover()) << c.what;
                EXPECT_TRUE(item.programMissing) << c.what;
                for (const auto& listed : StartupItems::list(r.home.root(), r.machine))
                    EXPECT_NE(listed.plistPath, r.home.path(c.shared)) << c.what;
            }
            EXPECT_EQ(r.remove(item), "Only leftovers among your own startup items can be removed.") << c.what;
            EXPECT_TRUE(r.systemctl.calls().empty()) << c.what;
            EXPECT_TRUE(r.trashed.empty()) << c.what;
        }
}

// Another home's units run in no session of ours: its files move, systemctl is never asked.
TEST(StartupItemsTest, AnotherHomesLeftoverMovesWithoutSystemctl) {
    Removal r;
    r.machine.ownHome = r.home.path("somebody-else");
    r.home.dir("somebody-else");
    EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")), std::nullopt);
    EXPECT_TRUE(r.systemctl.calls().empty());
    EXPECT_EQ(r.trashed, (std::vector<std::string>{r.units + "/gone.service", r.units + "/default.target.wants/gone.service"}));
}

// The system-wide list shows what was chosen: not the base system's units, not systemd's own;
// a template's instance is named by its instance.
TEST(StartupItemsTest, SystemWideListLeavesTheBaseSystemOut) {
    StartupFixture f;
    const std::string packages = f.home.path("packages");
    f.home.text("packages/getty@.service", service("Getty on %I", "/sbin/agetty"));
    f.home.text("packages/e2scrub_reap.service", service("Remove Stale Online ext4 Metadata Check Snapshots", "/bin/true"));
    f.home.text("packages/systemd-timesyncd.service", service("Network Time Synchronization", "/bin/true"));
    f.home.text("packages/docker.service", service("Docker Application Container Engine", "/bin/true"));
    f.home.text("packages/worker@.service", service("Worker %i (%p) %%", "/bin/true"));
    f.home.text("packages/odd@.service", service("Odd %H", "/bin/true"));
    for (const char* unit : {"getty@tty1", "e2scrub_reap", "systemd-timesyncd", "docker", "worker@a-b", "odd@x"})
        f.home.symlink(std::string("system/system/multi-user.target.wants/") + unit + ".service",
                       packages + "/" + std::string(unit).substr(0, std::string(unit).find('@') + 1) +
                           (std::string(unit).find('@') == std::string::npos ? unit : "") + ".service");
    f.home.text("system/system/getty@.service", service("Admin's getty %i", "/bin/true"));
    f.home.symlink("system/system/getty.target.wants/getty@tty9.service", f.machine.systemUnits + "/getty@.service");
    f.home.symlink("system/system/getty.target.wants/getty@tty8.service", "../getty@.service");
    f.home.text("dpkg/status", "Package: systemd\nStatus: install ok installed\nPriority: important\n\n"
                               "Package: e2fsprogs\nStatus: install ok installed\nPriority: required\n\n"
                               "Package: docker.io\nStatus: install ok installed\nPriority: optional\n\n"
                               "Package: gone\nStatus: deinstall ok config-files\nPriority: required\n");
    f.home.text("dpkg/info/systemd:amd64.list", "/lib/systemd/system/getty@.service\n/usr/share/doc/odd@.service\n");
    f.home.text("dpkg/info/e2fsprogs.list", "/lib/systemd/system/e2scrub_reap.service\n");
    f.home.text("dpkg/info/docker.io.list", "/lib/systemd/system/docker.service\n");
    f.home.text("dpkg/info/gone.list", "/lib/systemd/system/worker@.service\n");
    std::vector<std::string> labels;
    for (const auto& item : StartupItems::list(f.home.root(), f.machine))
        if (item.scope == Scope::system) labels.push_back(item.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Print daemon", "Docker Application Container Engine",
                                                "Admin's getty tty8", "Admin's getty tty9", "odd@x",
                                                "Worker a-b (worker) %"}));
}

TEST(StartupItemsTest, PassesTheTrashReasonOn) {
    Removal r;
    r.machine.trash = [](const std::string&, const std::string&, std::int64_t) {
        return std::optional<std::string>("disk on fire");
    };
    EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")), "disk on fire");
}

TEST(StartupItemsTest, RefusesWhatIsNotAnOwnLeftover) {
    Removal r;
    const std::string refusal = "Only leftovers among your own startup items can be removed.";
    r.home.text("elsewhere/gone.service", service("", r.gone));
    r.home.text("outside/target.service", service("", r.gone));
    r.home.symlink(".config/systemd/user/link.service", r.home.path("outside/target.service"));
    // A folder beside the unit folder whose name begins with its name is still elsewhere.
    r.home.text(".config/systemd/user.old/target.service", service("", r.gone));
    r.home.symlink(".config/systemd/user/sibling.service", r.home.path(".config/systemd/user.old/target.service"));
    r.home.text(".config/systemd/user/broken.service.txt", "");
    const StartupItem leftover = r.item(r.units + "/gone.service");
    const auto at = [&](const std::string& path) {
        StartupItem item = leftover;
        item.plistPath = path;
        return item;
    };
    StartupItem allUsers = r.item(r.machine.userUnits + "/shared.service");
    StartupItem present = leftover;
    present.programMissing = false;
    const struct {
        const char* what;
        StartupItem item;
        std::string message;
    } cases[] = {
        {"for all users", allUsers, refusal},
        {"for all users, relabelled as the user's", [&] { auto i = allUsers; i.scope = Scope::user; return i; }(), refusal},
        {"program present", present, refusal},
        {"outside the folder", at(r.home.path("elsewhere/gone.service")), refusal},
        {"the wants link", at(r.units + "/default.target.wants/gone.service"), refusal},
        {"dot-dot component", at(r.units + "/../user/gone.service"), refusal},
        {"dot component", at(r.units + "/./gone.service"), refusal},
        {"the folder itself", at(r.units + "/.."), refusal},
        {"wrong ending", at(r.units + "/notes.txt"), refusal},
        {"service in the autostart folder", at(r.autostart + "/gone.service"), refusal},
        {"link out of the folder", at(r.units + "/link.service"), refusal},
        {"link into a sibling folder", at(r.units + "/sibling.service"), refusal},
        {"file gone", at(r.units + "/vanished.service"), "The startup file can no longer be read."},
        {"a folder", at(r.units + "/folder.service"), "The startup file can no longer be read."},
        {"program in the file exists", at(r.units + "/present.service"),
         "Its program is there again, so it is no longer a leftover."},
    };
    for (const auto& c : cases) EXPECT_EQ(r.remove(c.item), c.message) << c.what;
    EXPECT_TRUE(r.systemctl.calls().empty());
    EXPECT_TRUE(r.trashed.empty());
}

TEST(StartupItemsTest, RefusesWhenTheProgramCameBack) {
    Removal r;
    const StartupItem unit = r.item(r.units + "/gone.service");
    const StartupItem bare = r.item(r.autostart + "/z.desktop");
    r.home.file("gone/tool");
    r.home.file("bin/tidra-no-such-command");
    for (const auto& item : {unit, bare})
        EXPECT_EQ(r.remove(item), "Its program is there again, so it is no longer a leftover.") << item.plistPath;
    EXPECT_TRUE(r.systemctl.calls().empty());
    EXPECT_TRUE(r.trashed.empty());
}

TEST(StartupItemsTest, TrashesALinkWithinTheFolderItself) {
    Removal r;
    r.home.symlink(".config/systemd/user/alias.service", r.units + "/disabled.service");
    EXPECT_EQ(r.remove(r.item(r.units + "/alias.service")), std::nullopt);
    EXPECT_EQ(r.trashed, std::vector<std::string>{r.units + "/alias.service"});
}

TEST(StartupItemsTest, DefaultTrashMovesTheUnitAndItsLinkIntoTheHomeTrash) {
    Removal r;
    r.machine.trash = StartupItems::moveToTrash;
    EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")), std::nullopt);
    EXPECT_NE(access((r.units + "/gone.service").c_str(), F_OK), 0);
    EXPECT_NE(faccessat(AT_FDCWD, (r.units + "/default.target.wants/gone.service").c_str(), F_OK, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(access(r.home.path(".local/share/Trash/files/gone.service").c_str(), F_OK), 0);
    EXPECT_EQ(StartupItems::moveToTrash(r.units + "/gone.service", r.home.root(), r.listedAt),
              "The startup file is no longer there.");
}

// A leftover's file goes only as the list showed it: one written since stays, and its links too.
TEST(StartupItemsTest, AUnitWrittenSinceTheListStays) {
    Removal r;
    r.machine.trash = StartupItems::moveToTrash;
    const auto listed = r.item(r.units + "/gone.service");
    r.home.text(".config/systemd/user/gone.service", service("Sync agent, set up again", "-" + r.gone));
    EXPECT_EQ(r.remove(listed), "written since the scan; it stays");
    EXPECT_EQ(test::readFile(r.units + "/gone.service"), service("Sync agent, set up again", "-" + r.gone));
    EXPECT_TRUE(test::isLink(r.units + "/default.target.wants/gone.service"));
}

// A ".wants" folder that is itself a link leads into the person's own folder: the link there
// named after the unit, and what it leads to, stay; the unit's own link in a real ".wants" goes.
TEST(StartupItemsTest, AWantsFolderThatIsALinkIsNotFollowed) {
    Removal r;
    r.machine.trash = StartupItems::moveToTrash;
    const auto mine = r.home.text("dotfiles/gone.service", "the person's own unit");
    const auto theirs = r.home.symlink("dotfiles/wants/gone.service", mine);
    r.home.symlink(".config/systemd/user/graphical-session.target.wants", r.home.path("dotfiles/wants"));
    EXPECT_EQ(r.remove(r.item(r.units + "/gone.service")), std::nullopt);
    EXPECT_FALSE(test::isLink(r.units + "/default.target.wants/gone.service"));
    EXPECT_TRUE(test::isLink(theirs));
    EXPECT_EQ(test::readFile(mine), "the person's own unit");
}

// The user's own startup folders are in the settings folder where $XDG_CONFIG_HOME puts it for
// the user's own home, as the desktop and systemd read them; unset or relative, at ~/.config.
TEST(StartupItemsTest, TheUsersFoldersFollowTheDesktopsSettingsFolder) {
    StartupFixture f;
    for (const char* folder : {"xdg/config", ".config"}) {
        const std::string mark = folder[0] == '.' ? "default" : "moved";
        f.home.text(std::string(folder) + "/autostart/" + mark + ".desktop", "[Desktop Entry]\nExec=/bin/true\n");
        f.home.text(std::string(folder) + "/systemd/user/" + mark + ".service", service("", "/bin/true"));
    }
    const test::ScopedVariable user("HOME", f.home.root());
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {{"moved", "xdg/config"}, {"unset", ".config"}, {"relative", ".config"}};
    for (const auto& c : cases) {
        const std::string what = c.what;
        const test::DesktopFolders folders(what == "moved"      ? std::optional(f.home.path("xdg"))
                                           : what == "relative" ? std::optional<std::string>("xdg")
                                                                : std::nullopt);
        const std::string mark = what == "moved" ? "moved" : "default";
        std::vector<std::string> mine;
        for (const auto& item : StartupItems::list(f.home.root(), f.machine))
            if (item.label == "moved" || item.label == "default") mine.push_back(item.plistPath);
        EXPECT_EQ(mine, (std::vector<std::string>{f.home.path(c.folder + "/autostart/" + mark + ".desktop"),
                                                  f.home.path(c.folder + "/systemd/user/" + mark + ".service")}))
            << what;
    }
}

// A package's user unit enabled with `systemctl --user enable` is a link in the user's "*.wants"
// folder into the package's folder: listed with the user's services, as the link. Once the
// package is gone the link leads nowhere: a leftover whose program is the unit file it led to,
// unless a unit of its name is still on systemd's path. The same links for all users are
// listed too, the base system's left out; those are never leftovers of the user's.
TEST(StartupItemsTest, ServicesEnabledFromThePackagesFoldersAreListed) {
    StartupFixture f;
    const std::string lib = f.machine.packageUserUnits[1];
    f.home.text("usr/lib/user/backup.service", service("Backup agent", "/bin/true"));
    f.home.symlink(".config/systemd/user/default.target.wants/backup.service", lib + "/backup.service");
    f.home.symlink(".config/systemd/user/default.target.wants/removed.service", lib + "/removed.service");
    f.home.text("usr/share/user/moved.service", service("Moved agent", "/bin/true"));
    f.home.symlink(".config/systemd/user/default.target.wants/moved.service", lib + "/moved.service");
    f.home.text("usr/lib/user/pipewire.service", service("PipeWire", "/bin/true"));
    f.home.symlink("system/user/default.target.wants/pipewire.service", lib + "/pipewire.service");
    f.home.text("usr/lib/user/dbus.service", service("D-Bus User Message Bus", "/bin/true"));
    f.home.symlink("system/user/sockets.target.wants/dbus.service", lib + "/dbus.service");
    f.home.symlink("system/user/default.target.wants/old.service", lib + "/old.service");
    f.home.text("dpkg/status", "Package: dbus-user-session\nStatus: install ok installed\nPriority: standard\n");
    f.home.text("dpkg/info/dbus-user-session.list", "/usr/lib/systemd/user/dbus.service\n");
    const std::string wants = f.units + "/default.target.wants/";
    const std::string shared = f.machine.userUnits + "/default.target.wants/";
    const std::vector<StartupItem> expected = {
        {"Backup agent", Scope::user, "/bin/true", true, false, wants + "backup.service"},
        {"Moved agent", Scope::user, "/bin/true", true, false, wants + "moved.service"},
        {"removed", Scope::user, lib + "/removed.service", true, true, wants + "removed.service"},
        {"old", Scope::allUsers, lib + "/old.service", true, true, shared + "old.service"},
        {"PipeWire", Scope::allUsers, "/bin/true", true, false, shared + "pipewire.service"},
    };
    std::vector<StartupItem> found;
    for (const auto& item : StartupItems::list(f.home.root(), f.machine))
        if (item.scope != Scope::system && item.plistPath.find(".wants/") != std::string::npos) found.push_back(item);
    EXPECT_EQ(found, expected);
    std::vector<bool> leftovers;
    for (const auto& item : found) leftovers.push_back(item.isLeftover());
    EXPECT_EQ(leftovers, (std::vector<bool>{false, false, true, false, false}));
}

// Removing a link left behind by a removed package disables the unit by name and moves the
// user's links to it, never anything of the package's folders; one whose unit came back stays.
TEST(StartupItemsTest, RemovesALinkTheRemovedPackageLeftBehind) {
    Removal r;
    const std::string lib = r.machine.packageUserUnits[1];
    r.home.symlink(".config/systemd/user/default.target.wants/removed.service", lib + "/removed.service");
    r.home.symlink(".config/systemd/user/timers.target.wants/removed.service", lib + "/removed.service");
    const auto listed = r.item(r.units + "/default.target.wants/removed.service");
    ASSERT_TRUE(listed.isLeftover());
    EXPECT_EQ(r.remove(listed), std::nullopt);
    EXPECT_EQ(r.systemctl.calls(),
              (std::vector<std::vector<std::string>>{{"--user", "disable", "--now", "--", "removed.service"}}));
    EXPECT_EQ(r.trashed, (std::vector<std::string>{r.units + "/default.target.wants/removed.service",
                                                   r.units + "/timers.target.wants/removed.service"}));

    r.trashed.clear();
    r.home.text("usr/lib/user/removed.service", service("Back", "/bin/true"));
    EXPECT_EQ(r.remove(listed), "Its program is there again, so it is no longer a leftover.");
    EXPECT_TRUE(r.trashed.empty());
}

} // namespace
} // namespace tidra
