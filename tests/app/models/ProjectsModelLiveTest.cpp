#include "cleanup/PinnedAction.h"
#include "support/TestMain.h"
#include "models/ProjectsModel.h"

#include "Demo.h"
#include "cleanup/Cleaner.h"
#include "support/TestScheduler.h"
#include "support/InMemoryPreferences.h"
#include "support/FakeFolderChooser.h"
#include "support/FileProbe.h"
#include "support/GitFixture.h"
#include "support/TempHome.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <QTest>

using namespace tidra;

// A real scan and removal: a repository with node_modules, a finished worktree with its own
// node_modules, and one package file hard-linked into both.
class ProjectsModelLiveTest : public QObject {
  Q_OBJECT

private slots:
  void whatTheSummarySaysWasFreedIsWhatTheDiskLost() {
    Demo::decide(false);
    test::GitFixture git;
    git.ignore("node_modules");
    git.commit(git.repo(), "package.json", "{}");
    git.git(git.repo(), {"push", "-q", "origin", "main"});
    const auto done = git.addWorktree("done", "done");
    git.home.file("repo/node_modules/lib/big.js", 256'000);
    git.home.hardlink("wt/done/node_modules/lib/big.js", "repo/node_modules/lib/big.js");
    git.home.file("wt/done/node_modules/own.js", 64'000);
    git.home.file("repo/src/main.js", 5'000);
    git.ageEverything(60);

    TestScheduler scheduler;
    InMemoryPreferences preferences;
    FakeFolderChooser chooser;
    ProjectsModel model(git.home.root(), ProjectServices::live(), scheduler, preferences, chooser);
    model.setRoots({git.home.root()});
    model.scanProjects();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);

    QCOMPARE(model.selectedWorktrees(), (ProjectsModel::Paths{done}));
    QCOMPARE(model.selectedArtifacts(), (ProjectsModel::Paths{git.repo() + "/node_modules"}));
    const auto promised = model.selectedBytes();
    // Git's own bookkeeping of the worktree lives in the repository and is not ours to count.
    const auto before = git.allocatedBytes({git.repo() + "/.git"});
    model.clean();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);

    QVERIFY(model.summary()->failures.empty());
    const auto lost = before - git.allocatedBytes({git.repo() + "/.git"});
    QCOMPARE(model.summary()->freed, lost);
    QCOMPARE(model.summary()->freed, promised);
    QVERIFY(QFile::exists(QString::fromStdString(git.repo() + "/src/main.js")));
    QVERIFY(!QFile::exists(QString::fromStdString(done)));
  }

  // A second Tidra on the same home removes the folder just before this one does: it freed
  // nothing here, and this record says so, whatever the scan or a look just before showed.
  void aFolderAnotherRemovalTookFirstCountsNothingHere() {
    Demo::decide(false);
    test::GitFixture git;
    git.ignore("node_modules");
    git.commit(git.repo(), "package.json", "{}");
    git.home.file("repo/node_modules/lib/big.js", 256'000);
    git.ageEverything(60);

    auto services = ProjectServices::live();
    services.perform = [live = services.perform](const PathGuard& guard, const CleanupAction& action) {
      Cleaner(guard).perform(PinnedAction::of(action, guard.home(), PinnedFolder::fineNow()));
      return live(guard, action);
    };
    TestScheduler scheduler;
    InMemoryPreferences preferences;
    FakeFolderChooser chooser;
    ProjectsModel model(git.home.root(), services, scheduler, preferences, chooser);
    std::vector<CleanupRecord> records;
    model.onCleaned = [&](const CleanupRecord& record) { records.push_back(record); };
    model.setRoots({git.home.root()});
    model.scanProjects();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);
    QCOMPARE(model.selectedArtifacts(), (ProjectsModel::Paths{git.repo() + "/node_modules"}));
    QVERIFY(model.selectedBytes() >= 256'000);

    model.clean();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);
    QVERIFY(!QFile::exists(QString::fromStdString(git.repo() + "/node_modules")));
    QCOMPARE(model.summary()->freed, std::int64_t{0});
    QVERIFY(!records.empty());
    for (const auto& record : records) {
      QCOMPARE(record.run, records.front().run);
      QCOMPARE(record.freedBytes, std::int64_t{0});
    }
  }

  // pnpm links one package file from its store into two projects. Cleaning one project, then
  // the other in a later run on the same scan, takes both whole: the first run's unlink
  // changed the second's file, which is no change since the scan.
  void filesLinkedIntoTwoProjectsGoInTwoRunsOfOneScan() {
    Demo::decide(false);
    test::TempHome home;
    home.text("code/web/package.json", "{}");
    home.text("code/api/package.json", "{}");
    home.file("code/web/node_modules/left/index.js", 200'000);
    home.hardlink("code/api/node_modules/left/index.js", "code/web/node_modules/left/index.js");
    home.hardlink(".local/share/pnpm/store/left/index.js", "code/web/node_modules/left/index.js");

    TestScheduler scheduler;
    InMemoryPreferences preferences;
    FakeFolderChooser chooser;
    ProjectsModel model(home.root(), ProjectServices::live(), scheduler, preferences, chooser);
    model.setRoots({home.path("code")});
    model.scanProjects();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);
    for (const char* project : {"code/web/node_modules", "code/api/node_modules"}) {
      model.setSelectedArtifacts({home.path(project)});
      model.clean();
      QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);
      QVERIFY(model.summary()->failures.empty());
      QVERIFY2(model.summary()->stayed.empty(), project);
      QVERIFY2(!QFile::exists(QString::fromStdString(home.path(project))), project);
    }
    QVERIFY(QFile::exists(QString::fromStdString(home.path(".local/share/pnpm/store/left/index.js"))));
  }

  // After the scan the person puts their own folder where one project's node_modules was and
  // patches the other's: both stay, the banner names the patch once for its row, the refusal
  // says why, and the record names only the row of which something went, with what left the
  // disk.
  void whatThePersonPutOrWroteAfterTheScanStays() {
    Demo::decide(false);
    test::TempHome home;
    for (const char* project : {"code/web", "code/api"}) {
      home.text(std::string(project) + "/package.json", "{}");
      home.file(std::string(project) + "/node_modules/a/index.js", 200'000);
      home.file(std::string(project) + "/node_modules/b/index.js", 100'000);
    }
    home.text("Documents/mine/notes.txt", "the person's own");

    TestScheduler scheduler;
    InMemoryPreferences preferences;
    FakeFolderChooser chooser;
    ProjectsModel model(home.root(), ProjectServices::live(), scheduler, preferences, chooser);
    std::vector<CleanupRecord> records;
    model.onCleaned = [&](const CleanupRecord& record) { records.push_back(record); };
    model.setRoots({home.path("code")});
    model.scanProjects();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);
    model.setSelectedArtifacts({home.path("code/web/node_modules"), home.path("code/api/node_modules")});

    std::filesystem::rename(home.path("code/api/node_modules"), home.path("old-modules"));
    std::filesystem::rename(home.path("Documents/mine"), home.path("code/api/node_modules"));
    home.text("code/web/node_modules/b/patch.diff", "their patch");
    const auto before = home.path("code/web/node_modules/a/index.js");
    const auto held = test::allocated(before) + test::allocated(home.path("code/web/node_modules/b/index.js"));
    model.clean();
    QTRY_VERIFY_WITH_TIMEOUT(model.phase().isReady(), 60'000);

    QCOMPARE(test::readFile(home.path("code/api/node_modules/notes.txt")), std::string("the person's own"));
    QCOMPARE(test::readFile(home.path("code/web/node_modules/b/patch.diff")), std::string("their patch"));
    QVERIFY(!QFile::exists(QString::fromStdString(before)));
    const auto& summary = *model.summary();
    QCOMPARE(summary.failures.size(), size_t{1});
    QCOMPARE(summary.failures.front().reason, std::string("has changed since the scan"));
    QCOMPARE(summary.stayed.size(), size_t{1});
    QCOMPARE(summary.stayed.front().entries, std::int64_t{1});
    QCOMPARE(summary.freed, held);
    QVERIFY(!records.empty());
    QCOMPARE(records.back().items, std::vector<std::string>{"web/node_modules"});
    QCOMPARE(records.back().freedBytes, held);
    // What went leaves the list; what changed stays listed, locked until a rescan.
    const auto& rows = model.scan()->artifacts;
    const auto listed = [&](const char* path) {
      return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.path == home.path(path); });
    };
    QVERIFY(!listed("code/web/node_modules"));
    QVERIFY(listed("code/api/node_modules"));
    QCOMPARE(model.changedRows(), ProjectsModel::Paths{home.path("code/api/node_modules")});
    QCOMPARE(model.selectedArtifacts(), ProjectsModel::Paths{});
  }
};

TIDRA_TEST_MAIN(ProjectsModelLiveTest)
#include "ProjectsModelLiveTest.moc"
