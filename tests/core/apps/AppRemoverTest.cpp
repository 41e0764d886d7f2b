/*
 * Tests AppRemover, which moves app bundles to the Trash through a trash move and then sends the
 * bundles refused for lack of rights, in one batch, to an admin move. The fixture writes bundles
 * under a temporary home's Applications folder and pins each path as a scan would. Its fakes
 * record every call: fakeTrash answers by bundle name or else deletes, and fakeFinder deletes
 * named bundles and returns an optional reason. Each test compares the CleanReport's removed count
 * and failures with what the fakes saw. The last two tests use the default trash and
 * isPermissionError.
 */
#include "apps/AppRemover.h"

#include "support/FileProbe.h"
#include "support/RunAsNobody.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>

namespace tidra {
namespace {

using Failure = CleanReport::Failure;
using Paths = std::vector<std::string>;

class AppRemoverTest : public ::testing::Test {
protected:
    // Writes Contents/Info.plist, so the bundle folder exists with that file in it, and returns
    // the bundle's own path.
    std::string bundle(const std::string& name) {
        home.text("Applications/" + name + "/Contents/Info.plist", "<plist/>");
        return home.path("Applications/" + name);
    }
    // The guard judges paths against this temporary home. The refused case below shows that a
    // folder outside Applications is turned away before any move.
    PathGuard guard() const { return PathGuard(home.root(), home.path("System Applications"), ""); }
    // The paths as they are now, as a scan pins them.
    AppPins::Pins pinned(const Paths& paths) const {
        // Read against the guard's home; remove is handed these pins alongside the paths.
        AppPins::Pins pins;
        for (const auto& path : paths) pins[path] = AppPins::read(guard().home(), path);
        return pins;
    }

    // A trash that answers per bundle name and removes what it reports moved.
    AppRemover::TrashMove fakeTrash(std::map<std::string, sys::Outcome> answers) {
        // Captures answers by value, so the map lives with the lambda. Every path handed to the
        // trash is appended to trashed in call order.
        return [this, answers](const std::string& path, std::string&) {
            trashed.push_back(path);
            // Keyed by the last path component, so "Vendor/Np.app" is answered under "Np.app".
            const auto it = answers.find(path.substr(path.rfind('/') + 1));
            if (it != answers.end()) return it->second;
            // A name without an answer is really deleted and reported done, as a working trash
            // would leave it.
            std::filesystem::remove_all(path);
            return sys::Outcome::done();
        };
    }
    // A finder that moves away the bundles named in `moves` and answers `reason`.
    AppRemover::AdminMove fakeFinder(Paths moves, std::optional<std::string> reason = std::nullopt) {
        return [this, moves, reason](const Paths& paths) {
            // Records each batch whole. moves are relative to Applications, e.g. "Vendor/Np.app",
            // and are deleted before the reason is returned.
            finderCalls.push_back(paths);
            for (const auto& name : moves) std::filesystem::remove_all(home.path("Applications/" + name));
            return reason;
        };
    }

    // The fakes capture this, so a remover using them must not outlive the fixture.
    test::TempHome home;
    Paths trashed;
    std::vector<Paths> finderCalls;
};

TEST_F(AppRemoverTest, EmptyListCallsNothing) {
    // With no paths, neither fake runs and the report equals a default CleanReport.
    const AppRemover remover(guard(), fakeTrash({}), fakeFinder({}));
    EXPECT_EQ(remover.remove({}, {}), CleanReport());
    EXPECT_TRUE(trashed.empty());
    EXPECT_TRUE(finderCalls.empty());
}

// Traced: refused is outside Applications and never reaches the trash. ok succeeds. denied,
// notPermitted and stuck fail with EACCES or EPERM and go to one finder batch, in input order. The
// finder removes the first two but not stuck. broken fails with its own text. So three are
// removed: ok, denied and notPermitted.
TEST_F(AppRemoverTest, RefusedFailedAndPermissionCasesEachTakeTheirRoad) {
    const std::string ok = bundle("Ok.app"), denied = bundle("Denied.app"), notPermitted = bundle("Vendor/Np.app"),
                      broken = bundle("Broken.app"), stuck = bundle("Stuck.app");
    const std::string refused = home.dir("Documents/Fake.app");
    const AppRemover remover(guard(),
                             fakeTrash({{"Denied.app", sys::Outcome::failedWith(EACCES)},
                                        {"Np.app", sys::Outcome::failedWith(EPERM)},
                                        {"Broken.app", sys::Outcome::failed("Input/output error")},
                                        {"Stuck.app", sys::Outcome::failedWith(EACCES)}}),
                             fakeFinder({"Denied.app", "Vendor/Np.app"}));
    const auto report = remover.remove({refused, ok, denied, broken, notPermitted, stuck},
                                       pinned({refused, ok, denied, broken, notPermitted, stuck}));
    // The same order as given, minus the refused path.
    EXPECT_EQ(trashed, (Paths{ok, denied, broken, notPermitted, stuck}));
    EXPECT_EQ(finderCalls, (std::vector<Paths>{{denied, notPermitted, stuck}}));
    EXPECT_EQ(report.removed, 3);
    EXPECT_EQ(report.failures, (std::vector<Failure>{{refused, "not in an Applications folder"},
                                                     {broken, "Input/output error"},
                                                     {stuck, "the file manager did not move it to the Trash"}}));
}

// Two removals of one app, from two Tidras: the one whose move found it gone took nothing.
TEST_F(AppRemoverTest, ABundleAnotherRemovalTookFirstIsNotCountedAsRemoved) {
    const std::string taken = bundle("Taken.app");
    // A missing outcome is neither a removal nor a permission case; it is reported with its own
    // reason and counted as zero.
    const AppRemover remover(guard(), fakeTrash({{"Taken.app", sys::Outcome::missing()}}), fakeFinder({}));
    EXPECT_EQ(remover.remove({taken}, pinned({taken})), (CleanReport{0, {{taken, "not there any more"}}}));
}

// The finder removes Gone but still returns a reason. The reason goes only to Kept, which is still
// there, while Gone counts as removed.
TEST_F(AppRemoverTest, FinderReasonGoesToTheBundlesStillThere) {
    const std::string gone = bundle("Gone.app"), kept = bundle("Kept.app");
    const AppRemover remover(guard(),
                             fakeTrash({{"Gone.app", sys::Outcome::failedWith(EACCES)},
                                        {"Kept.app", sys::Outcome::failedWith(EACCES)}}),
                             fakeFinder({"Gone.app"}, "The password prompt was cancelled."));
    const auto report = remover.remove({gone, kept}, pinned({gone, kept}));
    EXPECT_EQ(report.removed, 1);
    EXPECT_EQ(report.failures, (std::vector<Failure>{{kept, "The password prompt was cancelled."}}));
}

TEST_F(AppRemoverTest, MovesTheJudgedPathNotTheGivenSpelling) {
    bundle("Tool.app");
    const AppRemover remover(guard(), fakeTrash({}), fakeFinder({}));
    // Has ".", "Vendor/.." and a trailing slash; the trash must be handed the plain
    // Applications/Tool.app.
    const std::string spelled = home.path("Applications/./Vendor/../Tool.app/");
    const auto report = remover.remove({spelled}, pinned({spelled}));
    EXPECT_EQ(report, (CleanReport{1, {}}));
    EXPECT_EQ(trashed, Paths{home.path("Applications/Tool.app")});
}

// A bundle that cannot be looked at after the fallback is not known to be gone: it must not
// count as removed.
TEST_F(AppRemoverTest, BundleThatCannotBeCheckedAfterTheFallbackIsAFailure) {
    home.dir("Applications", 0755);
    // The owner is changed only when the test runs as root.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(home.path("Applications").c_str(), 65534, 65534), 0);
    }
    const std::string answer = test::runAsNobody([&] {
        const std::string app = bundle("Hidden.app");
        const AppRemover remover(guard(), [](const std::string&, std::string&) { return sys::Outcome::failedWith(EACCES); },
                                 [&](const Paths&) {
                                     ::chmod(home.path("Applications").c_str(), 0);
                                     return std::optional<std::string>();
                                 });
        const auto report = remover.remove({app}, pinned({app}));
        ::chmod(home.path("Applications").c_str(), 0755);
        // Turns a wrong failure count into the answer, so the assertion shows what happened.
        if (report.failures.size() != 1) return "removed " + std::to_string(report.removed);
        return std::to_string(report.removed) + ":" + report.failures[0].reason;
    });
    // Nothing is counted as removed, and the failure carries the error text for EACCES.
    EXPECT_EQ(answer, "0:" + sys::Outcome::errorText(EACCES));
}

TEST_F(AppRemoverTest, DefaultTrashMovesIntoTheHomeTrash) {
    const std::string app = bundle("Real.app");
    // Built with the guard alone, the remover uses its default trash. Its result is checked on
    // disk under the home's .local/share/Trash, both files/ and info/.
    const auto report = AppRemover(guard()).remove({app}, pinned({app}));
    EXPECT_EQ(report, (CleanReport{1, {}}));
    EXPECT_FALSE(test::exists(app));
    EXPECT_TRUE(test::exists(home.path(".local/share/Trash/files/Real.app/Contents/Info.plist")));
    EXPECT_TRUE(test::exists(home.path(".local/share/Trash/info/Real.app.trashinfo")));
}

TEST(AppRemoverPermissionTest, OnlyRefusedRightsArePermissionErrors) {
    // Only EACCES and EPERM count. Done and missing outcomes do not, nor does a failure whose text
    // merely says "Permission denied".
    EXPECT_TRUE(AppRemover::isPermissionError(sys::Outcome::failedWith(EACCES)));
    EXPECT_TRUE(AppRemover::isPermissionError(sys::Outcome::failedWith(EPERM)));
    EXPECT_FALSE(AppRemover::isPermissionError(sys::Outcome::failedWith(EIO)));
    EXPECT_FALSE(AppRemover::isPermissionError(sys::Outcome::failed("the Trash cannot be made (Permission denied)")));
    EXPECT_FALSE(AppRemover::isPermissionError(sys::Outcome::done()));
    EXPECT_FALSE(AppRemover::isPermissionError(sys::Outcome::missing()));
}

} // namespace
} // namespace tidra
