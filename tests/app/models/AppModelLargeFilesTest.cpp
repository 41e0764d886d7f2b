/*
 * Tests the central model's large-file search and its moves to the Trash over a scripted finder
 * and Trash, with the base test model's cleanup fakes underneath. `makeWith` installs the scripted
 * file services, builds the model and starts one search. Each test then waits for the ready phase,
 * moves listed files, and checks what stays listed, what the history record counts, and how often
 * the history and the Trash were called. Latches in `FakeFiles` hold the finder or each move, so a
 * test can act while one is in flight.
 */
#include "support/TestMain.h"
#include "PerformanceFakes.h"

#include "Demo.h"
#include "models/DuplicatesModel.h"
#include "demo/DemoMac.h"
#include "support/FileSetsFixture.h"
#include "support/Latch.h"

#include "system/PrivacyAccess.h"

#include "platform/Trash.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace tidra::test {
namespace {

// The finder and the Trash as the test scripts them.
struct FakeFiles {
  // Guards the fields that the fake services read or write from the model's workers: what is
  // found, the search arguments, the moves made and the bytes held now.
  std::mutex mutex;
  std::vector<LargeFile> found;
  std::vector<std::set<std::string>> searches;  // the excluded folders of each search
  // The minimum size and result limit passed to the most recent search.
  std::int64_t minimum = 0;
  std::int64_t limit = 0;
  // The finder waits on this only while `holdFinder` is set; a test opens it to let the search
  // end.
  Latch finderGate;
  bool holdFinder = false;
  std::set<std::string> refused;
  std::set<std::string> changed;  // refused as written since the search
  std::set<std::string> vanished;
  std::vector<std::vector<std::string>> trashed;  // the paths of each move
  // Null means moves go through at once; when set, each move waits on it after counting itself in
  // `entered`.
  std::shared_ptr<Latch> trashGate;
  std::atomic<int> entered{0};  // moves begun
  std::vector<std::string> unreadable;  // folders the search reports it could not read
  std::map<std::string, std::int64_t> heldNow;  // bytes on disk just before the move, where the search's no longer hold
};

// Each search logs its excluded folders and limits under the lock, may wait on the finder gate,
// reports progress and the unreadable folders, then returns the scripted list. Each move sorts
// every path into a failure, a vanished file or a moved one, and `bytesNow` gives what a file
// holds just before its move.
FileServices fakeFiles(const std::shared_ptr<FakeFiles>& files) {
  FileServices services;
  services.findLargeFiles = [files](const std::string&, std::int64_t minimum, std::int64_t limit,
                                    const std::set<std::string>& excluding, const LargeFileFinder::Progress& progress,
                                    const LargeFileFinder::Unreadable& unreadable) {
    {
      std::lock_guard lock(files->mutex);
      files->searches.push_back(excluding);
      files->minimum = minimum;
      files->limit = limit;
    }
    if (files->holdFinder) files->finderGate.wait();
    progress(4096);
    progress(4096);
    for (const auto& folder : files->unreadable) unreadable(folder);
    std::lock_guard lock(files->mutex);
    return files->found;
  };
  services.trashFiles = [files](const PathGuard&, const std::vector<std::string>& paths, const std::vector<CleanupAction::Measured>&) {
    ++files->entered;
    if (files->trashGate) files->trashGate->wait();
    std::lock_guard lock(files->mutex);
    files->trashed.push_back(paths);
    TrashOutcome outcome;
    for (const auto& path : paths) {
      // The checks run in this order, so a path both refused and changed fails as refused. Only a
      // changed path carries the Trash's written-since-scan message, which the model treats as
      // changed.
      if (files->refused.contains(path)) outcome.failures.push_back({path, "Not inside your home folder."});
      else if (files->changed.contains(path)) outcome.failures.push_back({path, sys::Trash::writtenSinceScan});
      else if (files->vanished.contains(path)) outcome.vanished.push_back(path);
      else outcome.moved.push_back(path);
    }
    return outcome;
  };
  services.bytesNow = [files](const std::string& path) {
    std::lock_guard lock(files->mutex);
    const auto found = files->heldNow.find(path);
    // Paths without a scripted figure report 4,000,000,000 bytes, more than any file the tests
    // list, so for them the record counts what the search saw.
    return found != files->heldNow.end() ? found->second : std::int64_t{4'000'000'000};
  };
  return services;
}

// A found file under the fake home folder with the given size.
LargeFile big(const std::string& name, std::int64_t bytes) { return {"/home/fake/" + name, bytes, {}}; }

struct LargeFilesModel : PerformanceModel {
  std::shared_ptr<FakeFiles> fileSide = std::make_shared<FakeFiles>();

  // The scripted services replace the base's file services before `make`, so the model is built
  // over them. The search started here is the first one, and any later `findLargeFiles` starts
  // another.
  AppModel& makeWith(std::vector<LargeFile> found) {
    fileSide->found = std::move(found);
    files = fakeFiles(fileSide);
    auto& made = make();
    made.findLargeFiles();
    return made;
  }
  // Counts calls to the fake Trash; a move of several files makes one call per file.
  int trashCalls() {
    std::lock_guard lock(fileSide->mutex);
    return static_cast<int>(fileSide->trashed.size());
  }
};

std::vector<std::string> pathsOf(const std::vector<LargeFile>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.path);
  return paths;
}

}  // namespace

class AppModelLargeFilesTest : public QObject {
  Q_OBJECT

private slots:
  void init() { Demo::decide(false); }
  void cleanupTestCase() { Demo::decide(false); }

  void aSearchRunsOnceAndEndsReady() {
    LargeFilesModel fake;
    fake.fileSide->holdFinder = true;
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 200'000'000)});
    model.setTrashFailures({{"/old", "earlier"}});
    model.findLargeFiles();  // ignored: one runs
    QCOMPARE(model.largeFilePhase(), AppModel::SearchPhase::searching);
    fake.fileSide->finderGate.open();

    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    // Only the search from `makeWith` reached the finder, asking for files of at least 100,000,000
    // bytes and at most 1,000 results.
    QCOMPARE(fake.fileSide->searches.size(), std::size_t{1});
    QCOMPARE(fake.fileSide->minimum, std::int64_t{100'000'000});
    QCOMPARE(fake.fileSide->limit, std::int64_t{1'000});
    QCOMPARE(pathsOf(model.largeFiles()), (std::vector<std::string>{"/home/fake/a.mov", "/home/fake/b.iso"}));
    QTRY_COMPARE(model.filesExamined(), 4096);
    // The type icons come one a turn after the list is up.
    QTRY_VERIFY(model.icons().contains("type:mov") && model.icons().contains("type:iso"));
  }

  // Each search names the folders it could not read afresh, in path order.
  void theFoldersASearchCouldNotReadAreNamed() {
    LargeFilesModel fake;
    fake.fileSide->unreadable = {"/home/fake/locked", "/home/fake/deep/d/d"};
    auto& model = fake.makeWith({big("a.mov", 900'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    // Sorted by path, "deep" comes before "locked", though the finder reported them the other way
    // round.
    QCOMPARE(model.unreadableFolders(), (std::vector<std::string>{"/home/fake/deep/d/d", "/home/fake/locked"}));
    fake.fileSide->unreadable.clear();
    fake.fileSide->holdFinder = true;
    model.findLargeFiles();
    // A new search empties the list as soon as it starts, before its finder returns.
    QVERIFY(model.unreadableFolders().empty());
    fake.fileSide->finderGate.open();
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    QVERIFY(model.unreadableFolders().empty());
  }

  void theFailuresOfAnEarlierMoveGoWithTheNextSearch() {
    LargeFilesModel fake;
    fake.fileSide->refused = {"/home/fake/a.mov"};
    auto& model = fake.makeWith({big("a.mov", 900'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    model.moveToTrash(model.largeFiles());
    QTRY_COMPARE(model.trashFailures().size(), std::size_t{1});
    model.findLargeFiles();
    // Starting the next search clears the failure that the refused move left behind.
    QVERIFY(model.trashFailures().empty());
  }

  // A file the move held back as changed since the search stays listed with its figure, but
  // cannot be moved again until the next search: a retry would only fail the same way. One
  // refused for another reason may be tried again.
  void aFileHeldBackAsChangedWaitsForTheNextSearch() {
    LargeFilesModel fake;
    fake.fileSide->changed = {"/home/fake/a.mov"};
    fake.fileSide->refused = {"/home/fake/b.iso"};
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 700'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY(!model.removalsRunning());
    // a.mov failed with the written-since-scan message, so it is held back; b.iso was refused for
    // another reason. Both stay listed.
    QCOMPARE(model.changedLargeFiles(), std::set<std::string>{"/home/fake/a.mov"});
    QCOMPARE(pathsOf(model.largeFiles()), (std::vector<std::string>{"/home/fake/a.mov", "/home/fake/b.iso"}));

    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY(!model.removalsRunning());
    QCOMPARE(fake.fileSide->trashed.back(), std::vector<std::string>{"/home/fake/b.iso"});
    // Three calls in all: one per file in the first move, then only b.iso in the second, because
    // a.mov is still held back.
    QCOMPARE(fake.trashCalls(), 3);

    model.findLargeFiles();
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    QVERIFY(model.changedLargeFiles().empty());
  }

  // A file moved from here leaves the duplicate list as well, and the cleanup list measures its
  // items again, as after an uninstall: an installer moved from here is no longer offered there.
  void aFileMovedHereLeavesTheOtherLists() {
    LargeFilesModel fake;
    fake.fileSide->found = {big("a.mov", 900'000'000)};
    fake.files = fakeFiles(fake.fileSide);
    fake.files.hasPhotosLibrary = [](const std::string&) { return false; };
    // The one duplicate group pairs the file the search lists with another copy.
    fake.files.findDuplicates = [](auto&&...) {
      return std::vector<DuplicateGroup>{identical(900'000'000, {"/home/fake/a.mov", "/home/fake/b.mov"})};
    };
    fake.disk->catalog.push_back(fakeItem("installer"));
    auto& model = fake.make();
    model.scan();
    model.findLargeFiles();
    model.duplicates().find();
    QTRY_VERIFY(model.cleanupPhase() == AppModel::CleanupPhase::ready &&
                model.largeFilePhase() == AppModel::SearchPhase::ready &&
                model.duplicates().phase() == FileSetsModel::Phase::ready);
    // The scan measures the catalog's one item once, because that item has no known size.
    QTRY_COMPARE(fake.disk->measureStarts.load(), 1);
    QCOMPARE(model.duplicates().groups().size(), std::size_t{1});

    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY(!model.removalsRunning());
    // With a.mov moved, its group keeps a single file and disappears from the duplicate list.
    QVERIFY(model.duplicates().groups().empty());
    // The move sets off a second measure of the cleanup item.
    QTRY_COMPARE(fake.disk->measureStarts.load(), 2);
  }

  void containerFoldersAreLeftOutWithoutFullDiskAccess_data() {
    QTest::addColumn<bool>("access");
    QTest::newRow("granted") << true;
    QTest::newRow("refused") << false;
  }
  void containerFoldersAreLeftOutWithoutFullDiskAccess() {
    QFETCH(bool, access);
    LargeFilesModel fake;
    fake.disk->fullDiskAccess = access;
    auto& model = fake.makeWith({});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    QCOMPARE(model.hasFullDiskAccess(), access);
    // Without full disk access the search excludes the app container folders of the home folder;
    // with it, nothing is excluded.
    QCOMPARE(fake.fileSide->searches.front(),
             access ? std::set<std::string>{} : PrivacyAccess::appContainerFolders("/home/fake"));
  }

  // Three files, one refused: the two others leave the list and are recorded with one failure.
  void aPartlyFailedMoveRecordsWhatMoved() {
    LargeFilesModel fake;
    fake.fileSide->refused = {"/home/fake/b.iso"};
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 700'000'000), big("c.zip", 300'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    QSignalSpy diskChanges(&model, &AppModel::diskChanged);

    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY(!model.removalsRunning());
    QCOMPARE(pathsOf(model.largeFiles()), std::vector<std::string>{"/home/fake/b.iso"});
    QCOMPARE(model.trashFailures(), (std::vector<CleanReport::Failure>{{"/home/fake/b.iso", "Not inside your home folder."}}));
    const auto& record = model.records().front();
    QCOMPARE(record.source, std::string("Large Files"));
    // The freed figure counts a.mov and c.zip at their search sizes, 900,000,000 + 300,000,000 =
    // 1,200,000,000, because neither reports a smaller figure just before its move.
    QCOMPARE(record.freedBytes, std::int64_t{1'200'000'000});
    QCOMPARE(record.items, (std::vector<std::string>{"a.mov", "c.zip"}));
    QCOMPARE(record.failures, std::int64_t{1});
    QCOMPARE(diskChanges.count(), 1);
    // One file at a time, the run's record rewritten after each.
    QCOMPARE(fake.fileSide->trashed, (std::vector<std::vector<std::string>>{
                                         {"/home/fake/a.mov"}, {"/home/fake/b.iso"}, {"/home/fake/c.zip"}}));
    // All three writes carry the same run, so the fake history keeps a single record.
    QCOMPARE(fake.disk->appends.load(), 3);
    QCOMPARE(model.records().size(), std::size_t{1});
    QVERIFY(!record.run.empty());
  }

  // Quitting stops a move after the file in hand, which is recorded; the rest stay listed.
  void windingDownStopsAMoveAfterTheFileInHand() {
    LargeFilesModel fake;
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 700'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    fake.fileSide->trashGate = std::make_shared<Latch>();
    model.moveToTrash(model.largeFiles());
    // The first move has begun and is held at the gate when the model is told to wind down.
    QTRY_COMPARE(fake.fileSide->entered.load(), 1);
    model.windDown();
    fake.fileSide->trashGate->open();
    QTRY_VERIFY(!model.removalsRunning());
    // Only the file in hand reached the Trash; b.iso was never sent.
    QCOMPARE(fake.trashCalls(), 1);
    QCOMPARE(pathsOf(model.largeFiles()), std::vector<std::string>{"/home/fake/b.iso"});
    QCOMPARE(model.records().front().items, std::vector<std::string>{"a.mov"});
    QCOMPARE(model.records().front().freedBytes, std::int64_t{900'000'000});
  }

  // A second move while the first runs, or of files gone meanwhile, frees nothing twice.
  void aFileIsMovedAndCountedOnce() {
    LargeFilesModel fake;
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 700'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    fake.fileSide->trashGate = std::make_shared<Latch>();
    const auto listed = model.largeFiles();

    model.moveToTrash(listed);
    model.moveToTrash({listed.front()});  // already on its way
    fake.fileSide->trashGate->open();
    QTRY_VERIFY(!model.removalsRunning());
    model.moveToTrash(listed);  // no longer listed
    QCoreApplication::processEvents();

    // The second call was skipped because a.mov was already on its way, and the third because
    // nothing it named was still listed. That leaves two Trash calls for the two files,
    // 900,000,000 + 700,000,000 freed, and one run.
    QCOMPARE(fake.trashCalls(), 2);
    QCOMPARE(fake.disk->appends.load(), 2);
    QCOMPARE(model.records().size(), std::size_t{1});
    QCOMPARE(model.records().front().freedBytes, std::int64_t{1'600'000'000});
  }

  // A file swapped for a link since the search frees nothing; one that shrank frees what it held;
  // one that grew counts no more than the search saw.
  void theRecordCountsWhatEachFileHeldJustBeforeItsMove() {
    LargeFilesModel fake;
    fake.fileSide->heldNow = {{"/home/fake/a.mov", 0}, {"/home/fake/b.iso", 150'000'000}};
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 700'000'000), big("c.zip", 300'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY(!model.removalsRunning());
    // a.mov now holds 0 and counts nothing. b.iso shrank to 150,000,000 and counts that. c.zip
    // reports the 4,000,000,000 default but counts only the 300,000,000 the search saw. All three
    // files are still named in the record.
    QCOMPARE(model.records().front().freedBytes, std::int64_t{150'000'000 + 300'000'000});
    QCOMPARE(model.records().front().items, (std::vector<std::string>{"a.mov", "b.iso", "c.zip"}));
  }

  // Only a regular file takes space of its own: a link to one, a pipe or nothing at all take none.
  void theMeasureBeforeAMoveCountsRegularFilesAlone() {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    // Builds a 64 KiB regular file, a symbolic link to it and a named pipe in a temporary folder.
    std::ofstream(root + "/file") << std::string(64 * 1024, 'x');
    QCOMPARE(::symlink((root + "/file").c_str(), (root + "/link").c_str()), 0);
    QCOMPARE(::mkfifo((root + "/pipe").c_str(), 0600), 0);
    QVERIFY(FileServices::regularFileBytes(root + "/file") >= 64 * 1024);
    QCOMPARE(FileServices::regularFileBytes(root + "/link"), std::int64_t{0});
    QCOMPARE(FileServices::regularFileBytes(root + "/pipe"), std::int64_t{0});
    QCOMPARE(FileServices::regularFileBytes(root + "/missing"), std::int64_t{0});
    // Another name keeps the data of a file with a second link, wherever that name lies.
    std::ofstream(root + "/linked") << std::string(64 * 1024, 'y');
    QCOMPARE(::link((root + "/linked").c_str(), (root + "/elsewhere").c_str()), 0);
    QCOMPARE(FileServices::regularFileBytes(root + "/linked"), std::int64_t{0});
  }

  void aFileTrashedFromAnotherViewIsDroppedButNotCounted() {
    LargeFilesModel fake;
    fake.fileSide->vanished = {"/home/fake/b.iso"};
    auto& model = fake.makeWith({big("a.mov", 900'000'000), big("b.iso", 700'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY(!model.removalsRunning());
    QVERIFY(model.largeFiles().empty());
    // A vanished file leaves the list but is neither named nor counted in the record.
    QCOMPARE(model.records().front().items, std::vector<std::string>{"a.mov"});
    QCOMPARE(model.records().front().freedBytes, std::int64_t{900'000'000});
  }

  void anEmptyMoveDoesNothing() {
    LargeFilesModel fake;
    auto& model = fake.makeWith({big("a.mov", 900'000'000)});
    QTRY_COMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    QSignalSpy diskChanges(&model, &AppModel::diskChanged);
    // An empty selection makes no Trash call, no history write and no disk signal.
    model.moveToTrash({});
    QCoreApplication::processEvents();
    QCOMPARE(fake.trashCalls(), 0);
    QCOMPARE(fake.disk->appends.load(), 0);
    QCOMPARE(diskChanges.count(), 0);
  }

  void demoCountsUpInFifteenStepsThenMovesWithoutTheDisk() {
    Demo::decide(true);
    LargeFilesModel fake;
    auto& model = fake.makeWith({});
    // The first count is read before any advance and already shows one step.
    std::vector<int> counts{model.filesExamined()};
    for (int step = 1; step < 15; ++step) {
      QCOMPARE(model.largeFilePhase(), AppModel::SearchPhase::searching);
      fake.scheduler.advance(100ms);
      counts.push_back(model.filesExamined());
    }
    // The fifteenth advance ends the search. Counts rise by 38,417 per 100 ms step, so the last
    // reading before it is 15 × 38,417 = 576,255.
    fake.scheduler.advance(100ms);
    QCOMPARE(counts.front(), 38'417);
    QCOMPARE(counts.back(), 15 * 38'417);
    QCOMPARE(model.largeFilePhase(), AppModel::SearchPhase::ready);
    // The expected demo list is built for the scheduler's current time.
    const auto demoFiles = DemoMac::largeFiles("/home/fake", fake.scheduler.now());
    QCOMPARE(model.largeFiles().size(), demoFiles.size());

    const auto disk = model.disk();
    const auto records = model.records().size();
    // In demo mode the move takes effect at once, with no clock advance. The list shrinks and a
    // record is added, while the disk figure, the history file and the fake Trash are untouched.
    model.moveToTrash({model.largeFiles().front()});
    QCOMPARE(model.largeFiles().size(), demoFiles.size() - 1);
    QCOMPARE(model.records().size(), records + 1);
    QCOMPARE(model.records().front().source, std::string("Large Files"));
    QCOMPARE(model.records().front().items, std::vector<std::string>{demoFiles.front().name()});
    QVERIFY(model.disk() == disk);
    QCOMPARE(fake.disk->appends.load(), 0);
    QCOMPARE(fake.trashCalls(), 0);
  }
};

}  // namespace tidra::test

TIDRA_TEST_MAIN(tidra::test::AppModelLargeFilesTest)
#include "AppModelLargeFilesTest.moc"
