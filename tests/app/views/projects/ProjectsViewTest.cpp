/*
 * Drives the projects screen as a person would and checks what it shows and what it does to the
 * disk. ProjectsScreen builds a ProjectsModel and a ProjectsView over a test scheduler, in-memory
 * preferences, a fake folder chooser and revealer, and either a gated fake scan or live project
 * services. Each slot clicks named buttons, advances the test clock or waits on the model's phase,
 * calls settle so the widgets catch up with the model, then checks widgets by object name and the
 * model's selection. Demo slots get their list without a disk; the live slots build a git fixture
 * on disk and check what is really removed.
 */
#include "support/TestMain.h"
#include "views/projects/ProjectsView.h"

#include "Demo.h"
#include "models/AppModelFakes.h"
#include "models/ProjectsModel.h"
#include "support/TestScheduler.h"
#include "support/InMemoryPreferences.h"
#include "support/FakeFileRevealer.h"
#include "support/FakeFolderChooser.h"
#include "support/GatedProjectScan.h"
#include "support/GitFixture.h"
#include "support/FileProbe.h"
#include "views/RowKeys.h"
#include "views/SelectionTexts.h"
#include "views/design/Button.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"
#include "views/design/Theme.h"
#include "views/projects/ProjectRow.h"
#include "views/projects/ProjectsConfirmation.h"
#include "views/projects/ProjectsTexts.h"
#include "views/projects/SectionHeader.h"

#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QStackedLayout>
#include <QTest>

#include <filesystem>

using namespace tidra;
using namespace std::chrono_literals;

namespace {

// One screen with all its collaborators. Members are destroyed in reverse order, so the view,
// declared last, goes before the model it holds a reference to.
struct ProjectsScreen {
  TestScheduler scheduler;
  InMemoryPreferences preferences;
  FakeFolderChooser chooser;
  FakeFileRevealer revealer;
  // Holds scans back until release() is called; results queued in `results` are what they return,
  // and callCount counts how many were started.
  std::shared_ptr<GatedProjectScan> gate = std::make_shared<GatedProjectScan>();
  std::unique_ptr<ProjectsModel> model;
  test::FakeModel app;  // whose history the screen reports on
  std::unique_ptr<projects::ProjectsView> view;

  // Without a scan service, wires the gated fake with ~/Developer under the given home as the only
  // default root, no working directories and a real home that names no folder here; services
  // passed in, as liveOver's are, are used as given.
  explicit ProjectsScreen(const std::string& home = "/home/someone", ProjectServices services = {}) {
    if (!services.scan) {
      services.defaultRoots = [](const std::string& h) { return std::vector<std::string>{h + "/Developer"}; };
      services.workingDirectories = [] { return std::vector<std::string>{}; };
      services.realHome = [] { return std::string("/nowhere"); };
      services.scan = gate->service();
    }
    // The model is built first because the view takes a reference to it.
    model = std::make_unique<ProjectsModel>(home, services, scheduler, preferences, chooser);
    view = std::make_unique<projects::ProjectsView>(*model, app.make(), scheduler, revealer);
    // A fixed size keeps the layout, and any saved image, the same from run to run.
    view->resize(980, 660);
    view->show();
  }
  template <class T = QWidget>
  T* find(const QString& name) const {
    return view->findChild<T*>(name);
  }
  // The view swaps its pages through a QStackedLayout; this is whichever page it shows now.
  QWidget* currentPage() const { return view->findChild<QStackedLayout*>()->currentWidget(); }
  // Delivers queued events first, then has the view refresh from the model's current state, so
  // checks that follow see the latest phase and selection.
  void settle() {
    QCoreApplication::processEvents();
    view->refresh();
  }
  // With Demo on, five seconds of test time after the click is enough for the scan to finish and
  // the list to show.
  void demoScan() {
    find<Button>("scanProjects")->click();
    scheduler.advance(5s);
    settle();
  }
  // Saves the screen when TIDRA_SCREEN_DIR names a folder, for people to look at.
  void save(const QString& name) const {
    const QString folder = qEnvironmentVariable("TIDRA_SCREEN_DIR");
    // Unset or empty: nothing is saved and the slot goes on.
    if (folder.isEmpty()) return;
    // Rows removed and layouts redone take a few turns of the event loop.
    for (int turn = 0; turn < 3; ++turn) {
      // processEvents alone does not run deferred deletions, so rows removed with deleteLater
      // would still be in the picture without this.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    // Grabs the whole window, not only the view, into <folder>/<name>.png.
    view->window()->grab().save(QDir(folder).filePath(name + ".png"));
  }
};

// Projects with a node_modules folder each, untouched for two months.
void addNodeProjects(test::GitFixture& git, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    git.home.text(name + "/package.json", "{}");
    // Each project gets a package.json and one 64,000-byte file in its node_modules.
    git.home.file(name + "/node_modules/lib.js", 64'000);
  }
  git.ageEverything(60);
}

// The live services, searching the fixture's home.
ProjectServices liveOver(const test::GitFixture& git) {
  auto services = ProjectServices::live();
  // Keeps every live service but points the default roots at the fixture's home, whatever home the
  // model passes; the root is captured by value.
  services.defaultRoots = [root = git.home.root()](const std::string&) { return std::vector<std::string>{root}; };
  return services;
}

// The row of `path` in any of the screen's lists, or null.
projects::ProjectRow* rowOf(const QWidget& view, const std::string& path) {
  // KeyedRowList has no meta-object of its own: told apart by its C++ type.
  for (auto* widget : view.findChildren<QWidget*>())
    if (auto* list = dynamic_cast<KeyedRowList*>(widget))
      if (auto* row = qobject_cast<projects::ProjectRow*>(list->row(RowKeys::of(path)))) return row;
  // No list holds a row under this path's key, or the row there is not a ProjectRow.
  return nullptr;
}

}  // namespace

class ProjectsViewTest : public QObject {
  Q_OBJECT

private slots:
  // Demo mode is set through a static call that outlives any one screen, so each slot starts with
  // it off.
  void init() { Demo::decide(false); }
  void cleanupTestCase() { Demo::decide(false); }

  void firstVisitShowsTheEmptyStateAndStartsNothing() {
    ProjectsScreen s;
    s.settle();
    QVERIFY(s.find<Button>("scanProjects")->isVisible());
    QVERIFY(!s.find("projectsList")->isVisible());
    // Nothing has been scanned yet, so there is nothing to scan again.
    QVERIFY(!s.find<Button>("scanAgain")->isEnabled());
    QCOMPARE(s.find<StyledLabel>("projectRoots")->text(), QString("~/Developer"));
    // Opening the screen must not start a scan by itself.
    QCOMPARE(s.gate->callCount(), 0);
    s.save("projects-empty");
  }

  void stopDuringTheFirstScanBringsBackTheEmptyState() {
    ProjectsScreen s;
    // One empty result is queued so the gate has something to return once released.
    s.gate->results = {ProjectScan{}};
    s.find<Button>("scanProjects")->click();
    s.settle();
    // While the first scan runs, Stop shows and the folders cannot be changed.
    QVERIFY(s.find<Button>("stopScan")->isVisible());
    QVERIFY(!s.find<Button>("changeFolders")->isEnabled());
    QCOMPARE(s.find<StyledLabel>("scanProgress")->text(), QString("Finding projects…"));
    s.save("projects-scanning");
    // Stop is pressed before the gate lets the scan finish, so the finished scan arrives after the
    // stop; the screen must still go back to the empty state, not show a list.
    s.find<Button>("stopScan")->click();
    s.gate->release();
    // Polls while processing events, since the phase change can take several event-loop turns
    // after release.
    QTRY_VERIFY(s.model->phase().isIdle());
    s.settle();
    QVERIFY(s.find<Button>("scanProjects")->isVisible());
  }

  void theDemoListSelectsAndCounts() {
    Demo::decide(true);
    ProjectsScreen s;
    s.demoScan();
    QVERIFY(s.find("projectsList")->isVisible());
    // The footer counts selected worktree rows and artifact rows together.
    const int count = static_cast<int>(s.model->selectedWorktreeRows().size() + s.model->selectedArtifactRows().size());
    QCOMPARE(s.find<StyledLabel>("footerText")->text(), SelectionTexts::count(count));
    // The demo data's default selection comes to 23.5 GB.
    QCOMPARE(s.find<StyledLabel>("footerBytes")->text(), QString("23.5 GB"));
    QVERIFY(s.find<Button>("remove")->isEnabled());
    s.save("projects-list");

    // A project's "Select All" touches only its own rows.
    const auto groups = s.model->projectGroups();
    const auto& group = groups.front();
    const auto worktreesBefore = s.model->selectedWorktrees();
    auto artifactsOutside = s.model->selectedArtifacts();
    for (const auto& row : group.rows) artifactsOutside.erase(row.path);
    projects::SectionHeader* groupHeader = nullptr;
    // The group's header is the visible one whose first label reads the last component of the
    // group's path, e.g. "web" for /home/x/web; with no slash, rfind gives npos and npos + 1 wraps
    // to 0, so the whole path is compared.
    for (auto* candidate : s.view->findChildren<projects::SectionHeader*>())
      if (candidate->isVisible() && candidate->findChild<StyledLabel*>() &&
          candidate->findChildren<StyledLabel*>().at(0)->text() ==
              QString::fromStdString(group.path.substr(group.path.rfind('/') + 1)))
        groupHeader = candidate;
    QVERIFY(groupHeader);
    // The toggle clears the group when every row was selected and selects every row otherwise, so
    // after the click each row must read the opposite of wasAll.
    const bool wasAll = std::all_of(group.rows.begin(), group.rows.end(),
                                    [&](const auto& row) { return s.model->selectedArtifacts().contains(row.path); });
    groupHeader->toggleButton()->click();
    for (const auto& row : group.rows) QCOMPARE(s.model->selectedArtifacts().contains(row.path), !wasAll);
    auto artifactsOutsideAfter = s.model->selectedArtifacts();
    for (const auto& row : group.rows) artifactsOutsideAfter.erase(row.path);
    // Artifacts outside the group and all worktrees are left exactly as they were.
    QCOMPARE(artifactsOutsideAfter, artifactsOutside);
    QCOMPARE(s.model->selectedWorktrees(), worktreesBefore);
  }

  void removeNeedsASelection() {
    Demo::decide(true);
    ProjectsScreen s;
    s.demoScan();
    // Both selections are cleared through the model, as if every row had been unticked.
    s.model->setSelectedWorktrees({});
    s.model->setSelectedArtifacts({});
    s.settle();
    QVERIFY(!s.find<Button>("remove")->isEnabled());
    QCOMPARE(s.find<StyledLabel>("footerText")->text(), QString("0 items selected"));
    // With nothing selected, the byte figure is hidden rather than showing zero.
    QVERIFY(!s.find<StyledLabel>("footerBytes")->isVisible());
  }

  void confirmingRemovesAndFoldersWaitMeanwhile() {
    Demo::decide(true);
    ProjectsScreen s;
    s.demoScan();
    s.find<Button>("remove")->click();
    s.settle();
    auto* sheet = s.view->findChild<projects::ProjectsConfirmation*>();
    QVERIFY(sheet);
    // The sheet opens at a fixed 600 by 500.
    QCOMPARE(sheet->size(), QSize(600, 500));
    s.save("projects-confirm");
    // The title carries the total of the current selection.
    QCOMPARE(sheet->windowTitle(), QString("Remove 23.5 GB?"));
    sheet->actionButton()->click();
    s.settle();
    // Confirming closes the sheet and starts cleaning; while it runs, the folders and Remove are
    // locked and the footer names what is being removed.
    QVERIFY(s.model->phase().isCleaning());
    QVERIFY(!s.model->isConfirming());
    QVERIFY(!s.find<Button>("changeFolders")->isEnabled());
    QVERIFY(!s.find<Button>("remove")->isEnabled());
    QVERIFY(s.find<StyledLabel>("footerText")->text().startsWith("Removing "));
    // Sixty seconds of test time let the demo removal finish; the screen is then ready, folders
    // unlock and the result banner appears.
    s.scheduler.advance(60s);
    s.settle();
    QVERIFY(s.model->phase().isReady());
    QVERIFY(s.find<Button>("changeFolders")->isEnabled());
    QVERIFY(s.view->findChild<QWidget*>("projectsResultBanner"));
    s.save("projects-done");
  }

  // The sheet is closed once by Escape and once by the model turning confirming off.
  void escapeOrTheModelClosesTheSheetAndKeepsTheSelection_data() {
    QTest::addColumn<bool>("byTheModel");
    QTest::newRow("escape") << false;
    QTest::newRow("confirming turned off") << true;
  }
  void escapeOrTheModelClosesTheSheetAndKeepsTheSelection() {
    QFETCH(bool, byTheModel);
    Demo::decide(true);
    ProjectsScreen s;
    s.demoScan();
    const auto before = s.model->selectedArtifacts();
    s.find<Button>("remove")->click();
    s.settle();
    // A QPointer turns null once its object is deleted, which is how the check further down proves
    // the sheet went away.
    QPointer<projects::ProjectsConfirmation> sheet = s.view->findChild<projects::ProjectsConfirmation*>();
    QVERIFY(sheet);
    if (byTheModel)
      s.model->setConfirming(false);
    else
      QTest::keyClick(sheet, Qt::Key_Escape);
    s.settle();
    // Runs deferred deletions, so a sheet closed with deleteLater is gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!sheet);
    QVERIFY(!s.model->isConfirming());
    QVERIFY(s.model->phase().isReady());
    // Leaving the sheet without confirming keeps the selection as it was.
    QCOMPARE(s.model->selectedArtifacts(), before);
  }

  // Scan, keep the default selection, remove through the sheet: the banner's figure is what
  // the file system lost.
  void aLiveRemovalFreesWhatTheBannerSays() {
    test::GitFixture git;
    git.ignore("node_modules");
    git.commit(git.repo(), "package.json", "{}");
    git.git(git.repo(), {"push", "-q", "origin", "main"});
    git.addWorktree("done", "done");
    git.home.file("repo/node_modules/lib/big.js", 256'000);
    // A hard link shares its blocks with the repository's copy, so deleting one name frees nothing
    // while the other remains; measuring the file system before and after catches a banner figure
    // that counts those bytes anyway.
    git.home.hardlink("wt/done/node_modules/lib/big.js", "repo/node_modules/lib/big.js");
    git.home.file("wt/done/node_modules/own.js", 64'000);
    // Everything is aged sixty units back, after the last file is written, so nothing in the
    // fixture is newer than the rest.
    git.ageEverything(60);

    ProjectsScreen s(git.home.root(), liveOver(git));
    s.find<Button>("scanProjects")->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.model->phase().isReady(), 60'000);
    s.settle();
    // The scan's default selection holds two rows here.
    QCOMPARE(static_cast<int>(s.model->selectedWorktreeRows().size() + s.model->selectedArtifactRows().size()), 2);
    const auto before = git.allocatedBytes({git.repo() + "/.git"});
    s.find<Button>("remove")->click();
    s.settle();
    s.view->findChild<projects::ProjectsConfirmation*>()->actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.model->phase().isReady(), 60'000);
    s.settle();
    const auto lost = before - git.allocatedBytes({git.repo() + "/.git"});
    QVERIFY(lost > 0);
    // The titles are compared as text, which only has to agree to the precision shown, while freed
    // must match the measured loss to the byte.
    QCOMPARE(ProjectsTexts::bannerTitle(*s.model->summary()), ProjectsTexts::bannerTitle(CleanSummary{lost, 0, 0, {}}));
    QCOMPARE(s.model->summary()->freed, lost);
  }

  // A folder exchanged after the scan is refused: its row stays, badged, unticked and locked,
  // and "Select All" leaves it out; the row that went leaves the list.
  void aRowChangedSinceTheScanStaysLocked() {
    test::GitFixture git;
    addNodeProjects(git, {"a", "b"});
    ProjectsScreen s(git.home.root(), liveOver(git));
    s.find<Button>("scanProjects")->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.model->phase().isReady(), 60'000);
    s.settle();
    // realPath gives the path as the scan records it, so the sets compare equal.
    const std::string gone = test::realPath(git.home.path("a/node_modules"));
    const std::string swapped = test::realPath(git.home.path("b/node_modules"));
    QCOMPARE(s.model->selectedArtifacts(), (std::set<std::string>{gone, swapped}));
    // After the scan, b's node_modules is moved aside and a new folder holding the person's file
    // takes its path: same path, different folder.
    std::filesystem::rename(swapped, git.home.path("b/kept"));
    git.home.text("b/node_modules/mine.txt", "the person's");

    s.find<Button>("remove")->click();
    s.settle();
    s.view->findChild<projects::ProjectsConfirmation*>()->actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.model->phase().isReady() && s.model->summary(), 60'000);
    s.settle();
    // The new folder and its file survive the removal.
    QVERIFY(test::exists(swapped + "/mine.txt"));
    // The row whose folder was removed leaves the list.
    QVERIFY(!rowOf(*s.view, gone));
    auto* changedRow = rowOf(*s.view, swapped);
    QVERIFY(changedRow);
    QVERIFY(changedRow->findChild<QWidget*>("projectRowChanged")->isVisibleTo(changedRow));
    QVERIFY(!changedRow->checkBox()->isChecked());
    QVERIFY(!changedRow->checkBox()->isEnabled());
    // Selecting the locked row through the model is refused, so the selection stays empty.
    s.model->setSelectedArtifacts({swapped});
    QCOMPARE(s.model->selectedArtifacts(), std::set<std::string>{});
    // Nothing in the section can be ticked, so it offers no "Select All".
    for (auto* header : s.view->findChildren<projects::SectionHeader*>())
      if (header->isVisibleTo(s.view.get())) QVERIFY(!header->toggleButton()->isVisibleTo(header));
    s.save("projects-changed-row");
  }

  // Two folder names that are not UTF-8 and read alike once decoded: each row is its own, an
  // untick takes out exactly its folder, it reveals itself, and Remove leaves that folder alone.
  void foldersNamedInOtherEncodingsTickAndRemoveOnTheirOwn() {
    test::GitFixture git;
    // The two names differ only in their last byte, and neither is valid UTF-8.
    const std::string kept = "caf\xe9", removed = "caf\xe8";
    addNodeProjects(git, {kept, removed});
    ProjectsScreen s(git.home.root(), liveOver(git));
    s.find<Button>("scanProjects")->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.model->phase().isReady(), 60'000);
    s.settle();
    const std::string keptFolder = test::realPath(git.home.path(kept + "/node_modules"));
    const std::string removedFolder = test::realPath(git.home.path(removed + "/node_modules"));
    QCOMPARE(s.model->selectedArtifacts(), (std::set<std::string>{keptFolder, removedFolder}));

    auto* keptRow = rowOf(*s.view, keptFolder);
    QVERIFY(keptRow);
    // Unticking one row must take out only its own folder, even though both names read alike once
    // decoded.
    keptRow->checkBox()->click();
    QCOMPARE(s.model->selectedArtifacts(), std::set<std::string>{removedFolder});
    // Emitting revealRequested as the row would; the revealer must receive the exact bytes of that
    // row's folder.
    emit keptRow->revealRequested();
    QCOMPARE(s.revealer.revealed, std::vector<std::string>{keptFolder});

    s.settle();
    s.find<Button>("remove")->click();
    s.settle();
    auto* sheet = s.view->findChild<projects::ProjectsConfirmation*>();
    QVERIFY(sheet);
    sheet->actionButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(s.model->phase().isReady() && s.model->summary(), 60'000);
    // The unticked folder keeps its file; the ticked one is gone.
    QVERIFY(test::exists(keptFolder + "/lib.js"));
    QVERIFY(!test::exists(removedFolder));
  }
};

TIDRA_TEST_MAIN(ProjectsViewTest)
#include "ProjectsViewTest.moc"
