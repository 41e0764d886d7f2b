/*
 * Tests SingleInstance over a private session bus: which command lines it applies to, how claim()
 * sorts a run into first, second or alone, and how a second run's handOver() reaches the first
 * run's showRequested signal with a parsed section. AnsweringThread serves the first run's D-Bus
 * calls off the test thread, so a blocking handOver can still be answered. AnswerBeforeWaiting
 * injects a call that lands before the second run starts to wait. The last test starts the built
 * program as a separate process on the same bus.
 */
#include "support/TestMain.h"
#include "platform/SingleInstance.h"
#include "support/AnswerBeforeWaiting.h"
#include "support/AnsweringThread.h"
#include "support/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace tidra;
using namespace tidra::test;


namespace {

// Reads the first argument of the index-th showRequested emission; the conversion works only
// because initTestCase registered the optional Section type.
std::optional<Section> requestedSection(const QSignalSpy& spy, int index) {
  return spy.at(index).at(0).value<std::optional<Section>>();
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

private slots:
  // Must come before any QSignalSpy on showRequested, so the spy can store its
  // std::optional<Section> argument.
  void initTestCase() { qRegisterMetaType<std::optional<Section>>(); }

  void appliesOnlyToOrdinaryRuns_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<bool>("applies");
    QTest::newRow("ordinary") << QStringList{"tidra", "--section", "cleanup"} << false << true;
    QTest::newRow("demo") << QStringList{"tidra", "--demo", "yes"} << true << false;
    // --snapshot disables it only with a folder after it, while --home disables it even as the
    // last argument with no value.
    QTest::newRow("screenshot") << QStringList{"tidra", "--snapshot", "/tmp/s"} << false << false;
    QTest::newRow("snapshot without folder") << QStringList{"tidra", "--snapshot"} << false << true;
    QTest::newRow("home") << QStringList{"tidra", "--home", "/tmp/h"} << false << false;
    QTest::newRow("home last") << QStringList{"tidra", "--home"} << false << false;
  }
  void appliesOnlyToOrdinaryRuns() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, demo);
    QFETCH(bool, applies);
    QCOMPARE(SingleInstance::applies(arguments, demo), applies);
  }

  // The first claim wins; a second hands its section over, exact names only.
  void secondRunHandsOver() {
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.error()));
    SingleInstance first(bus.connect("first"));
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    SingleInstance second(bus.connect("second"));
    QCOMPARE(second.claim(), SingleInstance::Claim::second);
    QVERIFY(second.handOver("performance"));
    // Only an exact section name maps to a Section; a wrong case or an empty name still counts as
    // a successful hand-over but carries no section.
    QVERIFY(second.handOver("Performance"));
    QVERIFY(second.handOver(""));
    QCOMPARE(shows.count(), 3);
    QCOMPARE(requestedSection(shows, 0), std::optional(Section::performance));
    QCOMPARE(requestedSection(shows, 1), std::nullopt);
    QCOMPARE(requestedSection(shows, 2), std::nullopt);
  }

  void withoutABusEveryRunIsAlone() {
    // A connection name that was never opened gives a disconnected bus, so claim reports alone.
    SingleInstance instance(QDBusConnection(QStringLiteral("no such connection")));
    QCOMPARE(instance.claim(), SingleInstance::Claim::alone);
  }

  // Nobody answering under the name is a failed hand-over, not a success.
  void silentHolderFailsTheHandOver() {
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.error()));
    QDBusConnection squatter = bus.connect("squatter");
    // The name is held by a connection that serves no object, so the second run is refused the
    // name yet gets no answer from its holder.
    QVERIFY(squatter.registerService(SingleInstance::serviceName));
    SingleInstance second(bus.connect("second"));
    QCOMPARE(second.claim(), SingleInstance::Claim::second);
    QVERIFY(!second.handOver("cleanup", 2000));
  }

  // The first run may answer before the second starts waiting, as a loaded machine schedules
  // them: the answer still counts, and the second ends.
  void anAnswerBeforeTheWaitCounts() {
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.error()));
    SingleInstance first(bus.connect("first"));
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    // The lambda has no context object, so it runs in whichever thread emits showRequested, which
    // may be the answering thread; hence the atomic count.
    std::atomic_int shows = 0;
    connect(&first, &SingleInstance::showRequested, [&shows] { ++shows; });
    AnsweringThread answering(first);
    QDBusConnection secondBus = bus.connect("second");
    SingleInstance second(secondBus);
    QCOMPARE(second.claim(), SingleInstance::Claim::second);

    QDBusMessage overtaking = QDBusMessage::createMethodCall(SingleInstance::serviceName, SingleInstance::objectPath,
                                                             SingleInstance::serviceName, "Show");
    // An empty section string, as a Show with no section carries.
    overtaking << QString();
    AnswerBeforeWaiting early([&] { QCOMPARE(secondBus.call(overtaking).type(), QDBusMessage::ReplyMessage); });
    QVERIFY(early.isArmed());
    QVERIFY(second.handOver("cleanup"));
    QVERIFY(early.overtook());
    // Two shows: the injected early call and handOver's own.
    QCOMPARE(shows.load(), 2);
  }

  // A first run that holds the name but no longer answers costs the second its time and no more.
  void aFirstThatHangsFailsTheHandOverInTime() {
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.error()));
    SingleInstance first(bus.connect("first"));
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    AnsweringThread answering(first);
    // The thread stops answering while the name stays held, so handOver has to give up once its
    // 1000 ms run out.
    answering.freeze();
    SingleInstance second(bus.connect("second"));
    QCOMPARE(second.claim(), SingleInstance::Claim::second);
    QVERIFY(!second.handOver("cleanup", 1000));
  }

  // The real program: started while another run holds the name, it hands over and ends.
  void programHandsOverAndExits() {
    // The program is looked for in an app folder beside the test binary's own folder.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../app/tidra");
    if (!QFileInfo(program).isExecutable()) QSKIP("the tidra program is not built beside the tests");
    PrivateSessionBus bus;
    QVERIFY2(bus.isRunning(), qPrintable(bus.error()));
    SingleInstance first(bus.connect("first"));
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing the child at the private bus makes it find the first run here rather than on the
    // user's session; offscreen lets it start without a display.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    second.start(program, {"--section", "duplicates"});
    QVERIFY(second.waitForStarted());
    // Up to 30 s is allowed for a cold start; exit code 0 and exactly one show with the duplicates
    // section mean the hand-over reached the first run.
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(shows.count(), 1);
    QCOMPARE(requestedSection(shows, 0), std::optional(Section::duplicates));
  }
};

TIDRA_TEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
