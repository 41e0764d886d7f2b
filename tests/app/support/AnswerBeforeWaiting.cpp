/*
 * Arms Qt's object-creation hook so the first QObject made on the constructing thread runs
 * `overtake` there; destruction restores the earlier hook. It arms only if the hook table matches
 * this Qt's major version and no other instance is armed.
 */
#include "AnswerBeforeWaiting.h"

#include <QtGlobal>

// Qt's hooks for tools that follow objects (QtCore's qhooks_p.h): a table whose entry at
// `addObject` every QObject constructor calls.
extern quintptr qtHookData[];

namespace tidra::test {

namespace {

enum HookIndex { hookDataSize = 1, qtVersion = 2, addObject = 3 };
using AddObjectHook = void (*)(QObject*);

std::atomic<AnswerBeforeWaiting*> active{nullptr};
quintptr previousHook = 0;

bool hooksAsExpected() {
  // Entry 1 holds the table's length, so entry 3 exists only when that length exceeds 3; the top
  // bits of entry 2 compare major versions.
  return qtHookData[hookDataSize] > addObject && (qtHookData[qtVersion] >> 16) == (QT_VERSION >> 16);
}

}  // namespace

AnswerBeforeWaiting::AnswerBeforeWaiting(std::function<void()> overtake) : overtake(std::move(overtake)) {
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { qFatal("the caller never came back after its answer came in"); });
  if (!hooksAsExpected() || active.load() != nullptr) return;
  watchdog.start(20'000);
  previousHook = qtHookData[addObject];
  active = this;
  qtHookData[addObject] = reinterpret_cast<quintptr>(&AnswerBeforeWaiting::onObjectMade);
  armed = true;
}

AnswerBeforeWaiting::~AnswerBeforeWaiting() {
  if (!armed) return;
  qtHookData[addObject] = previousHook;
  active = nullptr;
}

void AnswerBeforeWaiting::onObjectMade(QObject* made) {
  if (previousHook != 0) reinterpret_cast<AddObjectHook>(previousHook)(made);
  AnswerBeforeWaiting* self = active.load();
  if (self == nullptr || std::this_thread::get_id() != self->caller) return;
  // Only the call that clears `active` runs `overtake`, so objects made inside it stop at the
  // check above.
  if (!active.compare_exchange_strong(self, nullptr)) return;
  self->overtake();
  self->held = true;
}

}  // namespace tidra::test
