/*
 * Drives each feature model reached through the central model through a scan and a removal, then
 * checks that the central history gains exactly one record naming that feature. It also checks
 * that a file one view reports gone drops out of the other views and out of the large-file list.
 * Scans finish when the test scheduler's virtual clock is moved 10 seconds on.
 */
#include "support/TestMain.h"
#include "PerformanceFakes.h"

#include "Demo.h"
#include "models/ApplicationsModel.h"
#include "models/DuplicatesModel.h"
#include "models/ProjectsModel.h"
#include "models/SimilarPhotosModel.h"

#include <QTest>

using namespace std::chrono_literals;

namespace tidra::test {

// Every feature model's removals reach the central history through the hooks the model installs.
// In demo mode the removals are instant and every record lands at the front of `records`.
class AppModelHooksTest : public QObject {
  Q_OBJECT

private slots:
  // Demo mode is switched on before each test and off once the case ends, so it does not carry
  // past this case.
  void init() { Demo::decide(true); }
  void cleanupTestCase() { Demo::decide(false); }

  void eachFeatureRemovalIsRecordedOnce() {
    PerformanceModel fake;
    auto& model = fake.make();
    model.refreshDisk();
    // Counting from whatever records the model already shows, each call of `recorded` expects
    // exactly one more record, with the newest at the front naming the feature.
    std::size_t expected = model.records().size();
    const auto recorded = [&](const std::string& source) {
      ++expected;
      QCOMPARE(model.records().size(), expected);
      QCOMPARE(model.records().front().source, source);
    };

    auto& duplicates = model.duplicates();
    duplicates.find();
    fake.scheduler.advance(10s);
    duplicates.selectExtraCopies();
    duplicates.moveToTrash();
    recorded("Duplicates");

    auto& photos = model.similarPhotos();
    photos.find();
    fake.scheduler.advance(10s);
    photos.selectAllButTheBest();
    photos.moveToTrash();
    recorded("Similar photos");

    auto& applications = model.applications();
    applications.scan();
    fake.scheduler.advance(10s);
    applications.setSelection({applications.apps().front().path});
    applications.uninstall();
    // A second advance lets the uninstall finish before its record is checked.
    fake.scheduler.advance(10s);
    recorded("Applications");
    const auto diskBefore = model.disk();  // none of these frees space of its own

    auto& projects = model.projects();
    projects.scanProjects();
    fake.scheduler.advance(10s);
    // Checks that the scan selected something, so the clean below has artifacts to remove.
    QVERIFY(!projects.selectedArtifacts().empty());
    projects.clean();
    fake.scheduler.advance(10s);
    recorded("Projects");
    // Of the four removals, only the projects clean is expected to raise the available space above
    // the snapshot.
    QVERIFY(model.disk()->available > diskBefore->available);
  }

  void aFileGoneFromOnePhotoViewLeavesTheOther() {
    PerformanceModel fake;
    auto& model = fake.make();
    auto& photos = model.similarPhotos();
    photos.find();
    fake.scheduler.advance(10s);
    const auto path = photos.groups().front().photos.back().path;
    // The duplicates model is told the photo is gone, and the similar-photos model must drop it,
    // so a report made in one view reaches the other.
    model.duplicates().onGone({path});
    for (const auto& group : photos.groups())
      for (const auto& photo : group.photos) QVERIFY(photo.path != path);

    auto& duplicates = model.duplicates();
    duplicates.find();
    fake.scheduler.advance(10s);
    const auto copy = duplicates.groups().front().files.back().path;
    photos.onGone({copy});
    for (const auto& group : duplicates.groups())
      for (const auto& file : group.files) QVERIFY(file.path != copy);

    // The large files too: what either photo view moved is no longer listed there.
    model.findLargeFiles();
    fake.scheduler.advance(10s);
    QTRY_VERIFY(model.largeFilePhase() == AppModel::SearchPhase::ready);
    const auto large = model.largeFiles().front().path;
    duplicates.onGone({large});
    for (const auto& file : model.largeFiles()) QVERIFY(file.path != large);
  }
};

}  // namespace tidra::test

TIDRA_TEST_MAIN(tidra::test::AppModelHooksTest)
#include "AppModelHooksTest.moc"
