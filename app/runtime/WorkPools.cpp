#include "runtime/WorkPools.h"

#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace tidra {

namespace {

// How far the picture threads step below the GUI thread: it gets about ten times their share
// of a busy core, and they still use every core nothing else wants.
constexpr int pictureNiceness = 10;

QThreadPool* makePool(int threads, QThread::Priority priority) {
  auto* pool = new QThreadPool;  // lives as long as the process: workers may outlive any model
  pool->setMaxThreadCount(threads);
  pool->setThreadPriority(priority);
  return pool;
}

// Qt's priorities below normal change nothing under Linux's default scheduler; a thread's own
// nice value does. Lowered once per thread: the pool's threads run nothing else.
void lowerThisThread() {
  static thread_local const bool lowered =
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), pictureNiceness) == 0;
  (void)lowered;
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
  if (pool != Pool::pictures) return threadPool(pool).start(std::move(job));
  threadPool(pool).start([job = std::move(job)] {
    lowerThisThread();
    job();
  });
}

}  // namespace tidra
