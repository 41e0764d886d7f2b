/*
 * Tests ApplicationsModel's scanning, sorting, selection, kept parts and uninstall runs. Most
 * tests use fakeServices, which answers every engine entry from a list of FakeApp values and
 * records each removal request in a shared Removals. ApplicationsFixture wraps a model over those
 * fakes, waits for scans to reach ready, and drives uninstalls by advancing a TestScheduler
 * whenever the run waits on virtual time. A few tests instead run the live services over a
 * TempHome, to check what really stays on disk. Demo mode is a process-wide switch: init turns it
 * off before each test, and the demo tests turn it on.
 */
#include "support/TestMain.h"
#include "models/ApplicationsModel.h"

#include "Demo.h"
#include "demo/DemoMac.h"
#include "support/FakeRunningApps.h"
#include "support/FakeThumbnailer.h"
#include "support/Latch.h"
#include "support/SettlePools.h"
#include "support/TempHome.h"
#include "platform/HomeFolder.h"
#include "support/TestScheduler.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>

using namespace tidra;
using namespace std::chrono_literals;

namespace {

// One fake installed program. fakeServices derives its listing, its sizes and its footprint from
// these fields alone.
struct FakeApp {
  std::string name;
  // What measure reports for path(), the bundle itself.
  std::int64_t bundleBytes = 0;
  // Each part's path becomes a footprint entry of this app, and its bytes become what measure
  // reports for that path.
  std::vector<AppPart> leftovers;
  // Left empty for an app never opened, which the lastOpened order puts first.
  std::optional<std::chrono::system_clock::time_point> lastOpened;
  // A program's folder that stays while the program goes (InstalledApp::remains).
  std::string remains = {};
  // Copied into the listed app alongside remains; aProgramsFolderThatStayedIsInTheSummary expects
  // it to reach the summary.
  std::int64_t remainingBytes = 0;

  // For name "A" this gives "/apps/A.app", and bundleID gives "org.example.A". Tests select and
  // compare by these strings.
  std::string path() const { return "/apps/" + name + ".app"; }
  std::string bundleID() const { return "org.example." + name; }
};

// What the fake engine was asked to remove, in order.
struct Removals {
  // Both remover lambdas take this lock before touching the fields below. Tests read the fields
  // only after the run has ended.
  std::mutex mutex;
  // One entry per removeApps call, holding the bundle paths in the order the model passed them.
  // The size of the outer vector is the number of calls.
  std::vector<std::vector<std::string>> bundleCalls;
  // One entry per trashLeftovers call, even when the list is empty, as
  // anAppWithoutLeftoversStillGetsItsTrashStep checks.
  std::vector<std::vector<std::string>> trashCalls;
  // removeApps reports these bundles as failures with the reason "refused" instead of counting
  // them removed.
  std::set<std::string> refusedBundles;
  // trashLeftovers reports these paths as vanished: they get no moved entry and no TrashedFile.
  std::set<std::string> vanished;
  // The pins each remover call was given.
  std::vector<AppPins::Pins> pinsGiven;
};

// The identity a fake scan pins for a path: one of its own.
AppPins::Pin fakePin(const std::string& path) { return {{1, 1}, {2, std::hash<std::string>{}(path)}}; }
// The TrashedFile the fake trash reports for a moved path. It is the same {2, hash} pair that
// trashLeftovers reads from the pin's entry, so tests can predict summary.trashedFiles.
TrashedFile trashedAs(const std::string& path) { return {2, std::hash<std::string>{}(path)}; }

// Builds services that touch no disk. Full disk access is always granted, and ownBundleID gives
// none, so no listed app is dropped as the program itself.
ApplicationServices fakeServices(const std::vector<FakeApp>& apps, std::shared_ptr<Removals> removals) {
  ApplicationServices services;
  services.ownBundleID = [] { return std::nullopt; };
  services.hasFullDiskAccess = [](const std::string&) { return true; };
  // Ignores home, folders and exclusions and lists the apps in the given order. That input order
  // is what the stable sorts fall back on for ties.
  services.listApps = [apps](const std::string&, const std::vector<std::string>&, const std::set<std::string>&) {
    std::vector<InstalledApp> listed;
    for (const auto& app : apps) {
      listed.push_back({app.path(), app.name, app.bundleID(), {}, app.lastOpened, false});
      listed.back().remains = app.remains;
      // whyRemains is set only for an app with a remains folder; the others get an empty reason.
      listed.back().whyRemains = app.remains.empty() ? "" : "it holds notes.txt newer than the program, which may be yours";
      listed.back().remainingBytes = app.remainingBytes;
    }
    return listed;
  };
  // sizes is keyed by path and covers both bundles and leftovers. footprints is keyed by bundle
  // identifier, in leftover order.
  std::map<std::string, std::int64_t> sizes;
  std::map<std::string, std::vector<std::string>> footprints;
  for (const auto& app : apps) {
    sizes[app.path()] = app.bundleBytes;
    for (const auto& part : app.leftovers) {
      sizes[part.path] = part.bytes;
      footprints[app.bundleID()].push_back(part.path);
    }
  }
  // Returns the app's leftovers in order, then each launcher not already among them. A launcher
  // that is also a leftover therefore appears only once, at the leftover's place.
  services.footprint = [footprints](const InstalledApp& app, const std::vector<InstalledApp>&, const std::string&, bool) {
    const auto found = footprints.find(app.bundleID);
    auto paths = found == footprints.end() ? std::vector<std::string>{} : found->second;
    for (const auto& launcher : app.launchers)  // as the engine adds them: once
      if (std::find(paths.begin(), paths.end(), launcher) == paths.end()) paths.push_back(launcher);
    return paths;
  };
  // sizes.at throws std::out_of_range for a path not built above. Tests that add paths, such as a
  // desktop entry, wrap measure to answer for them first.
  services.measure = [sizes](const std::string& path) { return sizes.at(path); };
  // No app is a system package here, so every size comes from measure.
  services.installedSize = [](const InstalledApp&) { return std::optional<SystemAppSizes::Package>(); };
  services.pin = [](const std::string&, const std::string& path) { return fakePin(path); };
  // Records the pins and the bundle paths of each call. Every bundle counts as removed unless it
  // is in refusedBundles.
  services.removeApps = [removals](const PathGuard&, const std::vector<InstalledApp>& apps, const AppPins::Pins& pins) {
    std::lock_guard lock(removals->mutex);
    removals->pinsGiven.push_back(pins);
    std::vector<std::string> bundles;
    for (const auto& app : apps) bundles.push_back(app.path);
    removals->bundleCalls.push_back(bundles);
    CleanReport report;
    for (const auto& bundle : bundles) {
      if (removals->refusedBundles.contains(bundle))
        report.failures.push_back({bundle, "refused"});
      else
        ++report.removed;
    }
    return report;
  };
  // Records the paths and pins of each call. Every path not in vanished is moved, and its
  // TrashedFile is taken from its pin's entry; pins.at throws for a moved path the model gave no
  // pin.
  services.trashLeftovers = [removals](const PathGuard&, const std::vector<std::string>& paths,
                                       const AppPins::Pins& pins) {
    std::lock_guard lock(removals->mutex);
    removals->trashCalls.push_back(paths);
    removals->pinsGiven.push_back(pins);
    TrashOutcome outcome;
    for (const auto& path : paths) {
      if (removals->vanished.contains(path)) {
        outcome.vanished.push_back(path);
        continue;
      }
      outcome.moved.push_back(path);
      const auto& pin = pins.at(path).entry;
      outcome.movedFiles.push_back({pin.device, pin.inode});
    }
    return outcome;
  };
  return services;
}

// Keeps the order of the apps given, so tests compare sort orders by name.
std::vector<std::string> namesOf(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> names;
  for (const auto& app : apps) names.push_back(app.name);
  return names;
}

// Midnight n days after the clock's epoch. day(2) is earlier than day(5), and equal days tie.
std::chrono::system_clock::time_point day(int n) { return std::chrono::system_clock::time_point{n * 24h}; }

// A model over fake apps, scanned and ready.
struct ApplicationsFixture {
  // Members are built in declaration order: removals, running, scheduler, then model. The
  // scheduler therefore exists before the model takes it, whatever the initializer list says.
  explicit ApplicationsFixture(std::vector<FakeApp> apps, std::string home = "/home/nobody-here")
      : removals(std::make_shared<Removals>()),
        running(std::make_shared<test::FakeRunningApps>()),
        model(fakeServices(apps, removals), running, std::make_shared<test::FakeThumbnailer>(), scheduler,
              std::move(home)) {
    // Collects every record the model reports, so tests can count runs that freed something.
    model.onRemoved = [this](const CleanupRecord& record) { records.push_back(record); };
  }

  // QTRY_VERIFY keeps the event loop turning until the background scan publishes ready, or the
  // test fails.
  void scan() {
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
  }

  void select(std::set<std::string> paths) { model.setSelection(std::move(paths)); }

  // Runs an uninstall to its end, passing virtual time whenever the run waits on it.
  void uninstall() {
    // uninstall returns at once. The loop below keeps the run moving until the phase leaves
    // removing or 30 seconds pass.
    model.uninstall();
    QDeadlineTimer deadline(30'000);
    while (model.phase() == ApplicationsModel::Phase::removing && !deadline.hasExpired()) {
      // A pending timer means the run is waiting on virtual time (the quit waits), so advance 250
      // ms. Otherwise let the event loop deliver background results.
      if (scheduler.pending() > 0)
        scheduler.advance(250ms);
      else
        QTest::qWait(1);
    }
    // Fails the test if the run did not finish within the deadline.
    QVERIFY(model.phase() == ApplicationsModel::Phase::ready);
  }

  std::shared_ptr<Removals> removals;
  std::shared_ptr<test::FakeRunningApps> running;
  // Declared before model on purpose, so it is constructed first; see the constructor.
  TestScheduler scheduler;
  ApplicationsModel model;
  // Filled by onRemoved, one record per finished run that removed something.
  std::vector<CleanupRecord> records;
};

// The remains folder is left empty and remainingBytes at 0;
// aProgramsFolderThatStayedIsInTheSummary sets them by hand.
FakeApp app(std::string name, std::int64_t bytes, std::vector<AppPart> leftovers = {},
            std::optional<std::chrono::system_clock::time_point> opened = std::nullopt) {
  return {std::move(name), bytes, std::move(leftovers), opened};
}

// One running app that writes into its own folders once asked to quit, and then ends.
class QuitWrites final : public RunningApps {
public:
  // write runs on every quit request, before the instance is told to end.
  explicit QuitWrites(std::function<void()> write) : write(std::move(write)) {}
  void run(const std::string& bundlePath, pid_t pid) { fake.run(bundlePath, pid); }
  std::vector<RunningInstance> instances(const InstalledApp& app) const override { return fake.instances(app); }
  // Runs the write first and then forwards the request. The files change after the scan, while the
  // model is quitting the app.
  void requestQuit(const RunningInstance& instance) const override {
    write();
    fake.requestQuit(instance);
  }
  bool isTerminated(const RunningInstance& instance) const override { return fake.isTerminated(instance); }

private:
  std::function<void()> write;
  test::FakeRunningApps fake;
};

}  // namespace

// Needed so QFETCH and addColumn can carry the app lists of sortOrders_data.
Q_DECLARE_METATYPE(std::vector<FakeApp>)

class ApplicationsModelTest : public QObject {
  Q_OBJECT

private slots:
  // The demo tests switch demo mode on. Turning it off here keeps that from leaking into the next
  // test.
  void init() { Demo::decide(false); }

  // sized has A and C tied at 10. By size it goes B 30, D 20, then A and C in list order; by name
  // it goes A, B, C, D.
  void sortOrders_data() {
    QTest::addColumn<std::vector<FakeApp>>("apps");
    QTest::addColumn<int>("order");
    QTest::addColumn<std::vector<std::string>>("expected");
    const std::vector<FakeApp> sized{app("A", 10), app("B", 30), app("C", 10), app("D", 20)};
    QTest::newRow("size, ties keep list order") << sized << int(ApplicationsModel::Order::size)
                                                << std::vector<std::string>{"B", "D", "A", "C"};
    QTest::newRow("name keeps list order") << sized << int(ApplicationsModel::Order::name)
                                           << std::vector<std::string>{"A", "B", "C", "D"};
    const std::vector<FakeApp> opened{app("A", 1, {}, day(5)), app("B", 1), app("C", 1, {}, day(2)),
                                      app("D", 1, {}, day(5)), app("E", 1)};
    // B and E were never opened and come first, in list order. Then C at day 2, then A and D, tied
    // at day 5, in list order.
    QTest::newRow("last opened: never first, oldest next, ties stable")
        << opened << int(ApplicationsModel::Order::lastOpened) << std::vector<std::string>{"B", "E", "C", "A", "D"};
  }

  // Each row builds a fresh fixture, so orders and choices from one row never reach the next.
  void sortOrders() {
    QFETCH(std::vector<FakeApp>, apps);
    QFETCH(int, order);
    QFETCH(std::vector<std::string>, expected);
    ApplicationsFixture fixture(apps);
    fixture.scan();
    fixture.model.setOrder(ApplicationsModel::Order(order));
    QCOMPARE(namesOf(fixture.model.sortedApps()), expected);
  }

  // Tool's launchers repeat its config folder and add a desktop entry. The parts must hold the
  // config folder once and the entry last, each with its own pin.
  void launchersLeaveWithTheAppOnceAndItsIconIsTheEntrys() {
    auto services = fakeServices({app("Tool", 5, {{"/home/x/.config/Tool", 3}})}, std::make_shared<Removals>());
    const std::string entry = "/home/x/.local/share/applications/tool.desktop";
    const auto list = services.listApps;
    services.listApps = [list, entry](const std::string& home, const std::vector<std::string>& folders,
                                      const std::set<std::string>& excluding) {
      auto apps = list(home, folders, excluding);
      apps[0].launchers = {"/home/x/.config/Tool", entry};
      apps[0].icon = "tool-icon";
      return apps;
    };
    const auto measure = services.measure;
    // sizes has no entry for the desktop path, so measure answers 1 byte for it and defers to the
    // original for everything else.
    services.measure = [measure, entry](const std::string& path) { return path == entry ? 1 : measure(path); };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    QCOMPARE(model.parts().at("/apps/Tool.app"),
             (std::vector<AppPart>{{"/apps/Tool.app", 5, fakePin("/apps/Tool.app")},
                                   {"/home/x/.config/Tool", 3, fakePin("/home/x/.config/Tool")},
                                   {entry, 1, fakePin(entry)}}));
    // The fake thumbnailer keeps what it was asked to draw under "asked". Here that must be the
    // listed icon name, not a path.
    QCOMPARE(model.icons().at("/apps/Tool.app").text("asked"), QStringLiteral("tool-icon"));
  }

  // Settings that only the app's name found are a guess: offered unticked, and unticked again
  // whenever the sheet opens anew. Caches and what the identifier found stay ticked.
  void settingsFoundByNameAloneStartUnticked() {
    const std::string home = "/home/x";
    // Under home, .config/Tool is matched only by the name "Tool". The cache folder and
    // .config/org.example.Tool are expected to stay ticked.
    ApplicationsFixture fixture({app("Tool", 5, {{home + "/.config/Tool", 30}, {home + "/.cache/Tool", 20},
                                                 {home + "/.config/org.example.Tool", 10}}),
                                 app("Other", 1)},
                                home);
    fixture.scan();
    const std::set<std::string> guessed{home + "/.config/Tool"};
    // After the scan, only the name-only settings folder starts unticked.
    QCOMPARE(fixture.model.keptParts(), guessed);
    fixture.select({"/apps/Tool.app"});
    // 5 for the bundle, 20 for the cache and 10 for the identifier folder. The 30 of the unticked
    // settings is left out.
    QCOMPARE(fixture.model.selectedBytes(), std::int64_t{5 + 20 + 10});
    fixture.model.setKeptParts({});
    // Clearing kept parts and then resetting brings the guessed folder back unticked.
    fixture.model.resetKeptParts();
    QCOMPARE(fixture.model.keptParts(), guessed);
    fixture.select({"/apps/Other.app"});
    fixture.uninstall();
    // A finished run resets kept parts to the guesses again, even though Tool was not part of it.
    QCOMPARE(fixture.model.keptParts(), guessed);
  }

  // A folder of the app holding mail or passwords is offered unticked, even when its identifier
  // found it: no reinstall brings them back.
  void foldersHoldingMailOrSecretsStartUnticked() {
    test::TempHome home;
    const std::string mail = home.path(".var/app/org.example.Mail");
    // The app's own folder holds a mail store file, while the helper folder beside it holds only
    // settings.
    home.file(".var/app/org.example.Mail/.thunderbird/p.default/Mail/Local Folders/Inbox.msf", 10);
    home.file(".var/app/org.example.Mail.Helper/config/settings.ini", 10);
    ApplicationsFixture fixture({app("Mail", 5, {{mail, 30}, {mail + ".Helper", 10}})}, home.root());
    fixture.scan();
    // Only the folder holding mail is kept; the helper folder stays ticked.
    QCOMPARE(fixture.model.keptParts(), std::set<std::string>{mail});
  }

  // The system's apps show their package's size, or none: never their desktop entry's.
  void systemAppsShowTheirPackagesSizeOrNone() {
    auto services = fakeServices({}, std::make_shared<Removals>());
    // Both are system packages listed by desktop entry. Only "code" gets a package size, below.
    const InstalledApp sized{"/usr/share/applications/code.desktop", "Code", "code", {}, {}, true, AppKind::systemPackage};
    const InstalledApp unsized{"/usr/share/applications/vim.desktop", "Vim", "vim", {}, {}, true, AppKind::systemPackage};
    services.listApps = [=](const std::string&, const std::vector<std::string>&, const std::set<std::string>&) {
      return std::vector<InstalledApp>{sized, unsized};
    };
    services.installedSize = [](const InstalledApp& app) {
      return app.bundleID == "code" ? std::optional(SystemAppSizes::Package{"dpkg:code", 400'000'000}) : std::nullopt;
    };
    // Every path would measure 4096, so any size other than the package's would show up in the
    // comparisons.
    services.measure = [](const std::string&) -> std::int64_t { return 4096; };
    services.footprint = [](const InstalledApp&, const std::vector<InstalledApp>&, const std::string&, bool) {
      return std::vector<std::string>{"/home/x/.config/Code"};
    };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // One part only, the package size under the entry's path and with no pin. The config folder
    // the footprint offers is not added.
    QCOMPARE(model.parts().at(sized.path), (std::vector<AppPart>{{sized.path, 400'000'000}}));
    QCOMPARE(model.bytes(sized), std::optional<std::int64_t>(400'000'000));
    // Without a package size the app shows none, even though measure would answer 4096.
    QCOMPARE(model.bytes(unsized), std::nullopt);
  }

  // XTerm and UXTerm come in one package: each shows its size, the total counts it once.
  void aPackageSharedByAppsCountsOnceInTheTotal() {
    auto services = fakeServices({app("Tool", 5)}, std::make_shared<Removals>());
    const auto list = services.listApps;
    services.listApps = [list](const std::string& home, const std::vector<std::string>& folders,
                               const std::set<std::string>& excluding) {
      auto apps = list(home, folders, excluding);
      // xterm and uxterm both report the package "dpkg:xterm" of 2000 bytes; vim has its own
      // package of 300.
      for (const char* id : {"debian-xterm", "debian-uxterm", "vim"})
        apps.push_back({std::string("/usr/share/applications/") + id + ".desktop", id, id, {}, {}, true,
                        AppKind::systemPackage});
      return apps;
    };
    services.installedSize = [](const InstalledApp& app) {
      return app.bundleID == "vim" ? SystemAppSizes::Package{"dpkg:vim", 300} : SystemAppSizes::Package{"dpkg:xterm", 2000};
    };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    for (const auto& listed : model.apps())
      if (listed.bundleID == "debian-uxterm") QCOMPARE(model.bytes(listed), std::optional<std::int64_t>(2000));
    // 5 for Tool, 2000 for the shared package counted once, and 300 for vim: 2305.
    QCOMPARE(model.totalBytes(), std::int64_t{5 + 2000 + 300});
  }

  // A program unpacked in the home leaves as its whole folder: measured whole, moved whole.
  void anUnpackedProgramIsMeasuredAndMovedAsItsFolder() {
    auto removals = std::make_shared<Removals>();
    auto services = fakeServices({}, removals);
    // The listed path is the executable inside bin, while folder names the whole unpacked tree.
    InstalledApp tool{"/home/x/opt/tool/bin/tool", "Tool", "tool", {}, {}, false, AppKind::program};
    tool.folder = "/home/x/opt/tool";
    services.listApps = [=](const std::string&, const std::vector<std::string>&, const std::set<std::string>&) {
      return std::vector<InstalledApp>{tool};
    };
    // 50 << 20 is 52,428,800 bytes for the folder; every other path measures 4096.
    services.measure = [](const std::string& path) -> std::int64_t { return path == "/home/x/opt/tool" ? 50 << 20 : 4096; };
    services.footprint = [](const InstalledApp&, const std::vector<InstalledApp>&, const std::string&, bool) {
      return std::vector<std::string>{"/home/x/.cache/tool"};
    };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    QCOMPARE(model.parts().at(tool.path),
             (std::vector<AppPart>{{"/home/x/opt/tool", 50 << 20, fakePin("/home/x/opt/tool")},
                                   {"/home/x/.cache/tool", 4096, fakePin("/home/x/.cache/tool")}}));
    model.setSelection({tool.path});
    model.setKeptParts({"/home/x/opt/tool"});  // the app itself always goes
    // Keeping the folder changes nothing: 52,428,800 + 4096 = 52,432,896.
    QCOMPARE(model.selectedBytes(), std::int64_t{(50 << 20) + 4096});
    model.uninstall();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // The folder goes through removeApps, so only the cache reaches the trash call.
    QCOMPARE(removals->trashCalls, (std::vector<std::vector<std::string>>{{"/home/x/.cache/tool"}}));
    QCOMPARE(model.summary()->trashed, std::int64_t{(50 << 20) + 4096});
    // Everything moves as measured, and the record knows the folder in the Trash, not the
    // program's file inside it: emptying the Trash later does not count the folder again.
    const AppPins::Pins pins{{"/home/x/opt/tool", fakePin("/home/x/opt/tool")},
                             {"/home/x/.cache/tool", fakePin("/home/x/.cache/tool")}};
    // Both remover calls get the same pins: the folder's and the cache's.
    QCOMPARE(removals->pinsGiven, (std::vector<AppPins::Pins>{pins, pins}));
    QCOMPARE(model.summary()->trashedFiles,
             (std::vector<TrashedFile>{trashedAs("/home/x/opt/tool"), trashedAs("/home/x/.cache/tool")}));
  }

  void unmeasuredAppsSortLastAndAddNothing() {
    // Unmeasured's reported size of 0 is never seen before the gate opens, because its measure
    // blocks.
    auto services = fakeServices({app("Small", 5), app("Big", 50), app("Unmeasured", 0)}, std::make_shared<Removals>());
    auto gate = std::make_shared<test::Latch>();
    const auto measure = services.measure;
    services.measure = [measure, gate](const std::string& path) {
      // Holds the scan's measure of Unmeasured's paths until the test opens the gate.
      if (path.find("Unmeasured") != std::string::npos) gate->wait();
      return measure(path);
    };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    model.scan();
    // Small and Big have published parts while Unmeasured is still being measured.
    QTRY_COMPARE(model.parts().size(), size_t{2});
    // Without a size, Unmeasured sorts after the measured apps, which stay largest first.
    QCOMPARE(namesOf(model.sortedApps()), (std::vector<std::string>{"Big", "Small", "Unmeasured"}));
    QVERIFY(!model.bytes(model.apps()[2]).has_value());
    model.setSelection({"/apps/Unmeasured.app", "/apps/Small.app"});
    // Only Small's 5 bytes; the unmeasured app adds nothing to the selection.
    QCOMPARE(model.selectedBytes(), std::int64_t{5});
    gate->open();
    // With the gate open, the last measure completes and the scan ends.
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
  }

  void footprintsAtMostFourInFlight() {
    std::vector<FakeApp> apps;
    // Seven apps, A to G, each with one 0-byte leftover under /lib.
    for (char c = 'A'; c <= 'G'; ++c) apps.push_back(app(std::string(1, c), 1, {{"/lib/" + std::string(1, c), 0}}));
    auto services = fakeServices(apps, std::make_shared<Removals>());
    struct Load {
      // now counts footprints running, most keeps the highest now seen, and started counts calls
      // begun.
      std::atomic<int> now{0}, most{0}, started{0};
      std::map<std::string, test::Latch> gates;
    };
    auto load = std::make_shared<Load>();
    // Every gate is created here, before any worker runs, so the lambda's gates.at only reads the
    // map and never inserts into it.
    for (const auto& a : apps) load->gates[a.bundleID()];
    const auto footprint = services.footprint;
    services.footprint = [footprint, load](const InstalledApp& app, const std::vector<InstalledApp>& listed,
                                           const std::string& h, bool c) {
      const int inFlight = ++load->now;
      ++load->started;
      // Raises most to inFlight unless another thread already set something higher.
      // compare_exchange_weak reloads seen when it fails, so the loop ends once most is at least
      // inFlight.
      for (int seen = load->most; inFlight > seen && !load->most.compare_exchange_weak(seen, inFlight);) {}
      load->gates.at(app.bundleID).wait();
      --load->now;
      return footprint(app, listed, h, c);
    };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/x");
    QSignalSpy partsSpy(&model, &ApplicationsModel::partsChanged);
    model.scan();
    // Four footprints start and block, and no more start while those four wait.
    QTRY_COMPARE(load->started.load(), 4);
    // Opening one gate at a time in list order publishes exactly one more app each time, and lets
    // the next waiting app start.
    for (std::size_t i = 0; i < apps.size(); ++i) {
      QCOMPARE(model.parts().size(), i);
      load->gates.at(apps[i].bundleID()).open();
      QTRY_COMPARE(model.parts().size(), i + 1);
    }
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // The pool never ran more than four footprints at once.
    QCOMPARE(load->most.load(), 4);
    QCOMPARE(partsSpy.count(), int(apps.size()));  // one per app, as each arrives
    const std::vector<AppPart> first{{"/apps/A.app", 1, fakePin("/apps/A.app")}, {"/lib/A", 0, fakePin("/lib/A")}};
    // A's leftover is 0 bytes and is still listed as a part, with its pin.
    QCOMPARE(model.parts().at("/apps/A.app"), first);  // a 0-byte part still counts
  }

  void selectedBytesLeavesKeptPartsButNeverTheBundle() {
    ApplicationsFixture fixture({app("A", 100, {{"/lib/a1", 10}, {"/lib/a2", 20}}), app("B", 1000, {{"/lib/b1", 5}})});
    fixture.scan();
    fixture.select({"/apps/A.app"});
    // 100 for A's bundle plus 10 and 20 for its leftovers.
    QCOMPARE(fixture.model.selectedBytes(), std::int64_t{130});
    fixture.model.setKeptParts({"/lib/a2", "/apps/A.app", "/lib/b1"});
    // Dropping /lib/a2 gives 110. The bundle in the kept set still counts, and /lib/b1 belongs to
    // an unselected app.
    QCOMPARE(fixture.model.selectedBytes(), std::int64_t{110});
    fixture.select({"/apps/A.app", "/apps/B.app", "/apps/Gone.app"});
    // B adds its 1000 but not its kept /lib/b1, and the unknown Gone path adds nothing: 110 +
    // 1000.
    QCOMPARE(fixture.model.selectedBytes(), std::int64_t{1110});
    // B, the larger, comes before A; Gone is not among the selected apps.
    QCOMPARE(namesOf(fixture.model.selectedApps()), (std::vector<std::string>{"B", "A"}));
  }

  void foldersAndGuardFollowTheHome() {
    const std::string real = sys::homeFolder();
    ApplicationsFixture atHome({}, real);
    // At the real home, both the system folder and the home's own Applications folder are scanned.
    QCOMPARE(atHome.model.folders(), (std::vector<std::string>{"/Applications", real + "/Applications"}));
    QCOMPARE(atHome.model.guardian().systemApplications(), PathGuard::normalize("/Applications"));
    test::TempHome other;
    ApplicationsFixture elsewhere({}, other.root());
    // For any other home only its Applications folder is scanned, and the guard treats that folder
    // as the system one.
    QCOMPARE(elsewhere.model.folders(), std::vector<std::string>{other.root() + "/Applications"});
    QCOMPARE(elsewhere.model.guardian().systemApplications(), PathGuard::normalize(other.root() + "/Applications"));
  }

  void theProgramItselfIsNotListed() {
    test::TempHome home;
    for (const auto& [name, id] : std::vector<std::pair<std::string, std::string>>{
             {"Tidra", "org.tidra.Tidra"}, {"Editor", "org.example.Editor"}}) {
      plist_t info = plist_new_dict();
      plist_dict_set_item(info, "CFBundleIdentifier", plist_new_string(id.c_str()));
      home.plist("Applications/" + name + ".app/Contents/Info.plist", info);
    }
    home.file("Library/Caches/org.example.Editor/cache.db", 8192);
    // Live services run the real scan over the temporary home; only ownBundleID is replaced.
    auto services = ApplicationServices::live();
    services.ownBundleID = [] { return std::optional<std::string>("org.tidra.Tidra"); };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, home.root());
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // The bundle matching ownBundleID is left out of the list.
    QCOMPARE(namesOf(model.apps()), std::vector<std::string>{"Editor"});
    const auto& parts = model.parts().at(home.path("Applications/Editor.app"));
    QCOMPARE(parts.size(), size_t{2});
    QCOMPARE(parts[1].path, home.path("Library/Caches/org.example.Editor"));
    // At least the 8192 bytes written; measuring the folder may add more.
    QVERIFY(parts[1].bytes >= 8192);
    // The bundle's icon is drawn by the thumbnailer's "appIcon" path.
    QCOMPARE(test::FakeThumbnailer::madeBy(model.icons().at(parts[0].path)), QString("appIcon"));
  }

  void scanIsIgnoredWhileBusyAndRescanKeepsChoices() {
    ApplicationsFixture fixture({app("A", 1, {{"/lib/a", 1}}), app("B", 2)});
    fixture.scan();
    fixture.select({"/apps/A.app"});
    fixture.model.setKeptParts({"/lib/a"});
    fixture.model.setOrder(ApplicationsModel::Order::name);
    // A rescan at once clears the list, parts and selection. Kept parts and order are left as they
    // were.
    fixture.model.scan();
    QVERIFY(fixture.model.apps().empty() && fixture.model.parts().empty() && fixture.model.selection().empty());
    QSignalSpy phases(&fixture.model, &ApplicationsModel::phaseChanged);
    // Ignored while a scan runs: no phase change is emitted.
    fixture.model.scan();  // while scanning
    QCOMPARE(phases.count(), 0);
    QTRY_VERIFY(fixture.model.phase() == ApplicationsModel::Phase::ready);
    QCOMPARE(fixture.model.keptParts(), std::set<std::string>{"/lib/a"});
    QVERIFY(fixture.model.order() == ApplicationsModel::Order::name);
    // Icons are rebuilt for both apps by the new scan.
    QCOMPARE(fixture.model.icons().size(), size_t{2});
  }

  // An empty list still runs the scan through to ready, with no parts.
  void noAppsEndsReady() {
    ApplicationsFixture fixture({});
    fixture.scan();
    QVERIFY(fixture.model.apps().empty() && fixture.model.parts().empty());
  }

  void orderRawValues() {
    for (auto order : {ApplicationsModel::Order::size, ApplicationsModel::Order::lastOpened,
                       ApplicationsModel::Order::name})
      QVERIFY(ApplicationsModel::orderFrom(ApplicationsModel::rawValue(order)) == order);
    QCOMPARE(ApplicationsModel::rawValue(ApplicationsModel::Order::lastOpened), QString("Last Opened"));
    // Parsing is exact: "size" is not a raw value of any order.
    QVERIFY(!ApplicationsModel::orderFrom("size").has_value());
  }

  void anAppStillOpenAfterTenSecondsStays() {
    ApplicationsFixture fixture({app("Busy", 100, {{"/lib/busy", 1}}), app("Idle", 10, {{"/lib/idle", 1}}),
                     app("Polite", 20)});
    fixture.scan();
    // With true, Busy keeps running through the quit requests, as the failure below shows; Polite
    // ends once asked.
    fixture.running->run("/apps/Busy.app", 41, true);
    fixture.running->run("/apps/Polite.app", 42);
    fixture.select({"/apps/Busy.app", "/apps/Idle.app", "/apps/Polite.app"});
    fixture.model.uninstall();
    // One scheduled wait means the run is polling Busy after asking both running apps to quit.
    QTRY_VERIFY(fixture.scheduler.pending() == 1);
    fixture.scheduler.advance(9750ms);  // 39 waits: still asking
    QVERIFY(fixture.model.phase() == ApplicationsModel::Phase::removing);
    // The run names Busy while it waits on it.
    QCOMPARE(*fixture.model.removingName(), QString("Busy"));
    fixture.uninstall();
    const auto& summary = *fixture.model.summary();
    // Polite (20) before Idle (11), largest first; Busy is left out.
    QCOMPARE(summary.apps, (std::vector<std::string>{"Polite", "Idle"}));
    // Polite 20 + Idle 10 + /lib/idle 1 = 31. Busy's 101 bytes are not counted.
    QCOMPARE(summary.trashed, std::int64_t{31});
    QCOMPARE(summary.failures, (std::vector<CleanReport::Failure>{
                                   {"/apps/Busy.app", "Busy is still open. Quit it, then try again."}}));
    // Only the running apps are asked to quit, in run order; Idle was never running.
    QCOMPARE(fixture.running->quitRequests(), (std::vector<pid_t>{41, 42}));
    QCOMPARE(namesOf(fixture.model.apps()), std::vector<std::string>{"Busy"});
    // Busy stays listed, selected and with its parts, ready for another try.
    QCOMPARE(fixture.model.selection(), std::set<std::string>{"/apps/Busy.app"});
    QVERIFY(fixture.model.parts().contains("/apps/Busy.app"));
    QCOMPARE(fixture.removals->bundleCalls, (std::vector<std::vector<std::string>>{{"/apps/Polite.app", "/apps/Idle.app"}}));
  }

  void severalAppsGoInOneRemoverCallAndOneRecord() {
    // Sizes 1, 3 and 2, so the size order is B, C, A.
    ApplicationsFixture fixture({app("A", 1), app("B", 3), app("C", 2)});
    fixture.scan();
    fixture.select({"/apps/A.app", "/apps/B.app", "/apps/C.app"});
    QSignalSpy names(&fixture.model, &ApplicationsModel::removingNameChanged);
    fixture.uninstall();
    QCOMPARE(fixture.removals->bundleCalls,
             (std::vector<std::vector<std::string>>{{"/apps/B.app", "/apps/C.app", "/apps/A.app"}}));
    QCOMPARE(fixture.records.size(), size_t{1});
    const auto& record = fixture.records[0];
    QCOMPARE(record.source, std::string("Applications"));
    QCOMPARE(record.items, (std::vector<std::string>{"B", "C", "A"}));
    // 1 + 3 + 2 bytes, all bundles with no leftovers.
    QCOMPARE(record.freedBytes, std::int64_t{6});
    QCOMPARE(record.failures, std::int64_t{0});
    QVERIFY(fixture.model.apps().empty());
    // Each name while quitting, the count while the bundles move, each name again, then none.
    QCOMPARE(names.count(), 3 + 1 + 3 + 1);
    QVERIFY(!fixture.model.removingName().has_value());
  }

  void keptAndVanishedLeftoversAreNotCounted() {
    // The kept leftover must not be trashed; the vanished one is trashed but adds nothing.
    ApplicationsFixture fixture({app("A", 100, {{"/lib/keep", 10}, {"/lib/go", 20}, {"/lib/vanished", 40}})});
    fixture.scan();
    fixture.removals->vanished.insert("/lib/vanished");
    fixture.select({"/apps/A.app"});
    fixture.model.setKeptParts({"/lib/keep"});
    fixture.uninstall();
    QCOMPARE(fixture.removals->trashCalls, (std::vector<std::vector<std::string>>{{"/lib/go", "/lib/vanished"}}));
    // 100 + 20. /lib/keep was kept and the 40 of /lib/vanished were never moved.
    QCOMPARE(fixture.model.summary()->trashed, std::int64_t{120});
    QCOMPARE(fixture.records.at(0).freedBytes, std::int64_t{120});
    // The run resets kept parts; with no guessed parts at this fixture home, that leaves none.
    QVERIFY(fixture.model.keptParts().empty());
  }

  // A program that went while its folder stayed is named in the summary with the folder, why,
  // and how much of the program stays there; one whose folder was refused is not.
  void aProgramsFolderThatStayedIsInTheSummary() {
    auto mytool = app("mytool", 7);
    mytool.remains = "/home/u/Tools/mytool-1.2";
    mytool.remainingBytes = 45'000'000;
    auto refused = app("refused", 1);
    refused.remains = "/home/u/Tools/refused";
    ApplicationsFixture fixture({mytool, refused, app("whole", 3)});
    fixture.scan();
    // The refused app's bundle is refused at removal, so its folder must not be reported as
    // stayed.
    fixture.removals->refusedBundles.insert(refused.path());
    fixture.select({mytool.path(), refused.path(), "/apps/whole.app"});
    fixture.uninstall();
    // Only mytool stayed; whole has no remains folder.
    QCOMPARE(fixture.model.summary()->stayed,
             (std::vector<StayedFolder>{
                 {"/home/u/Tools/mytool-1.2", "it holds notes.txt newer than the program, which may be yours", 45'000'000}}));
  }

  void anAppWithoutLeftoversStillGetsItsTrashStep() {
    ApplicationsFixture fixture({app("A", 7)});
    fixture.scan();
    fixture.select({"/apps/A.app"});
    fixture.uninstall();
    // Even with nothing to trash, the fake is called once, with an empty list.
    QCOMPARE(fixture.removals->trashCalls, std::vector<std::vector<std::string>>{{}});
    // The bundle's 7 bytes count as trashed.
    QCOMPARE(fixture.model.summary()->trashed, std::int64_t{7});
  }

  void nothingRemovedMakesNoRecord() {
    ApplicationsFixture fixture({app("A", 1, {{"/lib/a", 1}})});
    fixture.scan();
    // A's only bundle is refused, and its only leftover is kept.
    fixture.removals->refusedBundles.insert("/apps/A.app");
    fixture.select({"/apps/A.app"});
    fixture.model.setKeptParts({"/lib/a"});
    fixture.uninstall();
    QVERIFY(fixture.records.empty());
    QCOMPARE(*fixture.model.summary(),
             (UninstallSummary{{}, 0, {{"/apps/A.app", "refused"}}}));
    // With the bundle refused, the trash step is never called.
    QVERIFY(fixture.removals->trashCalls.empty());
    QVERIFY(fixture.model.keptParts().empty());
    // A stays listed after the failed run.
    QCOMPARE(namesOf(fixture.model.apps()), std::vector<std::string>{"A"});
  }

  void aSecondUninstallWhileOneRunsIsIgnored() {
    ApplicationsFixture fixture({app("A", 1), app("B", 1)});
    fixture.scan();
    fixture.select({"/apps/A.app"});
    // No app is running, so this run needs no virtual time and finishes through the event loop
    // alone.
    fixture.model.uninstall();
    fixture.select({"/apps/B.app"});
    // The second uninstall and the scan below are both ignored while the first run is removing.
    fixture.model.uninstall();
    fixture.model.scan();
    QTRY_VERIFY(fixture.model.phase() == ApplicationsModel::Phase::ready);
    // Only A was removed, in one call, with one record.
    QCOMPARE(fixture.removals->bundleCalls, std::vector<std::vector<std::string>>{{"/apps/A.app"}});
    QCOMPARE(fixture.records.size(), size_t{1});
  }

  void uninstallNeedsASelection() {
    ApplicationsFixture fixture({app("A", 1)});
    fixture.scan();
    // With an empty selection, uninstall leaves the phase at ready and produces no summary.
    fixture.model.uninstall();
    QVERIFY(fixture.model.phase() == ApplicationsModel::Phase::ready);
    QVERIFY(!fixture.model.summary().has_value());
  }

  void demoScanPublishesTheListThenEachFootprint() {
    // Demo mode is switched on before the model is built.
    Demo::decide(true);
    TestScheduler scheduler;
    // Default-built services have empty entries.
    ApplicationServices untouched;  // the demo must call no engine entry
    ApplicationsModel model(untouched, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, "/home/someone");
    // The demo list the model should publish, for the same home and virtual now.
    const auto demo = DemoMac::installedApps("/home/someone", scheduler.now());
    QVERIFY(demo.size() >= 2);
    model.scan();
    // The list is published at 500 ms of virtual time, not before.
    scheduler.advance(499ms);
    QVERIFY(model.apps().empty());
    scheduler.advance(1ms);
    QCOMPARE(model.apps().size(), demo.size());
    // Names are in case-insensitive order.
    QVERIFY(std::is_sorted(model.apps().begin(), model.apps().end(), [](const auto& a, const auto& b) {
      return QString::fromStdString(a.name).compare(QString::fromStdString(b.name), Qt::CaseInsensitive) < 0;
    }));
    // Demo mode reports full disk access without asking the engine.
    QVERIFY(model.hasFullDiskAccess());
    // The icons follow the list, one each turn of the event loop, with no time passing.
    QVERIFY(model.icons().empty());
    QCoreApplication::processEvents();
    QCOMPARE(model.icons().size(), std::size_t{1});
    QTRY_COMPARE(model.icons().size(), demo.size());
    scheduler.advance(40ms);
    // The first footprint arrives 40 ms after the list, and each further one 40 ms after that.
    QCOMPARE(model.parts().size(), size_t{1});
    const auto& first = model.parts().at(demo[0].app.path);
    QCOMPARE(first.size(), demo[0].parts.size());
    QCOMPARE(first[0].path, demo[0].app.path);
    QCOMPARE(first[0].bytes, demo[0].parts[0].bytes);
    scheduler.advance(40ms * int(demo.size() - 1));
    QVERIFY(model.phase() == ApplicationsModel::Phase::ready);
    QCOMPARE(model.parts().size(), demo.size());
  }

  // Through the engine on a fixture home: ~/Applications exchanged for a link to the person's
  // own folder between the sheet and the removal takes nothing of it, and nothing is recorded
  // as uninstalled.
  void aShelfExchangedAfterTheSheetTakesNothing() {
    test::TempHome temp;
    const std::string home = temp.dir("home");
    // The tool file sits in the home's Applications folder and is made executable below, so the
    // live scan lists it.
    temp.text("home/Applications/Tool-1.0.AppImage", std::string("\x7f" "ELF\x02\x01\x01\0AI\x02", 11) + "tool");
    temp.chmod("home/Applications/Tool-1.0.AppImage", 0755);
    // The person's own folder holds a file of the same name and another file. Both must survive.
    temp.text("home/Documents/important/Tool-1.0.AppImage", "mine");
    temp.text("home/Documents/important/swp", "mine");
    auto services = ApplicationServices::live();
    services.ownBundleID = [] { return std::nullopt; };
    TestScheduler scheduler;
    ApplicationsModel model(services, std::make_shared<test::FakeRunningApps>(),
                            std::make_shared<test::FakeThumbnailer>(), scheduler, home);
    std::vector<CleanupRecord> records;
    model.onRemoved = [&](const CleanupRecord& record) { records.push_back(record); };
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    const std::string tool = home + "/Applications/Tool-1.0.AppImage";
    QCOMPARE(namesOf(model.apps()), std::vector<std::string>{"Tool"});
    model.setSelection({tool});
    // After the selection, the scanned folder is renamed and a link to the person's folder takes
    // its name.
    QVERIFY(::rename((home + "/Applications").c_str(), (home + "/Shelf").c_str()) == 0);
    QVERIFY(::symlink((home + "/Documents/important").c_str(), (home + "/Applications").c_str()) == 0);
    model.uninstall();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // The live engine refuses the path with this reason instead of following the link.
    QCOMPARE(model.summary()->failures, (std::vector<CleanReport::Failure>{{tool, "has changed since the scan"}}));
    QVERIFY(model.summary()->apps.empty());
    QVERIFY(records.empty());
    QCOMPARE(namesOf(model.apps()), std::vector<std::string>{"Tool"});
    QVERIFY(QFile::exists(QString::fromStdString(home + "/Documents/important/Tool-1.0.AppImage")));
    QVERIFY(QFile::exists(QString::fromStdString(home + "/Documents/important/swp")));
    // Nothing was moved, so no Trash files folder was ever created in this home.
    QVERIFY(!QFile::exists(QString::fromStdString(home + "/.local/share/Trash/files")));
    // Refused as changed: unselected, and out of reach until the next scan, as a retry would
    // only fail the same way.
    QCOMPARE(model.changedSinceScan(), std::set<std::string>{tool});
    QVERIFY(model.selection().empty());
    // Selecting the refused path again does nothing until a new scan.
    model.setSelection({tool});
    QVERIFY(model.selection().empty());
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // A fresh scan clears the set of changed paths.
    QVERIFY(model.changedSinceScan().empty());
  }

  // An app asked to quit writes its settings as it goes: that leaves with it. The same write
  // by anyone else while the app was not running keeps the folder, as the sheet never showed it.
  void whatAnAppWritesAsItQuitsLeavesWithIt_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("leaves");
    // The app is running, so its quit request writes the settings; the folder must then leave.
    QTest::newRow("written by the app as it quits") << true << true;
    // The test writes the same file before the run, with the app not running; the folder then
    // stays and a failure is reported.
    QTest::newRow("written while it was not running") << false << false;
  }

  void whatAnAppWritesAsItQuitsLeavesWithIt() {
    QFETCH(bool, running);
    QFETCH(bool, leaves);
    test::TempHome temp;
    const std::string home = temp.dir("home");
    temp.text("home/Applications/Tool-1.0.AppImage", std::string("\x7f" "ELF\x02\x01\x01\0AI\x02", 11) + "tool");
    temp.chmod("home/Applications/Tool-1.0.AppImage", 0755);
    // The settings folder exists before the scan, so it becomes one of Tool's parts.
    temp.text("home/.config/Tool/settings.json", "{}");
    auto services = ApplicationServices::live();
    services.ownBundleID = [] { return std::nullopt; };
    // Captures temp by reference. temp outlives apps and the model, since all three are locals of
    // this test.
    const auto apps = std::make_shared<QuitWrites>([&] { temp.text("home/.config/Tool/settings.json", "{\"width\": 800}"); });
    TestScheduler scheduler;
    ApplicationsModel model(services, apps, std::make_shared<test::FakeThumbnailer>(), scheduler, home);
    model.scan();
    QTRY_VERIFY(model.phase() == ApplicationsModel::Phase::ready);
    const std::string tool = home + "/Applications/Tool-1.0.AppImage";
    const std::string settings = home + "/.config/Tool";
    const auto& parts = model.parts().at(tool);
    // The scan found the settings folder as a part of Tool.
    QVERIFY(std::any_of(parts.begin(), parts.end(), [&](const AppPart& part) { return part.path == settings; }));
    if (running) apps->run(tool, 4242);
    else temp.text("home/.config/Tool/settings.json", "{\"width\": 640}");
    model.setSelection({tool});
    // Nothing kept, so the settings folder is meant to leave with the app.
    model.setKeptParts({});
    model.uninstall();
    QDeadlineTimer deadline(30'000);
    while (model.phase() == ApplicationsModel::Phase::removing && !deadline.hasExpired())
      scheduler.pending() > 0 ? scheduler.advance(250ms) : QTest::qWait(1);
    QVERIFY(model.phase() == ApplicationsModel::Phase::ready);
    // Tool itself is removed in both rows; only the settings folder differs.
    QCOMPARE(model.summary()->apps, std::vector<std::string>{"Tool"});
    QCOMPARE(QFile::exists(QString::fromStdString(settings)), !leaves);
    QCOMPARE(model.summary()->failures.empty(), leaves);
  }

  // A removal elsewhere takes an app's cache folder: while the uninstall sheet is open its
  // figures stay as confirmed; once it closes, the part leaves the app, which stays listed.
  void aPartTakenElsewhereLeavesOnceTheSheetCloses() {
    test::TempHome home;
    const auto cache = home.path(".cache/notely");
    // One app with a 1,000-byte bundle and a 6,000-byte cache folder under the temporary home.
    const auto notely = app("Notely", 1'000, {{cache, 6'000}});
    ApplicationsFixture fixture({notely}, home.root());
    fixture.scan();
    const auto app = notely.path();
    const auto partsOf = [&] {
      std::vector<std::string> paths;
      for (const auto& part : fixture.model.parts().at(app)) paths.push_back(part.path);
      return paths;
    };
    // While confirming, a remeasure naming the cache in its second set must not change the parts
    // shown.
    fixture.model.setConfirming(true);
    fixture.model.remeasure({{}, {cache}});
    test::settlePools();
    QCOMPARE(partsOf(), (std::vector<std::string>{app, cache}));
    fixture.model.setConfirming(false);
    // Once confirming ends, the cache leaves Tool's parts without another remeasure.
    QTRY_COMPARE(partsOf(), std::vector<std::string>{app});
    QCOMPARE(namesOf(fixture.model.apps()), std::vector<std::string>{"Notely"});
    // Notely stays listed, now with only its bundle's 1,000 bytes.
    QCOMPARE(*fixture.model.bytes(fixture.model.apps().front()), std::int64_t{1'000});
  }

  void demoUninstallTouchesNothing() {
    ApplicationsFixture fixture({app("A", 100, {{"/lib/a", 10}, {"/lib/b", 1}}), app("B", 5)});
    fixture.scan();
    // Demo mode is switched on after a real scan, so the list comes from the fakes.
    Demo::decide(true);
    // A runs with true and stays open, yet demo mode asks nothing of it.
    fixture.running->run("/apps/A.app", 50, true);
    fixture.select({"/apps/A.app", "/apps/B.app"});
    fixture.model.setKeptParts({"/lib/b"});
    fixture.model.uninstall();
    // A leaves at 400 ms, B 400 ms later.
    fixture.scheduler.advance(399ms);
    QVERIFY(fixture.model.apps().size() == 2);
    fixture.scheduler.advance(1ms);
    QCOMPARE(namesOf(fixture.model.apps()), std::vector<std::string>{"B"});
    fixture.scheduler.advance(400ms);
    QVERIFY(fixture.model.phase() == ApplicationsModel::Phase::ready);
    // A 100 + /lib/a 10 + B 5 = 115. /lib/b was kept.
    QCOMPARE(*fixture.model.summary(), (UninstallSummary{{"A", "B"}, 115, {}}));
    // No engine call and no quit request was made.
    QVERIFY(fixture.removals->bundleCalls.empty() && fixture.removals->trashCalls.empty());
    QVERIFY(fixture.running->quitRequests().empty());
    QCOMPARE(fixture.records.size(), size_t{1});
    // The demo record is dated at the scheduler's virtual now.
    QCOMPARE(fixture.records[0].date, fixture.scheduler.now());
  }
};

TIDRA_TEST_MAIN(ApplicationsModelTest)
#include "ApplicationsModelTest.moc"
