/*
 * Tests for the applications screen build a fixture that runs the model on a test scheduler, shows
 * the view and steps fake time until the first scan is ready. Each test then works the widgets,
 * found by object name or type, and checks that the model's phase, selection, kept parts and byte
 * totals match what the footer, table, menu, uninstall sheet and banner show. The fixture's fields
 * are declared in the order they are needed: the scheduler before the model that uses it, and the
 * model, revealer and fake app model before the view that takes them. Demo mode is switched on
 * before any test runs, so the fixture's model lists the demo apps under /home/demo; one test
 * turns it off for its own scope and builds its own model from stubbed services.
 */
#include "support/TestMain.h"
#include "views/applications/ApplicationsView.h"

#include "Demo.h"
#include "models/AppModelFakes.h"
#include "support/DemoMode.h"
#include "support/TestScheduler.h"
#include "support/FakeFileRevealer.h"
#include "support/FakeRunningApps.h"
#include "support/FakeThumbnailer.h"
#include "support/ScreenRender.h"
#include "support/TempHome.h"
#include "views/Formats.h"
#include "views/applications/ApplicationsTexts.h"
#include "views/applications/PartRow.h"
#include "views/applications/RowTable.h"
#include "views/applications/UninstallConfirmation.h"
#include "views/design/SegmentedControl.h"
#include "views/design/StyledLabel.h"
#include "views/design/Theme.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <map>

using namespace tidra;
using namespace tidra::applications;
using namespace std::chrono_literals;

namespace {

// The demo apps on screen, scanned and measured.
struct ApplicationsScreen {
  // Members are initialised in declaration order, so the scheduler exists before the model and the
  // model, app and revealer exist before the view; the cleanup callback only counts its calls.
  ApplicationsScreen()
      : model(ApplicationServices{}, std::make_shared<test::FakeRunningApps>(), std::make_shared<test::FakeThumbnailer>(),
              scheduler, "/home/demo"),
        view(model, app.make(), revealer, [this] { ++cleanupOpened; }) {
    view.resize(980, 660);
    view.show();
    // Every test starts on a screen whose scan has finished.
    runUntil(ApplicationsModel::Phase::ready);
  }

  // Advances fake time in 50 ms steps, handling events after each, for at most 400 steps (20 s of
  // scheduler time); the comparison then records a failure if the phase was never reached, and a
  // last event pass lets the view catch up with the final change.
  void runUntil(ApplicationsModel::Phase phase) {
    for (int step = 0; step < 400 && model.phase() != phase; ++step) {
      scheduler.advance(50ms);
      QCoreApplication::processEvents();
    }
    QCOMPARE(model.phase(), phase);
    QCoreApplication::processEvents();
  }

  // Searches the view's children at any depth by object name and returns null when nothing
  // matches, so callers that dereference the result rely on the name being there.
  template <class T>
  T* find(const QString& name) const {
    return view.findChild<T*>(name);
  }
  // The footer's "Uninstall…", once the screen has caught up with the selection.
  void pressUninstall() {
    auto* button = find<QPushButton>("uninstall");
    QTRY_VERIFY(button->isEnabled());
    button->click();
  }
  // Found by type rather than by name; null while no confirmation sheet exists under the view.
  UninstallConfirmation* sheet() const { return view.findChild<UninstallConfirmation*>(); }
  // Builds the context menu for the given row ids and picks one of its actions by object name.
  QAction* menuAction(const std::set<std::string>& rows, const QString& name) {
    return view.menuFor(rows)->findChild<QAction*>(name);
  }

  TestScheduler scheduler;
  FakeFileRevealer revealer;
  ApplicationsModel model;
  test::FakeModel app;  // whose history the screen reports on
  // Incremented by the view's cleanup callback.
  int cleanupOpened = 0;
  ApplicationsView view;
};

// The first path of the model's sorted order, which is also the table's top row.
std::string largest(const ApplicationsModel& model) { return model.sortedApps().front().path; }

}  // namespace

class ApplicationsViewTest : public QObject {
  Q_OBJECT

private slots:
  // Decided once before any test, so each fixture's model scans the demo apps.
  void initTestCase() { Demo::decide(true); }

  void showingStartsOneScanAndReadyFooterCounts() {
    ApplicationsScreen screen;
    QVERIFY(!screen.model.apps().empty());
    std::int64_t total = 0;
    // Apps without a measured size add nothing to the expected total.
    for (const auto& app : screen.model.apps()) total += screen.model.bytes(app).value_or(0);
    QCOMPARE(screen.find<StyledLabel>("footerStatus")->text(),
             ApplicationsTexts::readyStatus(static_cast<int>(screen.model.apps().size()), total));
    QVERIFY(screen.find<QPushButton>("cleanupLink")->isVisible());
    // With nothing selected, uninstall is disabled and the selected-bytes label is hidden.
    QVERIFY(!screen.find<QPushButton>("uninstall")->isEnabled());
    QVERIFY(!screen.find<QWidget>("selectedBytes")->isVisible());
    // Coming back to a ready screen starts nothing.
    screen.view.hide();
    // Hiding and showing a ready screen must not restart the scan: the phase stays ready and the
    // table still has one row per app.
    screen.view.show();
    QCOMPARE(screen.model.phase(), ApplicationsModel::Phase::ready);
    QCOMPARE(screen.find<RowTable>("appTable")->topLevelItemCount(), static_cast<int>(screen.model.apps().size()));

    // The cleanup link only calls the callback the view was given.
    screen.find<QPushButton>("cleanupLink")->click();
    QCOMPARE(screen.cleanupOpened, 1);

    // Nothing on this desktop records when an app was last opened: no column and no order for it.
    auto* table = screen.find<RowTable>("appTable");
    // Only a name column and a size column.
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->headerItem()->text(1), "Size");
    // Segment 1 sets the name order, and segment 2 must not switch to any other order.
    screen.find<SegmentedControl>("sortBy")->setCurrentIndex(1);
    QCOMPARE(screen.model.order(), ApplicationsModel::Order::name);
    screen.find<SegmentedControl>("sortBy")->setCurrentIndex(2);
    QCOMPARE(screen.model.order(), ApplicationsModel::Order::name);
    screen.find<QPushButton>("rescan")->click();
    // A rescan changes phase at once; the footer shows zero apps and zero bytes only after the
    // view catches up.
    QCOMPARE(screen.model.phase(), ApplicationsModel::Phase::scanning);
    QTRY_COMPARE(screen.find<StyledLabel>("footerStatus")->text(), ApplicationsTexts::scanningStatus(0, 0));
  }

  // Footprints arrive one at a time: each rebuilds its own row, moved up by its size, and the
  // other rows keep their cells.
  void aMeasuredAppRebuildsOnlyItsOwnRow() {
    ApplicationsScreen screen;
    auto* table = screen.find<RowTable>("appTable");
    // The rescan empties the table before new rows arrive.
    screen.find<QPushButton>("rescan")->click();
    QTRY_COMPARE(table->topLevelItemCount(), 0);
    // After 500 ms the listing is in, so every app has a row but no footprint has been measured
    // yet.
    screen.scheduler.advance(500ms);
    QTRY_COMPARE(table->topLevelItemCount(), static_cast<int>(screen.model.apps().size()));
    QVERIFY(screen.model.parts().empty());
    // Each row's cell widget by id, to tell later which rows were rebuilt.
    std::map<std::string, QWidget*> before;
    for (int index = 0; index < table->topLevelItemCount(); ++index)
      before[table->idOf(*table->topLevelItem(index))] = table->itemWidget(table->topLevelItem(index), 0);

    // A further 40 ms yields exactly one measured footprint.
    screen.scheduler.advance(40ms);
    QCOMPARE(screen.model.parts().size(), std::size_t{1});
    const std::string measured = screen.model.parts().begin()->first;
    // The measured app moves to the top once its size is known.
    QTRY_COMPARE(table->idOf(*table->topLevelItem(0)), measured);
    for (int index = 0; index < table->topLevelItemCount(); ++index) {
      const auto id = table->idOf(*table->topLevelItem(index));
      // A row has a new cell widget exactly when it is the measured one.
      QCOMPARE(table->itemWidget(table->topLevelItem(index), 0) == before.at(id), id != measured);
    }
    // The size column of the top row shows the formatted size of the first app in sorted order.
    QCOMPARE(table->topLevelItem(0)->text(1), Formats::bytes(*screen.model.bytes(screen.model.sortedApps().front())));
  }

  void tableSelectionIsTheModels() {
    ApplicationsScreen screen;
    auto* table = screen.find<RowTable>("appTable");
    // Selecting in the table writes straight through to the model, which then holds the top row's
    // path.
    table->topLevelItem(0)->setSelected(true);
    QCOMPARE(screen.model.selection(), (std::set<std::string>{largest(screen.model)}));
    // The button follows the selection after events are processed, hence the retrying check.
    QTRY_VERIFY(screen.find<QPushButton>("uninstall")->isEnabled());
    QCOMPARE(screen.find<StyledLabel>("selectedBytes")->text(), Formats::bytes(screen.model.selectedBytes()));
  }

  // A right click leaves the selection alone; the menu acts on the clicked row, and only its
  // "Uninstall…" makes that row the selection.
  void rightClickLeavesTheSelectionToTheMenu() {
    ApplicationsScreen screen;
    auto* table = screen.find<RowTable>("appTable");
    const auto first = table->idOf(*table->topLevelItem(0));
    const auto second = table->idOf(*table->topLevelItem(1));
    // The selection is set on the model, and the event pass lets the table mirror it.
    screen.model.setSelection({first});
    QCoreApplication::processEvents();
    const QPoint onSecond = table->visualItemRect(table->topLevelItem(1)).center();
    // QTest mouse presses and releases deliver no context-menu event, so one is sent by hand at
    // the same point.
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, onSecond);
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, onSecond);
    QContextMenuEvent opening(QContextMenuEvent::Mouse, onSecond, table->viewport()->mapToGlobal(onSecond));
    QCoreApplication::sendEvent(table->viewport(), &opening);
    QCoreApplication::processEvents();
    // Neither the model nor the table has moved the selection to the right-clicked row.
    QCOMPARE(screen.model.selection(), (std::set<std::string>{first}));
    QCOMPARE(table->selectedIds(), (std::set<std::string>{first}));
    auto* menu = screen.view.findChild<QMenu*>("appMenu");
    QVERIFY(menu != nullptr);
    // Only this action replaces the selection with the clicked row, and it also starts confirming.
    menu->findChild<QAction*>("uninstallRows")->trigger();
    QCOMPARE(screen.model.selection(), (std::set<std::string>{second}));
    QVERIFY(screen.model.isConfirming());
  }

  // On the blue selection a row's name turns to the selection's text colour, in both appearances.
  void selectedRowsTakeTheSelectionsTextColour() {
    for (const auto scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
      Theme::apply(scheme);
      ApplicationsScreen screen;
      auto* table = screen.find<RowTable>("appTable");
      StyledLabel* name = nullptr;
      // The name label is the first StyledLabel among the QLabels inside the row's cell widget.
      for (auto* label : table->itemWidget(table->topLevelItem(0), 0)->findChildren<QLabel*>())
        if (!name) name = dynamic_cast<StyledLabel*>(label);
      QVERIFY(name);
      const QColor plain = name->palette().color(QPalette::WindowText);
      QCOMPARE(plain, Theme::color(Theme::Role::label, scheme));
      table->topLevelItem(0)->setSelected(true);
      // Once selected, the name takes the table's highlighted-text colour.
      QCOMPARE(name->palette().color(QPalette::WindowText), table->palette().color(QPalette::HighlightedText));
      // The colour must change in light; in dark the plain label colour may already equal the
      // highlighted text, so no change is required there.
      QVERIFY(name->palette().color(QPalette::WindowText) != plain || scheme == Theme::Scheme::dark);
      // Clearing the selection through the model must restore the plain colour.
      screen.model.setSelection({});
      QCoreApplication::processEvents();
      QCOMPARE(name->palette().color(QPalette::WindowText), plain);
    }
    // Later tests expect the light appearance.
    Theme::apply(Theme::Scheme::light);
  }

  // Rows kept through a live switch of appearance show each app's name and version in the new
  // one's colours, from light to dark and back.
  void keptRowsFollowALiveSwitch() {
    Theme::apply(Theme::Scheme::light);
    ApplicationsScreen screen;
    auto* table = screen.find<RowTable>("appTable");
    std::vector<StyledLabel*> labels;
    // Stops at the first row that has at least two StyledLabels; the list is cleared for each row
    // so only that row's labels are kept.
    for (int index = 0; index < table->topLevelItemCount() && labels.size() < 2; ++index) {
      labels.clear();
      for (auto* label : table->itemWidget(table->topLevelItem(index), 0)->findChildren<QLabel*>())
        if (auto* styled = dynamic_cast<StyledLabel*>(label)) labels.push_back(styled);
    }
    QCOMPARE(labels.size(), std::size_t(2));  // a name and a version
    for (const auto scheme : {Theme::Scheme::dark, Theme::Scheme::light}) {
      Theme::apply(scheme);
      QCoreApplication::processEvents();
      // A second event pass also delivers anything posted while the first one handled the switch.
      QCoreApplication::processEvents();
      QCOMPARE(labels[0]->palette().color(QPalette::WindowText), Theme::color(Theme::Role::label, scheme));
      QCOMPARE(labels[1]->palette().color(QPalette::WindowText), Theme::color(Theme::Role::tertiaryLabel, scheme));
    }
    // Saves a picture of the screen under this name only when rendering is asked for.
    test::renderIfAsked(screen.view, QStringLiteral("applications-live"));
  }

  void contextUninstallSelectsTheRowAndOpensTheSheet() {
    ApplicationsScreen screen;
    const auto apps = screen.model.sortedApps();
    // A different selection and a kept part are set first, to show that the menu's uninstall
    // replaces the one and clears the other.
    screen.model.setSelection({apps[1].path, apps[2].path});
    screen.model.setKeptParts({"/somewhere"});
    screen.menuAction({apps[0].path}, "uninstallRows")->trigger();
    QCOMPARE(screen.model.selection(), (std::set<std::string>{apps[0].path}));
    QVERIFY(screen.model.keptParts().empty());
    // The sheet appears only after events are processed.
    QTRY_VERIFY(screen.sheet() != nullptr);
    // The title names only the clicked app.
    QCOMPARE(screen.sheet()->findChild<StyledLabel*>("uninstallTitle")->text(),
             ApplicationsTexts::confirmationTitle({apps[0]}));
  }

  void menuOverNoRowOffersNothing() {
    ApplicationsScreen screen;
    // With no row under the pointer both actions are disabled, while any real row enables
    // uninstall.
    for (const auto* name : {"showInFolder", "uninstallRows"}) QVERIFY(!screen.menuAction({}, name)->isEnabled());
    QVERIFY(screen.menuAction({largest(screen.model)}, "uninstallRows")->isEnabled());
  }

  void uncheckingAPartLowersTheTotalAndUninstallCallsTheModel() {
    ApplicationsScreen screen;
    // The first app with something besides its bundle.
    std::string chosen;
    for (const auto& app : screen.model.sortedApps())
      if (screen.model.parts().at(app.path).size() > 1) chosen = app.path;
    QVERIFY(!chosen.empty());
    screen.model.setSelection({chosen});
    screen.pressUninstall();
    QTRY_VERIFY(screen.sheet() != nullptr);
    auto* sheet = screen.sheet();
    const auto parts = screen.model.parts().at(chosen);
    // One PartRow per part, in the model's part order; the first is the bundle, ticked and locked.
    auto rows = sheet->findChildren<PartRow*>();
    QCOMPARE(rows.size(), static_cast<qsizetype>(parts.size()));
    auto* bundle = rows[0]->findChild<QCheckBox*>();
    QVERIFY(bundle->isChecked() && !bundle->isEnabled());
    QCOMPARE(bundle->toolTip(), "The app itself");

    const auto before = screen.model.selectedBytes();
    // Unticking the second part records its path as kept and takes its bytes off the selected
    // total.
    rows[1]->findChild<QCheckBox*>()->click();
    QCOMPARE(screen.model.keptParts(), (std::set<std::string>{parts[1].path}));
    QCOMPARE(screen.model.selectedBytes(), before - parts[1].bytes);
    QCOMPARE(sheet->findChild<StyledLabel*>("uninstallMessage")->text(),
             ApplicationsTexts::confirmationMessage(1, before - parts[1].bytes));

    // Return must not remove apps by accident.
    QTest::keyClick(sheet, Qt::Key_Return);
    QVERIFY(screen.model.isConfirming());
    QCOMPARE(screen.model.phase(), ApplicationsModel::Phase::ready);

    // Confirming switches to removing at once and ends the confirmation.
    sheet->findChild<QPushButton*>("confirmUninstall")->click();
    QCOMPARE(screen.model.phase(), ApplicationsModel::Phase::removing);
    QVERIFY(!screen.model.isConfirming());
    QTRY_COMPARE(screen.find<StyledLabel>("footerStatus")->text(),
                 ApplicationsTexts::removingStatus(screen.model.removingName()));
    // While apps are being removed, neither a rescan nor another uninstall can start.
    QVERIFY(!screen.find<QPushButton>("rescan")->isEnabled());
    QVERIFY(!screen.find<QPushButton>("uninstall")->isEnabled());
    screen.runUntil(ApplicationsModel::Phase::ready);
    // Finishing the removal leaves a summary, shown as a banner; dismissing the banner clears it.
    QVERIFY(screen.model.summary().has_value());
    QTRY_VERIFY(screen.find<QWidget>("uninstallBanner") != nullptr);
    screen.find<QPushButton>("dismissUninstallBanner")->click();
    QVERIFY(!screen.model.summary().has_value());
  }

  void cancelKeepsSelectionAndTicks() {
    ApplicationsScreen screen;
    const auto path = largest(screen.model);
    screen.model.setSelection({path});
    screen.pressUninstall();
    QTRY_VERIFY(screen.sheet() != nullptr);
    // Kept parts are set after the sheet opens, to show that Escape leaves them as they are.
    screen.model.setKeptParts({"/kept"});
    QTest::keyClick(screen.sheet(), Qt::Key_Escape);
    // Escape ends the confirmation with the phase, selection and kept parts untouched.
    QVERIFY(!screen.model.isConfirming());
    QCOMPARE(screen.model.phase(), ApplicationsModel::Phase::ready);
    QCOMPARE(screen.model.selection(), (std::set<std::string>{path}));
    QCOMPARE(screen.model.keptParts(), (std::set<std::string>{"/kept"}));
  }

  // An app the system installed stays: alone it makes a sheet that says nothing would move
  // and offers nothing to press, and neither "Uninstall…" opens it, each saying why with the
  // lock's reason; beside an app of the person's, it adds nothing to the total, nor to the
  // count of apps that leave, and its row is not ticked as going.
  void aSheetOfTheSystemsAppsAloneOffersNothing() {
    // Demo mode is off while this object lives, so the model lists the stubbed apps instead of the
    // demo ones.
    const test::DemoMode demo(false);
    // Code carries the system-package kind and Tool is an AppImage in the person's home.
    const InstalledApp system{"/usr/share/applications/code.desktop", "Code", "code", {}, {}, true, AppKind::systemPackage};
    const InstalledApp own{"/home/x/Apps/Tool.AppImage", "Tool", "tool", {}, {}, false, AppKind::appImage};
    ApplicationServices services;
    // Stubbed services: every app measures 1,000,000 bytes, Code's package reports 2,900,000, and
    // no footprint adds paths beyond the app itself.
    services.ownBundleID = [] { return std::nullopt; };
    services.hasFullDiskAccess = [](const std::string&) { return true; };
    services.pin = [](const std::string&, const std::string&) { return AppPins::Pin{}; };
    services.listApps = [=](const std::string&, const std::vector<std::string>&, const std::set<std::string>&) {
      return std::vector<InstalledApp>{system, own};
    };
    services.installedSize = [](const InstalledApp&) { return std::optional(SystemAppSizes::Package{"dpkg:code", 2'900'000}); };
    services.measure = [](const std::string&) -> std::int64_t { return 1'000'000; };
    services.footprint = [](const InstalledApp&, const std::vector<InstalledApp>&, const std::string&, bool) {
      return std::vector<std::string>{};
    };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    FakeFileRevealer revealer;
    test::FakeModel app;
    ApplicationsView view(model, app.make(), revealer, [] {});
    view.show();
    const QString reason = ApplicationsTexts::lockedHelp(system);
    QVERIFY(reason.contains("package manager"));
    // Each case gives a selection, the expected selected bytes, whether uninstalling is offered,
    // the sheet's title and the labels of its ticked parts.
    const struct {
      std::set<std::string> selection;
      std::int64_t bytes;
      bool offered;
      QString title;
      QStringList ticked;
    } cases[] = {{{system.path}, 0, false, "Uninstall Code?", {}},
                 {{system.path, own.path}, 1'000'000, true, "Uninstall Tool?", {"~/Apps/Tool.AppImage"}}};
    for (const auto& c : cases) {
      model.setSelection(c.selection);
      QCOMPARE(model.selectedBytes(), c.bytes);
      // A sheet is built on the model for each case without a parent and goes away at the end of
      // the iteration.
      UninstallConfirmation sheet(model, nullptr);
      sheet.show();
      QCoreApplication::processEvents();
      QCOMPARE(sheet.findChild<StyledLabel*>("uninstallTitle")->text(), c.title);
      QCOMPARE(sheet.findChild<StyledLabel*>("uninstallMessage")->text(),
               c.offered ? ApplicationsTexts::confirmationMessage(1, c.bytes) : ApplicationsTexts::nothingMovesMessage());
      QStringList ticked;
      for (const auto* box : sheet.findChildren<QCheckBox*>("partTick"))
        if (box->isChecked()) ticked << box->text();
      QCOMPARE(ticked, c.ticked);
      QCOMPARE(sheet.findChild<QPushButton*>("confirmUninstall")->isVisible(), c.offered);
      QCOMPARE(sheet.findChild<QPushButton*>("cancelUninstall")->text(), c.offered ? "Cancel" : "Close");
      // Both cases state that Code stays.
      QVERIFY(sheet.findChild<StyledLabel*>("passwordText")->text().contains("Code stays: the system installed it"));
      QCoreApplication::processEvents();
      auto* uninstall = view.findChild<QPushButton*>("uninstall");
      QCOMPARE(uninstall->isEnabled(), c.offered);
      // The tooltip is empty when uninstalling is offered and gives the lock's reason when it is
      // not.
      QCOMPARE(uninstall->toolTip(), c.offered ? QString() : reason);
      auto* fromMenu = view.menuFor(c.selection)->findChild<QAction*>("uninstallRows");
      QCOMPARE(fromMenu->isEnabled(), c.offered);
      if (!c.offered) QCOMPARE(fromMenu->toolTip(), reason);
    }
  }

  void menuRows() {
    const RowTable::Ids selection{"a", "b"};
    // A clicked row inside the selection acts on the whole selection, a row outside it acts alone,
    // and no row gives no rows.
    QCOMPARE(RowTable::menuRows(std::string("a"), selection), selection);
    QCOMPARE(RowTable::menuRows(std::string("c"), selection), RowTable::Ids{"c"});
    QCOMPARE(RowTable::menuRows(std::nullopt, selection), RowTable::Ids{});
  }

  void revealSkipsVanishedPaths() {
    ApplicationsScreen screen;
    // The temporary home supplies a folder that really exists; the other path does not, and only
    // the existing one reaches the revealer.
    test::TempHome home;
    const auto there = home.dir("There.app");
    screen.view.menuFor({there, "/nowhere/Gone.app"})->findChild<QAction*>("showInFolder")->trigger();
    QCOMPARE(screen.revealer.revealed, std::vector<std::string>{there});
  }

  // The list, the uninstall sheet and the banner of what stayed draw in both appearances (saved
  // for a person to look at when TIDRA_RENDER_DIR names a folder).
  void listSheetAndBannerDrawInBothAppearances() {
    for (auto scheme : {Theme::Scheme::light, Theme::Scheme::dark}) {
      Theme::apply(scheme);
      ApplicationsScreen screen;
      // A selection is made so that uninstall can open the sheet.
      screen.model.setSelection({largest(screen.model)});
      QCoreApplication::processEvents();
      const auto suffix = scheme == Theme::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
      QVERIFY(test::drewSomething(screen.view, QStringLiteral("applications-") + suffix));
      screen.pressUninstall();
      QTRY_VERIFY(screen.sheet() != nullptr);
      QCoreApplication::processEvents();
      QVERIFY(test::drewSomething(*screen.sheet(), QStringLiteral("sheet-") + suffix));
      screen.sheet()->findChild<QPushButton*>("confirmUninstall")->click();
      screen.runUntil(ApplicationsModel::Phase::ready);
      // A summary is set by hand: one removed app, 13,300,000,000 bytes, and one path that stayed
      // with its reason.
      screen.model.setSummary(UninstallSummary{{"Xcode"}, 13'300'000'000, {{"/home/demo/Library/Caches/x", "is in use"}}});
      QCoreApplication::processEvents();
      // The disclosure is opened so the drawing includes the stayed list.
      screen.find<QPushButton>("stayedDisclosure")->click();
      QCoreApplication::processEvents();
      QVERIFY(test::drewSomething(screen.view, QStringLiteral("banner-") + suffix));
    }
  }
};

TIDRA_TEST_MAIN(ApplicationsViewTest)
#include "ApplicationsViewTest.moc"
