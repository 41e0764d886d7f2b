/*
 * Tests how ProjectsModel removes the rows ticked after a scan, against a FakeDisk that stands in
 * for the file system. ProjectsCleanFixture builds the model over services whose scan always
 * returns fourRowScan and whose perform, exists and onProjectsVolume all go to one shared
 * FakeDisk. It then scans once, waits for Ready and ticks the worktree plus two of the three
 * artifacts. Each test sets the disk's canned failures, holds, measured sizes or other-volume
 * paths before calling clean(), waits for the phase to leave Cleaning, and checks the removal
 * order, the summary, the selection and the records delivered through onCleaned. Demo mode is
 * switched off before each test.
 */
#include "support/TestMain.h"
#include "models/ProjectsModel.h"

#include "Demo.h"
#include "support/TestScheduler.h"
#include "support/InMemoryPreferences.h"
#include "support/FakeFolderChooser.h"
#include "support/Latch.h"
#include "support/MountNamespace.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <mutex>

using namespace tidra;
using tidra::test::Latch;
using namespace std::chrono_literals;

namespace {

const std::string someoneHome = "/home/someone";

// Owner n gets 100 × (n + 1) bytes, so owner 1 holds 200, which matches the figure
// FakeDisk::bytesAt gives for /p/web/node_modules.
ProjectScan::ArtifactRow cleanArtifact(const std::string& path, const std::string& project, std::int32_t owner) {
  ProjectScan::ArtifactRow row;
  row.path = path;
  row.projectPath = project;
  row.owner = owner;
  row.realBytes = 100 * (owner + 1);
  row.apparentBytes = row.realBytes;
  return row;
}

ProjectScan::WorktreeRow cleanWorktree(const std::string& path, std::int32_t owner) {
  // The worktree is built in a Merged state; its owner and sizes are set below with the same 100 ×
  // (n + 1) rule, so owner 0 holds 100.
  ProjectScan::WorktreeRow row{Worktree{path, "/p/repo", "topic", Worktree::State::Merged{"main"}, std::nullopt, {}, {}, {}}, std::nullopt, false, 0, 0, {}, {}};
  row.owners = {owner};
  row.realBytes = 100 * (owner + 1);
  row.apparentBytes = row.realBytes;
  return row;
}

// Owners 0..3 each hold 100 × (n + 1) bytes of their own.
ProjectScan fourRowScan() {
  ProjectScan scan;
  scan.worktrees = {cleanWorktree("/p/wt/feature", 0)};
  scan.artifacts = {cleanArtifact("/p/web/node_modules", "/p/web", 1), cleanArtifact("/p/api/target", "/p/api", 2),
                    cleanArtifact("/p/web/.next", "/p/web", 3)};
  // Each owner appears in only one combination, {owner}, with nothing shared outside, so removing
  // a row frees exactly its own figure.
  for (std::int32_t owner = 0; owner < 4; ++owner) {
    scan.account.apparent.push_back(100 * (owner + 1));
    scan.account.sharedOutside.push_back(0);
    scan.account.combinations[{owner}] = 100 * (owner + 1);
  }
  return scan;
}

// A file system of paths that a removal either deletes or leaves, with canned failures.
struct FakeDisk {
  std::mutex mutex;
  std::set<std::string> present;
  std::map<std::string, CleanReport::Failure> failing;  // path → failure; the folder stays
  std::set<std::string> failingButGone;                 // failure reported, folder gone anyway
  std::set<std::string> keepingSome;  // the scan's share goes, a file that came since stays
  std::vector<std::string> performed;
  std::map<std::string, std::int64_t> measured;  // bytes now, where the scan's figure no longer holds
  std::set<std::string> otherVolume;  // artifact folders a volume was mounted over

  // What removing the path takes off the disk: the scan's figure unless `measured` says otherwise.
  // Called with the mutex held.
  std::int64_t bytesAt(const std::string& path) const {
    // These figures are the 100 × (owner + 1) bytes of fourRowScan, so the summary and the records
    // can be checked against plain sums.
    static const std::map<std::string, std::int64_t> scanned = {
        {"/p/wt/feature", 100}, {"/p/web/node_modules", 200}, {"/p/api/target", 300}, {"/p/web/.next", 400}};
    // A path that is already gone frees 0, so removing the same folder twice counts it only once.
    if (!present.contains(path)) return 0;
    if (auto found = measured.find(path); found != measured.end()) return found->second;
    return scanned.at(path);
  }

  // Removing this path waits until the latch opens.
  std::string heldPath;
  std::shared_ptr<Latch> hold;

  // Only the first path of the action is looked at. The order of the checks decides the outcome: a
  // path in failing returns before failingButGone or keepingSome is consulted.
  CleanReport perform(const CleanupAction& action) {
    std::unique_lock lock(mutex);
    const auto path = action.paths().front();
    performed.push_back(path);
    if (path == heldPath && hold) {
      // The mutex is released while waiting, so the test thread can keep calling performedCount
      // and exists during a held removal without blocking.
      lock.unlock();
      hold->wait();
      lock.lock();
    }
    CleanReport report;
    if (auto failure = failing.find(path); failure != failing.end()) {
      report.failures.push_back(failure->second);
      return report;
    }
    // For example, /p/api/target in failingButGone reports a "partly" failure, yet still frees 300
    // and is erased, so it counts as removed.
    if (failingButGone.contains(path)) report.failures.push_back({path, "partly"});
    report.freedBytes = bytesAt(path);
    // The scan's bytes are reported as freed, but the folder stays present and one new file is
    // reported as having stayed.
    if (keepingSome.contains(path)) {
      report.stayed.push_back({path + "/new.js", 1});
      return report;
    }
    present.erase(path);
    report.removed = 1;
    return report;
  }
  std::size_t performedCount() {
    std::lock_guard lock(mutex);
    return performed.size();
  }
  bool exists(const std::string& path) {
    std::lock_guard lock(mutex);
    return present.contains(path);
  }
};

struct ProjectsCleanFixture {
  TestScheduler scheduler;
  InMemoryPreferences preferences;
  FakeFolderChooser chooser;
  std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>();
  std::unique_ptr<ProjectsModel> model;
  std::vector<CleanupRecord> records;
  std::vector<CleanupRecord> written;
  std::vector<QString> labels;

  ProjectsCleanFixture() {
    ProjectServices services;
    services.defaultRoots = [](const std::string&) { return std::vector<std::string>{}; };
    // The real home differs from someoneHome, so the model is not working on the real home.
    services.realHome = [] { return std::string("/elsewhere"); };
    services.workingDirectories = [] { return std::vector<std::string>{}; };
    // Every scan, including a rescan after a clean, returns the same four rows, whatever is left
    // on the disk.
    services.scan = [](auto&&...) { return fourRowScan(); };
    // Each lambda holds its own copy of the shared pointer, so the disk lives as long as the
    // services that use it.
    services.perform = [disk = disk](const PathGuard&, const CleanupAction& action) { return disk->perform(action); };
    services.exists = [disk = disk](const std::string& path) { return disk->exists(path); };
    // A path listed in otherVolume counts as lying on another volume than its project.
    services.onProjectsVolume = [disk = disk](const std::string&, const std::string& path) {
      return !disk->otherVolume.contains(path);
    };
    // All four scanned folders exist before the model is built.
    disk->present = {"/p/wt/feature", "/p/web/node_modules", "/p/api/target", "/p/web/.next"};
    model = std::make_unique<ProjectsModel>(someoneHome, services, scheduler, preferences, chooser);
    // As the history keeps them: a later record of a run takes the place of its earlier ones.
    model->onCleaned = [this](const CleanupRecord& record) {
      written.push_back(record);
      // For example, two records of run "r" leave one entry in records and two in written; a
      // record with an empty run is always appended.
      if (!records.empty() && !record.run.empty() && records.back().run == record.run) records.back() = record;
      else records.push_back(record);
    };
    // Each phase change made while Cleaning adds that step's label, so labels lists the rows in
    // the order they were worked on.
    QObject::connect(model.get(), &ProjectsModel::phaseChanged, model.get(), [this] {
      if (const auto* cleaning = std::get_if<ProjectsPhase::Cleaning>(&model->phase().value))
        labels.push_back(cleaning->label);
    });
    model->scanProjects();
    // In demo mode the scan runs on the test scheduler's clock, so the clock has to be advanced
    // for it to finish.
    if (Demo::isOn()) scheduler.advance(5s);
    QTRY_VERIFY(model->phase().isReady());
    // The selection holds 100 + 200 + 300 = 600 bytes; /p/web/.next, at 400, stays unticked.
    model->setSelectedWorktrees({"/p/wt/feature"});
    model->setSelectedArtifacts({"/p/web/node_modules", "/p/api/target"});
  }
};

}  // namespace

class ProjectsModelCleanTest : public QObject {
  Q_OBJECT

private slots:
  void init() { Demo::decide(false); }
  void cleanupTestCase() { Demo::decide(false); }

  // Worktrees go before artifacts. The run writes one record of 600 bytes, only the unticked .next
  // row stays in the scan, and both selections end up empty.
  void removesWorktreesFirstThenArtifactsAndRecords() {
    ProjectsCleanFixture f;
    f.model->clean();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.disk->performed,
             (std::vector<std::string>{"/p/wt/feature", "/p/web/node_modules", "/p/api/target"}));
    QCOMPARE(f.labels, (std::vector<QString>{"feature", "web/node_modules", "api/target"}));
    QCOMPARE(f.model->summary()->freed, 100 + 200 + 300);
    QCOMPARE(f.records.size(), size_t{1});
    QCOMPARE(f.records[0].source, std::string("Projects"));
    QCOMPARE(f.records[0].freedBytes, 600);
    QCOMPARE(f.records[0].items,
             (std::vector<std::string>{"Worktree feature", "web/node_modules", "api/target"}));
    QCOMPARE(f.model->scan()->artifacts.size(), size_t{1});
    QVERIFY(f.model->selectedWorktrees().empty());
    QVERIFY(f.model->selectedArtifacts().empty());
  }

  // Quitting: the removal stops after the row in hand and records what went.
  void finishingSoonStopsAfterTheRowInHandAndRecords() {
    ProjectsCleanFixture f;
    // Holding the second removal lets the test act while the run is between rows.
    f.disk->heldPath = "/p/web/node_modules";
    f.disk->hold = std::make_shared<Latch>();
    f.model->clean();
    // Two performed calls means the worktree is done and node_modules is in hand.
    QTRY_COMPARE(f.disk->performedCount(), size_t{2});
    // Were the process killed now, the history would hold the row that went.
    QCOMPARE(f.written.size(), size_t{1});
    QCOMPARE(f.written[0].items, std::vector<std::string>{"Worktree feature"});
    QCOMPARE(f.written[0].freedBytes, 100);
    // finishSoon is asked before the hold opens, so /p/api/target is never started.
    f.model->finishSoon();
    f.disk->hold->open();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.disk->performed, (std::vector<std::string>{"/p/wt/feature", "/p/web/node_modules"}));
    QCOMPARE(f.records.size(), size_t{1});
    // The run's later record replaced its first one in records, and it now names both rows that
    // went.
    QCOMPARE(f.records[0].items, (std::vector<std::string>{"Worktree feature", "web/node_modules"}));
  }

  // A folder swapped for a link since the scan frees nothing; one that shrank frees what it held.
  void theRecordCountsWhatEachFolderHeldJustBeforeItsRemoval() {
    ProjectsCleanFixture f;
    // A measured figure overrides the scan's: target frees 0 and node_modules frees 50, so the
    // total is 100 + 50 + 0 = 150.
    f.disk->measured = {{"/p/api/target", 0}, {"/p/web/node_modules", 50}};
    f.model->clean();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.model->summary()->freed, 100 + 50);
    QCOMPARE(f.records.at(0).freedBytes, 150);
  }

  // A volume mounted over the project folder since the scan holds someone else's folder.
  void anArtifactOnAnotherVolumeThanItsProjectIsLeftAlone() {
    ProjectsCleanFixture f;
    f.disk->otherVolume = {"/p/web/node_modules"};
    // Only the two artifacts are ticked. node_modules is refused before any perform, so the disk
    // sees only target, and 300 is freed.
    f.model->setSelectedWorktrees({});
    f.model->clean();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.disk->performed, std::vector<std::string>{"/p/api/target"});
    QCOMPARE(f.model->summary()->failures,
             (std::vector<CleanReport::Failure>{{"/p/web/node_modules", "another volume is mounted in the project"}}));
    QVERIFY(f.disk->exists("/p/web/node_modules"));
    QCOMPARE(f.model->summary()->freed, 300);
  }

  // Runs inside a mount namespace and builds a string of same-volume answers. The first is 1
  // before any mount. The second is 0 once tmpfs covers proj. The third is 0 for other against a
  // node_modules under a tmpfs mounted at other/sub, which gives "100".
  void theLiveVolumeCheckSeesAVolumeMountedOverTheProject() {
    test::TempHome someoneHome;
    someoneHome.file("proj/node_modules/lib.js", 10);
    const auto answer = test::runInMountNamespace([&] {
      std::string out = std::to_string(ProjectServices::sameVolume(someoneHome.path("proj"), someoneHome.path("proj/node_modules")));
      if (!test::mountTmpfs(someoneHome.path("proj"))) return std::string("no mount");
      someoneHome.file("proj/node_modules/theirs.js", 10);
      out += std::to_string(ProjectServices::sameVolume(someoneHome.path("proj"), someoneHome.path("proj/node_modules")));
      someoneHome.dir("other/sub");
      if (!test::mountTmpfs(someoneHome.path("other/sub"))) return std::string("no mount");
      someoneHome.dir("other/sub/node_modules");
      out += std::to_string(ProjectServices::sameVolume(someoneHome.path("other"), someoneHome.path("other/sub/node_modules")));
      return out;
    });
    // An empty answer means the namespace could not be made; "no mount" means a tmpfs mount
    // failed. Either way the test is skipped.
    if (!answer || *answer == "no mount") QSKIP(test::kNoMountNamespace);
    QCOMPARE(QString::fromStdString(*answer), QString("100"));
  }

  void onlyWhatIsGoneCountsAsRemoved() {
    ProjectsCleanFixture f;
    // The worktree fails outright and stays, while target fails yet is gone. So 200 + 300 is freed
    // and both failures are counted, the worktree stays listed and ticked, and the record leaves
    // it out.
    f.disk->failing["/p/wt/feature"] = {"/p/wt/feature", "git refused"};
    f.disk->failingButGone.insert("/p/api/target");
    f.model->clean();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.model->summary()->failures.size(), size_t{2});
    QCOMPARE(f.model->summary()->freed, 200 + 300);
    QCOMPARE(f.records[0].items, (std::vector<std::string>{"web/node_modules", "api/target"}));
    QCOMPARE(f.records[0].failures, 2);
    QCOMPARE(f.model->selectedWorktrees(), (ProjectsModel::Paths{"/p/wt/feature"}));
    QCOMPARE(f.model->scan()->worktrees.size(), size_t{1});
  }

  // A row of which something went leaves the list; one refused as changed since the scan stays,
  // unticked and locked until a rescan; one refused otherwise stays ticked for another try.
  void rowsLeaveOrLockAsTheirRemovalWent() {
    ProjectsCleanFixture f;
    // There are three outcomes. A changed-since-scan refusal locks its row, a partial removal
    // drops its row from the list, and a plain refusal keeps its row ticked.
    f.disk->failing["/p/wt/feature"] = {"/p/wt/feature", CleanReport::changedSinceScan};
    f.disk->keepingSome.insert("/p/web/node_modules");
    f.disk->failing["/p/api/target"] = {"/p/api/target", "Permission denied"};
    f.model->clean();
    QTRY_VERIFY(f.model->phase().isReady());

    const auto listed = [&](const std::string& path) {
      const auto& scan = *f.model->scan();
      return std::any_of(scan.artifacts.begin(), scan.artifacts.end(), [&](const auto& row) { return row.path == path; }) ||
             std::any_of(scan.worktrees.begin(), scan.worktrees.end(), [&](const auto& row) { return row.id() == path; });
    };
    QVERIFY(!listed("/p/web/node_modules"));
    QVERIFY(listed("/p/wt/feature"));
    QVERIFY(listed("/p/api/target"));
    QCOMPARE(f.model->changedRows(), (ProjectsModel::Paths{"/p/wt/feature"}));
    QCOMPARE(f.model->selectedWorktrees(), ProjectsModel::Paths{});
    QCOMPARE(f.model->selectedArtifacts(), (ProjectsModel::Paths{"/p/api/target"}));
    QCOMPARE(f.model->summary()->stayed.size(), size_t{1});
    QCOMPARE(f.records.back().items, std::vector<std::string>{"web/node_modules"});

    f.model->setSelectedWorktrees({"/p/wt/feature"});
    // A locked row cannot be ticked again until the next scan.
    QCOMPARE(f.model->selectedWorktrees(), ProjectsModel::Paths{});

    // The rescan clears changedRows, after which the worktree can be ticked again.
    f.model->scanProjects();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.model->changedRows(), ProjectsModel::Paths{});
    f.model->setSelectedWorktrees({"/p/wt/feature"});
    QCOMPARE(f.model->selectedWorktrees(), (ProjectsModel::Paths{"/p/wt/feature"}));
  }

  // Only what went is history: a run whose every row was refused leaves no record.
  void anAllFailedRunLeavesNoRecord() {
    ProjectsCleanFixture f;
    // Every ticked row is refused, so nothing is recorded and the two artifacts stay ticked.
    for (const auto& path : {"/p/wt/feature", "/p/web/node_modules", "/p/api/target"})
      f.disk->failing[path] = {path, "no"};
    f.model->clean();
    QTRY_VERIFY(f.model->phase().isReady());
    QVERIFY(f.records.empty());
    QCOMPARE(f.model->summary()->failures.size(), size_t{3});
    QCOMPARE(f.model->selectedArtifacts().size(), size_t{2});
  }

  void cleanNeedsAReadySelection() {
    ProjectsCleanFixture f;
    // With nothing ticked, clean() does nothing and the phase stays Ready.
    f.model->setSelectedWorktrees({});
    f.model->setSelectedArtifacts({});
    f.model->clean();
    QVERIFY(f.model->phase().isReady());
    f.model->setSelectedArtifacts({"/p/api/target"});
    f.model->clean();
    QVERIFY(f.model->phase().isCleaning());
    // A second clean and a scan request made while cleaning add no removal: the disk sees only one
    // perform.
    f.model->clean();
    f.model->scanProjects();
    QTRY_VERIFY(f.model->phase().isReady());
    QCOMPARE(f.disk->performed.size(), size_t{1});
  }

  void rootsChosenDuringACleanWaitForItsEnd() {
    ProjectsCleanFixture f;
    f.model->clean();
    // Roots set mid-clean do not stop the run; once it ends, the new roots apply, the old scan is
    // dropped and the phase is Idle.
    f.model->setRoots({"/new"});
    QVERIFY(f.model->phase().isCleaning());
    // The run writes its record as rows go: its end is the phase leaving Cleaning.
    QTRY_VERIFY(!f.model->phase().isCleaning());
    QVERIFY(f.model->phase().isIdle());
    QCOMPARE(f.records.size(), size_t{1});
    QCOMPARE(f.model->roots(), (std::vector<std::string>{"/new"}));
    QVERIFY(!f.model->scan());
  }

  void theDemoCleanPlaysItsSteps() {
    // In demo mode nothing touches the disk. The clean plays one 250 ms step per row on the
    // scheduler, frees what was selected before it began, and records one item per row.
    Demo::decide(true);
    ProjectsCleanFixture f;
    f.model->setSelectedWorktrees({});
    ProjectsModel::Paths all;
    for (const auto& row : f.model->scan()->artifacts) all.insert(row.path);
    f.model->setSelectedArtifacts(all);
    const auto rows = f.model->selectedArtifactRows();
    QVERIFY(!rows.empty());
    const auto expected = f.model->selectedBytes();
    f.model->clean();
    f.scheduler.advance(250ms * static_cast<int>(rows.size()));
    QVERIFY(f.model->phase().isReady());
    QCOMPARE(f.model->summary()->freed, expected);
    QVERIFY(f.disk->performed.empty());
    QCOMPARE(f.records.at(0).items.size(), rows.size());
  }
};

TIDRA_TEST_MAIN(ProjectsModelCleanTest)
#include "ProjectsModelCleanTest.moc"
