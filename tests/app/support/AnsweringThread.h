#pragma once

#include "Latch.h"

#include <QObject>
#include <QThread>

namespace tidra::test {

// A thread of its own for an object that answers on the bus, so that it answers while the
// test's thread is busy or held, and so that it can be made to stop answering. The object is
// handed back to the test's thread when this ends.
class AnsweringThread {
public:
  explicit AnsweringThread(QObject& answering);
  ~AnsweringThread();
  AnsweringThread(const AnsweringThread&) = delete;
  AnsweringThread& operator=(const AnsweringThread&) = delete;

  // From now on nothing reaches the object until this ends: a holder of a name that hangs.
  void freeze();

private:
  QObject& answering;
  QThread thread;
  Latch thawed;
};

}  // namespace tidra::test
