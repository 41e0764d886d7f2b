/*
 * Hosts the answering object on its own QThread. The destructor opens the latch a `freeze` may
 * block on, then moves the object back from inside that thread, as Qt requires, and stops it.
 */
#include "AnsweringThread.h"

namespace tidra::test {

AnsweringThread::AnsweringThread(QObject& answering) : answering(answering) {
  thread.start();
  answering.moveToThread(&thread);
}

AnsweringThread::~AnsweringThread() {
  thawed.open();
  QThread* const home = QThread::currentThread();
  QMetaObject::invokeMethod(&answering, [this, home] { answering.moveToThread(home); }, Qt::BlockingQueuedConnection);
  thread.quit();
  thread.wait();
}

void AnsweringThread::freeze() {
  QMetaObject::invokeMethod(&answering, [this] { thawed.wait(); }, Qt::QueuedConnection);
}

}  // namespace tidra::test
