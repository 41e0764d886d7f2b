/*
 * Drives the large-files screen in a test application and checks what it shows and does.
 * LargeFilesScreen builds the demo model through test::FakeModel and runs its search to the end by
 * advancing a fake scheduler in virtual time. LiveLargeFilesScreen builds a real AppModel over
 * quiet fake services: its search returns a fixed list, and its Trash records each batch of paths
 * and refuses those marked as changed. Tests find widgets by object name, act on them, and compare
 * their text with LargeFilesTexts so the wording is checked in one place. Demo mode is switched
 * back on before the first test and after each one, because some tests turn it off.
 */
#include "support/TestMain.h"
#include "views/largefiles/LargeFilesView.h"

#include "Demo.h"
#include "models/AppModelFakes.h"
#include "support/DemoMode.h"
#include "support/FakeFileRevealer.h"
#include "support/ScreenRender.h"
#include "support/TempHome.h"
#include "views/applications/RowTable.h"
#include "views/design/Button.h"
#include "views/design/ConfirmationDialog.h"
#include "views/design/EmptyState.h"
#include "views/design/SegmentedControl.h"
#include "views/design/StyledLabel.h"
#include "views/design/Theme.h"
#include "views/largefiles/LargeFilesTexts.h"

#include "platform/Trash.h"

#include "views/cleanup/CleanupTexts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace tidra;
using namespace std::chrono_literals;

namespace {

// Every screen treats this path as home, so paths under it show with ~.
constexpr auto fakeHome = "/home/fake";

// The demo search on screen, run to its end in virtual time.
struct LargeFilesScreen {
  // Showing the view starts the search. The loop then advances virtual time 100 ms per step and
  // handles the resulting events until the phase is ready. It stops after 100 steps, so a stalled
  // search fails the later checks instead of hanging. The members are built in declaration order:
  // fake first, then model taken from it, then the view over model.
  LargeFilesScreen() : model(fake.make(fakeHome)), view(model, revealer, fakeHome) {
    view.resize(980, 660);
    view.show();
    for (int step = 0; step < 100 && model.largeFilePhase() != AppModel::SearchPhase::ready; ++step) {
      fake.scheduler.advance(100ms);
      QCoreApplication::processEvents();
    }
    settle();
  }

  // Two passes over the event queue, so that events posted while the first pass runs are usually
  // handled before the test reads the widgets.
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  template <class T>
  T* find(const QString& name) const {
    return view.findChild<T*>(name);
  }
  RowTable* table() const { return find<RowTable>("fileTable"); }
  ConfirmationDialog* dialog() const { return find<ConfirmationDialog>("trashConfirmation"); }
  void chooseMinimum(int index) {
    find<SegmentedControl>("minimumSize")->setCurrentIndex(index);
    settle();
  }
  // Recomputes the rows the table should hold from the model's files and its current minimum,
  // using the same LargeFilesTexts filter that the texts tests cover.
  std::vector<LargeFile> listed() const { return LargeFilesTexts::listed(model.largeFiles(), model.largeFileThreshold()); }

  test::FakeModel fake;
  FakeFileRevealer revealer;
  AppModel& model;
  LargeFilesView view;
};

// The screen over a search that finds `found` and a Trash that records the paths of each move.
struct LiveLargeFilesScreen {
  // The search ignores every argument. It reports each unreadable folder through the callback
  // first, then returns the captured files.
  explicit LiveLargeFilesScreen(std::vector<LargeFile> found, std::vector<std::string> unreadable = {}) {
    auto files = test::quietFiles();
    files.findLargeFiles = [found, unreadable](const std::string&, std::int64_t, std::int64_t, const std::set<std::string>&,
                                               const LargeFileFinder::Progress&,
                                               const LargeFileFinder::Unreadable& cannotRead) {
      for (const auto& folder : unreadable) cannotRead(folder);
      return found;
    };
    // The lambda holds its own copy of the shared Moves pointer, so the record outlives this
    // constructor. It logs every call, then fails each path marked as changed with the
    // writtenSinceScan reason and reports the others as moved.
    files.trashFiles = [moves = moves](const PathGuard&, const std::vector<std::string>& paths,
                                       const std::vector<CleanupAction::Measured>&) {
      moves->record(paths);
      TrashOutcome outcome;
      for (const auto& path : paths) {
        if (moves->isChanged(path)) outcome.failures.push_back({path, sys::Trash::writtenSinceScan});
        else outcome.moved.push_back(path);
      }
      return outcome;
    };
    // Every path reads back as 1 byte whenever the model asks for its current size.
    files.bytesNow = [](const std::string&) { return std::int64_t{1}; };
    AppServices services;
    services.cleanup = test::fakeCleanup(fake.disk);
    services.projects = test::quietProjects();
    services.applications = test::quietApplications();
    services.files = files;
    // Replaces the fake's model with a real AppModel over these services and the fake scheduler.
    // The view is built afterwards, over this model. Because view is declared after fake, it is
    // destroyed before the model it refers to.
    fake.model = std::make_unique<AppModel>(test::quietEnvironment(fakeHome), services, test::fakeDesktop(), fake.scheduler);
    view = std::make_unique<LargeFilesView>(*fake.model, revealer, fakeHome);
    view->show();
  }

  // Moves is shared between the test and the trash callback, and its mutex guards each read of
  // changed and each use of calls.
  struct Moves {
    std::mutex mutex;
    std::vector<std::vector<std::string>> calls;
    // Refused as written since the search.
    std::set<std::string> changed;
    bool isChanged(const std::string& path) {
      std::lock_guard lock(mutex);
      return changed.contains(path);
    }
    void record(const std::vector<std::string>& paths) {
      std::lock_guard lock(mutex);
      calls.push_back(paths);
    }
    // Returns a copy, so the test can inspect the calls without holding the lock.
    std::vector<std::vector<std::string>> taken() {
      std::lock_guard lock(mutex);
      return calls;
    }
  };

  // Finds a row by the id the table stores for it, which is the path, rather than by its shown
  // text, since two names can display alike. Returns nullptr when the path is not listed.
  QTreeWidgetItem* item(const std::string& path) const {
    auto* table = view->findChild<RowTable*>("fileTable");
    for (int index = 0; index < table->topLevelItemCount(); ++index)
      if (table->idOf(*table->topLevelItem(index)) == path) return table->topLevelItem(index);
    return nullptr;
  }

  std::shared_ptr<Moves> moves = std::make_shared<Moves>();
  test::FakeModel fake;
  FakeFileRevealer revealer;
  std::unique_ptr<LargeFilesView> view;
};

}  // namespace

class LargeFilesViewTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { Demo::decide(true); }
  // Restores demo mode after every test, since several tests call Demo::decide(false).
  void cleanup() { Demo::decide(true); }

  // The search starts on the first show rather than at construction. QTRY_COMPARE polls because
  // the progress label follows the count through posted events. Search again stays disabled while
  // the search is running.
  void firstShowingSearchesOnceAndCountsAsItGoes() {
    test::FakeModel fake;
    auto& model = fake.make(fakeHome);
    FakeFileRevealer revealer;
    LargeFilesView view(model, revealer, fakeHome);
    view.show();
    QCOMPARE(model.largeFilePhase(), AppModel::SearchPhase::searching);
    QCoreApplication::processEvents();
    auto* progress = view.findChild<StyledLabel*>("searchProgress");
    QCOMPARE(progress->text(), LargeFilesTexts::progress(model.filesExamined()));
    const int first = model.filesExamined();
    fake.scheduler.advance(100ms);
    QTRY_COMPARE(progress->text(), LargeFilesTexts::progress(model.filesExamined()));
    QVERIFY(model.filesExamined() > first);
    QVERIFY(!view.findChild<QPushButton*>("searchAgain")->isEnabled());
  }

  // Index 0 of the minimum control is 100,000,000 and lists every file, while index 2 lists only
  // files of 1,000,000,000 or more. The spy records no phase change through a hide, a reshow or
  // these two refilters, so none of them searches again.
  void listsAtTheMinimumAndFiltersWithoutSearching() {
    LargeFilesScreen screen;
    QCOMPARE(screen.model.largeFilePhase(), AppModel::SearchPhase::ready);
    QCOMPARE(screen.table()->topLevelItemCount(), static_cast<int>(screen.listed().size()));
    QCOMPARE(screen.find<StyledLabel>("listSummary")->text(), LargeFilesTexts::listSummary(screen.listed()));
    QSignalSpy searches(&screen.model, &AppModel::largeFilePhaseChanged);
    screen.view.hide();
    screen.view.show();
    screen.chooseMinimum(0);
    QCOMPARE(screen.model.largeFileThreshold(), 100'000'000);
    QCOMPARE(screen.table()->topLevelItemCount(), static_cast<int>(screen.model.largeFiles().size()));
    screen.chooseMinimum(2);
    QCOMPARE(screen.table()->topLevelItemCount(),
             static_cast<int>(LargeFilesTexts::listed(screen.model.largeFiles(), 1'000'000'000).size()));
    QCOMPARE(searches.count(), 0);
  }

  // A search that lists nothing because folders could not be read names them instead of
  // suggesting a smaller minimum; beside a file a smaller minimum would list, the suggestion
  // stands and the count says which folders on hover.
  void nothingListedSaysWhichFoldersCouldNotBeRead() {
    // The first screen lives in its own block, so it is destroyed before the second is built.
    const test::DemoMode demo(false);
    const std::vector<std::string> unreadable{std::string(fakeHome) + "/.cache/locked", std::string(fakeHome) + "/private"};
    {
      LiveLargeFilesScreen screen({}, unreadable);
      QTRY_COMPARE(screen.fake.model->largeFilePhase(), AppModel::SearchPhase::ready);
      QCoreApplication::processEvents();
      auto* empty = screen.view->findChild<EmptyState*>("noLargeFiles");
      QVERIFY(empty->isVisible());
      QCOMPARE(empty->description(),
               "2 folders could not be read, so what they hold was not searched: ~/.cache/locked and ~/private.");
      QVERIFY(!screen.view->findChild<QLabel*>("emptyUnreadableNote")->isVisible());
      test::renderIfAsked(*screen.view, QStringLiteral("largefiles-empty-unreadable"));
    }
    // A 200,000,000-byte file sits below the screen's minimum. The empty state therefore keeps the
    // smaller-minimum suggestion, and a separate note gives the unreadable count, with the folders
    // as ~ paths in its tooltip.
    LiveLargeFilesScreen screen({{std::string(fakeHome) + "/a.mov", 200'000'000, {}}}, unreadable);
    QTRY_COMPARE(screen.fake.model->largeFilePhase(), AppModel::SearchPhase::ready);
    QCoreApplication::processEvents();
    QCOMPARE(screen.view->findChild<EmptyState*>("noLargeFiles")->description(), "Try a smaller minimum size.");
    auto* note = screen.view->findChild<QLabel*>("emptyUnreadableNote");
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), *LargeFilesTexts::unreadableNote(unreadable));
    QCOMPARE(note->toolTip(), "~/.cache/locked\n~/private");
  }

  // The 500,000,000 bound matches index 1 of the minimum control. Raising the minimum hides the
  // small file: the summary drops it, but the selection keeps its path. Selecting row 1 adds to
  // that hidden choice, so lowering the minimum again shows three chosen paths.
  void hiddenFilesLeaveTheCountButStayChosen() {
    LargeFilesScreen screen;
    screen.chooseMinimum(0);
    const auto& files = screen.model.largeFiles();
    const auto small = std::find_if(files.begin(), files.end(), [](const LargeFile& f) { return f.bytes < 500'000'000; });
    QVERIFY(small != files.end());
    screen.view.setSelection({files.front().path, small->path});
    screen.settle();
    QCOMPARE(screen.find<StyledLabel>("selectionSummary")->text(),
             *LargeFilesTexts::selectionSummary({files.front(), *small}));
    screen.chooseMinimum(1);
    QCOMPARE(screen.find<StyledLabel>("selectionSummary")->text(), *LargeFilesTexts::selectionSummary({files.front()}));
    // Picking in the table keeps the hidden choice.
    screen.table()->topLevelItem(1)->setSelected(true);
    QVERIFY(screen.view.selection().contains(small->path));
    screen.chooseMinimum(0);
    QCOMPARE(screen.view.selection().size(), std::size_t(3));
  }

  // Move to Trash from a row's menu replaces the earlier selection with that row and asks about it
  // alone. Confirming clears the selection at once. The file leaves the model's list later, which
  // is why QTRY is used, and the record names this screen as its source.
  void contextMenuReplacesTheSelectionAndConfirmingEmptiesIt() {
    LargeFilesScreen screen;
    const auto listed = screen.listed();
    screen.view.setSelection({listed[0].path});
    screen.view.menuFor({listed[1].path})->findChild<QAction*>("trashRows")->trigger();
    QCOMPARE(screen.view.selection(), (std::set<std::string>{listed[1].path}));
    QVERIFY(screen.dialog() != nullptr);
    QCOMPARE(screen.dialog()->windowTitle(), LargeFilesTexts::trashQuestion({listed[1]}));
    screen.dialog()->actionButton()->click();
    QVERIFY(screen.view.selection().empty());
    QTRY_VERIFY(std::none_of(screen.model.largeFiles().begin(), screen.model.largeFiles().end(),
                             [&](const LargeFile& f) { return f.path == listed[1].path; }));
    QCOMPARE(screen.model.records().front().source, "Large Files");
  }

  // A right click opens the menu on the clicked row without touching the selection: the menu
  // acts on that row alone, and only its "Move to Trash" makes the row the selection.
  void rightClickLeavesTheSelectionToTheMenu() {
    // The press and release come first and an explicit QContextMenuEvent follows, just as a real
    // right click delivers them. Both the view's selection and the table's own selected ids must
    // stay on the first row, while Show in Folder reveals the clicked row.
    LargeFilesScreen screen;
    const auto listed = screen.listed();
    screen.view.setSelection({listed[0].path});
    screen.settle();
    auto* table = screen.table();
    const QPoint onSecond = table->visualItemRect(table->topLevelItem(1)).center();
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, onSecond);
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, onSecond);
    QContextMenuEvent opening(QContextMenuEvent::Mouse, onSecond, table->viewport()->mapToGlobal(onSecond));
    QCoreApplication::sendEvent(table->viewport(), &opening);
    screen.settle();
    QCOMPARE(screen.view.selection(), (std::set<std::string>{listed[0].path}));
    QCOMPARE(table->selectedIds(), (std::set<std::string>{listed[0].path}));
    auto* menu = screen.view.findChild<QMenu*>("fileMenu");
    QVERIFY(menu != nullptr);
    menu->findChild<QAction*>("showInFolder")->trigger();
    QCOMPARE(screen.revealer.revealed, std::vector<std::string>{listed[1].path});
    QCOMPARE(screen.view.selection(), (std::set<std::string>{listed[0].path}));
    menu->close();
    // Left clicks still choose rows.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onSecond);
    QCOMPARE(screen.view.selection(), (std::set<std::string>{listed[1].path}));
  }

  // Without failures the card starts where the other screens' cards do: 16 under the toolbar.
  void emptyFailureSlotKeepsNoMargin() {
    // The card's top is measured in the page two parents above it. A banner pushes it down by more
    // than 12, and clearing the failures brings it back to 16, so an empty slot takes no space.
    LargeFilesScreen screen;
    const auto cardTop = [&screen] {
      const QWidget* card = screen.table()->parentWidget();
      const QWidget* page = card->parentWidget()->parentWidget();
      return card->mapTo(page, QPoint(0, 0)).y();
    };
    QCOMPARE(cardTop(), 16);
    screen.model.setTrashFailures({{"/home/fake/Movies/a.mov", "is in use"}});
    screen.settle();
    QVERIFY(cardTop() > 16 + 12);
    screen.model.setTrashFailures({});
    screen.settle();
    QCOMPARE(cardTop(), 16);
  }

  // A screen built in one appearance shows its rows in the next one's text colour.
  void rowsFollowTheAppearance() {
    LargeFilesScreen screen;
    // The colours are read while dark is applied and must equal the dark palette, so the table and
    // its header pick up a scheme applied after they were built.
    Theme::apply(Theme::Scheme::dark);
    QCoreApplication::processEvents();
    const QColor text = screen.table()->palette().color(QPalette::Text);
    const QColor title = screen.table()->header()->palette().color(QPalette::ButtonText);
    Theme::apply(Theme::Scheme::light);
    QCOMPARE(text, Theme::palette(Theme::Scheme::dark).color(QPalette::Text));
    QCOMPARE(title, Theme::palette(Theme::Scheme::dark).color(QPalette::ButtonText));
  }

  // Rows kept through a live switch of appearance draw their folders in the new one's grey,
  // from light to dark and back.
  void keptRowsFollowALiveSwitch() {
    // Each pass checks that row 0 is the same item, which shows the row was kept rather than
    // rebuilt. It then measures the Folder column's cell, column 3, in view coordinates. Lightness
    // above 0.5 means light ink, as the dark scheme needs, and below 0.5 means dark ink.
    Theme::apply(Theme::Scheme::light);
    LargeFilesScreen screen;
    auto* table = screen.table();
    auto* first = table->topLevelItem(0);
    for (const auto scheme : {Theme::Scheme::dark, Theme::Scheme::light}) {
      Theme::apply(scheme);
      screen.settle();
      QCOMPARE(table->topLevelItem(0), first);  // kept, not built again
      const QRect row = table->visualItemRect(first);
      const QRect cell(table->viewport()->mapTo(&screen.view, QPoint(table->header()->sectionViewportPosition(3), row.top())),
                       QSize(table->header()->sectionSize(3), row.height()));
      const double ink = test::inkLightness(screen.view, cell);
      if (scheme == Theme::Scheme::dark)
        QVERIFY2(ink > 0.5, qPrintable(QString::number(ink)));
      else
        QVERIFY2(ink < 0.5, qPrintable(QString::number(ink)));
    }
    test::renderIfAsked(screen.view, QStringLiteral("largefiles-live"));
  }

  void folderColumnWidth_data() {
    QTest::addColumn<int>("shared");
    QTest::addColumn<int>("needed");
    QTest::addColumn<int>("width");
    // A column that fits the shared room gets what it needs. For 400 shared and 300 needed the
    // result is 160, and with no room it is 0.
    QTest::newRow("short folders") << 400 << 100 << 100;
    QTest::newRow("long folders") << 400 << 300 << 160;
    QTest::newRow("no room") << 0 << 50 << 0;
  }
  void folderColumnWidth() {
    QFETCH(int, shared);
    QFETCH(int, needed);
    QFETCH(int, width);
    QCOMPARE(LargeFilesView::folderColumnWidth(shared, needed), width);
  }

  // At the smallest window and the usual one the Folder column is no wider than its longest
  // folder, and the names take the rest: at the usual size the demo's longest name is whole.
  void namesGetTheRoom_data() {
    // At 669 the names may still be cut, but at 789 the longest demo name must fit whole.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("namesWhole");
    QTest::newRow("smallest") << 669 << false;
    QTest::newRow("usual") << 789 << true;
  }
  void namesGetTheRoom() {
    QFETCH(int, width);
    QFETCH(bool, namesWhole);
    LargeFilesScreen screen;
    screen.chooseMinimum(0);
    screen.view.resize(width, 560);
    screen.settle();
    auto* table = screen.table();
    const auto* header = table->header();
    // The Folder column is never wider than its longest folder, the name column is wider than the
    // Folder column, and the four columns fill the viewport exactly.
    const int folderNeeds = table->columnNeeds(3);
    QVERIFY2(header->sectionSize(3) <= folderNeeds, qPrintable(QStringLiteral("%1 > %2").arg(header->sectionSize(3)).arg(folderNeeds)));
    QVERIFY(header->sectionSize(0) > header->sectionSize(3));
    QCOMPARE(header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + header->sectionSize(3),
             table->viewport()->width());
    if (namesWhole) QVERIFY(header->sectionSize(0) >= table->columnNeeds(0));
  }

  // Cancel in the confirmation leaves both the selection and the list as they were.
  void cancellingKeepsTheSelection() {
    LargeFilesScreen screen;
    const auto first = screen.listed().front().path;
    screen.view.setSelection({first});
    screen.settle();
    screen.find<QPushButton>("trash")->click();
    QVERIFY(screen.dialog() != nullptr);
    screen.dialog()->cancelButton()->click();
    QCOMPARE(screen.view.selection(), (std::set<std::string>{first}));
    QCOMPARE(screen.listed().front().path, first);
  }

  // With nothing chosen, both menu actions are disabled, triggering Move to Trash anyway opens no
  // dialog, and no record is added.
  void nothingChosenOpensNoQuestion() {
    LargeFilesScreen screen;
    const auto records = screen.model.records().size();
    auto* menu = screen.view.menuFor({});
    for (const auto* name : {"showInFolder", "trashRows"}) QVERIFY(!menu->findChild<QAction*>(name)->isEnabled());
    menu->findChild<QAction*>("trashRows")->trigger();
    QVERIFY(screen.dialog() == nullptr);
    QVERIFY(!screen.find<QPushButton>("trash")->isEnabled());
    QVERIFY(!screen.find<QPushButton>("trashTool")->isEnabled());
    // A choice hidden by the minimum is no choice either.
    screen.view.setSelection({"/home/fake/not-listed"});
    screen.settle();
    QVERIFY(!screen.find<QPushButton>("trash")->isEnabled());
    QCOMPARE(screen.model.records().size(), records);
  }

  // The banner's title counts both failures, but only the first one's detail is shown, so no label
  // may contain the second path.
  void failureBannerShowsOnlyTheFirst() {
    LargeFilesScreen screen;
    const std::vector<CleanReport::Failure> failures{{"/home/fake/Movies/a.mov", "is in use"}, {"/home/fake/b", "gone"}};
    screen.model.setTrashFailures(failures);
    screen.settle();
    auto* banner = screen.find<QWidget>("trashFailures");
    QVERIFY(banner != nullptr);
    QStringList texts;
    for (const auto* label : banner->findChildren<QLabel*>()) texts << label->text();
    QVERIFY(texts.contains(LargeFilesTexts::failureTitle(failures)));
    QVERIFY(texts.contains("~/Movies/a.mov: is in use"));
    QVERIFY(!texts.join(' ').contains("/b"));
    // Dismissing clears the failures in the model itself, not just on screen.
    screen.find<QPushButton>("dismissFailures")->click();
    QVERIFY(screen.model.trashFailures().empty());
  }

  void rowsRevealTheirFiles() {
    LargeFilesScreen screen;
    const auto first = screen.listed().front().path;
    screen.view.menuFor({first})->findChild<QAction*>("showInFolder")->trigger();
    QCOMPARE(screen.revealer.revealed, std::vector<std::string>{first});
  }

  // Two files whose names are not UTF-8 and read alike once decoded: each row is its own, an
  // untick takes out exactly its file, the move takes only the file still chosen, and each
  // reveals itself byte for byte.
  void namesInOtherEncodingsTickAndMoveOnTheirOwn() {
    // Demo mode is off, so the live screen uses its own search.
    Demo::decide(false);
    // The two paths differ only in one byte, and rows are matched by path ids, so each selection
    // change, reveal and move must act on exactly one of them.
    const std::string kept = std::string(fakeHome) + "/Movies/clip\xff.mov", moved = std::string(fakeHome) + "/Movies/clip\xfe.mov";
    LiveLargeFilesScreen screen({{kept, 2'000'000'000, {}}, {moved, 2'000'000'000, {}}});
    QTRY_COMPARE(screen.fake.model->largeFilePhase(), AppModel::SearchPhase::ready);
    QCoreApplication::processEvents();
    QVERIFY(screen.item(kept) && screen.item(moved));
    for (const auto& path : {kept, moved}) screen.item(path)->setSelected(true);
    QCOMPARE(screen.view->selection(), (std::set<std::string>{kept, moved}));
    screen.item(kept)->setSelected(false);
    QCOMPARE(screen.view->selection(), std::set<std::string>{moved});

    screen.view->menuFor({kept})->findChild<QAction*>("showInFolder")->trigger();
    screen.view->menuFor({moved})->findChild<QAction*>("showInFolder")->trigger();
    QCOMPARE(screen.revealer.revealed, (std::vector<std::string>{kept, moved}));

    QCoreApplication::processEvents();
    screen.view->findChild<QPushButton*>("trash")->click();
    auto* dialog = screen.view->findChild<ConfirmationDialog*>("trashConfirmation");
    QVERIFY(dialog);
    dialog->actionButton()->click();
    // QTRY waits for the asynchronous move. Exactly one trash call is expected, and it carries
    // only the file still chosen.
    QTRY_COMPARE(screen.moves->taken().size(), std::size_t{1});
    QCOMPARE(screen.moves->taken().front(), std::vector<std::string>{moved});
  }

  // A file the move held back as changed since the search stays listed, greyed and out of
  // reach of the selection, saying why, until the next search.
  void aFileHeldBackAsChangedIsLockedAndSaysSo() {
    // Demo mode is off, so the live screen uses its own search.
    Demo::decide(false);
    const std::string held = std::string(fakeHome) + "/Movies/a.mov", other = std::string(fakeHome) + "/Movies/b.mov";
    LiveLargeFilesScreen screen({{held, 2'000'000'000, {}}, {other, 1'000'000'000, {}}});
    QTRY_COMPARE(screen.fake.model->largeFilePhase(), AppModel::SearchPhase::ready);
    // Marks the file before the move, so the fake Trash refuses it as changed.
    screen.moves->changed = {held};
    // Moved alone, so the list itself does not change.
    screen.fake.model->moveToTrash({screen.fake.model->largeFiles().front()});
    QTRY_COMPARE(screen.fake.model->trashFailures().size(), std::size_t{1});
    QCoreApplication::processEvents();
    // The refused row stays listed but disabled, its tooltip uses the cleanup screens'
    // changed-since-scan text, and selecting it leaves the selection empty.
    QTRY_VERIFY(screen.item(held) && screen.item(held)->isDisabled());
    QCOMPARE(screen.item(held)->toolTip(0), CleanupTexts::changedSinceScan());
    screen.item(held)->setSelected(true);
    QVERIFY(screen.view->selection().empty());
  }

  // A file whose data another name outside the search keeps says so on its size; the footer and
  // the confirmation show it at that size, and the confirmation says its data stays.
  void fileWithOtherLinksShowsItsSize_andSaysItsDataStays() {
    // Demo mode is off, so the live screen uses its own search.
    Demo::decide(false);
    test::TempHome home, outside;
    home.file("Movies/lone.mkv", 101'000'000);
    const auto linked = home.file("Movies/linked.mkv", 101'000'000);
    // A hard link outside the searched home gives the file a second name that the search cannot
    // see.
    QCOMPARE(::link(linked.c_str(), outside.path("elsewhere.mkv").c_str()), 0);
    // The real finder walks the temporary home, and the live screen serves its result as the
    // search.
    LiveLargeFilesScreen screen(LargeFileFinder::find(home.root(), 1, 1000));
    // Lowering the minimum to 100,000,000 lets both 101,000,000-byte files appear.
    screen.fake.model->setLargeFileThreshold(100'000'000);
    QTRY_COMPARE(screen.fake.model->largeFilePhase(), AppModel::SearchPhase::ready);
    QCoreApplication::processEvents();
    auto* linkedRow = screen.item(linked);
    QVERIFY(linkedRow && screen.item(home.path("Movies/lone.mkv")));
    // Only the linked row carries the note, on its size column, and the plain row's tooltip there
    // is empty.
    QCOMPARE(linkedRow->toolTip(1), "other links keep its data");
    QVERIFY(screen.item(home.path("Movies/lone.mkv"))->toolTip(1).isEmpty());
    screen.view->setSelection({linked, home.path("Movies/lone.mkv")});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Both files count at full size: 101,000,000 + 101,000,000 = 202 MB.
    QCOMPARE(screen.view->findChild<StyledLabel*>("selectionSummary")->text(), "2 selected, 202 MB");
    screen.view->resize(980, 400);
    QVERIFY(test::drewSomething(*screen.view, QStringLiteral("largefiles-links")));

    screen.view->setSelection({linked});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(screen.view->findChild<StyledLabel*>("selectionSummary")->text(), "1 selected, 101 MB");
    screen.view->findChild<QPushButton*>("trash")->click();
    auto* dialog = screen.view->findChild<ConfirmationDialog*>("trashConfirmation");
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), "Move \"linked.mkv\" (101 MB) to the Trash?");
    QStringList said;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) said << label->text();
    QVERIFY2(said.contains("You can put it back from the Trash. Its data stays on the disk because another link keeps it."),
             qPrintable(said.join(" | ")));
  }

  // The list with a selection and a failure, and the trash confirmation, draw in both appearances
  // (saved for a person to look at when TIDRA_RENDER_DIR names a folder).
  void listAndConfirmationDrawInBothAppearances() {
    // Each scheme is applied before a fresh screen is built. That screen is then drawn with a
    // selection and a failure, and its trash confirmation is drawn as well.
    for (auto scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
      Theme::apply(scheme);
      const auto suffix = scheme == Theme::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
      LargeFilesScreen screen;
      screen.chooseMinimum(0);
      screen.view.setSelection({screen.listed()[0].path, screen.listed()[2].path});
      screen.model.setTrashFailures({{"/home/fake/Movies/a.mov", "is in use"}});
      screen.settle();
      QVERIFY(test::drewSomething(screen.view, QStringLiteral("largefiles-") + suffix));
      screen.find<QPushButton>("trash")->click();
      QCoreApplication::processEvents();
      QVERIFY(screen.dialog());
      QVERIFY(test::drewSomething(*screen.dialog(), QStringLiteral("trash-") + suffix));
    }
  }
};

TIDRA_TEST_MAIN(LargeFilesViewTest)
#include "LargeFilesViewTest.moc"
