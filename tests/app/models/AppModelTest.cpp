/*
 * Checks AppModel against fakes: the values a new model starts with, that every path comes from
 * the home it is given, that disk refreshes and setters signal only on a real change, that cleanup
 * records pass through the history file, and that tab and section raw values convert both ways.
 * Each test builds its model either with FakeModel or by hand from fake cleanup services and a
 * TempHome. init turns demo mode off before every test, so no test depends on what an earlier one
 * decided.
 */
#include "support/TestMain.h"
#include "AppModelFakes.h"

#include "Demo.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace tidra;
using namespace tidra::test;

namespace {

// A "Large Files" record at one fixed time, so records built apart compare equal field by field.
CleanupRecord someRecord(std::int64_t freed, std::vector<std::string> items) {
  return {std::chrono::system_clock::time_point{std::chrono::seconds{1'700'000'000}}, "Large Files", freed,
          std::move(items), 0};
}

}  // namespace

class AppModelTest : public QObject {
  Q_OBJECT

private slots:
  void init() { Demo::decide(false); }

  // The fake history already holds one record, so records() matching it shows the history is read
  // while the model is built, whereas disk() stays empty until refreshDisk.
  void newModelStartsFromInitialValues() {
    FakeModel fake;
    fake.disk->history = {someRecord(5, {"old"})};
    const auto& model = fake.make();
    QCOMPARE(model.section(), std::optional<AppModel::Section>(AppModel::Section::overview));
    QCOMPARE(model.performanceTab(), AppModel::PerformanceTab::apps);
    QVERIFY(!model.isConfirmingClean());
    QVERIFY(!model.disk() && !model.memory());
    QVERIFY(model.processes().empty() && model.developerTools().empty() && model.startupItems().empty());
    QVERIFY(model.icons().isEmpty() && model.demoGone().empty());
    QCOMPARE(model.cleanupPhase(), AppModel::CleanupPhase::idle);
    QVERIFY(model.items().empty() && model.sizes().empty() && model.selection().empty());
    QVERIFY(!model.cleanSummary() && !model.cleaningTitle());
    QVERIFY(model.hasFullDiskAccess());
    QVERIFY(model.dockerStatus() == DockerStatus{DockerStatus::NotInstalled{}});
    QCOMPARE(model.largeFilePhase(), AppModel::SearchPhase::idle);
    QVERIFY(model.largeFiles().empty() && model.trashFailures().empty());
    QCOMPARE(model.filesExamined(), 0);
    // The default threshold is 500'000'000 bytes.
    QCOMPARE(model.largeFileThreshold(), std::int64_t{500'000'000});
    QCOMPARE(model.records(), fake.disk->history);
    QVERIFY(!model.isRemoving());
  }

  void everythingWorksOnTheGivenHome() {
    TempHome home;
    FakeModel fake;
    std::string askedFolder;
    auto services = fakeCleanup(fake.disk);
    // Replaces the disk service to capture which folder the model asks about, always answering 100
    // and 40.
    services.disk = [&](const std::string& folder) {
      askedFolder = folder;
      return std::optional<DiskUsage>(DiskUsage{100, 40});
    };
    AppModel model(quietEnvironment(home.root()), AppServices{services, {}, {}, quietProjects(), {}}, fakeDesktop(), fake.scheduler);
    QCOMPARE(model.history().file, home.root() + "/.local/share/Tidra/history.json");
    QCOMPARE(model.guardian().home(), home.root());
    QVERIFY(askedFolder.empty());  // building reads no disk figures
    // Only an explicit refresh reads the figures, and it asks about the home root.
    model.refreshDisk();
    QCOMPARE(askedFolder, home.root());
    QVERIFY(model.disk() == DiskUsage(100, 40));
  }

  // Two refreshes with equal figures give one signal; the change to no figures gives the second,
  // so two in all.
  void refreshDiskNotifiesOnlyOnChange() {
    FakeModel fake;
    auto& model = fake.make();
    QSignalSpy changes(&model, &AppModel::diskChanged);
    model.refreshDisk();
    model.refreshDisk();
    fake.disk->disk = std::nullopt;  // an unreadable volume shows no figures
    model.refreshDisk();
    QCOMPARE(changes.count(), 2);
    QVERIFY(!model.disk());
  }

  // Outside demo mode the history file decides what `records` shows; the disk stays as it was.
  void recordGoesThroughTheHistoryFile() {
    TempHome home;
    FakeModel fake;
    auto services = fakeCleanup(fake.disk);
    // The live load and damage check read the real history.json under the TempHome; appendHistory
    // is wrapped only to count calls.
    const auto live = CleanupServices::live();
    services.loadHistory = live.loadHistory;
    services.historyDamaged = live.historyDamaged;
    int appends = 0;
    services.appendHistory = [&](const CleanupHistory& history, const CleanupRecord& record) {
      ++appends;
      return live.appendHistory(history, record);
    };
    AppModel model(quietEnvironment(home.root()), AppServices{services, {}, {}, quietProjects(), {}}, fakeDesktop(), fake.scheduler);
    model.refreshDisk();
    QSignalSpy diskChanges(&model, &AppModel::diskChanged);
    QSignalSpy recordChanges(&model, &AppModel::recordsChanged);

    // A record that freed nothing but names an item is still kept, so two records end up in the
    // file.
    model.record(someRecord(4000, {"movie.mov"}), true);
    model.record(someRecord(0, {"uninstalled.app"}), false);
    QCOMPARE(model.records(), CleanupHistory(home.root()).load());
    QCOMPARE(model.records().size(), size_t{2});
    QCOMPARE(recordChanges.count(), 2);

    // The model asks; the history keeps no record of nothing.
    model.record(someRecord(0, {}), true);
    QCOMPARE(appends, 3);
    QCOMPARE(model.records().size(), size_t{2});
    QCOMPARE(recordChanges.count(), 2);
    QCOMPARE(diskChanges.count(), 0);
  }

  // Screens write these; an equal value must not redraw them.
  void settersSkipEqualValues() {
    FakeModel fake;
    auto& model = fake.make();
    // Each case pairs a change signal with a write that is run twice; only the first write may
    // signal. The cases share one model and run in order, so each value must differ from what the
    // case before it left, e.g. "no section" follows "section".
    struct Case {
      const char* name;
      void (AppModel::*changed)();
      std::function<void()> write;
    };
    const std::vector<Case> cases{
        {"section", &AppModel::sectionChanged, [&] { model.setSection(AppModel::Section::cleanup); }},
        {"no section", &AppModel::sectionChanged, [&] { model.setSection(std::nullopt); }},
        {"tab", &AppModel::performanceTabChanged, [&] { model.setPerformanceTab(AppModel::PerformanceTab::startup); }},
        {"confirming", &AppModel::isConfirmingCleanChanged, [&] { model.setConfirmingClean(true); }},
        {"selection", &AppModel::selectionChanged, [&] { model.setSelection({"a"}); }},
        {"threshold", &AppModel::largeFileThresholdChanged, [&] { model.setLargeFileThreshold(100'000'000); }},
        {"failures", &AppModel::trashFailuresChanged, [&] { model.setTrashFailures({{"/x", "why"}}); }},
        {"gone", &AppModel::demoGoneChanged, [&] { model.setDemoGone({42}); }},
    };
    for (const auto& c : cases) {
      QSignalSpy spy(&model, c.changed);
      c.write();
      c.write();
      QVERIFY2(spy.count() == 1, c.name);
    }
  }

  void rawValues() {
    // Raw values are display names: "Developer Tools" converts back, but the lower-case "apps" is
    // refused.
    QCOMPARE(AppModel::rawValue(AppModel::PerformanceTab::developerTools), QStringLiteral("Developer Tools"));
    for (const auto tab : AppModel::allPerformanceTabs())
      QCOMPARE(AppModel::performanceTabFromRawValue(AppModel::rawValue(tab)), std::optional(tab));
    QVERIFY(!AppModel::performanceTabFromRawValue("apps"));
    // Section names are matched case-sensitively: "largeFiles" converts, "LargeFiles" does not.
    QCOMPARE(sectionFromRawValue("largeFiles"), std::optional(AppModel::Section::largeFiles));
    QVERIFY(!sectionFromRawValue("LargeFiles"));
  }
};

TIDRA_TEST_MAIN(AppModelTest)
#include "AppModelTest.moc"
