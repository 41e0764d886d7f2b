/*
 * Runs the live services on a git fixture home, replacing only the searches, the app list and the
 * app footprint, so that each list shows one chosen file. It then removes that file through one
 * screen and checks that a different screen's list forgets it. RemovalRig builds the home and the
 * model for one (remover, list) pair, showEverything runs every search and waits for it to finish,
 * and remove carries out the screen's removal and asserts that the file left the disk. Each case
 * also requires a fresh disk reading after the removal, so the Overview's figures follow.
 */
#include "support/TestMain.h"
#include "models/AppModel.h"

#include "Demo.h"
#include "models/ApplicationsModel.h"
#include "models/BackgroundMonitor.h"
#include "models/DuplicatesModel.h"
#include "models/ProjectsModel.h"
#include "models/SetsModel.h"
#include "models/SimilarPhotosModel.h"
#include "settings/Preference.h"
#include "support/CatalogFixture.h"
#include "support/FakeDesktop.h"
#include "support/GitFixture.h"
#include "support/ProjectsRemoval.h"
#include "support/InMemoryPreferences.h"
#include "support/RecordingNotifications.h"
#include "support/TestScheduler.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

using namespace tidra;

// The real engine on a fixture home: whichever screen removes a file, every other list that
// showed it forgets it, and the app part that held it shows its new size.
namespace {

// Big enough for the identical-files list to show its set.
constexpr std::int64_t fileBytes = 1'200'000;

// Every file of every set, in order.
template <class Groups>
std::vector<std::string> pathsInSets(const Groups& groups) {
  // Flattens the sets into a single list, keeping set order and member order.
  std::vector<std::string> paths;
  for (const auto& group : groups)
    for (const auto& member : membersOf(group)) paths.push_back(member.path);
  return paths;
}

// Only the path and size are set; every other field keeps its default.
DuplicateFile identical(const std::string& path) {
  DuplicateFile file;
  file.path = path;
  file.bytes = fileBytes;
  return file;
}

SimilarPhoto photo(const std::string& path) {
  SimilarPhoto photo;
  photo.path = path;
  photo.bytes = fileBytes;
  return photo;
}

// One home with one file that a screen removes, the lists of one other screen showing it, and
// each list also showing a file that stays.
struct RemovalRig {
  // Declared first on purpose: the members below create their files in git.home during
  // initialisation, so git must already be constructed when they run.
  test::GitFixture git;
  std::string victim;
  // The app part that holds the file, measured at the app scan.
  std::string part;
  std::string stays = git.home.file("Videos/stays.mkv", fileBytes);
  std::string copy = git.home.file("Music/copy.bin", fileBytes);
  std::string otherCopy = git.home.file("Music/other.bin", fileBytes);
  std::string app;
  bool showsProjects = false;
  TestScheduler scheduler;
  InMemoryPreferences preferences;
  test::RecordingNotifications notifications;
  std::unique_ptr<AppModel> model;
  // Readings of the disk figures so far.
  std::shared_ptr<std::atomic<int>> diskReadings = std::make_shared<std::atomic<int>>(0);

  // `remover` removes the file; `list` and the remover's own list show it.
  RemovalRig(const QString& remover, const QString& list) {
    // Demo mode goes off before the model is built, so the model works on the fixture home.
    Demo::decide(false);
    Preference::registerDefaults(preferences);
    // Gives the repo a committed package.json and an ignored node_modules folder, which is where
    // the Projects cases put their files.
    git.ignore("node_modules");
    git.commit(git.repo(), "package.json", "{}");
    // The victim is placed where the removing screen finds it. Cleanup and the weekly clean take
    // the pip cache (selection "pip.cache"), Projects takes node_modules, and Applications takes
    // the app's .cache folder. Any other remover gets a Documents folder that keeps notes.txt
    // after the victim goes.
    if (remover == "Cleanup" || remover == "weekly clean") {
      victim = git.home.file("Library/Caches/pip/http/victim.whl", fileBytes);
      part = git.home.path("Library/Caches/pip");
    } else if (remover == "Projects" || list == "the Projects row") {
      // What stays keeps the row listed when another screen takes the file.
      if (list == "the Projects row") git.write(git.repo(), "node_modules/stays.js", std::string(40'000, 'x'));
      // Written at fileBytes so the victim is as large as the files in the other lists.
      git.write(git.repo(), "node_modules/victim.js", std::string(fileBytes, 'x'));
      victim = git.repo() + "/node_modules/victim.js";
      part = git.repo() + "/node_modules";
    } else if (remover == "Applications") {
      victim = git.home.file(".cache/notely/victim.bin", fileBytes);
      part = git.home.path(".cache/notely");
    } else {
      victim = git.home.file("Documents/notely/victim.bin", fileBytes);
      git.home.file("Documents/notely/notes.txt", 40'000);
      part = git.home.path("Documents/notely");
    }
    app = git.home.file("Applications/Notely.AppImage", 50'000);
    showsProjects = list == "the Projects row";
    git.ageEverything(60);
    // A search returns its file only when its list is the one under test or belongs to the
    // removing screen; otherwise it returns nothing.
    const auto shows = [&](const char* name) { return list == name || remover == name; };
    model = std::make_unique<AppModel>(test::quietEnvironment(git.home.root()),
                                       services(shows("Large Files"), shows("Duplicates"), shows("Similar photos"),
                                                shows("Applications") || list == "the app part"),
                                       test::fakeDesktop(), scheduler);
  }

  AppServices services(bool large, bool sets, bool photos, bool apps) const {
    auto services = AppServices::live();
    // The disk service is wrapped to count readings. The counter is shared and atomic, so every
    // copy of the services bumps the same count from whichever thread reads.
    services.cleanup.disk = [readings = diskReadings, live = services.cleanup.disk](const std::string& folder) {
      ++*readings;
      return live(folder);
    };
    // The lambdas hold their own copies of the paths rather than reaching back into the rig.
    const auto victimPath = victim;
    // Large Files lists the victim plus stays. Duplicates and similar photos each show one set of
    // copy, victim and otherCopy, so once the victim goes exactly copy and otherCopy should
    // remain.
    services.files.findLargeFiles = [=, stays = stays](auto&&...) {
      return large ? std::vector<LargeFile>{{victimPath, fileBytes, {}}, {stays, fileBytes, {}}}
                   : std::vector<LargeFile>{};
    };
    services.files.findDuplicates = [=, copy = copy, other = otherCopy](auto&&...) {
      const DuplicateGroup group{"", fileBytes, {identical(copy), identical(victimPath), identical(other)}};
      return sets ? std::vector<DuplicateGroup>{group} : std::vector<DuplicateGroup>{};
    };
    services.files.findSimilarPhotos = [=, copy = copy, other = otherCopy](auto&&...) {
      SimilarPhotoGroup group;
      for (const auto& path : {copy, victimPath, other}) group.photos.push_back(photo(path));
      return photos ? std::vector<SimilarPhotoGroup>{group} : std::vector<SimilarPhotoGroup>{};
    };
    services.applications.listApps = [=, app = app](auto&&...) {
      InstalledApp notely{app, "Notely", "notely", std::nullopt, std::nullopt, false, AppKind::appImage};
      return apps ? std::vector<InstalledApp>{notely} : std::vector<InstalledApp>{};
    };
    // The kept copy is the file the search saw: it stands for the one that goes.
    services.files.keptPhotoStands = [](const SimilarPhoto&) { return true; };
    // The app's footprint is exactly `part`, so the app part's size is that folder's size.
    services.applications.footprint = [part = part](auto&&...) { return std::vector<std::string>{part}; };
    return services;
  }

  // Every list searched, the cleanup list scanned.
  void showEverything() {
    // Starts every search, then waits up to 30 s for all of them to be ready.
    model->scan();
    model->findLargeFiles();
    model->duplicates().find();
    model->similarPhotos().find();
    model->applications().scan();
    QTRY_VERIFY_WITH_TIMEOUT(model->cleanupPhase() == AppModel::CleanupPhase::ready &&
                                 model->largeFilePhase() == AppModel::SearchPhase::ready &&
                                 model->duplicates().phase() == FileSetsModel::Phase::ready &&
                                 model->similarPhotos().phase() == FileSetsModel::Phase::ready &&
                                 model->applications().phase() == ApplicationsModel::Phase::ready,
                             30'000);
    // Projects are scanned only for the Projects row case, with the home as root, waiting up to 60
    // s.
    if (showsProjects) {
      model->projects().setRoots({git.home.root()});
      model->projects().scanProjects();
      QTRY_VERIFY_WITH_TIMEOUT(model->projects().phase().isReady(), 60'000);
    }
  }

  // The real size of the Projects row of `part`, with the Overview's figure for the rows
  // picked; nothing while it is not listed.
  std::optional<std::pair<std::int64_t, std::int64_t>> projectsRow() const {
    const auto& projects = model->projects();
    // No scan yet counts as not listed.
    if (!projects.scan()) return std::nullopt;
    for (const auto& row : projects.scan()->artifacts)
      if (row.path == part) return std::pair{row.realBytes, projects.selectedBytes()};
    return std::nullopt;
  }

  std::optional<std::int64_t> partBytes() const {
    const auto& parts = model->applications().parts();
    const auto found = parts.find(app);
    if (found == parts.end()) return std::nullopt;
    for (const auto& each : found->second)
      if (each.path == part) return each.bytes;
    return std::nullopt;
  }

  void remove(const QString& remover) {
    // Each branch waits for that screen's own work to end before the file check, so a removal
    // still running cannot pass as done.
    if (remover == "Cleanup") {
      model->setSelection({"pip.cache"});
      model->clean();
      QTRY_VERIFY_WITH_TIMEOUT(model->cleanupPhase() == AppModel::CleanupPhase::ready, 30'000);
    } else if (remover == "weekly clean") {
      // The weekly clean has to be switched on in preferences before weeklyCheck can run it
      // through BackgroundMonitor.
      preferences.setBool(Preference::weeklyAutoClean, true);
      BackgroundMonitor monitor(*model, preferences, notifications);
      QVERIFY(monitor.weeklyCheck());
      QTRY_VERIFY_WITH_TIMEOUT(!monitor.isCheckingWeekly(), 30'000);
    } else if (remover == "Projects") {
      test::removeNodeModules(model->projects(), git);
    } else if (remover == "Applications") {
      auto& applications = model->applications();
      applications.setSelection({app});
      applications.uninstall();
      QTRY_VERIFY_WITH_TIMEOUT(applications.summary().has_value(), 30'000);
      QVERIFY(applications.summary()->failures.empty());
    } else if (remover == "Large Files") {
      model->moveToTrash({{victim, fileBytes, {}}});
      QTRY_VERIFY_WITH_TIMEOUT(!model->removalsRunning(), 30'000);
    } else {
      // Duplicates and similar photos share FileSetsModel, so one path selects and trashes for
      // both.
      auto& sets = remover == "Duplicates" ? static_cast<FileSetsModel&>(model->duplicates())
                                           : static_cast<FileSetsModel&>(model->similarPhotos());
      sets.setSelection({victim});
      sets.moveToTrash();
      QTRY_VERIFY_WITH_TIMEOUT(!sets.isMoving(), 30'000);
      QVERIFY(sets.failures().empty());
    }
    QVERIFY2(!std::filesystem::exists(victim), "the screen removed the file");
  }
};

}  // namespace

class AppModelWentTest : public QObject {
  Q_OBJECT

private slots:
  void cleanupTestCase() { Demo::decide(false); }

  // Builds the (remover, list) pairs. A screen is never paired with its own list, and the Projects
  // row is only checked after a Large Files removal. The app part is checked after every remover
  // except Projects and Applications.
  void whatOneScreenRemovedLeavesTheOthers_data() {
    QTest::addColumn<QString>("remover");
    QTest::addColumn<QString>("list");
    const auto row = [](const char* remover, const char* list) {
      QTest::addRow("%s, then %s", remover, list) << QString(remover) << QString(list);
    };
    for (const auto* list : {"Large Files", "Duplicates", "Similar photos", "the app part"}) {
      row("Cleanup", list);
      row("weekly clean", list);
    }
    for (const auto* list : {"Large Files", "Duplicates", "Similar photos"}) {
      row("Projects", list);
      row("Applications", list);
    }
    for (const auto* list : {"Duplicates", "Similar photos", "the app part", "the Projects row"}) row("Large Files", list);
    for (const auto* list : {"Large Files", "Similar photos", "the app part"}) row("Duplicates", list);
    for (const auto* list : {"Large Files", "Duplicates", "the app part"}) row("Similar photos", list);
  }

  void whatOneScreenRemovedLeavesTheOthers() {
    QFETCH(QString, remover);
    QFETCH(QString, list);
    RemovalRig rig(remover, list);
    auto& model = *rig.model;
    rig.showEverything();
    // Sizes are taken before the removal. The app part must hold at least the file, and the
    // Projects row must hold it and be fully picked, so the Overview's figure equals its real
    // size.
    const auto partBefore = rig.partBytes();
    if (list == "the app part") QVERIFY(partBefore && *partBefore >= fileBytes);
    const auto projectsBefore = rig.projectsRow();
    if (list == "the Projects row") {
      QVERIFY(projectsBefore && projectsBefore->first >= fileBytes);
      QCOMPARE(projectsBefore->second, projectsBefore->first);
    }

    // Snapshot of the readings, so a new one after the removal can be told apart.
    const int diskReadings = *rig.diskReadings;
    rig.remove(remover);
    // The Overview's free space follows what left the disk.
    QTRY_VERIFY_WITH_TIMEOUT(*rig.diskReadings > diskReadings, 10'000);

    if (list == "Large Files") {
      // Only `stays` is left in the list.
      QTRY_COMPARE_WITH_TIMEOUT(model.largeFiles().size(), std::size_t{1}, 10'000);
      QCOMPARE(model.largeFiles().front().path, rig.stays);
    } else if (list == "Duplicates" || list == "Similar photos") {
      const auto listed = [&] {
        return list == "Duplicates" ? pathsInSets(model.duplicates().groups())
                                    : pathsInSets(model.similarPhotos().groups());
      };
      // The victim came out of the middle of the set, and the set is still shown with its two
      // remaining files.
      QTRY_COMPARE_WITH_TIMEOUT(listed(), (std::vector<std::string>{rig.copy, rig.otherCopy}), 10'000);
    } else if (list == "the Projects row") {
      // Measured again without the file, and still listed and picked: the Overview's figure
      // follows.
      const auto shrank = [&] {
        // A row that vanished gives no value and so fails the check; stays.js keeps the row
        // listed. It must shrink by at least fileBytes and stay fully picked.
        const auto now = rig.projectsRow();
        return now && now->first <= projectsBefore->first - fileBytes && now->second == now->first;
      };
      QTRY_VERIFY_WITH_TIMEOUT(shrank(), 10'000);
    } else {
      // Gone with its folder, or measured again without the file.
      QTRY_VERIFY_WITH_TIMEOUT(rig.partBytes().value_or(0) <= *partBefore - fileBytes, 10'000);
      // The app itself stays listed; only its part was measured again.
      QCOMPARE(model.applications().apps().size(), std::size_t{1});
    }
  }
};

TIDRA_TEST_MAIN(AppModelWentTest)
#include "AppModelWentTest.moc"
