/*
 * Drives the real CleanupView over FakeModel, whose scheduler is advanced by hand and whose disk
 * serves offered items and records what was removed, then checks what the widgets show and do.
 * CleanupScreen owns both: make() builds the model, opens a 980 × 660 view and flushes events;
 * run() advances fake time, then flushes; the lookups reach children by object name, section key
 * or RowKeys. Demo tests call Demo::decide(true) before make(), and cleanup() switches the demo
 * off after every test. Other tests set offers and disk flags on screen.fake before make(), so the
 * model starts from them.
 */
#include "support/TestMain.h"
#include "models/AppModelFakes.h"
#include "support/ScreenRender.h"

#include "Demo.h"
#include "cleanup/AdminCleanup.h"
#include "platform/UrlOpener.h"
#include "views/Formats.h"
#include "views/RowKeys.h"
#include "views/SelectionTexts.h"
#include "views/cleanup/CategorySection.h"
#include "views/cleanup/CleanConfirmation.h"
#include "views/cleanup/CleanupList.h"
#include "views/cleanup/CleanupRow.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/cleanup/ConsequenceLabel.h"
#include "views/cleanup/CleanupView.h"
#include "views/cleanup/SummaryBanner.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"
#include "views/design/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QClipboard>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace tidra;
using namespace tidra::test;
using namespace std::chrono_literals;
using Phase = AppModel::CleanupPhase;

namespace {

std::optional<QUrl> noDocker() { return std::nullopt; }

// The screen over a model, shown at the window size the screens are drawn for.
struct CleanupScreen {
  // Declared before view, so the view is destroyed first and never outlives the model it was built
  // over.
  FakeModel fake;
  std::unique_ptr<CleanupView> view;

  AppModel& model() { return *fake.model; }
  FakeUrlOpener& opener() { return static_cast<FakeUrlOpener&>(*model().desktop().urlOpener); }
  // fake.make() comes first, so offers and flags set beforehand reach the model the view is built
  // over; with the demo on, the phase is already scanning when this returns.
  CleanupView& make(CleanupList::DockerFinder findDocker = noDocker) {
    fake.make();
    view = std::make_unique<CleanupView>(model(), nullptr, std::move(findDocker));
    view->resize(980, 660);
    view->show();
    settle();
    return *view;
  }
  // Two passes, so events posted while the first pass runs are delivered too.
  void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
  // Moves the fake scheduler on by time, then flushes events so the widgets catch up with what
  // ran.
  void run(std::chrono::milliseconds time) {
    fake.scheduler.advance(time);
    QTRY_VERIFY(true);
    settle();
  }
  template <class T> T* find(const QString& name) const { return view->findChild<T*>(name); }
  QString footer() const { return find<QLabel>("footerText")->text(); }
  // Sections are keyed by the category's raw value, and rows inside a section by RowKeys::of(id).
  CategorySection* section(CleanupCategory category) const {
    return static_cast<CategorySection*>(view->list()->sections()->row(QString::fromUtf8(rawValue(category).data())));
  }
  CleanupRow* row(CleanupCategory category, const std::string& id) const {
    return static_cast<CleanupRow*>(section(category)->rows()->row(RowKeys::of(id)));
  }
  // Found by object name, so it is null once the dialog is gone; tests use that to see it close.
  CleanConfirmation* sheet() const { return static_cast<CleanConfirmation*>(find<QDialog>("cleanConfirmation")); }
};

bool dialogShows(const QDialog* dialog, const QString& text) {
  for (const auto* label : dialog->findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}

}  // namespace

class CleanupViewTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() { Theme::apply(Theme::Scheme::light); }
  // Runs after each test function, so the demo switched on by one test does not reach the next.
  void cleanup() { Demo::decide(false); }

  // The whole road on the demo data: scan on appearing, untick, confirm, cancel, clean, dismiss.
  void demoCleanFromAppearingToDismiss() {
    Demo::decide(true);
    CleanupScreen screen;
    screen.make();
    QCOMPARE(screen.model().cleanupPhase(), Phase::scanning);
    QVERIFY(screen.find<QWidget>("cleanupLooking")->isVisible());
    // 2,600 ms of fake time (600 plus 40 × 50) lets the demo scan end in ready.
    screen.run(600ms + 50ms * 40);
    QCOMPARE(screen.model().cleanupPhase(), Phase::ready);
    QVERIFY(screen.view->list()->isVisible());
    renderIfAsked(*screen.view, "cleanup");

    const auto before = screen.model().selectedItems();
    QVERIFY(before.size() > 1);
    QCOMPARE(screen.footer(), SelectionTexts::count(int(before.size())));
    const auto first = before.front();
    // The untick goes through the checkbox, so the selection, the footer count and the footer
    // bytes must all follow one click.
    screen.row(first.category, first.id)->checkBox()->click();
    screen.settle();
    QVERIFY(!screen.model().selection().contains(first.id));
    QCOMPARE(screen.footer(), SelectionTexts::count(int(before.size()) - 1));
    const auto total = CleanupTexts::totalBytes(screen.model().selectedItems(), screen.model().sizes());
    // Compared with a total worked out from the model's own selection and sizes, so the check
    // holds whatever sizes the demo carries.
    QCOMPARE(screen.find<QLabel>("footerBytes")->text(), *CleanupTexts::selectionTotal(total));

    screen.find<Button>("clean")->click();
    screen.settle();
    QVERIFY(screen.sheet());
    QCOMPARE(screen.sheet()->windowTitle(), CleanupTexts::confirmationTitle(CleanupTexts::destinations(
                                                 screen.model().selectedItems(), screen.model().sizes())));
    // Escape cancels: the model leaves confirming and stays ready. The dialog may go away later,
    // so its absence is polled with QTRY.
    QTest::keyClick(screen.sheet(), Qt::Key_Escape);
    screen.settle();
    QVERIFY(!screen.model().isConfirmingClean());
    QCOMPARE(screen.model().cleanupPhase(), Phase::ready);
    QTRY_VERIFY(!screen.sheet());

    screen.find<Button>("clean")->click();
    screen.settle();
    renderIfAsked(*screen.sheet(), "cleanup-confirmation");
    // Confirming starts the clean: the footer shows the cleaning status for the model's title, and
    // both Clean and Rescan turn off, as canClean and canRescan give for cleaning.
    screen.sheet()->actionButton()->click();
    screen.settle();
    QCOMPARE(screen.model().cleanupPhase(), Phase::cleaning);
    QCOMPARE(screen.footer(), CleanupTexts::footerStatus(Phase::cleaning, 0, 0, 0, screen.model().cleaningTitle()));
    QVERIFY(!screen.find<Button>("clean")->isEnabled());
    QVERIFY(!screen.find<Button>("rescan")->isEnabled());
    // 12 seconds of fake time (40 × 300 ms) let the demo clean end and post its summary.
    screen.run(300ms * 40);
    QCOMPARE(screen.model().cleanupPhase(), Phase::ready);
    auto* banner = screen.find<SummaryBanner>("summaryBanner");
    QVERIFY(banner && banner->isVisible());
    renderIfAsked(*screen.view, "cleanup-banner");
    screen.find<Button>("dismissSummary")->click();
    screen.settle();
    QVERIFY(!screen.model().cleanSummary());
    QVERIFY(!screen.find<SummaryBanner>("summaryBanner"));
  }

  // A wrapped line keeps its heights per width for the layout's many questions, yet a new text
  // or font is measured anew: each answer is the one a label measuring every time gives.
  void wrappedLinesAnswerTheHeightOfWhatTheyShow() {
    const QString brief = QStringLiteral("Rebuilt the next time the app opens.");
    const QString wordy = brief.repeated(9);
    struct Step {
      QString text;
      int pointSize;
    };
    // Short, long and short again at the default size, then long at 22 and at 9 points: a kept
    // height must be dropped when the text changes back and when the font grows or shrinks.
    const Step steps[] = {{brief, 0}, {wordy, 0}, {brief, 0}, {wordy, 22}, {wordy, 9}};
    ConsequenceLabel line;
    // A plain wrapping label with the same style and role measures afresh on every call and is the
    // reference each answer must equal.
    StyledLabel plain({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel);
    plain.setWordWrap(true);
    plain.setTextFormat(Qt::PlainText);
    for (const auto& step : steps) {
      line.setText(step.text);
      plain.setText(step.text);
      // A point size of 0 keeps the previous font; a new font goes to both labels so they measure
      // alike.
      if (step.pointSize > 0) {
        auto font = plain.font();
        font.setPointSize(step.pointSize);
        line.setFont(font);
        plain.setFont(font);
      }
      // 240 is asked twice, with other widths in between, so a height kept per width must still
      // match on a repeat.
      for (int width : {90, 240, 600, 240})
        QCOMPARE(line.heightForWidth(width), plain.heightForWidth(width));
    }

    // So do the rows' lines once the demo data is laid out, asked again at the width they hold.
    Demo::decide(true);
    CleanupScreen screen;
    screen.make();
    screen.run(600ms + 50ms * 40);
    const auto lines = screen.view->list()->findChildren<ConsequenceLabel*>();
    QVERIFY(!lines.isEmpty());
    for (const auto* shown : lines) {
      // Hidden lines are skipped; each visible one is checked at its own current width against the
      // reference given its font and text.
      if (!shown->isVisible()) continue;
      plain.setFont(shown->font());
      plain.setText(shown->text());
      QCOMPARE(shown->heightForWidth(shown->width()), plain.heightForWidth(shown->width()));
    }
  }

  // Coming back to a screen after a scan does not scan again.
  void aScannedModelIsNotScannedAgain() {
    Demo::decide(true);
    CleanupScreen screen;
    screen.make();
    screen.run(600ms + 50ms * 40);
    // The first view is destroyed and a second is built over the same model; the phase stays ready
    // instead of going back to scanning.
    screen.view.reset();
    CleanupView again(screen.model(), nullptr, noDocker);
    again.show();
    screen.settle();
    QCOMPARE(screen.model().cleanupPhase(), Phase::ready);
  }

  void emptyScanSaysNothingToClean() {
    CleanupScreen screen;
    screen.make();
    screen.run(1s);
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.settle();
    QVERIFY(screen.find<QWidget>("nothingToClean")->isVisible());
    QCOMPARE(screen.footer(), "0 items selected");
  }

  // Admin rows have no checkbox; "Select All" touches its own category's selectable items only.
  void adminRowsAndSelectAll() {
    CleanupScreen screen;
    const auto allowed = *AdminCleanup::allowedPaths().begin();
    // Plain items land in developerTools unless a category is given. yarn becomes an admin Delete
    // of an allowed path, the password route; system is admin over its own fake path, the Terminal
    // route.
    auto byPassword = fakeItem("yarn");
    byPassword.action = CleanupAction::Delete{{allowed}};
    byPassword.requiresAdmin = true;
    auto byHand = fakeItem("system");
    byHand.requiresAdmin = true;
    screen.fake.offer({{fakeItem("a"), 10}, {fakeItem("b"), 20}, {byPassword, 30}, {byHand, 40},
                       {fakeItem("other", CleanupCategory::apps), 50}});
    // yarn's action now points at the allowed path, so the fake disk is given a size there.
    screen.fake.disk->bytes[allowed] = 30;
    screen.make();
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.settle();
    const auto tools = CleanupCategory::developerTools;
    QVERIFY(!screen.row(tools, "system")->checkBox()->isVisible());
    QVERIFY(screen.row(tools, "a")->checkBox()->isVisible());
    QCOMPARE(screen.row(tools, "yarn")->adminButton()->text(), "Clean with Password…");
    QCOMPARE(screen.row(tools, "system")->adminButton()->text(), "Copy Command");

    // other belongs to apps. developerTools' Select All then adds a and b, leaving the admin rows
    // out and other in; pressing again takes away a and b alone.
    screen.model().setSelection({"other"});
    screen.settle();
    auto* selectAll = screen.section(tools)->selectAllButton();
    QCOMPARE(selectAll->text(), "Select All");
    selectAll->click();
    screen.settle();
    QCOMPARE(screen.model().selection(), (std::set<std::string>{"a", "b", "other"}));
    QCOMPARE(selectAll->text(), "Deselect All");
    selectAll->click();
    screen.settle();
    QCOMPARE(screen.model().selection(), (std::set<std::string>{"other"}));

    screen.row(tools, "system")->adminButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), CleanupTexts::adminCommand({fakePath("system")}));
  }

  void noticesShowWhatTheScanCannotSee() {
    CleanupScreen screen;
    screen.fake.offer({{fakeItem("a"), 10}});
    // Missing full disk access and a stopped docker each raise a notice; the finder hands back a
    // desktop-file URL for the open button to pass to the fake opener.
    screen.fake.disk->fullDiskAccess = false;
    screen.fake.disk->docker = DockerStatus{DockerStatus::NotRunning{}};
    const QUrl docker = QUrl::fromLocalFile("/usr/share/applications/docker-desktop.desktop");
    screen.make([docker] { return std::optional(docker); });
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.settle();
    auto* list = screen.view->list();
    QVERIFY(list->fullDiskAccessNotice()->isVisible());
    QVERIFY(list->dockerNotice()->isVisible());
    list->openDockerButton()->click();
    QCOMPARE(screen.opener().opened, QList<QUrl>{docker});
  }

  void dockerNoticeOnlyWhenDockerIsStopped() {
    CleanupScreen screen;
    screen.fake.offer({{fakeItem("a"), 10}});
    screen.make();
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.settle();
    QVERIFY(!screen.view->list()->fullDiskAccessNotice()->isVisible());
    QVERIFY(!screen.view->list()->dockerNotice()->isVisible());
  }

  void failuresListStartsCollapsed() {
    CleanupScreen screen;
    screen.fake.offer({{fakeItem("a"), 10}});
    // a's path is marked failing on the fake disk, so cleaning a gives one failure in the summary.
    screen.fake.disk->failing.insert(fakePath("a"));
    screen.make();
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.model().setSelection({"a"});
    screen.model().clean();
    QTRY_VERIFY(screen.model().cleanSummary().has_value());
    screen.settle();
    auto* banner = screen.find<SummaryBanner>("summaryBanner");
    QVERIFY(banner);
    QCOMPARE(banner->failuresToggle()->text(), CleanupTexts::failureCount(1));
    QVERIFY(!banner->failuresList()->isVisible());
    banner->failuresToggle()->click();
    QVERIFY(banner->failuresList()->isVisible());
  }

  // Whoever scrolled down the list to tick an item sees the result of the clean: it heads the
  // list, and the list goes back to its head. A title longer than the row elides instead of
  // widening the list.
  void theResultOfACleanIsBroughtIntoView_andLongTitlesElide() {
    CleanupScreen screen;
    std::vector<std::pair<CleanupItem, std::int64_t>> offered;
    // 30 items of 1,000 to 1,029 bytes; the test checks below that they overflow the 460-high
    // list.
    for (int index = 0; index < 30; ++index) offered.push_back({fakeItem("item" + std::to_string(index)), 1000 + index});
    // A long title with no spaces; after the resize the list must fit its viewport without a
    // horizontal bar.
    offered.front().first.title = "ubuntu-24.04.1-desktop-amd64-with-every-language-pack-and-the-proprietary-drivers-"
                                  "preinstalled-for-offline-use.iso";
    screen.fake.offer(offered);
    screen.make();
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.view->resize(680, 460);
    screen.settle();
    auto* list = screen.view->list();
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY(list->widget()->width() <= list->viewport()->width());
    auto* bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Scrolled to the bottom, the last item is cleaned; the resulting banner must then lie wholly
    // inside the viewport.
    bar->setValue(bar->maximum());
    screen.model().setSelection({"item29"});
    screen.model().clean();
    QTRY_VERIFY(screen.model().cleanSummary().has_value());
    screen.settle();
    auto* banner = screen.find<SummaryBanner>("summaryBanner");
    QVERIFY(banner && banner->isVisible());
    const QRect shown(banner->mapTo(list->viewport(), QPoint(0, 0)), banner->size());
    QVERIFY2(list->viewport()->rect().contains(shown), qPrintable(QStringLiteral("banner at %1 of %2")
                                                                    .arg(shown.top()).arg(list->viewport()->height())));
  }

  // The question carries the figure the footer shows for the selection, and says below it how
  // much of that goes to the Trash; a title too long for the sheet is shortened in the middle,
  // so every size stays in sight without a sideways scroll bar.
  void theQuestionNamesTheSelectionAndEverySizeShows() {
    CleanupScreen screen;
    auto installer = fakeItem("installer", CleanupCategory::downloads);
    // installer is a long-titled Trash item of 45,000,000 bytes beside a cache item of
    // 365,700,000; the footer shows their sum, 410,700,000.
    installer.title = "JetBrains-Toolbox-with-every-IDE-and-plugin-bundle-preinstalled-for-offline-use-2026.3.1.tar.gz";
    installer.action = CleanupAction::Trash{{fakePath("installer")}};
    screen.fake.offer({{installer, 45'000'000}, {fakeItem("cache"), 365'700'000}});
    screen.make();
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.model().setSelection({"installer", "cache"});
    screen.settle();
    const QString footer = screen.find<QLabel>("footerBytes")->text();
    QCOMPARE(footer, Formats::bytes(410'700'000));
    screen.find<Button>("clean")->click();
    screen.settle();
    auto* sheet = screen.sheet();
    QVERIFY(sheet);
    // The sheet's title must carry the footer's exact text.
    QCOMPARE(sheet->windowTitle(), "Clean " + footer + "?");
    // That message, with the Trash share of 45,000,000 bytes first, must appear as a label in the
    // sheet.
    QVERIFY(dialogShows(sheet, CleanupTexts::confirmationMessage({365'700'000, 45'000'000, true, true})));
    QVERIFY(CleanupTexts::confirmationMessage({365'700'000, 45'000'000, true, true}).startsWith(Formats::bytes(45'000'000)));
    auto* list = sheet->findChild<QScrollArea*>("cleanConfirmationList");
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    // Both itemSize labels must lie wholly inside the viewport despite the long title.
    const auto sizes = list->findChildren<QLabel*>("itemSize");
    QCOMPARE(sizes.size(), 2);
    for (const auto* size : sizes) {
      const QRect shown(size->mapTo(list->viewport(), QPoint(0, 0)), size->size());
      QVERIFY2(list->viewport()->rect().contains(shown), qPrintable(size->text()));
    }
    QTest::keyClick(sheet, Qt::Key_Escape);
    screen.settle();
  }

  // Two installers whose names are not UTF-8 and read alike once decoded: each has its own
  // row, an untick takes out exactly its item, and cleaning moves only the one still ticked.
  void itemsNamedInOtherEncodingsTickAndCleanOnTheirOwn() {
    CleanupScreen screen;
    // Two paths differing in one byte that is not valid UTF-8; keyed by decoded text, they would
    // collide.
    const std::string kept = "/home/fake/Downloads/setup\xff.deb", moved = "/home/fake/Downloads/setup\xfe.deb";
    auto installer = [](const std::string& path) {
      const auto name = path.substr(path.rfind('/') + 1);
      return CleanupItem{"download." + name, name,  CleanupCategory::downloads, "Consequence", Safety::review,
                         CleanupAction::Trash{{path}}, false, 1, std::nullopt};
    };
    const auto keptItem = installer(kept), movedItem = installer(moved);
    screen.fake.offer({{keptItem, 10}, {movedItem, 20}});
    screen.make();
    QTRY_COMPARE(screen.model().cleanupPhase(), Phase::ready);
    screen.model().setSelection({keptItem.id, movedItem.id});
    screen.settle();
    const auto downloads = CleanupCategory::downloads;
    QCOMPARE(screen.section(downloads)->rows()->keys().size(), 2);
    for (const auto& item : {keptItem, movedItem}) QVERIFY(screen.row(downloads, item.id)->checkBox()->isChecked());
    screen.row(downloads, keptItem.id)->checkBox()->click();
    QCOMPARE(screen.model().selection(), std::set<std::string>{movedItem.id});
    screen.settle();
    QVERIFY(!screen.row(downloads, keptItem.id)->checkBox()->isChecked());
    QVERIFY(screen.row(downloads, movedItem.id)->checkBox()->isChecked());

    screen.find<Button>("clean")->click();
    screen.settle();
    QVERIFY(screen.sheet());
    screen.sheet()->actionButton()->click();
    QTRY_VERIFY(screen.model().cleanSummary().has_value());
    // performed holds the paths the fake disk acted on: the still-ticked one alone.
    QCOMPARE(screen.fake.disk->performed, std::vector<std::string>{moved});
  }
};

TIDRA_TEST_MAIN(CleanupViewTest)
#include "CleanupViewTest.moc"
