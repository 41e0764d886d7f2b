#include "support/TestMain.h"
#include "runtime/Flow.h"
#include "support/TestScheduler.h"
#include "support/Latch.h"
#include "runtime/WorkPools.h"

#include <QSignalSpy>
#include <QTest>
// Qt's `emit` keyword is a member's name in oneTBB's headers.
#pragma push_macro("emit")
#undef emit
#include <tbb/parallel_for.h>
#pragma pop_macro("emit")

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tidra;
using tidra::test::Latch;
using namespace std::chrono_literals;

namespace {

struct Trace {
  std::vector<std::string> steps;
  bool finished = false;
};

// Destroyed with its frame: shows a flow's locals die with its context.
struct LocalWitness {
  bool* destroyed;
  ~LocalWitness() { *destroyed = true; }
};

Flow smallFlow(Scheduler& scheduler, Trace& trace) {
  trace.steps.push_back("start");
  auto twenty = [] { return 20; };
  auto twentyTwo = [] { return 22; };
  auto first = runOn(Pool::user, twenty);
  auto second = runOn(Pool::user, twentyTwo);
  const int sum = co_await first + co_await second;
  trace.steps.push_back("sum " + std::to_string(sum));
  co_await sleepFor(scheduler, 3s);
  trace.steps.push_back("slept");
  auto nothing = [text = std::string(100, 'x')] { (void)text; };
  co_await runOn(Pool::utility, nothing);
  trace.steps.push_back("void work");
  trace.finished = true;
}

Flow step(Scheduler& scheduler, std::vector<std::string>& steps, std::string name) {
  steps.push_back(name + " begins");
  co_await sleepFor(scheduler, 1s);
  steps.push_back(name + " ends");
}

Flow twoSteps(Scheduler& scheduler, std::vector<std::string>& steps, bool* localDestroyed) {
  LocalWitness witness{localDestroyed};
  auto first = step(scheduler, steps, "first");
  co_await std::move(first);
  auto second = step(scheduler, steps, "second");
  co_await std::move(second);
  const bool held = co_await waitUntil(scheduler, 2s, 250ms, [&steps] { return steps.size() > 10; });
  steps.push_back(held ? "held" : "gave up");
}

// The nice value of each thread that ran a part of a parallel loop.
class NiceByThread {
public:
  void note() {
    const pid_t self = gettid();
    std::lock_guard lock(mutex);
    seen[self] = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
  }
  bool anyBut(pid_t thread) {
    std::lock_guard lock(mutex);
    return std::ranges::any_of(seen, [&](const auto& entry) { return entry.first != thread; });
  }
  std::map<pid_t, int> all() {
    std::lock_guard lock(mutex);
    return seen;
  }

private:
  std::mutex mutex;
  std::map<pid_t, int> seen;
};

// A parallel loop as the engine's searches run them; returns the thread that started it.
pid_t fanOut(NiceByThread& seen) {
  const pid_t starter = gettid();
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  tbb::parallel_for(0, 64, [&](int) {
    seen.note();
    // The starter waits for a helper to come, however slowly a loaded machine wakes one.
    while (gettid() == starter && !seen.anyBut(starter) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(1ms);
  });
  return starter;
}

Flow sleepingFlow(Scheduler& scheduler, bool* resumed, bool* localDestroyed) {
  LocalWitness witness{localDestroyed};
  co_await sleepFor(scheduler, 10s);
  *resumed = true;
}

// Notes each step, one event-loop turn apart.
Flow turnByTurn(std::vector<std::string>& steps, bool* localDestroyed) {
  LocalWitness witness{localDestroyed};
  for (const char* name : {"one", "two"}) {
    co_await nextTurn();
    steps.push_back(name);
  }
}

}  // namespace

class RuntimeTest : public QObject {
  Q_OBJECT

private slots:
  void resultsComeBackInCompletionOrder() {
    QObject context;
    std::vector<int> arrived;
    Latch first, second;
    runThen(Pool::user, &context, [&] { first.wait(); return 1; }, [&](int v) { arrived.push_back(v); });
    runThen(Pool::user, &context, [&] { second.wait(); return 2; }, [&](int v) { arrived.push_back(v); });
    second.open();
    QTRY_COMPARE(arrived.size(), size_t{1});
    first.open();
    QTRY_COMPARE(arrived.size(), size_t{2});
    QCOMPARE(arrived, (std::vector<int>{2, 1}));
  }

  void aDestroyedContextNeverHearsItsResult() {
    auto* context = new QObject;
    auto heard = std::make_shared<bool>(false);
    auto latch = std::make_shared<Latch>();
    auto ran = std::make_shared<std::atomic<bool>>(false);
    // Neither closure may touch the deleted context or this frame: were the result delivered
    // anyway, or the wait below to time out, the test must fail, not read freed memory.
    runThen(Pool::user, context, [latch, ran] { latch->wait(); *ran = true; return std::string(1000, 'x'); },
            [heard](std::string) { *heard = true; });
    delete context;
    latch->open();
    QTRY_VERIFY(ran->load());
    // Once the worker is done its result is posted: deliver (and drop) it now, not after a guess.
    threadPool(Pool::user).waitForDone();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!*heard);
  }

  void engineLoopsFanOutBelowTheGuiThread_data() {
    QTest::addColumn<int>("pool");
    QTest::newRow("user") << int(Pool::user);
    QTest::newRow("utility") << int(Pool::utility);
  }

  // The helpers of a search's loop never take a core from the window; a user thread that
  // started it keeps the window's priority, so the search still moves on a busy machine, and a
  // utility thread, background work, runs below the window itself. The second round starts on
  // fresh pool threads: one that ends takes its watch with it.
  void engineLoopsFanOutBelowTheGuiThread() {
    QFETCH(int, pool);
    if (tbb::this_task_arena::max_concurrency() < 2) QSKIP("one core: a loop has no helpers");
    const int gui = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    for (int round = 0; round < 2; ++round) {
      auto seen = std::make_shared<NiceByThread>();
      QObject context;
      std::optional<pid_t> starter;
      runThen(Pool(pool), &context, [seen] { return fanOut(*seen); }, [&](pid_t thread) { starter = thread; });
      QTRY_VERIFY_WITH_TIMEOUT(starter.has_value(), 60'000);
      const auto threads = seen->all();
      QVERIFY2(threads.size() >= 2, "no helper took a part of the loop");
      for (const auto& [thread, nice] : threads) {
        const bool keepsGuiPriority = thread == *starter && Pool(pool) == Pool::user;
        const int expected = keepsGuiPriority ? gui : std::min(gui + 10, 19);
        QVERIFY2(nice == expected, qPrintable(QStringLiteral("thread %1 ran at nice %2 beside the GUI thread's %3")
                                                  .arg(thread).arg(nice).arg(gui)));
      }
      QVERIFY(threadPool(Pool(pool)).waitForDone(60'000));
    }
  }

  void testSchedulerFiresInTimeOrder() {
    TestScheduler scheduler;
    QObject context;
    std::vector<std::string> fired;
    const auto start = scheduler.now();
    scheduler.after(3s, &context, [&] { fired.push_back("3s"); });
    scheduler.after(1s, &context, [&] {
      fired.push_back("1s");
      scheduler.after(1s, &context, [&] { fired.push_back("1s+1s"); });
    });
    scheduler.after(1s, &context, [&] { fired.push_back("1s second"); });
    scheduler.after(5s, &context, [&] { fired.push_back("5s"); });
    scheduler.advance(4s);
    QCOMPARE(fired, (std::vector<std::string>{"1s", "1s second", "1s+1s", "3s"}));
    QCOMPARE(scheduler.now(), start + 4s);
    QCOMPARE(scheduler.pending(), 1);
  }

  void testSchedulerSkipsDestroyedContexts() {
    TestScheduler scheduler;
    bool fired = false;
    {
      QObject context;
      scheduler.after(1s, &context, [&] { fired = true; });
    }
    scheduler.advance(2s);
    QVERIFY(!fired);
  }

  void boundedGroupKeepsItsLimitAndDeliversInCompletionOrder() {
    QObject context;
    constexpr int jobs = 10;
    std::vector<std::shared_ptr<Latch>> latches;
    for (int i = 0; i < jobs; ++i) latches.push_back(std::make_shared<Latch>());
    auto running = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    auto started = std::make_shared<std::atomic<int>>(0);
    std::vector<int> delivered;
    bool done = false;

    auto flow = [&]() -> Flow {
      BoundedGroup<int> group(Pool::user, 4, &context, [&](int v) { delivered.push_back(v); });
      for (int i = 0; i < jobs; ++i) {
        group.add([=, latch = latches[i]] {
          const int now = ++*running;
          int seen = most->load();
          while (now > seen && !most->compare_exchange_weak(seen, now)) {}
          ++*started;
          latch->wait();
          --*running;
          return i;
        });
      }
      co_await group.finished();
      done = true;
    };
    flow().start(&context);

    QTRY_COMPARE(started->load(), 4);
    // Release in a scrambled order; each release lets one more job start.
    const std::vector<int> order{3, 0, 2, 1, 7, 4, 5, 6, 9, 8};
    for (int i : order) {
      QTRY_VERIFY(started->load() > i || i >= jobs);
      latches[i]->open();
      QTRY_VERIFY(std::find(delivered.begin(), delivered.end(), i) != delivered.end());
    }
    QTRY_VERIFY(done);
    QCOMPARE(delivered, order);
    QCOMPARE(most->load(), 4);
  }

  void aFlowReadsInTheOrderOfItsSteps() {
    TestScheduler scheduler;
    QObject context;
    Trace trace;
    smallFlow(scheduler, trace).start(&context);
    QCOMPARE(trace.steps, (std::vector<std::string>{"start"}));
    QTRY_COMPARE(scheduler.pending(), 1);
    QCOMPARE(trace.steps.back(), std::string("sum 42"));
    scheduler.advance(2999ms);
    QCOMPARE(trace.steps.back(), std::string("sum 42"));
    scheduler.advance(1ms);
    QCOMPARE(trace.steps.back(), std::string("slept"));
    QTRY_VERIFY(trace.finished);
    QCOMPARE(trace.steps.back(), std::string("void work"));
  }

  void flowsRunStepsInOrderAndWaitWithADeadline() {
    TestScheduler scheduler;
    QObject context;
    std::vector<std::string> steps;
    bool destroyed = false;
    twoSteps(scheduler, steps, &destroyed).start(&context);
    QCOMPARE(steps, (std::vector<std::string>{"first begins"}));
    scheduler.advance(1s);
    QCOMPARE(steps, (std::vector<std::string>{"first begins", "first ends", "second begins"}));
    scheduler.advance(1s);
    QCOMPARE(steps.back(), std::string("second ends"));
    scheduler.advance(1750ms);
    QCOMPARE(steps.back(), std::string("second ends"));
    scheduler.advance(250ms);
    QCOMPARE(steps.back(), std::string("gave up"));
    QVERIFY(destroyed);
  }

  void aContextDestroyedDuringAStepEndsBoth() {
    TestScheduler scheduler;
    std::vector<std::string> steps;
    bool destroyed = false;
    {
      QObject context;
      twoSteps(scheduler, steps, &destroyed).start(&context);
    }
    QVERIFY(destroyed);
    scheduler.advance(10s);
    QCOMPARE(steps, (std::vector<std::string>{"first begins"}));
  }

  // Between two steps the loop answers what was already waiting, and no scheduler time passes;
  // a context gone before the turn comes ends the flow there.
  void aFlowGoesOnAtTheNextTurnAfterWhatWaits() {
    std::vector<std::string> steps;
    bool destroyed = false;
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { steps.push_back("waiting"); }, Qt::QueuedConnection);
    turnByTurn(steps, &destroyed).start(&context);
    QVERIFY(steps.empty());
    QCoreApplication::processEvents();
    QCOMPARE(steps, (std::vector<std::string>{"waiting", "one"}));
    QTRY_COMPARE(steps, (std::vector<std::string>{"waiting", "one", "two"}));
    QTRY_VERIFY(destroyed);

    steps.clear();
    destroyed = false;
    {
      QObject gone;
      turnByTurn(steps, &destroyed).start(&gone);
    }
    QVERIFY(destroyed);
    QCoreApplication::processEvents();
    QVERIFY(steps.empty());
  }

  void aFlowDiesWithItsContext() {
    TestScheduler scheduler;
    bool resumed = false, localDestroyed = false;
    {
      QObject context;
      sleepingFlow(scheduler, &resumed, &localDestroyed).start(&context);
      QVERIFY(!localDestroyed);
    }
    QVERIFY(localDestroyed);
    scheduler.advance(20s);
    QVERIFY(!resumed);
  }
};

TIDRA_TEST_MAIN(RuntimeTest)
#include "RuntimeTest.moc"
