#include "support/TestMain.h"
#include "services/PerformanceServices.h"

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace tidra;

namespace {

// A process that starts after the screen's reading: a sample that lists it read /proc itself.
class Newcomer {
public:
  Newcomer() { child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}); }
  ~Newcomer() {
    child.kill();
    child.waitForFinished();
  }
  bool started() { return child.waitForStarted(); }
  bool in(const ProcessSample& sample) const {
    return std::any_of(sample.processes.begin(), sample.processes.end(),
                       [pid = pid_t(child.processId())](const ProcessSnapshot& process) { return process.pid == pid; });
  }

private:
  QProcess child;
};

}  // namespace

class LiveSamplerTest : public QObject {
  Q_OBJECT

private slots:
  // The screen takes its reading, then a process starts.
  void init() {
    screen = services.newSampler();
    monitor = services.newSampler();
    screen();
    newcomer = std::make_unique<Newcomer>();
    QVERIFY(newcomer->started());
  }
  void cleanup() {
    newcomer.reset();
    screen = monitor = {};
  }

  // The monitor's tick beside the refreshing Performance screen takes the screen's fresh reading
  // of /proc instead of reading it again; a reading it has seen already is read anew.
  void aFreshReadingServesEverySampler() {
    QVERIFY(!newcomer->in(monitor()));
    QVERIFY(newcomer->in(monitor()));
  }

  // The screen reads again a period after its reading was shown: a monitor tick that comes
  // just before takes the screen's reading, however long the screen's reading took.
  void aReadingServesUntilTheScreensNextIsDue() {
    QTest::qWait(int((PerformanceServices::refreshPeriod * 21 / 20).count()));
    QVERIFY(!newcomer->in(monitor()));
  }

private:
  const PerformanceServices services = PerformanceServices::live();
  PerformanceServices::Sample screen, monitor;
  std::unique_ptr<Newcomer> newcomer;
};

TIDRA_TEST_MAIN(LiveSamplerTest)
#include "LiveSamplerTest.moc"
