#include "runtime/WorkPools.h"

#include <QThread>
// Qt's `emit` keyword is a member's name in oneTBB's headers.
#pragma push_macro("emit")
#undef emit
#include <tbb/task_scheduler_observer.h>
#pragma pop_macro("emit")

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace tidra {

namespace {

// How far the threads that would take cores from the window step below the GUI thread: it gets
// about ten times their share of a busy core, and they still use every core nothing else wants.
constexpr int stepBelowGui = 10;
constexpr int leastPriority = 19;

QThreadPool* makePool(int threads, QThread::Priority priority) {
  auto* pool = new QThreadPool;  // lives as long as the process: workers may outlive any model
  pool->setMaxThreadCount(threads);
  pool->setThreadPriority(priority);
  return pool;
}

// Qt's priorities below normal change nothing under Linux's default scheduler; a thread's own
// nice value does. Counted from the GUI (main) thread's, so a program started with `nice` still
// keeps its window ahead; a thread that inherited a lower priority keeps it. Lowered once per
// thread: the threads lowered run nothing else.
void lowerThisThread() {
  static thread_local const bool lowered = [] {
    const auto self = static_cast<id_t>(gettid());
    const int target = std::min(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())) + stepBelowGui, leastPriority);
    return getpriority(PRIO_PROCESS, self) >= target || setpriority(PRIO_PROCESS, self, target) == 0;
  }();
  (void)lowered;
}

// The engine's parallel loops run on oneTBB's workers, which all loops of the process share; the
// loops a pool thread starts run in an arena of that thread's own, so each pool thread watches
// its arena and lowers the workers that come to help. The pool thread itself keeps its priority:
// a search on a busy machine still moves at least as fast as on one core.
class HelpersLowered final : public tbb::task_scheduler_observer {
public:
  HelpersLowered() { observe(true); }
  ~HelpersLowered() override { observe(false); }
  void on_scheduler_entry(bool isWorker) override {
    if (isWorker) lowerThisThread();
  }
};

void lowerEngineHelpers() {
  static thread_local HelpersLowered watching;
  (void)watching;
}

}  // namespace

QThreadPool& threadPool(Pool pool) {
  static QThreadPool* const user = makePool(std::max(QThread::idealThreadCount(), 8), QThread::NormalPriority);
  static QThreadPool* const utility = makePool(std::max(QThread::idealThreadCount(), 4), QThread::LowPriority);
  static QThreadPool* const pictures = makePool(2, QThread::NormalPriority);
  switch (pool) {
    case Pool::user: return *user;
    case Pool::utility: return *utility;
    case Pool::pictures: return *pictures;
  }
  return *user;
}

void startOn(Pool pool, std::function<void()> job) {
  threadPool(pool).start([pool, job = std::move(job)] {
    if (pool != Pool::user) lowerThisThread();
    if (pool != Pool::pictures) lowerEngineHelpers();
    job();
  });
}

}  // namespace tidra
