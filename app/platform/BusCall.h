#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

namespace tidra::BusCall {

// Sends `call` and waits at most `timeoutMs` for its answer while the thread's events keep
// flowing, so a window goes on painting and an answer this process owes goes out. Returns the
// answer, or an error message when none came in time or the bus is gone.
QDBusMessage await(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs);

}  // namespace tidra::BusCall
