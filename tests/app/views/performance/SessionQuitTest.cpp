// A desktop session of its own (Xvfb, openbox, a session bus from dbus-run-session and a session
// script that starts them and then this program): none of the session's processes, nor this
// program, nor its ancestors, is offered Quit or Force Quit on the Performance screen, by the
// diagnosis (the sheet and the tray panel show the same findings), and none is ever signalled.
#include "support/TestMain.h"
#include "../../models/PerformanceFakes.h"

#include "platform/FileRevealer.h"
#include "views/design/Button.h"
#include "views/design/KeyedRowList.h"
#include "views/performance/PerformanceTexts.h"
#include "views/performance/PerformanceView.h"

#include "performance/DeveloperTools.h"
#include "performance/ProcessSampler.h"
#include "performance/SlownessCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

using namespace tidra;
using namespace tidra::test;
using namespace std::chrono_literals;

// Named, so the helpers keep to themselves in a unity batch.
namespace sessionquit {

class NoRevealer final : public FileRevealer {
public:
  void reveal(const std::string&) override {}
};

// Starts the display server on a display it picks itself (it writes the number once it takes
// clients), starts the window manager and waits for it to announce itself, then runs the inside
// half of this test as the session's program, and ends what it started.
constexpr const char* kSessionScript = R"(ready=$1/display
mkfifo "$ready" || exit 1
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
server=$!
if ! read -r display <"$ready"; then echo "Xvfb gave no display"; exit 1; fi
DISPLAY=":$display" openbox >/dev/null 2>&1 &
manager=$!
tries=0
until xprop -display ":$display" -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || [ $tries -ge 600 ]; do
  sleep 0.1; tries=$((tries + 1))
done
DISPLAY=":$display" TIDRA_INSIDE_SESSION=1 "$2" SessionQuitTest insideSession
status=$?
kill $manager $server
exit $status
)";

// The session's processes as this program sees them: itself and its ancestors, and what the
// session script and dbus-run-session (among the ancestors) started: the display server, the
// window manager and the bus. Those of other sessions on the machine are not its own.
std::set<pid_t> sessionOf(const ProcessSample& sample) {
  std::map<pid_t, const ProcessSnapshot*> byPid;
  for (const auto& p : sample.processes) byPid[p.pid] = &p;
  std::vector<pid_t> ancestors;
  std::set<pid_t> session;
  for (pid_t pid = ::getpid(); byPid.contains(pid) && session.insert(pid).second;) {
    ancestors.push_back(pid);
    pid = byPid[pid]->parentPID;
  }
  const auto launcher = std::find_if(ancestors.begin(), ancestors.end(),
                                     [&](pid_t pid) { return byPid[pid]->name == "dbus-run-session"; });
  if (launcher == ancestors.end()) return session;
  const std::set<pid_t> starters(ancestors.begin() + 1, launcher + 1);
  for (const auto& p : sample.processes)
    if (starters.contains(p.parentPID)) session.insert(p.pid);
  return session;
}

// How many of the `pids` run under `name`.
long countNamed(const ProcessSample& sample, const std::set<pid_t>& pids, const std::string& name) {
  return std::count_if(sample.processes.begin(), sample.processes.end(),
                       [&](const ProcessSnapshot& p) { return p.name == name && pids.contains(p.pid); });
}

constexpr const char* kStarted[] = {"Xvfb", "openbox", "dbus-daemon"};

bool holdsAny(const ProcessGroup& group, const std::set<pid_t>& pids) {
  return std::any_of(group.pids.begin(), group.pids.end(), [&](pid_t pid) { return pids.contains(pid); });
}

}  // namespace sessionquit

using namespace sessionquit;

class SessionQuitTest : public QObject {
  Q_OBJECT

private slots:
  void nothingOfTheSessionIsOfferedToQuit() {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("session.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kSessionScript);
    file.close();
    // A display server of another session, which is none of this one's.
    const QString other = dir.filePath(QStringLiteral("Xvfb"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), other));
    QProcess otherServer;
    otherServer.start(other, {QStringLiteral("300")});
    QVERIFY(otherServer.waitForStarted());
    const auto endOther = qScopeGuard([&] {
      otherServer.kill();
      otherServer.waitForFinished();
    });
    // The session's home is its own: the window manager writes its log below it.
    const QString home = dir.filePath(QStringLiteral("home"));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const auto& [name, folder] : {std::pair{"XDG_CACHE_HOME", ".cache"}, std::pair{"XDG_CONFIG_HOME", ".config"},
                                       std::pair{"XDG_DATA_HOME", ".local/share"}, std::pair{"XDG_STATE_HOME", ".local/state"}})
      environment.insert(QLatin1String(name), home + QLatin1Char('/') + QLatin1String(folder));

    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, ended whole on every way out of this test: a session that
    // timed out or failed half-way leaves no display server, window manager or bus behind.
    session.setChildProcessModifier([] { ::setsid(); });
    session.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), script, dir.path(),
                                                       QCoreApplication::applicationFilePath()});
    QVERIFY(session.waitForStarted());
    const auto endSession = qScopeGuard([&, group = static_cast<pid_t>(session.processId())] {
      ::kill(-group, SIGKILL);
      session.waitForFinished();
    });
    QVERIFY(session.waitForFinished(240'000));
    const QByteArray output = session.readAll();
    QVERIFY2(session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : SessionQuitTest::insideSession()"), output.constData());
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/.cache/openbox")));
  }

  // Runs only as the session's program, started by the test above.
  void insideSession() {
    if (qEnvironmentVariableIsEmpty("TIDRA_INSIDE_SESSION")) QSKIP("runs inside the session of the test above");
    PerformanceModel fake;
    AppServices services;
    services.cleanup = fakeCleanup(fake.disk);
    services.performance = PerformanceServices::live();
    services.projects = quietProjects();
    AppModel model(quietEnvironment(QDir::tempPath().toStdString()), services, fakeDesktop(), fake.scheduler);
    sessionquit::NoRevealer revealer;
    performance::PerformanceView view(model, fake.scheduler, revealer);
    view.show();

    // The model may not list them all yet.
    ProcessSample sample;
    std::set<pid_t> session;
    const auto ready = [&] {
      sample = ProcessSampler().sample();
      session = sessionOf(sample);
      const bool started = std::all_of(std::begin(kStarted), std::end(kStarted),
                                       [&](const char* name) { return countNamed(sample, session, name) > 0; });
      const auto groups = model.processes();
      const bool listed = std::all_of(session.begin(), session.end(), [&](pid_t pid) {
        return std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return holdsAny(g, {pid}); });
      });
      return (started && listed) || (fake.scheduler.advance(3s), false);
    };
    QVERIFY2(QTest::qWaitFor(ready, 60'000), "the session's processes are listed");
    for (const char* name : kStarted) QCOMPARE(countNamed(sample, session, name), 1L);
    // The list redraws on a queued refresh, which may not have run since the reading that made
    // the wait end: the rows are checked against that very reading.
    view.refresh();

    auto* rows = view.findChild<KeyedRowList*>("processRows");
    QVERIFY(rows);
    int checked = 0;
    for (const auto& group : model.processes()) {
      if (!holdsAny(group, session)) continue;
      ++checked;
      const QString name = QString::fromStdString(group.name);
      QVERIFY2(group.isProtected || std::count(group.pids.begin(), group.pids.end(), ::getpid()), qPrintable(name));
      QVERIFY2(!PerformanceTexts::canQuit(group, ::getpid()), qPrintable(name));
      if (QWidget* row = rows->row(QString::fromStdString(group.id)))
        QVERIFY2(!row->findChild<Button*>("quit")->isVisibleTo(row), qPrintable(name));
      // However busy it were, the diagnosis offers no quit: no fix, no button.
      auto busy = group;
      busy.cpuPercent = 400;
      SlownessInputs inputs;
      inputs.groups = {busy};
      for (const auto& finding : SlownessCheck::findings(inputs)) {
        const bool quits = finding.fix && std::holds_alternative<SlownessFinding::Fix::Quit>(finding.fix->value);
        QVERIFY2(!quits, qPrintable(name));
      }
    }
    QVERIFY(checked >= 4);

    // And asked to signal them anyway, the engine sends nothing.
    std::vector<pid_t> signalled;
    auto stopping = DeveloperTools::Stopping::live();
    stopping.terminate = stopping.forceTerminate = [&](pid_t pid, std::chrono::system_clock::time_point) {
      signalled.push_back(pid);
      return DeveloperTools::SignalOutcome::sent;
    };
    DeveloperTool::Stop::Signal stop;
    for (const pid_t pid : session) stop.processes.push_back({pid, std::chrono::system_clock::now()});
    DeveloperTool everything;
    everything.stop = stop;
    QVERIFY(!DeveloperTools::stop(everything, stopping));
    QVERIFY(signalled.empty());
  }
};

TIDRA_TEST_MAIN(SessionQuitTest)
#include "SessionQuitTest.moc"
