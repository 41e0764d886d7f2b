#include "support/TestMain.h"
#include "models/AppModel.h"

#include "Demo.h"
#include "support/TestScheduler.h"
#include "services/TrashMove.h"
#include "models/DuplicatesModel.h"
#include "support/FakeDesktop.h"
#include "support/FileProbe.h"
#include "support/GitFixture.h"
#include "support/ProjectsRemoval.h"
#include "models/ProjectsModel.h"
#include "support/CatalogFixture.h"
#include "support/ScopedVariable.h"
#include "support/TempHome.h"
#include "platform/UniqueFd.h"
#include "views/Formats.h"
#include "views/FreedTexts.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/largefiles/LargeFilesTexts.h"
#include "views/overview/OverviewTexts.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <latch>
#include <memory>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tidra;

// The real engine under the model, on a fixture home: scan, clean, and what is left on disk.
namespace {

// Starts a scan, or a clean, and returns once the cleanup list is ready again.
void scanUntilReady(AppModel& model) {
  model.scan();
  QTRY_VERIFY_WITH_TIMEOUT(model.cleanupPhase() == AppModel::CleanupPhase::ready, 30'000);
}

void cleanUntilReady(AppModel& model) {
  model.clean();
  QTRY_VERIFY_WITH_TIMEOUT(model.cleanupPhase() == AppModel::CleanupPhase::ready, 30'000);
}

// Moves `path` to the Trash the way Large Files moves it, and records it so: the record says
// which entry it put in the Trash. False when it did not move.
bool moveAsLargeFilesDoes(AppModel& model, const std::string& home, const std::string& path) {
  const auto bytes = test::allocated(path);
  const auto listed = ListedPins::read(home, {path}, ListedPins::begin());
  const auto outcome = trashEach(PathGuard(home, "/Applications"), {path}, {ListedPins::of(listed, path)});
  if (outcome.movedFiles.size() != 1) return false;
  CleanupRecord moved{model.scheduler().now(), "Large Files", bytes, {std::filesystem::path(path).filename()}, 0};
  moved.trashedBytes = moved.freedBytes;
  moved.trashedFiles = outcome.movedFiles;
  model.record(moved, true);
  return true;
}

} // namespace

class AppModelEndToEndTest : public QObject {
  Q_OBJECT

private slots:
  void scanAndCleanAFixtureHome() {
    Demo::decide(false);
    test::TempHome home;
    home.file("Library/Caches/pip/http/one.whl", 300'000);
    home.file("Library/Caches/pip/http/two.whl", 200'000);
    home.file("Library/Caches/go-build/00/obj", 100'000);
    home.file(".local/share/kraftkit/runtime/oci/image.tar", 50'000);
    home.file("Documents/thesis.txt", 10'000);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);

    scanUntilReady(model);
    QCOMPARE(test::idsOf(model.selectedItems()), (std::vector<std::string>{"pip.cache", "go.buildCache"}));
    QVERIFY(model.sizes().at("pip.cache").bytes >= 500'000);
    const auto expected = model.safeBytes();

    cleanUntilReady(model);
    namespace fs = std::filesystem;
    QVERIFY(!fs::exists(home.path("Library/Caches/pip")));
    QVERIFY(!fs::exists(home.path("Library/Caches/go-build")));
    QVERIFY(fs::exists(home.path(".local/share/kraftkit/runtime/oci/image.tar")));
    QVERIFY(fs::exists(home.path("Documents/thesis.txt")));

    QVERIFY(model.cleanSummary()->failures.empty());
    QCOMPARE(model.cleanSummary()->freed, expected);
    const auto stored = CleanupHistory(home.root()).load();
    QCOMPARE(stored.size(), size_t{1});
    QCOMPARE(stored.front().source, std::string("Cleanup"));
    QCOMPARE(stored.front().freedBytes, expected);
    QCOMPARE(stored.front().items, (std::vector<std::string>{"pip cache", "Go build cache"}));
    QCOMPARE(model.records(), stored);
    QVERIFY(model.disk().has_value());
  }

  // A cache folder replaced by another real folder between the scan and the clean: nothing of
  // the replacement goes, the failure says why, and the record holds only what went.
  void aFolderReplacedSinceTheScanLosesNothing() {
    Demo::decide(false);
    test::TempHome home;
    home.file("Library/Caches/pip/http/one.whl", 300'000);
    home.file("Library/Caches/go-build/00/obj", 100'000);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    QCOMPARE(test::idsOf(model.selectedItems()), (std::vector<std::string>{"pip.cache", "go.buildCache"}));
    const auto goBytes = model.sizes().at("go.buildCache").bytes;

    namespace fs = std::filesystem;
    const auto pip = home.path("Library/Caches/pip");
    fs::rename(pip, home.path("Library/pip.shown"));
    home.text("Library/Caches/pip/http/mine.txt", "put there after the scan");
    cleanUntilReady(model);

    QCOMPARE(test::readFile(home.path("Library/Caches/pip/http/mine.txt")), std::string("put there after the scan"));
    QVERIFY(!fs::exists(home.path("Library/Caches/go-build")));
    QCOMPARE(model.cleanSummary()->failures, (std::vector<CleanReport::Failure>{{pip, "has changed since the scan"}}));
    QCOMPARE(model.cleanSummary()->freed, goBytes);
    const auto stored = CleanupHistory(home.root()).load();
    QCOMPARE(stored.size(), size_t{1});
    QCOMPARE(stored.front().freedBytes, goBytes);
    QCOMPARE(stored.front().failures, std::int64_t{1});
  }

  // The caches' folder is a link of the person's own, led elsewhere after the scan: the clean
  // is refused, and so is every clean after it until a new scan, though measuring again after
  // the refusal finds the cache's name in the new place. The row keeps the figure of what was
  // shown, not of the person's folder, and stays unticked until the rescan.
  void aCacheLinkLedElsewhereKeepsBeingRefused() {
    Demo::decide(false);
    test::TempHome home;
    namespace fs = std::filesystem;
    home.file("cachestore/pip/http/one.whl", 300'000);
    const auto work = home.file("work/pip/notes.txt", 40'000);
    fs::create_directories(home.path("Library"));
    fs::create_directory_symlink(home.path("cachestore"), home.path("Library/Caches"));
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    QVERIFY(model.sizes().at("pip.cache").bytes >= 300'000);
    model.setSelection({"pip.cache"});

    fs::remove(home.path("Library/Caches"));
    fs::create_directory_symlink(home.path("work"), home.path("Library/Caches"));
    for (int clean = 0; clean < 2; ++clean) {
      cleanUntilReady(model);
      QVERIFY2(fs::exists(work), "the person's folder the link leads to now stays");
      QCOMPARE(model.cleanSummary()->freed, 0);
      QVERIFY(!model.cleanSummary()->failures.empty());
      QVERIFY(model.changedItems().contains("pip.cache"));
      QVERIFY(model.sizes().at("pip.cache").bytes >= 300'000);
      model.setSelection({"pip.cache"});
      QVERIFY(model.selection().empty());
    }
    // Refused, nothing went: no history.
    QVERIFY(CleanupHistory(home.root()).load().empty());
    scanUntilReady(model);
    QVERIFY(model.changedItems().empty());
  }

  // An uninstall takes an app's cache with the app's own folders; measured again, the row leaves
  // the list and the total the Overview shows, also where the folder holding the cache went too.
  void anUninstalledAppsCacheLeavesTheList_data() {
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("uninstalled");
    QTest::addColumn<QString>("id");
    QTest::newRow("in the caches folder") << ".cache/notely/blob" << ".cache/notely" << "cache.notely";
    QTest::newRow("a Flatpak's, with its data folder")
        << ".var/app/org.notely.Notely/cache/blob" << ".var/app/org.notely.Notely" << "cache.org.notely.Notely";
    QTest::newRow("an Electron app's, with its settings folder")
        << ".config/Notely/Cache/blob" << ".config/Notely" << "cache.Notely";
  }

  void anUninstalledAppsCacheLeavesTheList() {
    QFETCH(QString, cache);
    QFETCH(QString, uninstalled);
    QFETCH(QString, id);
    Demo::decide(false);
    test::TempHome home;
    home.file(cache.toStdString(), 6'000'000);
    home.file("Library/Caches/pip/http/one.whl", 300'000);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    const auto listed = [&] {
      const auto ids = test::idsOf(model.visibleItems());
      return std::find(ids.begin(), ids.end(), id.toStdString()) != ids.end();
    };
    QVERIFY(listed());
    const auto cacheBytes = model.sizes().at(id.toStdString()).bytes;
    const auto total = model.safeBytes();

    std::filesystem::remove_all(home.path(uninstalled.toStdString()));
    model.applications().onRemoved({scheduler.now(), "Applications", cacheBytes, {"Notely"}, 0});
    model.applications().onWent({{}, {home.path(uninstalled.toStdString())}});
    QTRY_VERIFY(!listed());
    QVERIFY(model.changedItems().empty());
    QCOMPARE(model.safeBytes(), total - cacheBytes);
  }

  // The projects screen removes node_modules holding a package file the bun cache shares: the
  // cache alone holds it now, and its row says so without a rescan.
  void aProjectsCleanMeasuresTheListAgain() {
    Demo::decide(false);
    test::GitFixture git;
    git.ignore("node_modules");
    git.commit(git.repo(), "package.json", "{}");
    const auto shared = git.home.file(".bun/install/cache/shared.js", 200'000);
    git.home.hardlink("repo/node_modules/shared.js", ".bun/install/cache/shared.js");
    git.ageEverything(60);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(git.home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    QCOMPARE(model.sizes().at("bun.cache").bytes, std::int64_t{0});

    test::removeNodeModules(model.projects(), git);
    QVERIFY(!std::filesystem::exists(git.repo() + "/node_modules"));
    QTRY_COMPARE(model.sizes().at("bun.cache").bytes, test::allocated(shared));
  }

  // A program writes into a cache between the scan and the clean: what was measured goes, what
  // it wrote stays and is said once, not as a failure; measured again by the clean, it goes with
  // the next one, without a rescan.
  void aCacheInUseIsCleanedAndCleanedAgainWithoutARescan() {
    Demo::decide(false);
    test::TempHome home;
    home.file("Library/Caches/pip/http/one.whl", 300'000);
    home.file("Library/Caches/pip/http/two.whl", 200'000);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    const auto measured = model.sizes().at("pip.cache").bytes;

    namespace fs = std::filesystem;
    const auto pip = home.path("Library/Caches/pip");
    home.file("Library/Caches/pip/http/written.whl", 3'000'000);
    cleanUntilReady(model);
    QVERIFY(!fs::exists(home.path("Library/Caches/pip/http/one.whl")));
    QVERIFY(fs::exists(home.path("Library/Caches/pip/http/written.whl")));
    QVERIFY(model.cleanSummary()->failures.empty());
    QCOMPARE(model.cleanSummary()->stayed, (std::vector<CleanReport::Stayed>{{pip, 1}}));
    QCOMPARE(model.cleanSummary()->freed, measured);
    QCOMPARE(CleanupHistory(home.root()).load().front().freedBytes, measured);

    const auto remaining = model.sizes().at("pip.cache").bytes;
    QVERIFY(remaining >= 3'000'000);
    cleanUntilReady(model);
    QVERIFY(!fs::exists(home.path("Library/Caches/pip/http/written.whl")));
    QVERIFY(model.cleanSummary()->failures.empty());
    QCOMPARE(model.cleanSummary()->freed, remaining);
  }

  // One clean moves an installer to the Trash and empties the Trash: the installer stays
  // recoverable, a file another screen trashed while the confirmation was open stays too, and
  // the figures are what left the disk.
  void theTrashLosesOnlyWhatTheConfirmationShowed() {
    Demo::decide(false);
    test::TempHome home;
    home.file("Downloads/tool.iso", 21'000'000);
    home.file(".local/share/Trash/files/old.bin", 741'000);
    home.text(".local/share/Trash/info/old.bin.trashinfo", "[Trash Info]\nPath=/x/old.bin\n");
    const auto late = home.file("Documents/late.bin", 300'000);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    const auto shown = model.sizes().at("trash").bytes;
    QVERIFY(shown >= 741'000);
    model.setSelection({"download.tool.iso", "trash"});

    model.setConfirmingClean(true);
    const PathGuard guardian(home.root(), "/Applications");
    const auto listed = ListedPins::read(home.root(), {late}, ListedPins::begin());
    QCOMPARE(trashEach(guardian, {late}, {ListedPins::of(listed, late)}).moved, std::vector<std::string>{late});
    model.record({scheduler.now(), "Large Files", 300'000, {"late.bin"}, 0}, true);
    model.setConfirmingClean(false);
    cleanUntilReady(model);

    namespace fs = std::filesystem;
    QVERIFY(!fs::exists(home.path(".local/share/Trash/files/old.bin")));
    QVERIFY(!fs::exists(home.path(".local/share/Trash/info/old.bin.trashinfo")));
    QVERIFY(fs::exists(home.path(".local/share/Trash/files/tool.iso")));
    QVERIFY(fs::exists(home.path(".local/share/Trash/files/late.bin")));
    QVERIFY(model.cleanSummary()->failures.empty());
    QCOMPARE(model.cleanSummary()->freed, shown);
    QVERIFY(model.cleanSummary()->trashed >= 21'000'000);
    // Measured again after the clean: what the Trash holds now.
    QTRY_VERIFY_WITH_TIMEOUT(model.sizes().at("trash").bytes >= 21'300'000, 30'000);
  }

  // A removal stopped after setting Trash entries aside left them under names of ours, one in a
  // folder of the Trash and one in place of an entry, whose record is left without it: the next
  // emptying takes them as any entry, and the record along.
  void whatAStoppedRemovalLeftInTheTrashGoesWithTheNextEmptying() {
    Demo::decide(false);
    const pid_t stopped = ::fork();
    if (stopped == 0) ::_exit(0);
    QVERIFY(stopped > 0 && ::waitpid(stopped, nullptr, 0) == stopped);
    const auto aside = [&](int n) { return ".tidra-removing-" + std::to_string(stopped) + "-" + std::to_string(n); };
    test::TempHome home;
    home.file(".local/share/Trash/files/" + aside(1), 741'000);
    home.text(".local/share/Trash/info/old.bin.trashinfo", "[Trash Info]\nPath=/x/old.bin\n");
    home.file(".local/share/Trash/files/tree/sub/" + aside(2), 20'000);
    home.text(".local/share/Trash/info/tree.trashinfo", "[Trash Info]\nPath=/x/tree\n");
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    QVERIFY(model.sizes().at("trash").bytes >= 761'000);
    model.setSelection({"trash"});
    cleanUntilReady(model);

    QCOMPARE(model.cleanSummary()->failures, std::vector<CleanReport::Failure>{});
    QCOMPARE(model.cleanSummary()->stayed, std::vector<CleanReport::Stayed>{});
    QCOMPARE(test::names(home.path(".local/share/Trash/files")), std::vector<std::string>{});
    QCOMPARE(test::names(home.path(".local/share/Trash/info")), std::vector<std::string>{});
  }

  // A clean that makes the Trash (there was none at the scan) lists it with what it moved
  // there, so the overview's history card names the figures the banner names, in its words,
  // without a rescan: what was freed, and what went to the Trash.
  void aTrashTheCleanMadeIsListedWithWhatItMoved() {
    Demo::decide(false);
    test::TempHome home;
    home.file("Downloads/tool.iso", 21'000'000);
    home.file("Library/Caches/pip/http/one.whl", 300'000);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    QVERIFY(!model.sizes().contains("trash"));
    model.setSelection({"download.tool.iso", "pip.cache"});
    cleanUntilReady(model);
    const auto summary = *model.cleanSummary();
    QVERIFY(summary.freed > 0 && summary.trashed >= 21'000'000);
    QTRY_VERIFY_WITH_TIMEOUT(model.sizes().contains("trash"), 30'000);
    QVERIFY(model.sizes().at("trash").bytes >= summary.trashed);
    QTRY_VERIFY(model.trashBytes().has_value());
    QCOMPARE(*model.trashBytes(), model.sizes().at("trash").bytes);
    const auto card = OverviewTexts::freed(model.records(), model.trashBytes());
    QCOMPARE(card.freed, summary.freed);
    QCOMPARE(card.inTrash, summary.trashed);
    QCOMPARE(Formats::bytes(card.freed), CleanupTexts::summaryTitle(summary).mid(QStringLiteral("Freed ").size()));
    QCOMPARE(FreedTexts::anotherInTrash(card.inTrash), CleanupTexts::summaryDetail(summary, std::nullopt));
  }

  // $XDG_DATA_HOME outside the home puts the Trash there: moves go to it, and the Trash row
  // measures and empties that Trash, and nothing else of the data folder.
  void theTrashOutsideTheHomeIsMeasuredAndEmptied() {
    Demo::decide(false);
    test::TempHome fixture;
    const auto home = fixture.dir("home");
    fixture.file("home/Downloads/tool.iso", 21'000'000);
    fixture.file("data/Trash/files/old.bin", 741'000);
    fixture.text("data/Trash/info/old.bin.trashinfo", "[Trash Info]\nPath=/x/old.bin\n");
    fixture.text("data/notes.txt", "mine");
    const test::ScopedVariable user("HOME", home);
    const test::ScopedVariable data("XDG_DATA_HOME", fixture.path("data"));
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home), AppServices::live(), test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    QVERIFY(model.sizes().at("trash").bytes >= 741'000);
    model.setSelection({"download.tool.iso", "trash"});
    cleanUntilReady(model);

    namespace fs = std::filesystem;
    QCOMPARE(model.cleanSummary()->failures, std::vector<CleanReport::Failure>{});
    QVERIFY(!fs::exists(fixture.path("data/Trash/files/old.bin")));
    QVERIFY(!fs::exists(fixture.path("data/Trash/info/old.bin.trashinfo")));
    QVERIFY(fs::exists(fixture.path("data/Trash/files/tool.iso")));
    QVERIFY(fs::exists(fixture.path("data/notes.txt")));
    QVERIFY(model.cleanSummary()->freed >= 741'000);
    QTRY_VERIFY_WITH_TIMEOUT(model.sizes().at("trash").bytes >= 21'000'000, 30'000);
  }

  // A file Tidra moved to the Trash counts when moved, not again when Tidra empties the Trash;
  // a Trash entry or a cache file with a link elsewhere frees nothing; the total is what left
  // the disk plus what Tidra moved that is still in the Trash.
  void everyByteCountedOnceAndOnlyWhenItLeaves() {
    Demo::decide(false);
    test::TempHome home;
    const auto video = home.file("Videos/clip.mkv", 1'200'000);
    const auto old = home.file(".local/share/Trash/files/old.bin", 741'000);
    home.text(".local/share/Trash/info/old.bin.trashinfo", "[Trash Info]\nPath=/x/old.bin\n");
    home.file("Projects/site/backup.bin", 500'000);
    home.hardlink(".local/share/Trash/files/backup.bin", "Projects/site/backup.bin");
    home.text(".local/share/Trash/info/backup.bin.trashinfo", "[Trash Info]\nPath=/x/backup.bin\n");
    const auto ownCache = home.file(".bun/install/cache/own.tgz", 300'000);
    home.file(".bun/install/cache/shared.js", 200'000);
    home.hardlink("Projects/site/node_modules/shared.js", ".bun/install/cache/shared.js");
    const std::int64_t videoBytes = test::allocated(video), oldBytes = test::allocated(old);
    const std::int64_t ownBytes = test::allocated(ownCache);
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);

    QVERIFY(moveAsLargeFilesDoes(model, home.root(), video));

    scanUntilReady(model);
    std::int64_t records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.path(".local/share/Trash/info")))
      records += test::allocated(entry.path());
    QCOMPARE(model.sizes().at("trash").bytes, videoBytes + oldBytes + records);
    QCOMPARE(model.sizes().at("bun.cache").bytes, ownBytes);
    const auto videoRecord = test::allocated(home.path(".local/share/Trash/info/clip.mkv.trashinfo"));
    model.setSelection({"trash", "bun.cache"});
    cleanUntilReady(model);

    QVERIFY(std::filesystem::exists(home.path("Projects/site/backup.bin")));
    QVERIFY(std::filesystem::exists(home.path("Projects/site/node_modules/shared.js")));
    const auto stored = CleanupHistory(home.root()).load();
    QCOMPARE(stored.size(), size_t{2});
    QCOMPARE(stored.front().freedBytes, videoBytes + oldBytes + records + ownBytes);
    // The video's record came with its move and left with it: the emptying recounts both.
    QCOMPARE(stored.front().recountedBytes, videoBytes + videoRecord);
    QCOMPARE(CleanupHistory::totalOf(stored), videoBytes + oldBytes + records - videoRecord + ownBytes);
  }

  // A file Tidra moved to the Trash that a program still holds open leaves the Trash when Tidra
  // empties it, but not the disk: the overview's freed figure leaves it out, and counts what
  // the emptying erased of the person's own entries as it did. So it does when the emptying
  // freed nothing at all (the move's record gone, here; a record kept inside its folder's own
  // blocks, on some file systems).
  void aMoveHeldOpenAsTidraEmptiesTheTrashIsNotFreed_data() {
    QTest::addColumn<bool>("othersInTrash");
    QTest::newRow("beside the person's own entries") << true;
    QTest::newRow("alone, its record gone") << false;
  }

  void aMoveHeldOpenAsTidraEmptiesTheTrashIsNotFreed() {
    QFETCH(bool, othersInTrash);
    Demo::decide(false);
    test::TempHome home;
    const auto capture = home.file("Videos/capture.pcap", 1'200'000);
    home.dir(".local/share/Trash/info");
    std::int64_t othersBytes = 0;
    if (othersInTrash) {
      othersBytes = test::allocated(home.file(".local/share/Trash/files/old.bin", 741'000)) +
                    test::allocated(home.text(".local/share/Trash/info/old.bin.trashinfo", "[Trash Info]\nPath=/x/old.bin\n"));
    }
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), AppServices::live(), test::fakeDesktop(), scheduler);
    QVERIFY(moveAsLargeFilesDoes(model, home.root(), capture));
    if (!othersInTrash) QVERIFY(std::filesystem::remove(home.path(".local/share/Trash/info/capture.pcap.trashinfo")));
    const sys::UniqueFd held(::open(home.path(".local/share/Trash/files/capture.pcap").c_str(), O_RDONLY | O_CLOEXEC));
    QVERIFY(held.ok());

    scanUntilReady(model);
    model.setSelection({"trash"});
    cleanUntilReady(model);
    QVERIFY(!std::filesystem::exists(home.path(".local/share/Trash/files/capture.pcap")));
    QTRY_VERIFY(model.trashBytes() == std::optional<std::int64_t>(0));
    QCOMPARE(OverviewTexts::freed(model.records(), model.trashBytes()).freed, othersBytes);
  }

  // As a user goes: a large file and a copy move to the Trash through their screens' models,
  // one of them a file another link keeps, Cleanup empties the Trash, and a later move stays
  // there. The history's total is what left the home plus what Tidra moved that is still in
  // the Trash (with its ".trashinfo" record), each byte once.
  void theTotalIsWhatLeftPlusWhatTidraKeepsInTheTrash() {
    Demo::decide(false);
    test::TempHome home;
    const auto clip = home.file("Videos/clip.mkv", 2'000'000);
    const auto shared = home.file("Videos/shared.mkv", 1'500'000);
    home.hardlink("Backup/shared.mkv", "Videos/shared.mkv");
    const auto later = home.file("Videos/later.mkv", 900'000);
    const std::string copy(1'300'000, 'c');
    home.text("Documents/report.bin", copy);
    home.text("Downloads/report.bin", copy);
    home.file(".local/share/Trash/files/old.bin", 741'000);
    home.text(".local/share/Trash/info/old.bin.trashinfo", "[Trash Info]\nPath=/x/old.bin\n");
    const auto before = homeBytes(home.root());

    auto services = AppServices::live();
    std::vector<LargeFile> found{{clip, test::allocated(clip), {}}, {shared, test::allocated(shared), {}, true},
                                 {later, test::allocated(later), {}}};
    services.files.findLargeFiles = [found](const std::string&, std::int64_t, std::int64_t, const std::set<std::string>&,
                                            const LargeFileFinder::Progress&, const LargeFileFinder::Unreadable&) {
      return found;
    };
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), services, test::fakeDesktop(), scheduler);
    model.findLargeFiles();
    QTRY_VERIFY_WITH_TIMEOUT(model.largeFilePhase() == AppModel::SearchPhase::ready, 30'000);
    model.moveToTrash({model.largeFiles().at(0), model.largeFiles().at(1)});
    QTRY_VERIFY_WITH_TIMEOUT(!model.removalsRunning(), 30'000);
    QCOMPARE(model.records().front().freedBytes, test::allocated(home.path(".local/share/Trash/files/clip.mkv")));

    auto& duplicates = model.duplicates();
    duplicates.find();
    QTRY_VERIFY_WITH_TIMEOUT(duplicates.phase() == FileSetsModel::Phase::ready, 30'000);
    duplicates.selectExtraCopies();
    QCOMPARE(duplicates.selection().size(), std::size_t{1});
    duplicates.moveToTrash();
    QTRY_VERIFY_WITH_TIMEOUT(!model.removalsRunning() && duplicates.groups().empty(), 30'000);

    scanUntilReady(model);
    model.setSelection({"trash"});
    cleanUntilReady(model);
    QVERIFY(std::filesystem::exists(home.path("Backup/shared.mkv")));

    model.moveToTrash({model.largeFiles().at(0)});
    QTRY_VERIFY_WITH_TIMEOUT(!model.removalsRunning(), 30'000);
    const auto stillInTrash = test::allocated(home.path(".local/share/Trash/files/later.mkv")) +
                              test::allocated(home.path(".local/share/Trash/info/later.mkv.trashinfo"));

    const auto stored = CleanupHistory(home.root()).load();
    QCOMPARE(stored.size(), std::size_t{4});
    QCOMPARE(CleanupHistory::totalOf(stored), before - homeBytes(home.root()) + stillInTrash);
    QCOMPARE(CleanupHistory::totalOf(model.records()), CleanupHistory::totalOf(stored));
  }

private:
  // Space the home takes, each inode once, without Tidra's own data folder (the history).
  static std::int64_t homeBytes(const std::string& root) {
    namespace fs = std::filesystem;
    std::set<std::pair<dev_t, ino_t>> seen;
    std::int64_t total = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == fs::path(root) / ".local/share/Tidra") {
        it.disable_recursion_pending();
        continue;
      }
      struct stat status {};
      if (::lstat(it->path().c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          seen.insert({status.st_dev, status.st_ino}).second)
        total += static_cast<std::int64_t>(status.st_blocks) * 512;
    }
    return total;
  }

private slots:
  // Two Tidras on one home (separate `--home` runs, say) clean the same cache at once, each
  // having measured it first: between them the history holds its bytes once.
  void twoModelsCleaningOneCacheRecordItOnce() {
    Demo::decide(false);
    test::TempHome home;
    for (int i = 0; i < 40; ++i) home.file("Library/Caches/pip/http/" + std::to_string(i) + ".whl", 50'000);
    TestScheduler scheduler;
    auto services = AppServices::live();
    // Both removals start only once both have got that far.
    auto bothThere = std::make_shared<std::latch>(2);
    services.cleanup.perform = [live = services.cleanup.perform, bothThere](const PathGuard& guard,
                                                                             const CleanupAction& action) {
      bothThere->arrive_and_wait();
      return live(guard, action);
    };
    AppModel first(test::quietEnvironment(home.root()), services, test::fakeDesktop(), scheduler);
    AppModel second(test::quietEnvironment(home.root()), services, test::fakeDesktop(), scheduler);
    for (auto* model : {&first, &second}) {
      model->scan();
      QTRY_VERIFY_WITH_TIMEOUT(model->cleanupPhase() == AppModel::CleanupPhase::ready, 30'000);
      model->setSelection({"pip.cache"});
    }
    const auto cache = first.sizes().at("pip.cache").bytes;
    QVERIFY(cache >= 2'000'000);

    first.clean();
    second.clean();
    for (auto* model : {&first, &second})
      QTRY_VERIFY_WITH_TIMEOUT(model->cleanupPhase() == AppModel::CleanupPhase::ready, 30'000);
    QVERIFY(!std::filesystem::exists(home.path("Library/Caches/pip")));
    QCOMPARE(first.cleanSummary()->freed + second.cleanSummary()->freed, cache);
    std::int64_t recorded = 0;
    for (const auto& record : CleanupHistory(home.root()).load()) recorded += record.freedBytes;
    QCOMPARE(recorded, cache);
  }

  // Large Files moves a listed file only while it is the file the search found, as it was: one
  // renamed over it, or written since, stays, and the banner says so; the record holds only what
  // went.
  void largeFilesMovesOnlyTheFilesAsListed() {
    Demo::decide(false);
    test::TempHome home;
    const auto kept = home.file("Videos/kept.mkv", 300'000);
    const auto replaced = home.file("Videos/replaced.mkv", 300'000);
    const auto written = home.file("Videos/written.mkv", 300'000);
    auto services = AppServices::live();
    // The files are small: the live walk would list none of them.
    services.files.findLargeFiles = [&](const std::string&, std::int64_t, std::int64_t, const std::set<std::string>&,
                                        const LargeFileFinder::Progress&, const LargeFileFinder::Unreadable&) {
      return std::vector<LargeFile>{{kept, 300'000, {}}, {replaced, 300'000, {}}, {written, 300'000, {}}};
    };
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), services, test::fakeDesktop(), scheduler);
    model.findLargeFiles();
    QTRY_VERIFY_WITH_TIMEOUT(model.largeFilePhase() == AppModel::SearchPhase::ready, 30'000);

    home.text("Downloads/new.mkv", "the person's new video");
    std::filesystem::rename(home.path("Downloads/new.mkv"), replaced);
    home.text("Videos/written.mkv", "recorded again");
    model.moveToTrash(model.largeFiles());
    QTRY_COMPARE_WITH_TIMEOUT(model.trashFailures().size(), size_t{2}, 30'000);

    namespace fs = std::filesystem;
    QVERIFY(fs::exists(home.path(".local/share/Trash/files/kept.mkv")));
    QCOMPARE(test::readFile(replaced), std::string("the person's new video"));
    QCOMPARE(test::readFile(written), std::string("recorded again"));
    QCOMPARE(model.trashFailures(), (std::vector<CleanReport::Failure>{{replaced, "replaced since the scan; it stays"},
                                                                       {written, "written since the scan; it stays"}}));
    QCOMPARE(LargeFilesTexts::failureDetail(model.trashFailures(), home.root()),
             QString("~/Videos/replaced.mkv: replaced since the scan; it stays"));
    QCOMPARE(model.largeFiles().size(), size_t{2});
    const auto stored = CleanupHistory(home.root()).load();
    QCOMPARE(stored.size(), size_t{1});
    QCOMPARE(stored.front().items, std::vector<std::string>{"kept.mkv"});
    QCOMPARE(stored.front().failures, std::int64_t{2});
  }

  // Cleanup empties a cache that held a file Large Files lists: the file leaves that list, and a
  // listed file elsewhere stays.
  void aFileCleanupTookLeavesTheLargeFiles() {
    Demo::decide(false);
    test::TempHome home;
    const auto cached = home.file("Library/Caches/pip/http/big.whl", 300'000);
    const auto kept = home.file("Videos/kept.mkv", 300'000);
    auto services = AppServices::live();
    // The files are small: the live walk would list none of them.
    services.files.findLargeFiles = [&](const std::string&, std::int64_t, std::int64_t, const std::set<std::string>&,
                                        const LargeFileFinder::Progress&, const LargeFileFinder::Unreadable&) {
      return std::vector<LargeFile>{{cached, 300'000, {}}, {kept, 300'000, {}}};
    };
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), services, test::fakeDesktop(), scheduler);
    scanUntilReady(model);
    model.findLargeFiles();
    QTRY_VERIFY_WITH_TIMEOUT(model.largeFilePhase() == AppModel::SearchPhase::ready, 30'000);

    model.setSelection({"pip.cache"});
    cleanUntilReady(model);
    QVERIFY(!std::filesystem::exists(cached));
    QTRY_COMPARE(model.largeFiles().size(), size_t{1});
    QCOMPARE(model.largeFiles().front().path, kept);
  }

  // A file's pin holds from when the search read it, not from when the search ended: one
  // written again while the search was still running stays, and the rest still go.
  void largeFilesKeepsAFileWrittenWhileTheSearchRan() {
    Demo::decide(false);
    test::TempHome home;
    const auto kept = home.file("Videos/kept.mkv", 300'000);
    const auto written = home.text("Videos/written.mkv", "recorded");
    auto services = AppServices::live();
    services.files.findLargeFiles = [&](const std::string&, std::int64_t, std::int64_t, const std::set<std::string>&,
                                        const LargeFileFinder::Progress&, const LargeFileFinder::Unreadable&) {
      home.text("Videos/written.mkv", "recorded");  // the same bytes, after the walk listed it
      return std::vector<LargeFile>{{kept, 300'000, {}}, {written, 8, {}}};
    };
    TestScheduler scheduler;
    AppModel model(test::quietEnvironment(home.root()), services, test::fakeDesktop(), scheduler);
    model.findLargeFiles();
    QTRY_VERIFY_WITH_TIMEOUT(model.largeFilePhase() == AppModel::SearchPhase::ready, 30'000);

    model.moveToTrash(model.largeFiles());
    QTRY_VERIFY_WITH_TIMEOUT(!model.removalsRunning(), 30'000);
    QCOMPARE(model.trashFailures(), (std::vector<CleanReport::Failure>{{written, "written since the scan; it stays"}}));
    QVERIFY(std::filesystem::exists(home.path(".local/share/Trash/files/kept.mkv")));
    QCOMPARE(test::readFile(written), std::string("recorded"));
    QCOMPARE(CleanupHistory(home.root()).load().front().items, std::vector<std::string>{"kept.mkv"});
  }
};

TIDRA_TEST_MAIN(AppModelEndToEndTest)
#include "AppModelEndToEndTest.moc"
