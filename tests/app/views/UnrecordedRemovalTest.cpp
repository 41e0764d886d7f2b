/*
 * Drives each removing screen through one removal while the history cannot be written, then checks
 * that the screen says the removal went unrecorded and that a later record clears the problem.
 * oneOfEach gives fake engine calls that each find exactly one thing. RemovalMachine swaps in the
 * live history functions over a temporary home and puts one screen over the model. A test blocks
 * the history, calls remove, which advances the fake scheduler until the model reports the removal
 * done, and then reads the text of the visible labels.
 */
#include "support/TestMain.h"

#include "Demo.h"
#include "models/AppModelFakes.h"
#include "models/ApplicationsModel.h"
#include "models/DuplicatesModel.h"
#include "models/ProjectsModel.h"
#include "models/SimilarPhotosModel.h"
#include "support/FakeFileRevealer.h"
#include "support/FileSetsFixture.h"
#include "models/HistoryTexts.h"
#include "views/applications/ApplicationsTexts.h"
#include "views/applications/ApplicationsView.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/Theme.h"
#include "views/duplicates/DuplicatesView.h"
#include "views/largefiles/LargeFilesView.h"
#include "views/projects/ProjectsTexts.h"
#include "views/projects/ProjectsView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tidra;
using namespace std::chrono_literals;

namespace {

// Identical files and similar photos share one view class but are separate cases, because they
// wait on, select from and empty different models.
enum class RemovingScreen { projects, largeFiles, identicalFiles, similarPhotos, applications };

// One thing for each screen to remove, found by fake engine calls.
AppServices oneOfEach(const std::string& home, const std::shared_ptr<test::FakeTrash>& trash) {
  AppServices services;
  const auto project = home + "/Developer/web";
  services.projects = test::quietProjects();
  services.projects.defaultRoots = [home](const std::string&) { return std::vector<std::string>{home + "/Developer"}; };
  services.projects.workingDirectories = [] { return std::vector<std::string>{}; };
  services.projects.realHome = [] { return std::string("/nowhere"); };
  // The scan ignores its arguments and reports one node_modules of 300,000,000 bytes, with the
  // account giving that single artifact its whole size and nothing shared outside.
  services.projects.scan = [project](auto&&...) {
    ProjectScan scan;
    ProjectScan::ArtifactRow row;
    row.path = project + "/node_modules";
    row.projectPath = project;
    row.realBytes = row.apparentBytes = 300'000'000;
    scan.artifacts = {row};
    scan.account.apparent = {300'000'000};
    scan.account.sharedOutside = {0};
    scan.account.combinations[{0}] = 300'000'000;
    return scan;
  };
  // perform reports the full 300,000,000 bytes freed without touching the disk, whatever it is
  // asked to clean.
  services.projects.perform = [](const PathGuard&, const CleanupAction&) {
    CleanReport report;
    report.freedBytes = 300'000'000;
    return report;
  };
  services.projects.onProjectsVolume = [](const std::string&, const std::string&) { return true; };
  services.projects.exists = [](const std::string&) { return false; };

  // One set of two identical 2,000,000-byte zips and one pair of similar photos, both handed the
  // same fake trash that the machine keeps.
  services.files = test::fakeFileServices({test::identical(2'000'000, {home + "/a.zip", home + "/Downloads/a.zip"})},
                                          {test::similar({home + "/Pictures/1.jpg", home + "/Pictures/2.jpg"})}, trash);
  services.files.findLargeFiles = [home](auto&&...) {
    return std::vector<LargeFile>{{home + "/big.iso", 2'000'000'000, {}}};
  };
  // Gives the same 2,000,000,000 bytes that findLargeFiles reported for big.iso.
  services.files.bytesNow = [](const std::string&) { return std::int64_t{2'000'000'000}; };

  services.applications = test::quietApplications();
  // A single app, Slack, in the home's Applications folder. Its footprint lists nothing, and
  // removal returns an empty report.
  services.applications.listApps = [home](auto&&...) {
    return std::vector<InstalledApp>{{home + "/Applications/Slack.app", "Slack", "com.slack", {}, {}, false}};
  };
  services.applications.footprint = [](auto&&...) { return std::vector<std::string>{}; };
  services.applications.measure = [](const std::string&) { return std::int64_t{400'000'000}; };
  services.applications.removeApps = [](auto&&...) { return CleanReport{}; };
  services.applications.trashLeftovers = [](auto&&...) { return TrashOutcome{}; };
  return services;
}

// A home folder whose history can be blocked, a model writing its history there for real, and
// one screen over it.
struct RemovalMachine {
  // The three history functions come from CleanupServices::live() while the rest of the cleanup is
  // a fake over an empty disk, so appending really fails when blockHistory has put a file in the
  // way. The view is shown and events settled so its first layout has run before any test acts.
  explicit RemovalMachine(RemovingScreen screen) : screen(screen) {
    auto services = oneOfEach(home, trash);
    services.cleanup = test::fakeCleanup(std::make_shared<test::FakeDisk>());
    const auto live = CleanupServices::live();
    services.cleanup.loadHistory = live.loadHistory;
    services.cleanup.historyDamaged = live.historyDamaged;
    services.cleanup.appendHistory = live.appendHistory;
    model = std::make_unique<AppModel>(test::quietEnvironment(home), services, test::fakeDesktop(), scheduler);
    view.reset(makeView());
    view->resize(980, 660);
    view->show();
    settle();
  }

  // Returns a new widget that the constructor hands to the view member. Both duplicate screens get
  // the same DuplicatesView; remove switches its mode for similar photos. The trailing nullptr
  // only covers a value outside the enum.
  QWidget* makeView() {
    switch (screen) {
      case RemovingScreen::projects: return new projects::ProjectsView(model->projects(), *model, scheduler, revealer);
      case RemovingScreen::largeFiles: return new LargeFilesView(*model, revealer, home);
      case RemovingScreen::identicalFiles:
      case RemovingScreen::similarPhotos:
        return new duplicates::DuplicatesView(model->duplicates(), model->similarPhotos(), *model, revealer,
                                              model->desktop().thumbnailer);
      case RemovingScreen::applications:
        return new applications::ApplicationsView(model->applications(), *model, revealer, [] {});
    }
    return nullptr;
  }

  // A file where the history's folder belongs: nobody, root included, can write the history.
  void blockHistory() {
    // The parent folders are made first so that the blocking file can be created. A failed QVERIFY
    // returns from this helper only, recording the failure.
    QVERIFY(QDir().mkpath(QString::fromStdString(home + "/.local/share")));
    // Opening the file write-only creates it empty; the QFile closes at scope exit, and the file
    // stays in place.
    QFile blocker(QString::fromStdString(home + "/.local/share/Tidra"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  }
  // The check fails if the blocking file was already gone.
  void unblockHistory() { QVERIFY(QFile::remove(QString::fromStdString(home + "/.local/share/Tidra"))); }

  // Finds the screen's one thing and removes it the way a person does.
  void remove() {
    switch (screen) {
      // The projects scan is started here and awaited. The selection is the node_modules path that
      // oneOfEach's scan reports, and a summary appearing means the clean has finished.
      case RemovingScreen::projects: {
        auto& projects = model->projects();
        projects.scanProjects();
        runUntil([&] { return projects.phase().isReady(); });
        projects.setSelectedArtifacts({home + "/Developer/web/node_modules"});
        projects.clean();
        return runUntil([&] { return projects.summary().has_value(); });
      }
      case RemovingScreen::largeFiles: {
        // Nothing starts the search here; the wait relies on the model reaching ready on its own
        // after construction.
        runUntil([&] { return model->largeFilePhase() == AppModel::SearchPhase::ready; });
        static_cast<LargeFilesView&>(*view).setSelection({home + "/big.iso"});
        settle();
        return confirmMove("trash", "trashConfirmation", [&] { return model->largeFiles().empty(); });
      }
      case RemovingScreen::identicalFiles: {
        auto& duplicates = model->duplicates();
        runUntil([&] { return duplicates.phase() == FileSetsModel::Phase::ready; });
        duplicates.selectExtraCopies();
        settle();
        return confirmMove("moveToTrash", "identicalConfirmation", [&] { return duplicates.groups().empty(); });
      }
      case RemovingScreen::similarPhotos: {
        auto& photos = model->similarPhotos();
        // Sets the shared view's mode to similar before waiting on the photos' phase.
        model->duplicates().setMode(DuplicatesModel::Mode::similar);
        runUntil([&] { return photos.phase() == FileSetsModel::Phase::ready; });
        photos.selectAllButTheBest();
        settle();
        return confirmMove("moveToTrash", "similarConfirmation", [&] { return photos.groups().empty(); });
      }
      // Uninstall is called on the model directly, with no dialog; a summary marks its end.
      case RemovingScreen::applications: {
        auto& applications = model->applications();
        runUntil([&] { return applications.phase() == ApplicationsModel::Phase::ready; });
        applications.setSelection({applications.apps().front().path});
        applications.uninstall();
        return runUntil([&] { return applications.summary().has_value(); });
      }
    }
  }

  // Clicks the visible button of that name, accepts the question and waits for the move.
  void confirmMove(const QString& button, const QString& question, const std::function<bool()>& moved) {
    // Several buttons may share the object name; only those visible within the view are clicked.
    for (auto* each : view->findChildren<QPushButton*>(button))
      if (each->isVisibleTo(view.get())) each->click();
    settle();
    // If no dialog of that name exists, QVERIFY returns from this helper before accepting or
    // waiting.
    auto* dialog = view->findChild<ConfirmationDialog*>(question);
    QVERIFY(dialog);
    dialog->accept();
    runUntil(moved);
  }

  // What a plain success says on this screen: the banner's title where it has one.
  std::optional<QString> successTitle() const {
    // Projects and applications end in a banner with a title. The other screens return nullopt,
    // and the test looks for the moved-to-Trash notice instead.
    if (screen == RemovingScreen::projects) return ProjectsTexts::bannerTitle(*model->projects().summary());
    if (screen == RemovingScreen::applications) return ApplicationsTexts::bannerTitle(*model->applications().summary());
    return std::nullopt;
  }

  // Joins the text of every visible label, one per line, so a contains() check finds a sentence
  // only if it lies whole in one label.
  QString shownText() const {
    QStringList texts;
    for (auto* label : view->findChildren<QLabel*>())
      if (label->isVisibleTo(view.get())) texts << label->text();
    return texts.join(QLatin1Char('\n'));
  }

  // Each poll advances virtual time by 50 ms before asking done, so the fake scheduler's timers
  // fire. qWaitFor gives up after its default five seconds of real time, and the QVERIFY then
  // fails.
  void runUntil(const std::function<bool()>& done) {
    QVERIFY(QTest::qWaitFor([&] {
      scheduler.advance(50ms);
      return done();
    }));
    settle();
  }
  // Three rounds let events that are posted while earlier ones are handled run as well.
  void settle() {
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  }

  RemovingScreen screen;
  // Members are set up in declaration order, so the folder exists before home reads its path. It
  // is deleted when the machine is destroyed.
  QTemporaryDir folder;
  std::string home = folder.path().toStdString();
  std::shared_ptr<test::FakeTrash> trash = std::make_shared<test::FakeTrash>();
  TestScheduler scheduler;
  FakeFileRevealer revealer;
  std::unique_ptr<AppModel> model;
  // The view is declared after the model, so it is destroyed first, while the model it refers to
  // still exists.
  std::unique_ptr<QWidget> view;
};

}  // namespace

// A removal the history file could not take is told as such on every screen that removes, until
// the history is written again.
class UnrecordedRemovalTest : public QObject {
  Q_OBJECT

private slots:
  // Sets demo mode off and a fixed light scheme before any screen is built.
  void initTestCase() {
    Demo::decide(false);
    Theme::apply(Theme::Scheme::light);
  }

  void eachScreenSaysItsRemovalWentUnrecorded_data() {
    QTest::addColumn<RemovingScreen>("screen");
    QTest::newRow("projects") << RemovingScreen::projects;
    QTest::newRow("large files") << RemovingScreen::largeFiles;
    QTest::newRow("identical files") << RemovingScreen::identicalFiles;
    QTest::newRow("similar photos") << RemovingScreen::similarPhotos;
    QTest::newRow("applications") << RemovingScreen::applications;
  }
  // With the history blocked before the removal, the append must fail: the model holds a problem
  // and exactly one unwritten record, and the screen shows the unrecorded sentence built from that
  // problem.
  void eachScreenSaysItsRemovalWentUnrecorded() {
    QFETCH(RemovingScreen, screen);
    RemovalMachine machine(screen);
    machine.blockHistory();
    machine.remove();
    const auto problem = machine.model->historyProblem();
    QVERIFY(problem);
    QCOMPARE(machine.model->unwrittenRecords().size(), std::size_t{1});
    const auto unrecorded = HistoryTexts::unrecorded(*problem);
    QVERIFY2(machine.shownText().contains(unrecorded), qPrintable(machine.shownText()));
    if (const auto title = machine.successTitle()) QVERIFY(machine.shownText().contains(*title));
    else QVERIFY(machine.shownText().contains(HistoryTexts::movedToTrash()));

    // The next removal from anywhere writes the kept record too; the screen goes back to plain.
    machine.unblockHistory();
    // Any record made once the blocking file is gone writes the kept record along with the new
    // one. That is why records() then holds two and the problem is gone.
    machine.model->record(CleanupRecord{machine.scheduler.now(), "Cleanup", 1, {"Caches"}, 0}, true);
    machine.settle();
    QVERIFY(!machine.model->historyProblem());
    QCOMPARE(machine.model->records().size(), std::size_t{2});
    QVERIFY2(!machine.shownText().contains(unrecorded), qPrintable(machine.shownText()));
    QVERIFY(!machine.shownText().contains(HistoryTexts::movedToTrash()));
    if (const auto title = machine.successTitle()) QVERIFY(machine.shownText().contains(*title));
  }

  // A screen that reports nothing after a good move tells only of its own moves, until dismissed.
  void theTrashNoticeIsForThisScreensMovesOnly() {
    // The history is blocked and a record is made before this screen removes anything, so a
    // problem already stands. The moved-to-Trash notice must still wait for this screen's own
    // move.
    RemovalMachine machine(RemovingScreen::largeFiles);
    machine.blockHistory();
    machine.model->record(CleanupRecord{machine.scheduler.now(), "Cleanup", 1, {"Caches"}, 0}, true);
    machine.settle();
    QVERIFY(machine.model->historyProblem());
    QVERIFY(!machine.shownText().contains(HistoryTexts::movedToTrash()));
    machine.remove();
    QVERIFY(machine.shownText().contains(HistoryTexts::movedToTrash()));
    // The history stays blocked; only the dismiss button takes the notice away.
    machine.view->findChild<QPushButton*>("dismissHistoryNotice")->click();
    machine.settle();
    QVERIFY(!machine.shownText().contains(HistoryTexts::movedToTrash()));
  }
};

TIDRA_TEST_MAIN(UnrecordedRemovalTest)
#include "UnrecordedRemovalTest.moc"
