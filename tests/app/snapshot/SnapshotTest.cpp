/*
 * Tests the screenshot mode's helpers one by one: reading the command line (Demo::requested,
 * Snapshot::value, Snapshot::requestedSections), building and printing progress lines, waiting
 * through a Scheduler, choosing which window to shoot and writing its image. CapturedStdout points
 * file descriptor 1 at a temporary file, so a test can see what Snapshot::log has written without
 * flushing on its behalf. settleFlow wraps Snapshot::settle in a coroutine so that a TestScheduler
 * can drive it through virtual time. The window tests build real widgets and depend on which of
 * them are shown, titled, named, given a central widget or opened as window-modal dialogs.
 */
#include "support/TestMain.h"
#include "Demo.h"
#include "support/TestScheduler.h"
#include "snapshot/Snapshot.h"

#include <QDialog>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
#include <QTime>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace tidra;
using namespace std::chrono_literals;

namespace {

// Points standard output at a file for the life of the object, to see what reaches it and when.
class CapturedStdout {
public:
  // Flushes first so that output buffered before the capture still goes to the real stdout, then
  // keeps a duplicate of descriptor 1 to restore later.
  CapturedStdout() : path(folder.filePath(QStringLiteral("stdout"))) {
    std::fflush(stdout);
    saved = dup(STDOUT_FILENO);
    const int file = open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // After dup2, descriptor 1 refers to the file, so the descriptor returned by open can be
    // closed without ending the capture.
    dup2(file, STDOUT_FILENO);
    close(file);
  }
  ~CapturedStdout() {
    // Flushing before dup2 sends anything still buffered into the file rather than to the restored
    // output.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  // What has reached the file so far, without flushing on the writer's behalf.
  QStringList lines() const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Empty lines are dropped, so a trailing newline adds no empty entry.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

private:
  // Declared before path, which the constructor builds from it.
  QTemporaryDir folder;
  QString path;
  int saved = -1;
};

// Turns sections into their raw names so that results compare as a QStringList and print readably
// on failure.
QStringList rawValues(const std::vector<Section>& sections) {
  QStringList values;
  for (Section section : sections) values << rawValue(section);
  return values;
}

// Sets *resumed only after settle's await has completed, so the flag shows whether the scheduler
// resumed the coroutine; the bool it points to must outlive the flow.
Flow settleFlow(Scheduler& scheduler, std::chrono::milliseconds pause, bool* resumed) {
  co_await Snapshot::settle(scheduler, pause);
  *resumed = true;
}

// All seven sections in their default order, expected when --snapshot-sections is absent or has no
// value.
const QStringList allRawValues{"overview", "cleanup", "projects", "largeFiles", "duplicates", "applications", "performance"};

}  // namespace

class SnapshotTest : public QObject {
  Q_OBJECT

private slots:
  void demoSwitch_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("on");
    QTest::newRow("absent") << QStringList{"tidra"} << false;
    // --demo as the last argument has no value, so the demo stays off.
    QTest::newRow("last") << QStringList{"tidra", "--demo"} << false;
    QTest::newRow("no") << QStringList{"tidra", "--demo", "no"} << false;
    // Only yes, 1 and true switch the demo on; no, false and 0 keep it off.
    QTest::newRow("yes") << QStringList{"tidra", "--demo", "yes"} << true;
    QTest::newRow("1") << QStringList{"tidra", "--demo", "1"} << true;
    QTest::newRow("true") << QStringList{"tidra", "--demo", "true"} << true;
    QTest::newRow("false") << QStringList{"tidra", "--demo", "false"} << false;
    QTest::newRow("0") << QStringList{"tidra", "--demo", "0"} << false;
    // Words the command line refuses never start the demo.
    QTest::newRow("NO") << QStringList{"tidra", "--demo", "NO"} << false;
    QTest::newRow("maybe") << QStringList{"tidra", "--demo", "maybe"} << false;
    QTest::newRow("empty value") << QStringList{"tidra", "--demo", ""} << false;
    // An option right after --demo does not count as a yes, unlike Snapshot::value, which takes
    // the next word even when it is an option.
    QTest::newRow("followed by an option") << QStringList{"tidra", "--demo", "--snapshot", "/tmp/s"} << false;
    // Only the first --demo is read; the later one is ignored in both orders.
    QTest::newRow("first occurrence counts") << QStringList{"tidra", "--demo", "yes", "--demo", "no"} << true;
    QTest::newRow("first says no") << QStringList{"tidra", "--demo", "no", "--demo", "yes"} << false;
    // The option name must match exactly, case included.
    QTest::newRow("other case") << QStringList{"tidra", "--Demo", "yes"} << false;
  }
  void demoSwitch() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, on);
    QCOMPARE(Demo::requested(arguments), on);
  }

  void value_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << QStringList{"tidra", "--demo", "yes"} << "--snapshot" << false << "";
    QTest::newRow("last") << QStringList{"tidra", "--snapshot"} << "--snapshot" << false << "";
    QTest::newRow("value") << QStringList{"tidra", "--snapshot", "/tmp/s"} << "--snapshot" << true << "/tmp/s";
    // The word after the option is taken as it stands, even when it looks like an option itself.
    QTest::newRow("next option is the value") << QStringList{"tidra", "--snapshot", "--home", "/h"} << "--snapshot"
                                              << true << "--home";
    // Present with an empty value differs from absent: has_value() is true and the string is
    // empty.
    QTest::newRow("empty value") << QStringList{"tidra", "--home", ""} << "--home" << true << "";
    QTest::newRow("first occurrence") << QStringList{"tidra", "--section", "cleanup", "--section", "projects"}
                                      << "--section" << true << "cleanup";
    // --snapshot-sections does not match --snapshot as a prefix.
    QTest::newRow("exact match only") << QStringList{"tidra", "--snapshot-sections", "cleanup"} << "--snapshot"
                                      << false << "";
  }
  void value() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    QFETCH(bool, present);
    QFETCH(QString, expected);
    const auto found = Snapshot::value(arguments, option);
    QCOMPARE(found.has_value(), present);
    if (present) QCOMPARE(*found, expected);
  }

  void requestedSections_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("sections");
    QTest::newRow("absent") << QStringList{"tidra"} << allRawValues;
    // With no word after the option the default of all sections is kept, while an empty word
    // selects none.
    QTest::newRow("last") << QStringList{"tidra", "--snapshot-sections"} << allRawValues;
    QTest::newRow("empty argument") << QStringList{"tidra", "--snapshot-sections", ""} << QStringList{};
    QTest::newRow("order kept") << QStringList{"tidra", "--snapshot-sections", "performance,overview"}
                                << QStringList{"performance", "overview"};
    // Empty pieces between commas are dropped, and the given order is kept.
    QTest::newRow("empty pieces") << QStringList{"tidra", "--snapshot-sections", ",cleanup,,overview,"}
                                  << QStringList{"cleanup", "overview"};
    QTest::newRow("capital letter") << QStringList{"tidra", "--snapshot-sections", "Cleanup"} << QStringList{};
    // Names must match exactly: a capital letter or a leading blank makes a piece unknown, and
    // unknown pieces, settings and x among them, are skipped.
    QTest::newRow("leading blank") << QStringList{"tidra", "--snapshot-sections", " cleanup"} << QStringList{};
    QTest::newRow("unknown skipped") << QStringList{"tidra", "--snapshot-sections", "settings,largeFiles,x"}
                                     << QStringList{"largeFiles"};
    // Repeats are kept, so the same section is shot twice.
    QTest::newRow("repeat kept") << QStringList{"tidra", "--snapshot-sections", "performance,performance"}
                                 << QStringList{"performance", "performance"};
  }
  void requestedSections() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, sections);
    QCOMPARE(rawValues(Snapshot::requestedSections(arguments)), sections);
  }

  void logLineShowsTheClockTimeOnly_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");
    QTest::newRow("C") << "C" << "snapshot 16:05:12: started";
    // The time follows the locale's own format, so US English shows 16:05:12 as 4:05:12 PM.
    QTest::newRow("US English") << "en_US" << "snapshot 4:05:12 PM: started";
    // The row names say where each locale's time format places the zone; every expected line holds
    // the clock time alone, and the fr_CA letters stay as text.
    QTest::newRow("zone in parentheses") << "ca_ES" << "snapshot 16:05:12: started";
    QTest::newRow("zone after a comma") << "be_BY" << "snapshot 16:05:12: started";
    QTest::newRow("quoted letters") << "fr_CA" << "snapshot 16 h 05 min 12 s: started";
  }
  void logLineShowsTheClockTimeOnly() {
    QFETCH(QString, locale);
    QFETCH(QString, line);
    // The time and locale are passed in, so the expected line does not depend on the test
    // machine's clock or locale.
    QCOMPARE(Snapshot::logLine(QStringLiteral("started"), QTime(16, 5, 12), QLocale(locale)), line);
  }

  void logReachesStandardOutputAtOnce() {
    CapturedStdout output;
    Snapshot::log(QStringLiteral("section cleanup"));
    const QStringList lines = output.lines();
    // lines() does not flush, so seeing exactly one line here means log itself pushed the text
    // through to descriptor 1.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith(QStringLiteral("snapshot ")));
    QVERIFY(lines.first().endsWith(QStringLiteral(": section cleanup")));
  }

  void settleResumesThroughTheScheduler() {
    TestScheduler scheduler;
    QObject context;
    bool resumed = false, resumedAtOnce = false;
    // A 1500 ms pause and a pause of minus one second start on the same virtual clock.
    settleFlow(scheduler, 1500ms, &resumed).start(&context);
    settleFlow(scheduler, -1s, &resumedAtOnce).start(&context);
    scheduler.advance(1499ms);
    QVERIFY(!resumed);
    // The negative pause has already resumed when first checked, while 1499 ms is still one
    // millisecond short of 1500.
    QVERIFY(resumedAtOnce);
    scheduler.advance(1ms);
    // The last millisecond brings the clock to 1500 ms and resumes the first flow.
    QVERIFY(resumed);
  }

  void mainWindowWithoutCandidates() {
    // With no widgets yet there is nothing to choose.
    QVERIFY(Snapshot::mainWindow() == nullptr);
    QMainWindow hidden;
    hidden.setObjectName(QStringLiteral("main"));
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.show();
    QMenu popup;
    popup.popup(QPoint(0, 0));
    // None of these counts as a main window: a QMainWindow named main that was never shown, a
    // frameless window and a popup menu.
    QVERIFY(Snapshot::mainWindow() == nullptr);
    // What the run brings forward then: not the frameless one, and not a main window without
    // its content.
    QVERIFY(Snapshot::firstTitledWindow() == nullptr);
    hidden.setCentralWidget(new QWidget);
    // Once it has a central widget, the hidden QMainWindow is returned, so firstTitledWindow also
    // takes windows that are not shown.
    QCOMPARE(Snapshot::firstTitledWindow(), &hidden);
  }

  void mainWindowPrefersTheOneNamedMain() {
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.show();
    // With no other candidate, any shown titled window is taken.
    QCOMPARE(Snapshot::mainWindow(), &other);

    QMainWindow main;
    main.setObjectName(QStringLiteral("mainWindow"));
    main.show();
    QCOMPARE(Snapshot::mainWindow(), &other);  // no content yet: only the second pass takes it
    main.setCentralWidget(new QWidget);
    QCOMPARE(Snapshot::mainWindow(), &main);
  }

  void mainWindowNeverTakesASheet() {
    QMainWindow main;
    main.setObjectName(QStringLiteral("main"));
    main.setCentralWidget(new QWidget);
    auto* sheet = new QDialog(&main);
    // The sheet's name contains main too, yet it is never chosen.
    sheet->setObjectName(QStringLiteral("main sheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    QCOMPARE(Snapshot::mainWindow(), nullptr);  // the main window is not shown yet
    main.show();
    QCOMPARE(Snapshot::mainWindow(), &main);
    // The sheet still appears in windows(), so it is left out by mainWindow's choice, not by the
    // listing.
    QVERIFY(Snapshot::windows().contains(sheet));
  }

  void savingWritesTheWindowOrNothing() {
    QTemporaryDir root;
    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setCentralWidget(new QWidget);
    window.resize(200, 120);
    window.show();
    const QString shot = root.filePath(QStringLiteral("main.png"));
    Snapshot::save(&window, shot);
    QImage image(shot);
    QVERIFY(!image.isNull());
    // The image is in device pixels: a 200 × 120 window at a ratio of 2 gives 400 × 240.
    QCOMPARE(image.size(), window.size() * window.devicePixelRatio());

    // No sheet is attached: nothing is written.
    QCOMPARE(Snapshot::attachedSheet(&window), nullptr);
    // Saving a null window writes no file.
    Snapshot::save(Snapshot::attachedSheet(&window), root.filePath(QStringLiteral("sheet.png")));
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("sheet.png"))));

    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->resize(100, 80);
    sheet->open();
    // A window-modal QDialog child, once opened, is found as the window's sheet.
    QCOMPARE(Snapshot::attachedSheet(&window), sheet);

    // A folder that is not there fails quietly.
    Snapshot::save(&window, root.filePath(QStringLiteral("missing/main.png")));
    // save does not create missing folders; it returns without writing anything.
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("missing/main.png"))));
  }
};

TIDRA_TEST_MAIN(SnapshotTest)
#include "SnapshotTest.moc"
