#include "platform/BusCall.h"

#include <QDBusPendingCallWatcher>
#include <QEventLoop>

namespace tidra::BusCall {

QDBusMessage await(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs) {
  // Not QDBus::BlockWithGui: Qt 6.4 looks for the answer first and only then starts listening
  // for it, without a lock, so an answer that came in between was never seen and the caller
  // waited for good. The watcher looks under the lock and queues its signal for an answer that
  // is already in.
  QDBusPendingCallWatcher answer(bus.asyncCall(call, timeoutMs));
  QEventLoop waiting;
  QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &waiting, &QEventLoop::quit);
  if (!answer.isFinished()) waiting.exec(QEventLoop::ExcludeUserInputEvents);
  return answer.reply();
}

}  // namespace tidra::BusCall
