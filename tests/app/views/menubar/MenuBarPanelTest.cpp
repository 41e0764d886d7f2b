/*
 * Tests the menu bar panel against a monitor rig whose fake machine gets its memory, disk and
 * tools set before each reading. A test builds a MonitorRig and may switch the demo machine on. It
 * waits for a reading through read(), then builds MenuBarPanel over the rig's model and monitor.
 * It finds the panel's children by object name and checks whether they are hidden, what they say
 * and where they sit. init() turns demo mode off before every test, so only tests that call
 * Demo::decide(true) see the demo machine.
 */
#include "support/TestMain.h"
#include "monitor/MonitorFakes.h"

#include "Demo.h"
#include "models/Diagnosis.h"
#include "views/design/Button.h"
#include "views/design/KeyedRowList.h"
#include "views/design/Theme.h"
#include "views/menubar/MenuBarPanel.h"
#include "views/menubar/MemoryUseRow.h"
#include "views/menubar/MenuBarTexts.h"
#include "views/menubar/MiniGauge.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace tidra;
using namespace tidra::test;
using namespace std::chrono_literals;

namespace {

// Finds a child by object name at any depth, which is what findChild does by default.
QWidget* child(const QWidget& parent, const QString& name) { return parent.findChild<QWidget*>(name); }

// Reads the "holding" label inside an idle row, so the row passed in must contain one.
QString holdingText(const QWidget& row) { return row.findChild<QLabel*>("holding")->text(); }

// One reading of the rig's machine taken by the monitor.
bool read(MonitorRig& rig) {
  // The target count is fixed before refresh() so that a reading finishing during refresh still
  // counts. The wait gives up after 10 seconds and returns false, which callers check with
  // QVERIFY.
  const int next = rig.readings + 1;
  rig.monitor->refresh();
  return QTest::qWaitFor([&] { return rig.readings >= next; }, 10'000);
}

}  // namespace

class MenuBarPanelTest : public QObject {
  Q_OBJECT

private slots:
  void init() { Demo::decide(false); }

  void showsTheMonitorsReadings() {
    MonitorRig rig;
    // 4 GiB used by apps out of 16 GiB gives the 0.25 fraction checked below, and warning pressure
    // gives the "Memory is tight" title.
    rig.machine->memory = MemorySnapshot{.total = 16LL << 30, .app = 4LL << 30, .pressure = MemorySnapshot::Pressure::warning};
    rig.machine->disk = DiskUsage{500'000'000'000, 31'740'000'000};
    QVERIFY(read(rig));
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    auto* memory = panel.findChild<MiniGauge*>("memoryGauge");
    QCOMPARE(memory->title(), QStringLiteral("Memory is tight"));
    QCOMPARE(memory->fraction(), 0.25);
    // The expected disk title comes from MenuBarTexts applied to the monitor's own reading, so
    // this check does not repeat its wording.
    QCOMPARE(panel.findChild<MiniGauge*>("diskGauge")->title(), MenuBarTexts::diskGauge(*rig.monitor->disk()).title);
    QCOMPARE(panel.width(), 320);
    QVERIFY(child(panel, "topApps")->isHidden());  // the fake machine runs no apps
  }

  // A process name too long for the panel ends in an ellipsis, and the figure beside it stays whole.
  void longProcessNamesEndInAnEllipsis() {
    const QString name = QStringLiteral("com.example.IndexingServiceHelperWithAVeryLongBundleName (Renderer)");
    MemoryUseRow row;
    row.setContent(name, QStringLiteral("1.23 GB"), 0.4);
    // At 288 pixels wide the long name cannot fit. grab() makes the row lay out and paint before
    // its geometry and tooltip are read.
    row.resize(288, row.sizeHint().height());
    row.show();
    row.grab();
    auto* shown = row.findChild<QLabel*>("memoryUseName");
    QCOMPARE(shown->text(), name);
    // The whole name becomes the tooltip only while it is drawn shortened.
    QCOMPARE(shown->toolTip(), name);
    const auto* figure = row.findChild<QLabel*>("memoryUseFigure");
    // The figure has to end inside the row and keep at least its preferred width, so the name is
    // what gives way.
    QVERIFY(figure->geometry().right() < row.width());
    QVERIFY(figure->width() >= figure->sizeHint().width());
  }

  void aGaugeWithoutAReadingIsLeftOut() {
    MonitorRig rig;
    // With no disk reading, only the disk gauge is hidden while memory still shows.
    rig.machine->disk.reset();
    QVERIFY(read(rig));
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    QVERIFY(!child(panel, "memoryGauge")->isHidden());
    QVERIFY(child(panel, "diskGauge")->isHidden());
  }

  // Each gauge's shadow falls on the panel below the card, instead of being cut at the card's
  // edge into a square box around its rounded corners.
  void eachGaugeCastsItsShadowOnThePanel() {
    MonitorRig rig;
    QVERIFY(read(rig));
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    panel.setPalette(Theme::palette(Theme::Scheme::dark));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QImage shot = panel.grab().toImage();
    const int background = qGray(panel.palette().color(QPalette::Window).rgb());
    for (const char* name : {"memoryGauge", "diskGauge"}) {
      const QWidget* gauge = child(panel, name);
      // Gives the card's rectangle in panel coordinates. The sample point 4 pixels below it is
      // scaled by devicePixelRatio because the grabbed image is in device pixels.
      const QRect card(gauge->mapTo(&panel, QPoint(0, 0)), gauge->size());
      const QPoint below = QPoint(card.center().x(), card.bottom() + 4) * shot.devicePixelRatio();
      // The sampled pixel must be more than 4 gray levels darker than the window background, which
      // takes a shadow drawn outside the card.
      QVERIFY2(qGray(shot.pixel(below)) < background - 4, name);
    }
  }

  void idleRowsFollowTheFilter() {
    Demo::decide(true);
    MonitorRig rig;
    QVERIFY(read(rig));
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    // Built from the same monitor data the panel reads, so the row's holding text must match it
    // exactly.
    const auto idle = MenuBarTexts::idleServers(rig.monitor->devServers(), rig.monitor->idleTimes());
    QVERIFY(!idle.empty());  // the demo machine has an idle server
    QVERIFY(!child(panel, "idleServers")->isHidden());
    QCOMPARE(holdingText(*child(panel, "idleServers")), MenuBarTexts::holding(idle));
    QCOMPARE(child(panel, "idleDaemons")->isHidden(), rig.monitor->idleDaemons().empty());
    QVERIFY(!child(panel, "topApps")->isHidden());
  }

  void aFreshServerIsNotIdle() {
    MonitorRig rig;
    // Neither tool set up here counts as idle, so both idle rows stay hidden.
    rig.machine->setTools({devServer("tree-1"), buildDaemon("42", 3.0)});
    QVERIFY(read(rig));
    QCOMPARE(rig.monitor->devServers().size(), size_t(1));
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    QVERIFY(child(panel, "idleServers")->isHidden());
    QVERIFY(child(panel, "idleDaemons")->isHidden());
  }

  void stopOnTheDaemonRowStopsTheIdleDaemons() {
    MonitorRig rig;
    rig.machine->setTools({buildDaemon("42", 0.2), buildDaemon("43", 0.1)});
    QVERIFY(read(rig));
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    auto* row = child(panel, "idleDaemons");
    QVERIFY(!row->isHidden());
    QCOMPARE(row->findChild<Button*>("stop")->toolTip(), QStringLiteral("Stops Daemon 42 and Daemon 43"));
    // One click on the row's button stops every daemon named in its tooltip.
    QTest::mouseClick(row->findChild<Button*>("stop"), Qt::LeftButton);
    // Stops run on workers side by side, so they may land in any order.
    QTRY_COMPARE(rig.machine->stoppedIds().size(), size_t(2));
    auto stopped = rig.machine->stoppedIds();
    std::sort(stopped.begin(), stopped.end());
    QCOMPARE(stopped, (std::vector<std::string>{"42", "43"}));
    QTRY_VERIFY(row->isHidden());
  }

  void showingThePanelAsksForAFreshReading() {
    MonitorRig rig;
    // Building the panel takes no reading. Only showing it asks for one, which is exactly one
    // reading.
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    QCOMPARE(rig.readings, 0);
    panel.show();
    QTRY_COMPARE(rig.readings, 1);
    QVERIFY(!child(panel, "memoryGauge")->isHidden());
  }

  void theCheckButtonShowsTheCompactCheckAndRunsItOnce() {
    Demo::decide(true);
    MonitorRig rig;
    MenuBarPanel panel(*rig.model, *rig.monitor, false);
    // Counting phase changes shows that opening the check a second time joins the running check
    // instead of starting another.
    QSignalSpy phases(&rig.model->diagnosis(), &Diagnosis::phaseChanged);
    auto* button = panel.findChild<Button*>("checkButton");
    QCOMPARE(button->text(), QStringLiteral("Why Is My Computer Slow?"));
    QVERIFY(child(panel, "inlineCheck")->isHidden());

    button->click();
    QCOMPARE(button->text(), QStringLiteral("Hide Check"));
    QVERIFY(!child(panel, "inlineCheck")->isHidden());
    QCOMPARE(rig.model->diagnosis().phase().kind, Diagnosis::Phase::Kind::checking);
    QCOMPARE(phases.count(), 1);

    button->click();  // hides without stopping
    QVERIFY(child(panel, "inlineCheck")->isHidden());
    button->click();  // joins the running check
    QCOMPARE(phases.count(), 1);
    // Moving the rig's scheduler forward by two seconds of fake time lets the check reach done
    // without waiting in real time.
    rig.scheduler.advance(std::chrono::seconds(2));
    QTRY_COMPARE(rig.model->diagnosis().phase().kind, Diagnosis::Phase::Kind::done);
    // The height limit depends on the primary screen's available height, so it differs from one
    // screen to another.
    const int limit = MenuBarTexts::inlineCheckHeight(QGuiApplication::primaryScreen()->availableGeometry().height());
    QTRY_VERIFY(!panel.findChild<KeyedRowList*>("findings")->keys().isEmpty());
    QVERIFY(child(panel, "inlineCheck")->height() <= limit);
  }
};

TIDRA_TEST_MAIN(MenuBarPanelTest)
#include "MenuBarPanelTest.moc"
