/*
 * Exercises SimilarPhotosModel against fake file services, a fake trash and a fake thumbnailer,
 * with time driven by a TestScheduler. Most tests build a model and call find(), using QTRY macros
 * to spin the event loop until the phase reads ready. They then pick photos with setSelection or
 * selectAllButTheBest and check the selection, the figures, what moveToTrash handed the trash and
 * what stayed. Two tests use live file services over a temporary home to check that a photo
 * replaced or rewritten since the search stays, with a reason. The last test turns the demo on to
 * check its scripted progress and pictures, and a move that never reaches the fake trash.
 */
#include "support/TestMain.h"
#include "models/SimilarPhotosModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "demo/DemoPhotoArt.h"
#include "files/KeptFile.h"
#include "support/TestScheduler.h"
#include "support/FakeThumbnailer.h"
#include "support/FileProbe.h"
#include "support/FileSetsFixture.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <tuple>

using namespace tidra;
using namespace std::chrono_literals;

namespace {

using Paths = std::set<std::string>;
using SearchStage = SimilarPhotoFinder::Stage;

// Keeps the photos' order, so a comparison against a vector also checks order, unlike a comparison
// against Paths, which is a set.
std::vector<std::string> pathsOf(const std::vector<SimilarPhoto>& photos) {
  std::vector<std::string> paths;
  for (const auto& photo : photos) paths.push_back(photo.path);
  return paths;
}

// Holds one model together with the fake trash and thumbnailer it was built with, and collects
// every CleanupRecord passed to onTrashed. trash, thumbnailer and scheduler are declared before
// model, so they already exist when the initializer list hands them to its constructor.
struct SimilarPhotosFixture {
  explicit SimilarPhotosFixture(std::vector<SimilarPhotoGroup> groups)
      : trash(std::make_shared<test::FakeTrash>()),
        thumbnailer(std::make_shared<test::FakeThumbnailer>()),
        model(test::fakeFileServices({}, std::move(groups), trash), thumbnailer, scheduler, "/home/someone") {
    model.onTrashed = [this](const CleanupRecord& record) { records.push_back(record); };
  }

  // QTRY_VERIFY keeps processing events until the phase is ready, and fails the test if its
  // timeout passes first.
  void search() {
    model.find();
    QTRY_VERIFY(model.phase() == FileSetsModel::Phase::ready);
  }

  std::shared_ptr<test::FakeTrash> trash;
  std::shared_ptr<test::FakeThumbnailer> thumbnailer;
  TestScheduler scheduler;
  SimilarPhotosModel model;
  std::vector<CleanupRecord> records;
};

}  // namespace

class SimilarPhotosModelTest : public QObject {
  Q_OBJECT

private slots:
  // Runs before each test, so only the demo test, which switches the demo on itself, sees it.
  void init() { Demo::decide(false); }

  void bestFirstSelectionAndFigures() {
    SimilarPhotosFixture fixture({test::similar({"/p/1", "/p/2", "/p/3"}), test::similar({"/q/1", "/q/2"})});
    fixture.search();
    auto& model = fixture.model;
    QVERIFY(model.selection().empty());
    // 3000 is three photos of 1000 bytes, one set of 3 plus one set of 2 with the first of each
    // left out; a single photo frees 1000 in movingTheBestLeavesTheNextFirst.
    QCOMPARE(model.reclaimable(), std::int64_t{3000});
    QCOMPARE(model.setsLosingEveryPhoto(), 0);
    model.setSelection({"/p/1", "/q/2"});
    // The call replaces the earlier selection: /p/1, the first of its set, drops out, and /p/2 and
    // /p/3 join /q/2.
    model.selectAllButTheBest();
    QCOMPARE(model.selection(), (Paths{"/p/2", "/p/3", "/q/2"}));
    model.setSelection({"/q/1", "/q/2", "/p/3", "/nowhere"});
    // /nowhere belongs to no set and is left out, and the photos come back in set order, then in
    // photo order within each set.
    QCOMPARE(pathsOf(model.selectedPhotos()), (std::vector<std::string>{"/p/3", "/q/1", "/q/2"}));
    // Both photos of the q set are now chosen, so exactly one set would lose every photo.
    QCOMPARE(model.setsLosingEveryPhoto(), 1);
  }

  // A photo the user may not take away is never picked, even when it is not the best.
  void allButTheBestLeavesWhatCannotBeTakenAway() {
    auto locked = test::similar({"/p/1", "/p/2", "/p/3"});
    // Index 1 is /p/2, so the p set can give up only /p/3, and reclaimable falls from 3000 to
    // 2000.
    locked.photos[1].removable = false;
    SimilarPhotosFixture fixture({locked, test::similar({"/q/1", "/q/2"})});
    fixture.search();
    auto& model = fixture.model;
    model.selectAllButTheBest();
    QCOMPARE(model.selection(), (Paths{"/p/3", "/q/2"}));
    QCOMPARE(model.reclaimable(), std::int64_t{2000});
  }

  void searchPassesTheThresholdDefaultRootsAndHome() {
    auto services = test::fakeFileServices({}, {}, std::make_shared<test::FakeTrash>());
    // Shared so that the copy of the lambda held by services writes where the test reads after the
    // search.
    auto asked = std::make_shared<std::tuple<std::vector<std::string>, float, std::string>>();
    services.findSimilarPhotos = [asked](const std::vector<std::string>& roots, float threshold, const std::string& home,
                                         const SimilarPhotoFinder::Progress& progress) {
      *asked = {roots, threshold, home};
      // Reports one stage so that the search's progress callback gets called.
      progress(SearchStage{SearchStage::Grouping{}});
      return std::vector<SimilarPhotoGroup>{test::similar({"/a", "/b"})};
    };
    TestScheduler scheduler;
    SimilarPhotosModel model(services, std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/me");
    model.find();
    QTRY_VERIFY(model.phase() == FileSetsModel::Phase::ready);
    QCOMPARE(std::get<0>(*asked), DuplicateFinder::defaultRoots("/home/me"));
    QCOMPARE(std::get<1>(*asked), 0.35f);
    // The keeper among identical copies is the duplicate search's, which needs the home.
    QCOMPARE(std::get<2>(*asked), std::string("/home/me"));
    QCOMPARE(model.groups().size(), size_t{1});
  }

  // The reason the decoders did not load stays with the search that met it, and goes with the
  // next search that had them.
  void aSearchWithoutDecodersKeepsWhy() {
    auto services = test::fakeFileServices({}, {}, std::make_shared<test::FakeTrash>());
    auto failure = std::make_shared<std::string>("libtidra-images.so: cannot open");
    services.photoDecodersFailure = [failure] { return *failure; };
    TestScheduler scheduler;
    SimilarPhotosModel model(services, std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/me");
    QSignalSpy changes(&model, &SimilarPhotosModel::decodersFailureChanged);
    // The failure appears, then clears, then stays clear, so decodersFailureChanged fires twice
    // and the third search emits nothing.
    for (const std::string reason : {"libtidra-images.so: cannot open", "", ""}) {
      *failure = reason;
      model.find();
      QTRY_VERIFY(model.phase() == FileSetsModel::Phase::ready);
      QCOMPARE(model.decodersFailure(), reason);
    }
    QCOMPARE(changes.count(), 2);
  }

  void movingTheBestLeavesTheNextFirst() {
    SimilarPhotosFixture fixture({test::similar({"/p/1", "/p/2", "/p/3"})});
    fixture.search();
    fixture.model.setSelection({"/p/1"});
    fixture.model.moveToTrash();
    // The move finishes asynchronously, so the test waits for the record instead of checking at
    // once.
    QTRY_COMPARE(fixture.records.size(), size_t{1});
    QCOMPARE(pathsOf(fixture.model.groups().at(0).photos), (std::vector<std::string>{"/p/2", "/p/3"}));
    QCOMPARE(fixture.records[0].source, std::string("Similar photos"));
    QCOMPARE(fixture.records[0].items, std::vector<std::string>{"1"});
    QCOMPARE(fixture.records[0].freedBytes, std::int64_t{1000});
  }

  void forgettingDropsSetsLeftWithOnePhoto() {
    SimilarPhotosFixture fixture({test::similar({"/p/1", "/p/2"}), test::similar({"/q/1", "/q/2", "/q/3"})});
    fixture.search();
    fixture.model.setSelection({"/p/1", "/q/3"});
    // /p/2 leaves the p set with one photo, so that set goes; /elsewhere matches nothing.
    fixture.model.forget({"/p/2", "/elsewhere"});
    QCOMPARE(fixture.model.groups().size(), size_t{1});
    // Forgetting leaves the selection untouched; /p/1 is still held even though its set is gone.
    QCOMPARE(fixture.model.selection(), (Paths{"/p/1", "/q/3"}));
    // selectedPhotos reads only the sets still present, so /p/1 no longer counts.
    QCOMPARE(pathsOf(fixture.model.selectedPhotos()), std::vector<std::string>{"/q/3"});
  }

  // Only the set whose every kept photo changed since the search holds back; a set keeping
  // another unchanged photo, or keeping none by choice, still moves.
  void aSetWhoseKeptPhotosChangedMovesNothing() {
    auto trash = std::make_shared<test::FakeTrash>();
    auto services = test::fakeFileServices(
        {}, {test::similar({"/p/1", "/p/2"}), test::similar({"/q/1", "/q/2", "/q/3"}), test::similar({"/r/1", "/r/2"})},
        trash);
    // /p/1 and /q/1 count as changed. The p set keeps only /p/1, so it holds back /p/2. The q set
    // also keeps /q/2, which stands, so /q/3 still goes. The r set keeps nothing by choice and
    // moves both photos.
    services.keptPhotoStands = [](const SimilarPhoto& photo) { return photo.path != "/p/1" && photo.path != "/q/1"; };
    TestScheduler scheduler;
    SimilarPhotosModel model(services, std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/someone");
    model.find();
    QTRY_VERIFY(model.phase() == FileSetsModel::Phase::ready);
    model.setSelection({"/p/2", "/q/3", "/r/1", "/r/2"});
    model.moveToTrash();
    QTRY_COMPARE(trash->callCount(), size_t{3});
    // Each photo is its own trash call, in set order.
    QCOMPARE(trash->calls, (std::vector<std::vector<std::string>>{{"/q/3"}, {"/r/1"}, {"/r/2"}}));
    QTRY_COMPARE(model.failures(), (std::vector<CleanReport::Failure>{{"/p/2", KeptFile::changedReason}}));
    QCOMPARE(pathsOf(model.groups().at(0).photos), (std::vector<std::string>{"/p/1", "/p/2"}));
    // Held back until the next search: a retry would fail the same way.
    QCOMPARE(model.changedSinceSearch(), Paths{"/p/2"});
    model.selectAllButTheBest();
    QVERIFY(!model.selection().contains("/p/2"));
  }

  // A photo goes only while it is the file the search listed: another renamed over it since
  // stays, with the reason, and the unchanged one beside it still moves.
  void aPhotoReplacedSinceTheSearchStays() {
    // A real home directory is needed because the replacement is detected on disk; only the search
    // and the kept-photo check are stubbed.
    test::TempHome home;
    const auto best = home.text("Pictures/best.jpg", "best");
    const auto replaced = home.text("Pictures/second.jpg", "second");
    const auto third = home.text("Pictures/third.jpg", "third");
    auto services = FileServices::live();
    const auto listed = test::similar({best, replaced, third});
    services.findSimilarPhotos = [listed](const std::vector<std::string>&, float, const std::string&, const SimilarPhotoFinder::Progress&) {
      return std::vector<SimilarPhotoGroup>{listed};
    };
    services.keptPhotoStands = [](const SimilarPhoto&) { return true; };
    TestScheduler scheduler;
    SimilarPhotosModel model(services, std::make_shared<test::FakeThumbnailer>(), scheduler, home.root());
    model.find();
    QTRY_VERIFY(model.phase() == FileSetsModel::Phase::ready);
    home.text("Downloads/new.jpg", "the person's new photo");
    // Renaming another file onto second.jpg after the search gives the listed path a different
    // file with different content.
    std::filesystem::rename(home.path("Downloads/new.jpg"), replaced);

    model.selectAllButTheBest();
    model.moveToTrash();
    // Trashing on disk can take a while, so the wait is far longer than the QTRY default.
    QTRY_VERIFY_WITH_TIMEOUT(!model.isMoving(), 30000);
    QCOMPARE(model.failures(), (std::vector<CleanReport::Failure>{{replaced, "replaced since the scan; it stays"}}));
    QCOMPARE(test::readFile(replaced), std::string("the person's new photo"));
    QVERIFY(!test::exists(third));
    // third.jpg went to the trash folder under the temporary home, not to the fake trash.
    QVERIFY(test::exists(home.path(".local/share/Trash/files/third.jpg")));
    QCOMPARE(model.changedSinceSearch(), Paths{replaced});
    // The photo held back is also no longer selected.
    QVERIFY(model.selection().empty());
  }

  // A photo's pin holds from when the search read it, not from when the search ended: one
  // written again while the search was still running stays, and the one beside it still moves.
  void aPhotoWrittenWhileTheSearchRanStays() {
    test::TempHome home;
    const auto best = home.text("Pictures/best.jpg", "best");
    const auto written = home.text("Pictures/second.jpg", "second");
    const auto third = home.text("Pictures/third.jpg", "third");
    auto services = FileServices::live();
    services.findSimilarPhotos = [&](const std::vector<std::string>&, float, const std::string&, const SimilarPhotoFinder::Progress&) {
      // The rewrite happens while the search is still running, with identical bytes, so content
      // alone cannot tell it apart; it is still reported as written since the scan.
      home.text("Pictures/second.jpg", "second");  // the same bytes, after the search read it
      return std::vector<SimilarPhotoGroup>{test::similar({best, written, third})};
    };
    services.keptPhotoStands = [](const SimilarPhoto&) { return true; };
    TestScheduler scheduler;
    SimilarPhotosModel model(services, std::make_shared<test::FakeThumbnailer>(), scheduler, home.root());
    model.find();
    QTRY_VERIFY(model.phase() == FileSetsModel::Phase::ready);

    model.selectAllButTheBest();
    model.moveToTrash();
    QTRY_VERIFY_WITH_TIMEOUT(!model.isMoving(), 30000);
    QCOMPARE(model.failures(), (std::vector<CleanReport::Failure>{{written, "written since the scan; it stays"}}));
    QCOMPARE(test::readFile(written), std::string("second"));
    QVERIFY(!test::exists(third));
    QVERIFY(test::exists(home.path(".local/share/Trash/files/third.jpg")));
  }

  void cellPicturesFallBackToTheFileIcon() {
    SimilarPhotosFixture fixture({});
    fixture.thumbnailer->decodable("/p/good.jpg");
    // Only the path differs between the two photos; the thumbnailer decodes good.jpg and nothing
    // else.
    const SimilarPhoto good{"/p/good.jpg", 1, 1, 1, {}, 0, {}, {}, {}};
    const SimilarPhoto vanished{"/p/vanished.jpg", 1, 1, 1, {}, 0, {}, {}, {}};
    fixture.model.loadThumbnail(good);
    fixture.model.loadThumbnail(vanished);
    // This request duplicates one still in flight, so it adds no third decode.
    fixture.model.loadThumbnail(good);  // already on its way
    QTRY_COMPARE(fixture.model.thumbnails().size(), size_t{2});
    QCOMPARE(test::FakeThumbnailer::madeBy(fixture.model.thumbnails().at("/p/good.jpg")), QString("thumbnail"));
    QCOMPARE(test::FakeThumbnailer::madeBy(fixture.model.thumbnails().at("/p/vanished.jpg")), QString("fileIcon"));
    QCOMPARE(fixture.model.thumbnails().at("/p/good.jpg").size(), QSize(400, 300));
    // The decodes run in parallel, so their order isn't fixed: the set comparison checks which
    // paths were asked and the size check rules out a repeat.
    const auto asked = fixture.thumbnailer->decodesAsked();  // decodes run side by side
    QCOMPARE(Paths(asked.begin(), asked.end()), (Paths{"/p/good.jpg", "/p/vanished.jpg"}));
    QCOMPARE(asked.size(), size_t{2});
  }

  void demoSearchPlaysItsProgressAndDrawsPictures() {
    Demo::decide(true);
    SimilarPhotosFixture fixture({});
    // Taken before find() from the same clock the model uses, so the expected groups match what
    // the demo builds.
    const auto expected = DemoMac::similarPhotoGroups("/home/someone", fixture.scheduler.now());
    std::vector<SearchStage> stages;
    QObject::connect(&fixture.model, &FileSetsModel::stageChanged,
                     [&] { stages.push_back(fixture.model.stage()); });
    fixture.model.find();
    // The six looking steps at 80 ms and twelve reading steps at 50 ms still leave the search
    // running; one more 50 ms step ends it.
    fixture.scheduler.advance(6 * 80ms + 12 * 50ms);
    QVERIFY(fixture.model.phase() == FileSetsModel::Phase::searching);
    fixture.scheduler.advance(50ms);
    QVERIFY(fixture.model.phase() == FileSetsModel::Phase::ready);
    QCOMPARE(fixture.model.groups(), expected);
    // Six looking stages plus thirteen reading stages, counting from 0 of 1284 up to 1284 of 1284.
    QCOMPARE(stages.size(), size_t{6 + 13});
    QVERIFY((stages[0] == SearchStage{SearchStage::Looking{9'731}}));
    QVERIFY((stages[5] == SearchStage{SearchStage::Looking{58'386}}));
    QVERIFY((stages[6] == SearchStage{SearchStage::Reading{0, 1'284}}));
    QVERIFY((stages.back() == SearchStage{SearchStage::Reading{1'284, 1'284}}));

    const auto& photo = expected.at(1).photos.at(1);
    fixture.model.loadThumbnail(photo);
    // Demo thumbnails are drawn by DemoPhotoArt, so the thumbnailer is never asked to decode.
    QCOMPARE(fixture.model.thumbnails().at(photo.path), DemoPhotoArt::image(1, 1, QSize(400, 300)));
    QVERIFY(fixture.thumbnailer->decodesAsked().empty());

    fixture.model.selectAllButTheBest();
    fixture.model.moveToTrash();
    // The demo move reaches neither the fake trash nor the disk, yet it still leaves a record and
    // every demo set is gone afterwards.
    QCOMPARE(fixture.trash->callCount(), size_t{0});
    QCOMPARE(fixture.records.at(0).source, std::string("Similar photos"));
    QVERIFY(fixture.model.groups().empty());
  }
};

// Because the Q_OBJECT test class is declared in this .cpp file, the generated .moc must be
// included after it.
TIDRA_TEST_MAIN(SimilarPhotosModelTest)
#include "SimilarPhotosModelTest.moc"
