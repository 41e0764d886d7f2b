/*
 * Tests how the tray label turns memory and disk readings into a symbol name and a free-space
 * text. It also checks how TrayItem builds its panel on demand from the factory it is given, wires
 * its context menu to three callbacks, and keeps a growing panel inside the primary screen's
 * available area.
 */
#include "support/TestMain.h"
#include "monitor/MonitorFakes.h"
#include "platform/TrayItem.h"
#include "views/MenuBarLabel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QMenu>
#include <QTest>
#include <QWidget>

using namespace tidra;

// Registering both optional types lets the data tables below hold them as columns.
Q_DECLARE_METATYPE(std::optional<tidra::MemorySnapshot>)
Q_DECLARE_METATYPE(std::optional<tidra::DiskUsage>)

namespace {

using Pressure = MemorySnapshot::Pressure;

// Wraps the fake memory reading at a given pressure in the optional that the label functions take.
std::optional<MemorySnapshot> under(Pressure pressure) { return test::memoryAt(pressure); }

}  // namespace

class MenuBarLabelTest : public QObject {
  Q_OBJECT

private slots:
  void symbolFollowsPressure_data() {
    QTest::addColumn<std::optional<MemorySnapshot>>("memory");
    QTest::addColumn<QString>("symbol");
    // Warning and critical share one symbol, and a missing reading gets the same symbol as normal
    // pressure.
    QTest::newRow("no reading") << std::optional<MemorySnapshot>() << "sparkles";
    QTest::newRow("normal") << under(Pressure::normal) << "sparkles";
    QTest::newRow("warning") << under(Pressure::warning) << "exclamationmark.triangle.fill";
    QTest::newRow("critical") << under(Pressure::critical) << "exclamationmark.triangle.fill";
  }
  void symbolFollowsPressure() {
    QFETCH(std::optional<MemorySnapshot>, memory);
    QFETCH(QString, symbol);
    QCOMPARE(MenuBarLabel::symbol(memory), symbol);
  }

  void textIsTheBareFreeSpace_data() {
    QTest::addColumn<std::optional<DiskUsage>>("disk");
    QTest::addColumn<QString>("text");
    QTest::newRow("no reading") << std::optional<DiskUsage>() << "";
    // The second value is the one the text shows: 31,740,000,000 gives "31.74 GB", and zero gives
    // "0 bytes". The empty string is used only when there is no reading.
    QTest::newRow("demo disk") << std::optional(DiskUsage{500'000'000'000, 31'740'000'000}) << "31.74 GB";
    QTest::newRow("full disk") << std::optional(DiskUsage{500'000'000'000, 0}) << "0 bytes";
  }
  void textIsTheBareFreeSpace() {
    QFETCH(std::optional<DiskUsage>, disk);
    QFETCH(QString, text);
    QCOMPARE(MenuBarLabel::text(disk), text);
  }

  // The tray shows the label: the symbol as its icon, the free space as its tooltip.
  void trayItemShowsTheLabel() {
    int panels = 0;
    TrayItem tray([&panels] {
      ++panels;
      return new QWidget(nullptr, Qt::Popup);
    });
    const auto toolTip = [&] { return tray.findChild<QSystemTrayIcon*>()->toolTip(); };
    QCOMPARE(tray.symbol(), QString("sparkles"));
    // Before any reading the tooltip is the bare app name; after one, the free space is added
    // after a dash.
    QCOMPARE(toolTip(), QString("Tidra"));
    tray.setReadings(under(Pressure::critical), DiskUsage{500'000'000'000, 31'740'000'000});
    QCOMPARE(tray.symbol(), QString("exclamationmark.triangle.fill"));
    QCOMPARE(toolTip(), QString("Tidra — 31.74 GB available"));

    tray.togglePanel();
    QVERIFY(tray.panel()->isVisible());
    tray.togglePanel();
    // The closed panel is gone only after events run, so this check retries. The third toggle then
    // calls the factory again, which makes two panels in all.
    QTRY_VERIFY(tray.panel() == nullptr);
    tray.togglePanel();
    QCOMPARE(panels, 2);
  }

  // A right-click offers what tray items offer on Linux desktops.
  void trayMenuOpensSettingsAndQuits() {
    QStringList called;
    TrayItem tray([] { return new QWidget(nullptr, Qt::Popup); },
                  {[&] { called << "open"; }, [&] { called << "settings"; }, [&] { called << "quit"; }});
    QStringList titles;
    for (QAction* action : tray.menu()->actions())
      if (!action->isSeparator()) {
        titles << action->text();
        action->trigger();
      }
    QCOMPARE(titles, (QStringList{"Open Tidra", "Settings…", "Quit Tidra"}));
    QCOMPARE(called, (QStringList{"open", "settings", "quit"}));
  }

  // The panel grows when its check opens: it is placed again and stays inside the screen, held
  // to the screen's height when it would be taller.
  void aGrowingPanelStaysOnScreen() {
    TrayItem tray([] {
      auto* panel = new QWidget(nullptr, Qt::Popup);
      panel->resize(320, 200);
      return panel;
    });
    tray.togglePanel();
    QWidget* panel = tray.panel();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(room.contains(panel->geometry()));
    panel->resize(320, room.height() + 300);
    // The check retries until the panel has been placed again after the resize. The panel ends
    // exactly as tall as the available area and keeps its width.
    QTRY_VERIFY(room.contains(panel->geometry()));
    QCOMPARE(panel->height(), room.height());
    QCOMPARE(panel->width(), 320);
  }
};

TIDRA_TEST_MAIN(MenuBarLabelTest)
#include "MenuBarLabelTest.moc"
