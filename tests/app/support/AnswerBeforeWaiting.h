#pragma once

#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace tidra::test {

// Lets the answer to a bus call come in after the caller sent the call and before it starts
// waiting for it. Once armed, the test's thread is held at the first QObject it makes (a wait
// makes one before it listens) while `overtake` runs there: a blocking call to the same
// answering object over the same connection. The bus keeps the order, so the earlier answer is
// in when it returns. The answering object needs a thread of its own (AnsweringThread). A
// caller that then never comes back fails the test rather than hanging it.
class AnswerBeforeWaiting {
public:
  explicit AnswerBeforeWaiting(std::function<void()> overtake);
  ~AnswerBeforeWaiting();
  AnswerBeforeWaiting(const AnswerBeforeWaiting&) = delete;
  AnswerBeforeWaiting& operator=(const AnswerBeforeWaiting&) = delete;

  // False when this Qt does not offer the object hook it needs.
  bool isArmed() const { return armed; }
  // Whether the caller was held while the answer overtook it.
  bool overtook() const { return held; }

private:
  static void onObjectMade(QObject* made);

  std::function<void()> overtake;
  std::thread::id caller = std::this_thread::get_id();
  QTimer watchdog;
  bool armed = false;
  std::atomic_bool held{false};
};

}  // namespace tidra::test
