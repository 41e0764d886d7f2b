/*
 * Drives BackgroundMonitor through MonitorRig's fake machine, virtual scheduler and fake
 * notifications. It covers when ticks run, and how one reading fills the memory, disk, top-app,
 * idle-daemon and dev-server figures. It also covers how refreshes asked for during a sample fold
 * into one later reading, how memory and disk alerts are throttled, including across restarts, and
 * how demo mode reads its own machine. Time moves only when the test advances the scheduler, so
 * every interval below is exact.
 */
#include "support/TestMain.h"
#include "MonitorFakes.h"

#include "Demo.h"

#include <QSignalSpy>
#include <QTest>

using namespace tidra;
using namespace tidra::test;
using namespace std::chrono_literals;
using Pressure = MemorySnapshot::Pressure;

namespace {

// The id and the name are both set to the given name; system groups are marked as system services,
// which topApps leaves out.
ProcessGroup group(const std::string& name, std::int64_t bytes, bool system = false) {
  ProcessGroup g;
  g.id = name;
  g.name = name;
  g.memoryBytes = bytes;
  g.isSystemService = system;
  return g;
}

// Reduces groups to their names in order, so topApps can be compared as a plain list.
std::vector<std::string> names(const std::vector<ProcessGroup>& groups) {
  std::vector<std::string> list;
  for (const auto& g : groups) list.push_back(g.name);
  return list;
}

}  // namespace

class BackgroundMonitorTest : public QObject {
  Q_OBJECT

private slots:
  // Demo mode is switched off before each test because the demo test turns it on.
  void init() { Demo::decide(false); }

  void theFirstTickRunsAtOnce_andTheNextOnes30sAfterEachEnded() {
    MonitorRig rig;
    rig.monitor->start();
    // A second start call does not add a reading: the notifications are prepared once and one
    // sampler is made.
    rig.monitor->start();
    QVERIFY(rig.settled(1));
    QCOMPARE(rig.notifications.prepared, 1);
    QCOMPARE(rig.machine->samplersMade.load(), 1);

    // At 29s no new reading is due, because the next tick comes 30s after the previous one ended.
    // The two ticks that follow add one sample each: 1 + 2 = 3.
    rig.scheduler.advance(29s);
    QVERIFY(rig.settled(1));
    QVERIFY(rig.tick());
    QVERIFY(rig.tick());
    QCOMPARE(rig.machine->samples.load(), 3);
  }

  // With all four alert preferences off, notifications are never prepared, yet ticks keep running.
  void allAlertSettingsOff_prepareNothingButStillRead() {
    MonitorRig rig;
    for (const auto& key : {Preference::alertWhenMemoryIsTight, Preference::alertWhenDiskIsLow,
                            Preference::weeklyReport, Preference::alertWhenDevServerIsIdle})
      rig.preferences.setBool(key, false);
    rig.monitor->start();
    QVERIFY(rig.settled(1));
    QCOMPARE(rig.notifications.prepared, 0);
    QVERIFY(rig.tick());
  }

  void readingsFillEveryFigure() {
    MonitorRig rig;
    rig.machine->memory = memoryAt(Pressure::warning);
    rig.machine->disk = DiskUsage{100, 40};
    // Of six groups, kernel and launchd are system services. The three largest left are Chrome
    // 800, Slack 700 and Code 600; Mail at 500 does not make the list.
    rig.machine->setGroups({group("kernel", 900, true), group("Chrome", 800), group("Slack", 700),
                            group("launchd", 650, true), group("Code", 600), group("Mail", 500)});
    rig.machine->setTools({buildDaemon("11", 0.5), buildDaemon("12", 1.0), devServer("tree-3")});
    rig.monitor->refresh();
    QTRY_COMPARE(rig.readings, 1);
    QCOMPARE(rig.monitor->memory()->pressure, Pressure::warning);
    QCOMPARE(*rig.monitor->disk(), (DiskUsage{100, 40}));
    QCOMPARE(names(rig.monitor->topApps()), (std::vector<std::string>{"Chrome", "Slack", "Code"}));
    QCOMPARE(rig.monitor->idleDaemons().size(), size_t(1));
    QCOMPARE(rig.monitor->idleDaemons()[0].id, std::string("11"));
    QCOMPARE(rig.monitor->devServers().size(), size_t(1));
    QCOMPARE(rig.monitor->idleTimes().count("tree-3"), size_t(1));
    // The model's own disk figures are not the monitor's to touch.
    QVERIFY(!rig.model->disk());
  }

  // The latch holds the first sample in progress, so the three refreshes arrive while the sampler
  // is busy.
  void refreshesAskedForMeanwhileFoldIntoOneLaterReading() {
    MonitorRig rig;
    rig.machine->sampleLatch = std::make_shared<Latch>();
    rig.machine->setGroups({group("Old", 1)});
    QSignalSpy topApps(rig.monitor.get(), &BackgroundMonitor::topAppsChanged);
    rig.monitor->refresh();
    QTRY_COMPARE(rig.machine->sampling.load(), 1);
    // Asked for while the sampler is busy: the figures they want are newer than that sample.
    rig.machine->setGroups({group("New", 2)});
    rig.monitor->refresh();
    rig.monitor->refresh();
    rig.monitor->refresh();
    rig.machine->sampleLatch->open();
    // The three refreshes give one more reading, not three. mostSampling stays at 1, so no two
    // samples overlapped. topAppsChanged fires twice, once for "Old" and once for "New".
    QTRY_COMPARE(rig.readings, 2);
    QCOMPARE(rig.machine->samples.load(), 2);
    QCOMPARE(rig.machine->mostSampling.load(), 1);
    QCOMPARE(names(rig.monitor->topApps()), std::vector<std::string>{"New"});
    QCOMPARE(topApps.size(), 2);
    QCOMPARE(rig.readings, 2);
  }

  // The refresh's sample is still held when start is called, so the loop's first reading joins it
  // instead of starting a second sampler beside it.
  void theLoopsReadingJoinsOneThatRuns() {
    MonitorRig rig;
    rig.machine->sampleLatch = std::make_shared<Latch>();
    rig.monitor->refresh();  // the panel opened
    QTRY_COMPARE(rig.machine->sampling.load(), 1);
    rig.monitor->start();
    rig.machine->sampleLatch->open();
    QVERIFY(rig.settled(2));
    QCOMPARE(rig.machine->mostSampling.load(), 1);
  }

  void memoryAlertAfter60sOfPressure_thenNotFor2Hours() {
    MonitorRig rig;
    rig.machine->memory = memoryAt(Pressure::warning);
    // 2LL << 30 is 2,147,483,648 bytes, which the body shows as 2.15 GB in decimal units.
    rig.machine->setGroups({group("Chrome", 2LL << 30)});
    rig.monitor->start();
    QVERIFY(rig.settled(1));
    QVERIFY(rig.tick());
    // One tick into the pressure there is no alert yet; it posts after the second tick, 60s after
    // the first reading.
    QCOMPARE(rig.notifications.posted.size(), size_t(0));
    QVERIFY(rig.tick());
    QCOMPARE(rig.notifications.identifiers(), std::vector<QString>{"memory"});
    QCOMPARE(rig.notifications.posted[0].body,
             QStringLiteral("Chrome is using 2.15 GB. Quitting an app you are not using will help."));
    // Ten more ticks cover 300s, well inside the two-hour quiet period, so there is still only one
    // post.
    for (int i = 0; i < 10; ++i) QVERIFY(rig.tick());
    QCOMPARE(rig.notifications.posted.size(), size_t(1));
  }

  void diskAlertOncePerDayWhileLow_evenAcrossRestarts() {
    MonitorRig rig;
    // Just under 15 GB free out of 100 GB counts as low.
    rig.machine->disk = DiskUsage{100'000'000'000, 14'999'999'999};
    rig.monitor->start();
    QVERIFY(rig.settled(1));
    QCOMPARE(rig.notifications.identifiers(), std::vector<QString>{"disk"});
    QCOMPARE(rig.notifications.posted[0].title, QStringLiteral("Your disk is nearly full"));
    // 86,390s after the first alert is short of a day, so this reading posts nothing. The next 30s
    // tick passes the day and posts the second alert.
    rig.scheduler.advance(86'390s);  // one long tick
    QVERIFY(rig.settled(2));
    QCOMPARE(rig.notifications.posted.size(), size_t(1));
    QVERIFY(rig.tick());
    QCOMPARE(rig.notifications.identifiers(), (std::vector<QString>{"disk", "disk"}));

    // A restart does not bring it back before its day is up: when it last fired is kept in the
    // settings.
    const auto lastAlert = rig.scheduler.now();
    rig.restartMonitorAfter(1h);
    QCOMPARE(rig.notifications.posted.size(), size_t(2));
    // The restart lands at exactly one day after the last alert, and the alert comes back.
    rig.restartMonitorAfter(lastAlert + 86'400s - rig.scheduler.now());
    QCOMPARE(rig.notifications.identifiers(), (std::vector<QString>{"disk", "disk", "disk"}));
  }

  void demoModeReadsTheDemoMachineEvery3sAndPostsNothing() {
    Demo::decide(true);
    MonitorRig rig;
    // The fake machine's full disk is ignored: the figures come from the demo machine, whose
    // available bytes are 31,740,000,000.
    rig.machine->disk = DiskUsage{100'000'000'000, 1};  // ignored in demo mode
    rig.monitor->start();
    QVERIFY(rig.settled(1));
    QCOMPARE(rig.notifications.prepared, 0);
    QCOMPARE(rig.monitor->memory()->pressure, Pressure::warning);
    QCOMPARE(rig.monitor->disk()->available, std::int64_t(31'740'000'000));
    QVERIFY(!rig.monitor->topApps().empty());
    QVERIFY(!rig.monitor->devServers().empty());
    QVERIFY(!rig.monitor->idleTimes().empty());
    rig.scheduler.advance(3s);
    QVERIFY(rig.settled(2));
    rig.scheduler.advance(3s);
    QVERIFY(rig.settled(3));
    // Over three demo readings 3s apart the fake machine is never sampled.
    QCOMPARE(rig.machine->samples.load(), 0);
    QVERIFY(rig.notifications.posted.empty());

    // Stopping on the demo machine forgets the processes, and the next reading shows it.
    const auto daemons = rig.monitor->idleDaemons();
    QVERIFY(!daemons.empty());
    // In demo mode the daemons' pids go into the model's demoGone set instead of reaching the fake
    // machine's stop list.
    rig.monitor->stopIdleDaemons();
    QVERIFY(rig.monitor->idleDaemons().empty());
    for (const auto pid : daemons[0].pids) QVERIFY(rig.model->demoGone().contains(pid));
    rig.scheduler.advance(3s);
    QVERIFY(rig.settled(4));
    for (const auto& daemon : rig.monitor->idleDaemons()) QVERIFY(daemon.id != daemons[0].id);
    QVERIFY(rig.machine->stoppedIds().empty());
    Demo::decide(false);
  }
};

TIDRA_TEST_MAIN(BackgroundMonitorTest)
#include "BackgroundMonitorTest.moc"
