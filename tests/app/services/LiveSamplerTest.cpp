#include "support/TestMain.h"
#include "services/PerformanceServices.h"

#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace tidra;

class LiveSamplerTest : public QObject {
  Q_OBJECT

private slots:
  // The monitor's tick beside the refreshing Performance screen takes the screen's fresh reading
  // of /proc instead of reading it again; a reading it has seen already is read anew.
  void aFreshReadingServesEverySampler() {
    const auto services = PerformanceServices::live();
    const auto screen = services.newSampler();
    const auto monitor = services.newSampler();
    screen();
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    const auto listed = [pid = pid_t(child.processId())](const ProcessSample& sample) {
      return std::any_of(sample.processes.begin(), sample.processes.end(),
                         [pid](const ProcessSnapshot& process) { return process.pid == pid; });
    };
    QVERIFY(!listed(monitor()));
    QVERIFY(listed(monitor()));
    child.kill();
    child.waitForFinished();
  }

  // The screen reads again a period after its reading was shown: a monitor tick that comes
  // just before takes the screen's reading, however long the screen's reading took.
  void aReadingServesUntilTheScreensNextIsDue() {
    const auto services = PerformanceServices::live();
    const auto screen = services.newSampler();
    const auto monitor = services.newSampler();
    screen();
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    QTest::qWait(int((PerformanceServices::refreshPeriod * 21 / 20).count()));
    const auto monitored = monitor();
    QVERIFY(std::none_of(monitored.processes.begin(), monitored.processes.end(),
                         [pid = pid_t(child.processId())](const ProcessSnapshot& process) { return process.pid == pid; }));
    child.kill();
    child.waitForFinished();
  }
};

TIDRA_TEST_MAIN(LiveSamplerTest)
#include "LiveSamplerTest.moc"
