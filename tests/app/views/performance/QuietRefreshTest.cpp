#include "support/Latch.h"
#include "support/PaintRecorder.h"
#include "support/TestMain.h"
#include "../../models/PerformanceFakes.h"

#include "Demo.h"
#include "platform/FileRevealer.h"
#include "views/design/KeyedRowList.h"
#include "views/design/MeterBar.h"
#include "views/design/Spring.h"
#include "views/design/StyledLabel.h"
#include "views/design/Theme.h"
#include "views/performance/PerformanceTexts.h"
#include "views/performance/ListScroll.h"
#include "views/performance/PerformanceView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QPointer>
#include <QTest>

#include <algorithm>

using namespace tidra;
using namespace tidra::test;
using namespace std::chrono_literals;
namespace T = tidra::PerformanceTexts;

namespace quiet {

class NoRevealer : public FileRevealer {
public:
  void reveal(const std::string&) override {}
};

ProcessGroup group(const std::string& name, std::int64_t memory, double cpu) {
  auto made = someGroup(name, {static_cast<pid_t>(40'000 + memory % 1000)});
  made.memoryBytes = memory;
  made.cpuPercent = cpu;
  return made;
}

// The Performance screen over the fake machine, moved on one refresh pass at a time.
struct Screen {
  PerformanceModel fake;
  NoRevealer revealer;
  std::unique_ptr<performance::PerformanceView> view;

  Screen(std::vector<ProcessGroup> groups, std::vector<DeveloperTool> tools = {}) {
    fake.machine->sample.groups = std::move(groups);
    fake.machine->tools = std::move(tools);
    view = std::make_unique<performance::PerformanceView>(fake.make(), fake.scheduler, revealer);
    view->resize(980, 660);
  }
  AppModel& model() { return *fake.model; }
  KeyedRowList* rows(const char* name) const { return view->findChild<KeyedRowList*>(name); }
  // Shows the screen and waits for its first pass to be on the rows.
  bool show(const char* rowsName, int count) {
    view->show();
    return QTest::qWaitForWindowExposed(view.get()) &&
           QTest::qWaitFor([&] { return rows(rowsName) && rows(rowsName)->keys().size() == count; });
  }
  // The next pass of the refresh loop over what the machine holds by then, drawn: the first
  // whose sample is taken after this call. A pass under way may still look up its tools after
  // the call, over an older sample.
  bool nextPass() {
    const int samples = fake.machine->count("sample");
    const bool sampled =
        QTest::qWaitFor([&] { return fake.machine->count("sample") > samples || (fake.scheduler.advance(3s), false); });
    // The tools are read on a worker after the sample and reach the model after that; on a busy
    // machine, well after.
    const bool passed =
        sampled && QTest::qWaitFor([&] { return fake.machine->count("tools") >= fake.machine->count("sample"); });
    const bool landed = passed && QTest::qWaitFor([&] { return model().developerTools() == machineTools(); });
    PaintRecorder::settle();
    return landed;
  }
  std::vector<DeveloperTool> machineTools() {
    std::lock_guard lock(fake.machine->mutex);
    return fake.machine->tools;
  }
  template <class Change>
  void change(Change change) {
    std::lock_guard lock(fake.machine->mutex);
    change(*fake.machine);
  }
};

// Counts the events of one type that the objects it watches receive.
class EventCounter : public QObject {
public:
  explicit EventCounter(QEvent::Type type) : type(type) {}
  int count = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type) ++count;
    return false;
  }

private:
  QEvent::Type type;
};

MemorySnapshot memoryOf(double appGB) {
  constexpr double gb = 1024.0 * 1024 * 1024;
  MemorySnapshot memory;
  memory.total = std::int64_t(16 * gb);
  memory.app = std::int64_t(appGB * gb);
  memory.wired = std::int64_t(1.5 * gb);
  memory.cached = std::int64_t((8 - appGB) * gb);
  memory.freePercent = 40;
  return memory;
}

QImage iconImage(QWidget* row) { return row->findChild<QLabel*>("processIcon")->pixmap().toImage(); }

// A meter on screen with motion on, as people run it; the setting is put back afterwards.
struct MovingMeter {
  MovingMeter() {
    meter.setFixedWidth(100);
    meter.show();
  }
  ~MovingMeter() { qputenv("TIDRA_REDUCE_MOTION", reduced); }

  // Set before the meter is made, and given back the setting it replaced.
  static QByteArray motionOn() {
    const QByteArray old = qgetenv("TIDRA_REDUCE_MOTION");
    qputenv("TIDRA_REDUCE_MOTION", "0");
    return old;
  }

  // Until the move under way has ended, however long a loaded machine takes to draw it.
  bool still() const {
    const auto* spring = meter.findChild<Spring*>();
    return spring && QTest::qWaitFor([&] { return !spring->isRunning(); }, 10'000);
  }

  const QByteArray reduced = motionOn();
  MeterBar meter{0.5, {Theme::Role::green}};
};

}  // namespace quiet

using namespace quiet;

class QuietRefreshTest : public QObject {
  Q_OBJECT

private slots:
  void init() {
    Demo::decide(false);
    Theme::apply(Theme::Scheme::light);
  }
  void cleanupTestCase() { Theme::apply(Theme::Scheme::light); }

  // Passes that bring nothing new, or nothing this tab shows, redraw nothing of the screen.
  void aPassThatChangesNothingShownRepaintsNothing() {
    Screen screen({group("Editor", 500'000'000, 2), group("Browser", 300'000'000, 1), group("Chat", 90'000'000, 0)},
                  {someTool("1", DeveloperTool::Kind::buildDaemon, 0, {1000})});
    QVERIFY(screen.show("processRows", 3));
    PaintRecorder recorder(screen.view.get());
    recorder.settleAndReset();
    QVERIFY(screen.nextPass());
    QCOMPARE(recorder.paintsWithin(screen.view.get()), 0);
    screen.change([](RecordedMachine& machine) { machine.tools[0].pids = {1000, 1001}; });
    QVERIFY(screen.nextPass());
    QCOMPARE(recorder.paintsWithin(screen.view.get()), 0);
  }

  // A reading is drawn once: its memory figures wait for its processes, however long the
  // sampling takes, and the window is drawn once for both.
  void aReadingIsDrawnInOnePass() {
    Screen screen({group("Editor", 500'000'000, 2)});
    screen.change([](RecordedMachine& machine) { machine.memory = memoryOf(4.2); });
    QVERIFY(screen.show("processRows", 1));
    QVERIFY(screen.nextPass());
    auto* headline = screen.view->findChild<StyledLabel*>("memoryHeadline");
    auto* cpu = screen.rows("processRows")->row("Editor")->findChild<StyledLabel*>("processCpu");
    const QString before = headline->text();
    auto gate = std::make_shared<Latch>();
    // A failed check must not leave the sampling stuck for the rest of the run.
    const auto opened = qScopeGuard([gate] { gate->open(); });
    screen.change([&](RecordedMachine& machine) {
      machine.memory = memoryOf(4.3);
      machine.sample.groups[0].cpuPercent = 37.5;
      machine.sampleGate = gate;
    });
    EventCounter passes(QEvent::UpdateRequest);
    screen.view->installEventFilter(&passes);
    const int samples = screen.fake.machine->count("sample");
    screen.fake.scheduler.advance(3s);
    QVERIFY(QTest::qWaitFor([&] { return screen.fake.machine->count("sample") > samples; }));
    PaintRecorder::settle();
    QCOMPARE(headline->text(), before);
    QCOMPARE(passes.count, 0);
    gate->open();
    QVERIFY(QTest::qWaitFor([&] { return cpu->text() == T::cpuText(37.5); }));
    PaintRecorder::settle();
    QCOMPARE(headline->text(), T::usedOfTotal(memoryOf(4.3)));
    QCOMPARE(passes.count, 1);
    screen.view->removeEventFilter(&passes);
  }

  // New figures of one program change its row, in place; the other rows are not redrawn.
  void rowsAreUpdatedInPlace() {
    Screen screen({group("Editor", 500'000'000, 2), group("Browser", 300'000'000, 1)});
    QVERIFY(screen.show("processRows", 2));
    auto* rows = screen.rows("processRows");
    QWidget* editor = rows->row("Editor");
    QWidget* browser = rows->row("Browser");
    PaintRecorder recorder(screen.view.get());
    recorder.settleAndReset();
    screen.change([](RecordedMachine& machine) { machine.sample.groups[1].cpuPercent = 37.5; });
    QVERIFY(screen.nextPass());
    QCOMPARE(rows->row("Editor"), editor);
    QCOMPARE(rows->row("Browser"), browser);
    auto* cpu = browser->findChild<StyledLabel*>("processCpu");
    QCOMPARE(cpu->text(), T::cpuText(37.5));
    QVERIFY(recorder.paints(cpu) > 0);
    QCOMPARE(recorder.paintsWithin(editor), 0);
  }

  // Two rows trade places: they are drawn again where they land, the row above them is not.
  void rowsThatTradePlacesLeaveTheOthersAlone() {
    Screen screen({group("Editor", 500'000'000, 2), group("Browser", 300'000'000, 1), group("Chat", 200'000'000, 0)});
    QVERIFY(screen.show("processRows", 3));
    auto* rows = screen.rows("processRows");
    PaintRecorder recorder(screen.view.get());
    recorder.settleAndReset();
    screen.change([](RecordedMachine& machine) {
      auto& groups = machine.sample.groups;
      std::swap(groups[1].memoryBytes, groups[2].memoryBytes);
      std::swap(groups[1], groups[2]);
    });
    QVERIFY(screen.nextPass());
    QCOMPARE(rows->keys(), (QStringList{"Editor", "Chat", "Browser"}));
    QVERIFY(recorder.paintsWithin(rows->row("Chat")) > 0);
    QCOMPARE(recorder.paintsWithin(rows->row("Editor")), 0);
  }

  // A program that comes at the list's end in place of one that went redraws no row above it,
  // nor anything of the rows in sight: the list's end does not move for a row made.
  void aRowComingAtTheEndRedrawsNoneAbove() {
    std::vector<ProcessGroup> groups;
    for (int i = 0; i < 30; ++i) groups.push_back(group("App " + std::to_string(i), 900'000'000 - i * 10'000'001, 1));
    Screen screen(groups);
    QVERIFY(screen.show("processRows", 30));
    auto* rows = screen.rows("processRows");
    const QStringList before = rows->keys();
    PaintRecorder recorder(screen.view.get());
    recorder.settleAndReset();
    screen.change([](RecordedMachine& machine) { machine.sample.groups.back() = group("Newcomer", 550'000'000, 0); });
    QVERIFY(screen.nextPass());
    QCOMPARE(rows->keys().back(), QStringLiteral("Newcomer"));
    for (const QString& key : before.mid(0, 29)) QCOMPARE(recorder.paintsWithin(rows->row(key)), 0);
  }

  // A program that comes in place of one that went takes over its row, drawn as a row made for it.
  void aDepartingRowServesTheNewcomer() {
    Screen screen({group("Editor", 500'000'000, 2), group("Chat", 200'000'000, 0)});
    QVERIFY(screen.show("processRows", 2));
    auto* rows = screen.rows("processRows");
    QPointer<QWidget> chat = rows->row("Chat");
    screen.change([](RecordedMachine& machine) { machine.sample.groups.back() = group("Newcomer", 150'000'000, 1); });
    QVERIFY(screen.nextPass());
    QCOMPARE(rows->keys(), (QStringList{"Editor", "Newcomer"}));
    QCOMPARE(rows->row("Newcomer"), chat.data());
    Screen fresh({group("Editor", 500'000'000, 2), group("Newcomer", 150'000'000, 1)});
    QVERIFY(fresh.show("processRows", 2));
    PaintRecorder::settle();
    QCOMPARE(chat->grab().toImage(), fresh.rows("processRows")->row("Newcomer")->grab().toImage());
    QCOMPARE(chat->toolTip(), fresh.rows("processRows")->row("Newcomer")->toolTip());
  }

  void toolRowsAreUpdatedInPlace() {
    const auto daemon = [](const std::string& id, double cpu) {
      auto tool = someTool(id, DeveloperTool::Kind::buildDaemon, cpu, {1000});
      tool.memoryBytes = 200'000'000;
      return tool;
    };
    Screen screen({}, {daemon("1", 5), daemon("2", 0)});
    screen.model().setPerformanceTab(AppModel::PerformanceTab::developerTools);
    QVERIFY(screen.show("toolRows", 2));
    auto* rows = screen.rows("toolRows");
    const QStringList keys = rows->keys();
    QWidget* busy = rows->row(keys[0]);
    QWidget* idle = rows->row(keys[1]);
    PaintRecorder recorder(screen.view.get());
    recorder.settleAndReset();
    screen.change([&](RecordedMachine& machine) { machine.tools[0] = daemon("1", 40); });
    QVERIFY(screen.nextPass());
    QCOMPARE(rows->keys(), keys);
    QCOMPARE(rows->row(keys[0]), busy);
    QCOMPARE(rows->row(keys[1]), idle);
    QVERIFY(!busy->findChildren<StyledLabel*>().isEmpty());
    bool shown = false;
    for (auto* label : busy->findChildren<StyledLabel*>()) shown = shown || label->text() == T::toolCpu(daemon("1", 40));
    QVERIFY(shown);
    QCOMPARE(recorder.paintsWithin(idle), 0);
  }

  // A program without a picture of its own shows the stand-in in the appearance of the moment,
  // without waiting for new figures.
  void rowsFollowALiveAppearanceSwitch() {
    Screen screen({group("Editor", 500'000'000, 2)});
    QVERIFY(screen.show("processRows", 1));
    QWidget* row = screen.rows("processRows")->row("Editor");
    const QImage light = iconImage(row);
    Theme::apply(Theme::Scheme::dark);
    PaintRecorder::settle();
    QVERIFY(iconImage(row) != light);
    Screen fresh({group("Editor", 500'000'000, 2)});
    QVERIFY(fresh.show("processRows", 1));
    QCOMPARE(iconImage(row), iconImage(fresh.rows("processRows")->row("Editor")));
  }

  // New memory figures redraw their labels without laying the window out again, until a figure
  // needs more room than any before it.
  void newMemoryFiguresLayNothingOut() {
    Screen screen({group("Editor", 500'000'000, 2)});
    screen.change([](RecordedMachine& machine) { machine.memory = memoryOf(4.2); });
    QVERIFY(screen.show("processRows", 1));
    auto* headline = screen.view->findChild<StyledLabel*>("memoryHeadline");
    QVERIFY(headline);
    QVERIFY(screen.nextPass());
    EventCounter layouts(QEvent::LayoutRequest);
    qApp->installEventFilter(&layouts);
    screen.change([](RecordedMachine& machine) { machine.memory = memoryOf(4.3); });
    QVERIFY(screen.nextPass());
    QCOMPARE(headline->text(), T::usedOfTotal(memoryOf(4.3)));
    QCOMPARE(layouts.count, 0);
    screen.change([](RecordedMachine& machine) { machine.memory = memoryOf(4.1); });
    QVERIFY(screen.nextPass());
    QCOMPARE(layouts.count, 0);
    const int width = headline->width();
    screen.change([](RecordedMachine& machine) {
      machine.memory = memoryOf(4.1);
      machine.memory.total = 123'456'789'012'345;  // "123.46 TB": more digits than any before
    });
    QVERIFY(screen.nextPass());
    QVERIFY(layouts.count > 0);
    QVERIFY(headline->width() > width);
    qApp->removeEventFilter(&layouts);
  }

  // A row that comes, goes or grows moves only the rows below it, and resizes none of the others,
  // not even for a moment.
  void listRowsKeepTheirSizeAsRowsComeGoAndGrow() {
    auto* list = new KeyedRowList([](const QString& id) {
      auto* row = new QWidget;
      auto* column = new QVBoxLayout(row);
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(new QLabel(id));
      auto* more = new QLabel(QStringLiteral("more"));
      more->setObjectName(QStringLiteral("more"));
      more->hide();
      column->addWidget(more);
      return row;
    });
    std::unique_ptr<QScrollArea> scroll(performance::wrapInScroll(list));
    scroll->resize(200, 100);
    list->setKeys({"a", "b", "c", "d", "e", "f"});
    scroll->show();
    QVERIFY(QTest::qWaitForWindowExposed(scroll.get()));
    QCoreApplication::sendPostedEvents();
    EventCounter resizes(QEvent::Resize);
    const auto watchAllBut = [&](const QString& changing) {
      resizes.count = 0;
      for (const QString& key : list->keys()) {
        if (key != changing) list->row(key)->installEventFilter(&resizes);
        else list->row(key)->removeEventFilter(&resizes);
      }
    };
    for (const QStringList& keys : {QStringList{"a", "x", "b", "c", "d", "e", "f"}, QStringList{"a", "b", "c", "d", "e", "f"},
                                    QStringList{"a", "b", "c", "d", "e", "f", "y", "z"}}) {
      watchAllBut({});
      list->setKeys(keys);
      QCoreApplication::sendPostedEvents();
      QCOMPARE(resizes.count, 0);
    }
    watchAllBut("c");
    list->row("c")->findChild<QLabel*>("more")->show();
    QCoreApplication::sendPostedEvents();
    QVERIFY(list->row("c")->height() > list->row("a")->height());
    QCOMPARE(resizes.count, 0);
  }

  // Steps smaller than half a point are not drawn, but they add up.
  void aMeterRedrawsOnlyForAVisibleChange() {
    MeterBar meter(0.5, {Theme::Role::green});
    meter.setFixedWidth(100);
    meter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    PaintRecorder recorder(&meter);
    const struct {
      double fraction;
      bool drawn;
    } steps[] = {{0.502, false}, {0.504, false}, {0.506, true}, {0.507, false}, {0.4, true}};
    for (const auto& step : steps) {
      recorder.settleAndReset();
      meter.setFraction(step.fraction);
      PaintRecorder::settle();
      QCOMPARE(recorder.paints(&meter) > 0, step.drawn);
      QCOMPARE(meter.fraction(), step.fraction);
    }
  }

  // With motion on, as people run it: a creep of a point or two is one redraw, and only a
  // change the eye follows moves, frame by frame.
  void aMeterMovesOnlyForAChangeTheEyeFollows() {
    MovingMeter moving;
    MeterBar& meter = moving.meter;
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    PaintRecorder recorder(&meter);
    const struct {
      double fraction;
      bool moves;
    } steps[] = {{0.52, false}, {0.505, false}, {0.6, true}, {0.3, true}};
    for (const auto& step : steps) {
      QVERIFY(moving.still());
      recorder.settleAndReset();
      meter.setFraction(step.fraction);
      if (step.moves) {
        QVERIFY(QTest::qWaitFor([&] { return recorder.paints(&meter) > 1; }, 5000));
      } else {
        // No move starts: the one redraw is all there is.
        QVERIFY(moving.still());
        PaintRecorder::settle();
        QCOMPARE(recorder.paints(&meter), 1);
      }
    }
  }

  // A meter scrolled out of sight takes a new value at once, and shows it when it comes back.
  void aMeterOutOfSightDoesNotMove() {
    MovingMeter moving;
    QWidget window;
    window.resize(100, 40);
    auto* meter = new MeterBar(0.1, {Theme::Role::green}, &window);
    meter->setGeometry(0, 60, 100, MeterBar::kHeight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    meter->setFraction(0.9);
    QVERIFY(!meter->findChild<Spring*>()->isRunning());
    meter->move(0, 10);
    const QImage image = meter->grab().toImage();
    const int dpr = static_cast<int>(image.devicePixelRatio());
    QVERIFY(qGreen(image.pixel(80 * dpr, 2 * dpr)) > qRed(image.pixel(80 * dpr, 2 * dpr)) + 40);
  }

  // Rows that move together share their frames, whenever each move began: the window is drawn
  // at most once a frame of the meters' grid, twenty times a second, not at every tick of the
  // animation clock.
  void movingMetersShareFramesOnTheirGrid() {
    const QByteArray reduced = MovingMeter::motionOn();
    const auto restore = qScopeGuard([&] { qputenv("TIDRA_REDUCE_MOTION", reduced); });
    QWidget window;
    // Wide, as a list's meters are: a long move, so that more frames would show.
    window.resize(400, 40);
    std::vector<MeterBar*> meters;
    for (int i = 0; i < 3; ++i) {
      meters.push_back(new MeterBar(0, {Theme::Role::green}, &window));
      meters.back()->setGeometry(0, 10 * i, 400, MeterBar::kHeight);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintRecorder::settle();
    EventCounter passes(QEvent::UpdateRequest);
    window.installEventFilter(&passes);
    QElapsedTimer clock;
    clock.start();
    for (auto* meter : meters) {
      meter->setFraction(0.9);
      QTest::qWait(7);
    }
    const auto moving = [&] {
      return std::any_of(meters.begin(), meters.end(),
                         [](MeterBar* meter) { return meter->findChild<Spring*>()->isRunning(); });
    };
    QVERIFY(QTest::qWaitFor([&] { return !moving(); }, 10'000));
    PaintRecorder::settle();
    const qint64 grid = clock.elapsed() / MeterBar::kFramePeriod.count() + 1;
    window.removeEventFilter(&passes);
    // Each move's last frame comes when it ends, off the grid.
    const qint64 ends = qint64(meters.size());
    QVERIFY2(passes.count <= grid + ends, qPrintable(QStringLiteral("%1 passes in %2 ms").arg(passes.count).arg(clock.elapsed())));
  }

  // A move of 4 points draws its frames a point apart at the closest: at most 4 after the first,
  // however fast the frames come, and none for the spring's creeping tail.
  void aMoveDrawsOnlyFramesThatShiftTheFill() {
    MovingMeter moving;
    MeterBar& meter = moving.meter;
    QVERIFY(QTest::qWaitForWindowExposed(&meter));
    PaintRecorder recorder(&meter);
    recorder.settleAndReset();
    meter.setFraction(0.54);
    QVERIFY(QTest::qWaitFor([&] { return recorder.paints(&meter) > 0; }, 5000));
    QVERIFY(moving.still());
    PaintRecorder::settle();
    QVERIFY2(recorder.paints(&meter) <= 5, qPrintable(QString::number(recorder.paints(&meter))));
    const QImage image = meter.grab().toImage();
    const int dpr = static_cast<int>(image.devicePixelRatio());
    // The move ended on the new fill.
    const auto at = [&](int x) { return image.pixel(x * dpr, 2 * dpr); };
    QCOMPARE(at(52), at(30));
    QVERIFY(at(56) != at(30));
  }
};

TIDRA_TEST_MAIN(QuietRefreshTest)
#include "QuietRefreshTest.moc"
