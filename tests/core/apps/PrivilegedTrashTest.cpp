/*
 * Tests PrivilegedTrash::move, which moves app bundles into the person's Trash by running mv
 * through a launcher whose path is given. On failure it returns a reason string; std::nullopt
 * means success. Each test builds a temporary home holding bundles A.app and B.app and a bin
 * folder, then stands in for pkexec with a shell script or a FakeTool that records its calls. The
 * tests check the commands run, where the bundles end up, which trashinfo records exist
 * afterwards, and that a failed or refused move leaves no records.
 */
#include "apps/PrivilegedTrash.h"

#include "platform/Trash.h"
#include "support/FakeTool.h"
#include "support/FileProbe.h"
#include "support/MountNamespace.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

namespace tidra {
namespace {

using Paths = std::vector<std::string>;

class PrivilegedTrashTest : public ::testing::Test {
protected:
    // Each bundle needs a file inside so the tests can tell afterwards whether it arrived whole;
    // bin holds the launchers the tests write.
    PrivilegedTrashTest() {
        home.text("Applications/A.app/Contents/Info.plist", "<plist/>");
        home.text("Applications/B.app/Contents/Info.plist", "<plist/>");
        home.dir("bin");
    }
    std::string app(const std::string& name) const { return home.path("Applications/" + name); }
    // Assumes the default Trash under the home root; the XDG_DATA_HOME test checks other paths
    // directly.
    std::string trash(const std::string& relative) const { return home.path(".local/share/Trash/" + relative); }

    test::TempHome home;
};

// pkexec stood in for by a script that runs the command as the test's own user.
TEST_F(PrivilegedTrashTest, MovesBundlesWithOurRecordsOneRunForFreeNames) {
    // B.app is already taken in the Trash, so its move must choose the next free name, B.app.2,
    // and leave the older record untouched.
    home.dir(".local/share/Trash/files/B.app");
    home.text(".local/share/Trash/info/B.app.trashinfo", "older");
    const std::string log = home.path("bin/calls");
    const std::string pkexec = home.text("bin/pkexec", "#!/bin/sh\necho \"$*\" >> '" + log + "'\nexec \"$@\"\n");
    home.chmod("bin/pkexec", 0755);

    EXPECT_EQ(PrivilegedTrash::move({app("A.app"), app("B.app")}, home.root(), Shell::run, pkexec), std::nullopt);
    // Free names go in a single mv -t run into files; each taken name gets its own mv -T run with
    // the new target name. The -n flag refuses to overwrite anything already there.
    EXPECT_EQ(test::readFile(log), "/usr/bin/mv -n -t " + trash("files") + " -- " + app("A.app") + "\n" +
                                       "/usr/bin/mv -n -T -- " + app("B.app") + " " + trash("files/B.app.2") + "\n");
    EXPECT_FALSE(test::exists(app("A.app")));
    EXPECT_TRUE(test::exists(trash("files/A.app/Contents/Info.plist")));
    EXPECT_TRUE(test::exists(trash("files/B.app.2/Contents/Info.plist")));
    const std::string record = test::readFile(trash("info/A.app.trashinfo"));
    EXPECT_TRUE(record.starts_with("[Trash Info]\nPath=" + sys::Trash::encodePath(app("A.app")) + "\nDeletionDate="))
        << record;
    EXPECT_EQ(test::readFile(trash("info/B.app.trashinfo")), "older");
    EXPECT_TRUE(test::exists(trash("info/B.app.2.trashinfo")));
}

// The person's Trash is where $XDG_DATA_HOME puts it, as for every other move to the Trash.
TEST_F(PrivilegedTrashTest, MovesIntoTheTrashXdgDataHomeNames) {
    const test::ScopedVariable user("HOME", home.root());
    const test::ScopedVariable data("XDG_DATA_HOME", home.path("data"));
    const std::string pkexec = home.text("bin/pkexec", "#!/bin/sh\nexec \"$@\"\n");
    home.chmod("bin/pkexec", 0755);

    EXPECT_EQ(PrivilegedTrash::move({app("A.app")}, home.root(), Shell::run, pkexec), std::nullopt);
    EXPECT_TRUE(test::exists(home.path("data/Trash/files/A.app/Contents/Info.plist")));
    EXPECT_TRUE(test::exists(home.path("data/Trash/info/A.app.trashinfo")));
    EXPECT_FALSE(test::exists(home.path(".local/share/Trash")));
}

TEST_F(PrivilegedTrashTest, FailedRunsGiveTheirReasonAndLeaveNoRecords) {
    struct Row {
        const char* name;
        test::FakeTool::Answer answer;
        std::string reason;
    };
    // Exit 126 reads as a cancelled prompt; stderr text, trimmed, becomes the reason; blank stderr
    // falls back to the exit code.
    const Row rows[] = {
        {"prompt dismissed", {"", "", 126}, "The password prompt was cancelled."},
        {"not authorised",
         {"", "Error executing command as another user: Not authorized\n", 127},
         "Error executing command as another user: Not authorized"},
        {"silent failure", {"", " \n", 1}, "exit code 1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeTool pkexec(home.path(std::string("bin/") + row.name), row.answer);
        EXPECT_EQ(PrivilegedTrash::move({app("A.app"), app("B.app")}, home.root(), Shell::run, pkexec.path()),
                  row.reason);
        // The first failed run ends the call: no second prompt after a refusal.
        EXPECT_EQ(pkexec.calls().size(), 1u);
        EXPECT_TRUE(test::names(trash("info")).empty());
        EXPECT_TRUE(test::exists(app("A.app")));
    }
    // A launcher that cannot be executed gives its own reason, again with no records.
    EXPECT_EQ(PrivilegedTrash::move({app("A.app")}, home.root(), Shell::run, home.path("bin/missing")),
              "pkexec could not be started");
    EXPECT_TRUE(test::names(trash("info")).empty());
}

TEST_F(PrivilegedTrashTest, ABundleOnAnotherMountOfTheSameDiskIsLeftInPlace) {
    home.dir("Bound");
    test::FakeTool pkexec(home.path("bin/pkexec"), {});
    // The bind mount happens in a private mount namespace; an empty answer means namespaces are
    // unavailable, and the test is skipped.
    const auto answer = test::runInMountNamespace([&] {
        // Same device number as the Trash, yet mv could only copy it there.
        if (::mount(home.path("Applications").c_str(), home.path("Bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("no mount");
        // value_or turns success into a string, so the lambda always returns one type.
        return PrivilegedTrash::move({home.path("Bound/A.app")}, home.root(), Shell::run, pkexec.path())
            .value_or("moved");
    });
    if (!answer) GTEST_SKIP() << test::kNoMountNamespace;
    EXPECT_EQ(*answer, "is on another volume than the Trash");
    EXPECT_TRUE(pkexec.calls().empty());
    EXPECT_TRUE(test::exists(app("A.app/Contents/Info.plist")));
    EXPECT_TRUE(test::names(trash("info")).empty());
}

// A bundle that no longer exists counts as nothing to move: success, with the launcher never run.
TEST_F(PrivilegedTrashTest, NothingToMoveRunsNothing) {
    test::FakeTool pkexec(home.path("bin/pkexec"), {});
    EXPECT_EQ(PrivilegedTrash::move({app("Gone.app")}, home.root(), Shell::run, pkexec.path()), std::nullopt);
    EXPECT_TRUE(pkexec.calls().empty());
}

} // namespace
} // namespace tidra
