/*
 * Tests ProjectsModel's choice of roots, scan phases, default selection, derived lists and
 * re-measuring after removals elsewhere. ProjectsFixture wires a GatedProjectScan, which hands
 * back scripted scans as the test releases it, and a GatedMeasure, which the test can hold, into
 * ProjectServices. It builds the model only when asked, so a test can set preferences or replace a
 * service such as resolveRoot first. Tests start scans, release the gate, then wait with QTRY or
 * settleScan before checking the phase, the scan, the selection or what the measure was asked.
 * Demo mode is switched off before each test and after the last.
 */
#include "support/TestMain.h"
#include "models/ProjectsModel.h"

#include "Demo.h"
#include "support/TestScheduler.h"
#include "support/FakeFolderChooser.h"
#include "support/GatedProjectScan.h"
#include "support/InMemoryPreferences.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace tidra;
using namespace std::chrono_literals;
using Stage = ProjectScanner::Stage;


namespace {

const std::string home = "/home/someone";

// A negative apparent size means "same as real"; artifact(path, project, 60, nullopt, safe, 110)
// gives 60 real and 110 apparent bytes.
ProjectScan::ArtifactRow artifact(const std::string& path, const std::string& project, std::int64_t real,
                                  std::optional<ProjectScan::Date> lastChange = std::nullopt,
                                  Safety safety = Safety::safe, std::int64_t apparent = -1) {
  ProjectScan::ArtifactRow row;
  row.path = path;
  row.projectPath = project;
  row.realBytes = real;
  row.apparentBytes = apparent < 0 ? real : apparent;
  row.projectLastChange = lastChange;
  row.kind.safety = safety;
  return row;
}

ProjectScan::WorktreeRow worktree(const std::string& path, Worktree::State state, std::int64_t real,
                                  std::optional<ProjectScan::Date> lastChange = std::nullopt, bool inUse = false) {
  // Real and apparent sizes are set equal; the usage time and the in-use flag come from the
  // arguments.
  ProjectScan::WorktreeRow row{Worktree{path, "/r", "topic", std::move(state), std::nullopt, {}, {}, {}}, std::nullopt, false, 0, 0, {}, {}};
  row.realBytes = real;
  row.apparentBytes = real;
  row.lastChange = lastChange;
  row.isInUse = inUse;
  return row;
}

// Lets every queued worker finish and delivers what they posted back.
void settleScan() {
  // Waiting on the pool only finishes the workers; what they posted back arrives when the event
  // loop runs.
  threadPool(Pool::user).waitForDone();
  QCoreApplication::processEvents();
}

ProjectScan scanOf(std::vector<ProjectScan::ArtifactRow> artifacts, std::vector<ProjectScan::WorktreeRow> worktrees = {}) {
  ProjectScan scan;
  // Every scripted scan reports a single root, the home's Projects folder.
  scan.roots = {home + "/Projects"};
  scan.artifacts = std::move(artifacts);
  scan.worktrees = std::move(worktrees);
  // Every row holds its own bytes alone.
  std::int32_t owner = 0;
  // Owner indices are handed out in order, artifacts first and then worktrees: one artifact and
  // one worktree become owners 0 and 1. A zero-byte row still gets an apparent entry, but no
  // combination.
  const auto own = [&](std::int64_t bytes) {
    scan.account.apparent.push_back(bytes);
    scan.account.sharedOutside.push_back(0);
    if (bytes > 0) scan.account.combinations[{owner}] = bytes;
    return owner++;
  };
  for (auto& row : scan.artifacts) row.owner = own(row.realBytes);
  for (auto& row : scan.worktrees) row.owners = {own(row.realBytes)};
  return scan;
}

// A node_modules folder of 10,000 bytes and a worktree of 500, each its own owner, of which a
// new measure finds 4,000 and 200.
ProjectScan shrinkingScan() {
  auto scan = scanOf({artifact("/p/a/node_modules", "/p/a", 10'000)},
                     {worktree("/w/one", Worktree::State::Merged{"main"}, 500)});
  // Both rows are listed with empty owner lists; the remeasure test expects the measure to be
  // asked for exactly this list.
  scan.owners = {{"/p/a/node_modules", {}}, {"/w/one", {}}};
  return scan;
}

// Apparent sizes {4,000, 200}, nothing shared outside, with owner 0 (node_modules) alone holding
// 4,000 and owner 1 (the worktree) 200.
const SpaceAccount shrunkAccount{{4'000, 200}, {0, 0}, {{{0}, 4'000}, {{1}, 200}}};

// A measure the test lets go of by hand, recording the owners it was asked for.
struct GatedMeasure {
  // The measure starts open. While it is closed, each call records its owners first and then
  // waits, so a test can see the request while it is held.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = true;
  // This counts only calls that have got past the wait and returned.
  int returned = 0;
  std::vector<std::vector<SpaceOwner>> asked;

  SpaceAccount operator()(const std::vector<SpaceOwner>& owners) {
    std::unique_lock lock(mutex);
    asked.push_back(owners);
    changed.wait(lock, [&] { return open; });
    ++returned;
    return shrunkAccount;
  }
  void setOpen(bool value) {
    std::lock_guard lock(mutex);
    open = value;
    // Every waiting call wakes and checks open again.
    changed.notify_all();
  }
  int returnedCount() {
    std::lock_guard lock(mutex);
    return returned;
  }
};

struct ProjectsFixture {
  TestScheduler scheduler;
  InMemoryPreferences preferences;
  FakeFolderChooser chooser;
  std::shared_ptr<GatedProjectScan> gate = std::make_shared<GatedProjectScan>();
  std::shared_ptr<GatedMeasure> measure = std::make_shared<GatedMeasure>();
  ProjectServices services;

  // Passing a realHome other than the model's home makes the model treat its home as not the real
  // one.
  explicit ProjectsFixture(std::string realHome = home) {
    // Default roots are the given home plus /Developer.
    services.defaultRoots = [](const std::string& h) { return std::vector<std::string>{h + "/Developer"}; };
    services.workingDirectories = [] { return std::vector<std::string>{}; };
    services.realHome = [realHome] { return realHome; };
    services.scan = gate->service();
    // The second argument is dropped; each call goes to the shared GatedMeasure.
    services.measure = [measure = measure](const std::vector<SpaceOwner>& owners, const std::string&) {
      return (*measure)(owners);
    };
  }
  // Built on demand, so preferences and services can be changed before the model reads them.
  std::unique_ptr<ProjectsModel> model(const std::string& forHome = home) {
    return std::make_unique<ProjectsModel>(forHome, services, scheduler, preferences, chooser);
  }
};

}  // namespace

class ProjectsModelTest : public QObject {
  Q_OBJECT

private slots:
  void init() { Demo::decide(false); }
  void cleanupTestCase() { Demo::decide(false); }

  void rootsComeFromTheRightSource_data() {
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("realHome");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("storedRoots");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("remembers");
    const QString h = QString::fromStdString(home);
    // With nothing stored, the default roots are used. A stored list is used even when it is
    // empty. Another home ignores what is stored and does not remember roots, and demo mode uses
    // home/Projects.
    QTest::newRow("nothing stored") << false << true << false << QStringList{} << QStringList{h + "/Developer"} << true;
    QTest::newRow("stored") << false << true << true << QStringList{"/a", "/b"} << QStringList{"/a", "/b"} << true;
    QTest::newRow("stored empty stays empty") << false << true << true << QStringList{} << QStringList{} << true;
    QTest::newRow("other home ignores stored") << false << false << true << QStringList{"/a"}
                                               << QStringList{h + "/Developer"} << false;
    QTest::newRow("demo ignores stored") << true << true << true << QStringList{"/a"} << QStringList{h + "/Projects"}
                                         << false;
  }
  void rootsComeFromTheRightSource() {
    QFETCH(bool, demo);
    QFETCH(bool, realHome);
    QFETCH(bool, stored);
    QFETCH(QStringList, storedRoots);
    QFETCH(QStringList, expected);
    QFETCH(bool, remembers);
    Demo::decide(demo);
    ProjectsFixture f(realHome ? home : "/home/other");
    if (stored) f.preferences.setStringList("projectRoots", storedRoots);
    auto model = f.model();
    QStringList roots;
    for (const auto& root : model->roots()) roots << QString::fromStdString(root);
    QCOMPARE(roots, expected);
    QCOMPARE(model->remembersRoots(), remembers);
  }

  // Setting roots writes the projectRoots preference only when the model's home is the real one.
  void settingRootsStoresThemOnlyForTheRealHome() {
    for (bool real : {true, false}) {
      ProjectsFixture f(real ? home : "/home/other");
      auto model = f.model();
      model->setRoots({"/x"});
      QCOMPARE(f.preferences.stringList("projectRoots").has_value(), real);
    }
  }

  void chooserConfirmationReplacesRoots() {
    ProjectsFixture f;
    auto model = f.model();
    // The chooser's prompt, message and starting folder are checked, then confirming replaces the
    // roots wholesale.
    model->chooseRoots();
    QCOMPARE(f.chooser.lastRequest.prompt, QString("Search These Folders"));
    QCOMPARE(f.chooser.lastRequest.message, QString("Choose the folders that hold your projects."));
    QCOMPARE(f.chooser.lastRequest.startFolder, QString::fromStdString(home));
    f.chooser.confirm({"/p/one", "/p/two"});
    QCOMPARE(model->roots(), (std::vector<std::string>{"/p/one", "/p/two"}));
  }

  void aScanPublishesItsResultWithTheDefaultSelection() {
    ProjectsFixture f;
    const auto now = f.scheduler.now();
    // A dev server still runs in /p/b, whose files have not changed for as long.
    auto running = artifact("/p/b/.next", "/p/b", 20, now - 31 * 24h);
    running.isInUse = true;
    f.gate->results = {scanOf({artifact("/p/a/node_modules", "/p/a", 10, now - 31 * 24h), running})};
    auto model = f.model();
    model->scanProjects();
    QVERIFY(model->phase().isScanning());
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(model->selectedArtifacts(), (ProjectsModel::Paths{"/p/a/node_modules"}));
    QCOMPARE(model->selectedBytes(), 10);
  }

  void aSecondStartWhileScanningChangesNothing() {
    ProjectsFixture f;
    f.gate->results = {scanOf({})};
    auto model = f.model();
    model->scanProjects();
    // A second start while scanning is ignored: the scan service is called once.
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(f.gate->callCount(), 1);
  }

  void stoppingTheFirstScanReturnsToTheEmptyState() {
    ProjectsFixture f;
    f.gate->results = {scanOf({artifact("/p/a/target", "/p/a", 5)})};
    auto model = f.model();
    model->scanProjects();
    // Stopping before any result leaves the phase Idle with no scan, and the result released
    // afterwards is dropped.
    model->stopScan();
    f.gate->release();
    QTRY_VERIFY(model->phase().isIdle());
    QVERIFY(!model->scan());
  }

  void stoppingALaterScanKeepsTheEarlierResult() {
    ProjectsFixture f;
    f.gate->results = {scanOf({artifact("/p/a/target", "/p/a", 5)}), scanOf({})};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    model->scanProjects();
    // Stopping a later scan keeps the first scan's rows and returns to Ready.
    model->stopScan();
    f.gate->release();
    // Waiting for the second call makes sure the stopped scan really began before the checks.
    QTRY_COMPARE(f.gate->callCount(), 2);
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(model->scan()->artifacts.size(), size_t{1});
  }

  void aStopDoesNotOutliveItsScan() {
    ProjectsFixture f;
    f.gate->results = {scanOf({}), scanOf({artifact("/p/a/target", "/p/a", 5)})};
    auto model = f.model();
    model->scanProjects();
    // The stop applies only to the scan it was given; the next scan's one-row result is taken.
    model->stopScan();
    f.gate->release();
    QTRY_VERIFY(model->phase().isIdle());
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(model->scan()->artifacts.size(), size_t{1});
  }

  void changingRootsDuringAScanDropsItsResult() {
    ProjectsFixture f;
    f.gate->results = {scanOf({artifact("/old/x/target", "/old/x", 5)}), scanOf({})};
    auto model = f.model();
    model->scanProjects();
    // Changing roots mid-scan returns to Idle at once, and the released result is still thrown
    // away after settling.
    model->setRoots({"/new"});
    QVERIFY(model->phase().isIdle());
    f.gate->release();
    settleScan();
    QVERIFY(model->phase().isIdle());
    QVERIFY(!model->scan());
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    // The next scan is asked for the new roots only.
    QCOMPARE(f.gate->roots.back(), (std::vector<std::string>{"/new"}));
    QVERIFY(model->scan()->artifacts.empty());
  }

  void aScanTellsHowItReachedEachRootUntilTheRootsChange() {
    ProjectsFixture f;
    f.gate->results = {scanOf({})};
    const ProjectRoot::Resolved outside{ProjectRoot::Reach::outsideHome, "/data/code"};
    f.services.resolveRoot = [outside](const std::string& root, const std::string&) {
      return root == "/h/data" ? outside : ProjectRoot::Resolved{ProjectRoot::Reach::asGiven, root};
    };
    auto model = f.model();
    // rootReach stays empty until a scan finishes and is cleared again when the roots change.
    model->setRoots({"/h/code", "/h/data"});
    QVERIFY(model->rootReach().empty());
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    // One entry per root, in root order: /h/code as given, /h/data reached outside the home.
    QCOMPARE(model->rootReach(), (std::vector<ProjectRoot::Resolved>{{ProjectRoot::Reach::asGiven, "/h/code"}, outside}));
    model->setRoots({"/h/code"});
    QVERIFY(model->rootReach().empty());
  }

  void aLateStageReportIsIgnored() {
    ProjectsFixture f;
    f.gate->results = {scanOf({})};
    auto model = f.model();
    model->scanProjects();
    QTRY_COMPARE(f.gate->callCount(), 1);
    // The progress callback the scan service was given; calling it lets the test play the scanner.
    auto report = f.gate->reports.front();
    report(Stage::Measuring{7});
    QTRY_COMPARE(model->phase(), ProjectsPhase{ProjectsPhase::Scanning{Stage::Measuring{7}}});
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    // A report arriving after the scan is in must not put the phase back to Scanning.
    report(Stage::Measuring{9});
    QCoreApplication::processEvents();
    QVERIFY(model->phase().isReady());
  }

  void defaultSelectionBoundaries_data() {
    QTest::addColumn<int>("worktreeAgeSeconds");
    QTest::addColumn<bool>("worktreeSelected");
    QTest::addColumn<int>("artifactAgeSeconds");
    QTest::addColumn<bool>("artifactSelected");
    // A worktree must be older than 86,400 s (a day) and an artifact older than 2,592,000 s (30
    // days); exactly the limit is not enough.
    QTest::newRow("just under a day / 30 days") << 86'399 << false << 2'591'999 << false;
    QTest::newRow("exactly a day / 30 days") << 86'400 << false << 2'592'000 << false;
    QTest::newRow("just over") << 86'401 << true << 2'592'001 << true;
  }
  void defaultSelectionBoundaries() {
    QFETCH(int, worktreeAgeSeconds);
    QFETCH(bool, worktreeSelected);
    QFETCH(int, artifactAgeSeconds);
    QFETCH(bool, artifactSelected);
    ProjectsFixture f;
    const auto now = f.scheduler.now();
    f.gate->results = {scanOf({artifact("/p/a/target", "/p/a", 1, now - std::chrono::seconds(artifactAgeSeconds))},
                              {worktree("/w/done", Worktree::State::Merged{"main"}, 1,
                                        now - std::chrono::seconds(worktreeAgeSeconds))})};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(model->selectedWorktrees().contains("/w/done"), worktreeSelected);
    QCOMPARE(model->selectedArtifacts().contains("/p/a/target"), artifactSelected);
  }

  void defaultSelectionLeavesOutWhatMustBeKept() {
    ProjectsFixture f;
    const auto old = f.scheduler.now() - 400 * 24h;
    // A review-safety artifact, an in-use worktree and a Pushed worktree stay unticked even at 400
    // days old, while undated rows are ticked.
    f.gate->results = {scanOf({artifact("/p/a/review", "/p/a", 1, old, Safety::review),
                               artifact("/p/a/undated", "/p/a", 1)},
                              {worktree("/w/in-use", Worktree::State::Merged{"main"}, 1, old, true),
                               worktree("/w/undated", Worktree::State::Merged{"main"}, 1),
                               worktree("/w/pushed", Worktree::State::Pushed{}, 1, old)})};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(model->selectedWorktrees(), (ProjectsModel::Paths{"/w/undated"}));
    QCOMPARE(model->selectedArtifacts(), (ProjectsModel::Paths{"/p/a/undated"}));
  }

  void derivedListsOrderAndFilter() {
    ProjectsFixture f;
    f.gate->results = {scanOf({artifact("/p/a/x", "/p/a", 1), artifact("/p/b/y", "/p/b", 5), artifact("/p/a/z", "/p/a", 3)},
                              {worktree("/w/small-done", Worktree::State::Merged{"main"}, 1),
                               worktree("/w/big-open", Worktree::State::PullRequestOpen{4}, 9),
                               worktree("/w/dirty", Worktree::State::UncommittedChanges{2}, 50),
                               worktree("/w/busy-done", Worktree::State::Merged{"main"}, 20, std::nullopt, true)})};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    std::vector<std::string> removable;
    for (const auto& row : model->removableWorktrees()) removable.push_back(row.worktree.path);
    // The dirty worktree is not removable; the remaining three must come in exactly this order.
    QCOMPARE(removable, (std::vector<std::string>{"/w/small-done", "/w/busy-done", "/w/big-open"}));
    QCOMPARE(model->keptWorktrees().size(), size_t{1});
    const auto groups = model->projectGroups();
    QCOMPARE(groups.size(), size_t{2});
    // /p/b, holding 5 bytes, comes before /p/a, holding 1 + 3 = 4, and within /p/a the 3-byte z
    // leads the 1-byte x.
    QCOMPARE(groups[0].path, std::string("/p/b"));
    QCOMPARE(groups[1].rows[0].path, std::string("/p/a/z"));
    model->setSelectedWorktrees({"/w/dirty", "/w/big-open"});
    // Only removable rows count as selected, so of the dirty and open rows just the open one is
    // returned.
    QCOMPARE(model->selectedWorktreeRows().size(), size_t{1});
  }

  void sizesDifferFromFinderAtItsBoundary_data() {
    QTest::addColumn<int>("apparent");
    QTest::addColumn<bool>("differs");
    // Real bytes total 60 + 40 = 100 and apparent bytes total (apparent − 40) + 40. So 150
    // apparent against 100 real does not differ, while 151 does.
    QTest::newRow("150 of 100") << 150 << false;
    QTest::newRow("151 of 100") << 151 << true;
  }
  void sizesDifferFromFinderAtItsBoundary() {
    QFETCH(int, apparent);
    QFETCH(bool, differs);
    ProjectsFixture f;
    f.gate->results = {scanOf({artifact("/p/a/x", "/p/a", 60, std::nullopt, Safety::safe, apparent - 40),
                               artifact("/p/a/y", "/p/a", 40, std::nullopt, Safety::safe, 40)})};
    auto model = f.model();
    // Before any scan there is nothing to differ.
    QVERIFY(!model->sizesDifferFromFinder());
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    QCOMPARE(model->sizesDifferFromFinder(), differs);
  }

  // Another screen took a file: the rows are measured again, all owners together, only when it
  // lay in one of them, and the rows' figures with the total the Overview shows follow.
  void aRowSomethingWentFromIsMeasuredAgain_data() {
    QTest::addColumn<QString>("went");
    QTest::addColumn<bool>("measured");
    // Only a path inside a row triggers a measure; /p/a/node_modules2 shares the prefix but is a
    // sibling, not inside the row.
    QTest::addRow("a file inside the artifact folder") << "/p/a/node_modules/big.bin" << true;
    QTest::addRow("a file inside the worktree") << "/w/one/assets/big.bin" << true;
    QTest::addRow("a file elsewhere") << "/home/someone/Videos/big.mkv" << false;
    QTest::addRow("a folder beside the row") << "/p/a/node_modules2" << false;
  }

  void aRowSomethingWentFromIsMeasuredAgain() {
    QFETCH(QString, went);
    QFETCH(bool, measured);
    ProjectsFixture f;
    f.gate->results = {shrinkingScan()};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    model->setSelectedArtifacts({"/p/a/node_modules"});
    model->setSelectedWorktrees({"/w/one"});
    // This is 10,000 from node_modules plus 500 from the worktree.
    QCOMPARE(model->selectedBytes(), 10'500);
    QSignalSpy scans(model.get(), &ProjectsModel::scanChanged);

    model->remeasure(WhatWent{{went.toStdString()}, {}});
    settleScan();
    // When measuring, there is one call for all owners together and one scanChanged; otherwise
    // neither happens.
    QCOMPARE(f.measure->asked.size(), std::size_t(measured));
    QCOMPARE(scans.count(), int(measured));
    if (!measured) return;
    QCOMPARE(f.measure->asked.front(), shrinkingScan().owners);
    QCOMPARE(model->scan()->artifacts.front().realBytes, 4'000);
    QCOMPARE(model->scan()->artifacts.front().apparentBytes, 4'000);
    QCOMPARE(model->scan()->worktrees.front().realBytes, 200);
    // After re-measuring, 4,000 + 200 = 4,200.
    QCOMPARE(model->selectedBytes(), 4'200);
  }

  // A measure begun before a newer scan answers for a disk that scan reads anew.
  void aMeasureOverTakenByANewScanIsDropped() {
    ProjectsFixture f;
    auto later = shrinkingScan();
    later.artifacts.front().realBytes = 7'000;
    later.account.combinations[{0}] = 7'000;
    f.gate->results = {shrinkingScan(), later};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    // The measure is held so that it finishes only after the newer scan has started.
    f.measure->setOpen(false);
    model->remeasure(WhatWent{{"/p/a/node_modules/big.bin"}, {}});
    model->scanProjects();
    f.measure->setOpen(true);
    QTRY_COMPARE(f.measure->returnedCount(), 1);
    QCoreApplication::processEvents();
    // The held measure's answer is dropped, leaving the old 10,000.
    QCOMPARE(model->scan()->artifacts.front().realBytes, 10'000);
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    settleScan();
    // The newer scan's 7,000 stands, and no second measure is asked.
    QCOMPARE(model->scan()->artifacts.front().realBytes, 7'000);
    QCOMPARE(f.measure->asked.size(), std::size_t{1});
  }

  // What goes during a scan is measured once the scan is in: it may have measured before.
  void aRemovalDuringAScanIsMeasuredAfterIt() {
    ProjectsFixture f;
    f.gate->results = {shrinkingScan()};
    auto model = f.model();
    model->scanProjects();
    // A removal reported mid-scan is measured once the scan is in, giving 4,000.
    model->remeasure(WhatWent{{"/p/a/node_modules/big.bin"}, {}});
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    settleScan();
    QCOMPARE(f.measure->asked.size(), std::size_t{1});
    QCOMPARE(model->scan()->artifacts.front().realBytes, 4'000);
  }

  // A stopped scan leaves the earlier rows on show, and they must still learn of a removal that
  // came before the scan or during it.
  void aStoppedScanStillMeasuresWhatWent_data() {
    QTest::addColumn<bool>("removedBeforeTheScan");
    QTest::addColumn<bool>("measureReturnsAfterTheStop");
    // Across the three cases, the removal is reported before or during the second scan, and the
    // held measure returns during that scan or after the stop.
    QTest::addRow("removed during the scan") << false << true;
    QTest::addRow("measured until the scan began, back during it") << true << false;
    QTest::addRow("measured until the scan began, back after the stop") << true << true;
  }

  void aStoppedScanStillMeasuresWhatWent() {
    QFETCH(bool, removedBeforeTheScan);
    QFETCH(bool, measureReturnsAfterTheStop);
    ProjectsFixture f;
    f.gate->results = {shrinkingScan(), scanOf({})};
    auto model = f.model();
    model->scanProjects();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    f.measure->setOpen(false);
    const WhatWent went{{"/p/a/node_modules/big.bin"}, {}};
    if (removedBeforeTheScan) model->remeasure(went);
    model->scanProjects();
    if (!removedBeforeTheScan) model->remeasure(went);
    if (!measureReturnsAfterTheStop) {
      f.measure->setOpen(true);
      QTRY_COMPARE(f.measure->returnedCount(), 1);
      QCoreApplication::processEvents();
    }
    model->stopScan();
    f.gate->release();
    QTRY_VERIFY(model->phase().isReady());
    f.measure->setOpen(true);
    settleScan();
    settleScan();
    // In every case the earlier rows, kept after the stop, end up with the re-measured 4,000 and
    // 200.
    QCOMPARE(model->scan()->artifacts.front().realBytes, 4'000);
    QCOMPARE(model->scan()->worktrees.front().realBytes, 200);
  }

  void theDemoScanRunsItsStagesAndIgnoresAStop() {
    Demo::decide(true);
    ProjectsFixture f;
    auto model = f.model();
    QSignalSpy phases(model.get(), &ProjectsModel::phaseChanged);
    model->scanProjects();
    // The demo scan ignores the stop and plays its stages on the scheduler's clock.
    model->stopScan();
    f.scheduler.advance(800ms);
    // After 800 ms the stage is CheckingWorktrees{11}; 900 ms later it is Measuring{0}; ten 80 ms
    // ticks reach Measuring{412,000}; one more tick makes it Ready.
    QCOMPARE(model->phase(), ProjectsPhase{ProjectsPhase::Scanning{Stage::CheckingWorktrees{11}}});
    f.scheduler.advance(900ms);
    QCOMPARE(model->phase(), ProjectsPhase{ProjectsPhase::Scanning{Stage::Measuring{0}}});
    f.scheduler.advance(10 * 80ms);
    QCOMPARE(model->phase(), ProjectsPhase{ProjectsPhase::Scanning{Stage::Measuring{412'000}}});
    f.scheduler.advance(80ms);
    QVERIFY(model->phase().isReady());
    QVERIFY(model->scan());
    // The demo result ticks 23,500,000,000 bytes without ever calling the scan service.
    QCOMPARE(model->selectedBytes(), std::int64_t{23'500'000'000});
    QCOMPARE(f.gate->callCount(), 0);
    // The spy counts 1 + 1 + 11 + 1 = 14 phase changes.
    QCOMPARE(phases.count(), 1 + 1 + 11 + 1);
  }
};

TIDRA_TEST_MAIN(ProjectsModelTest)
#include "ProjectsModelTest.moc"
