/*
 * Keeps one running copy per bus. `claim` asks for the bus name without queueing or replacement,
 * and only the winner exports its `Show` slot. A later copy gets `Claim::second` and calls
 * `handOver`, which invokes `Show` on the first copy, and that copy emits `showRequested`.
 */
#include "platform/SingleInstance.h"

#include "platform/BusCall.h"
#include "snapshot/Snapshot.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace tidra {

const QString SingleInstance::serviceName = QStringLiteral("app.tidra.Tidra");
const QString SingleInstance::objectPath = QStringLiteral("/app/tidra/Tidra");

bool SingleInstance::applies(const QStringList& arguments, bool demo) {
  const bool screenshot = Snapshot::value(arguments, QStringLiteral("--snapshot")).has_value();
  // Demo runs, --snapshot runs and runs given --home never take part.
  return !demo && !screenshot && !arguments.contains(QStringLiteral("--home"));
}

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent) : QObject(parent), bus(std::move(bus)) {}

SingleInstance::Claim SingleInstance::claim() {
  QDBusConnectionInterface* names = bus.isConnected() ? bus.interface() : nullptr;
  // Without a bus, the copy runs as if no other copy existed.
  if (names == nullptr) return Claim::alone;
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = names->registerService(
      serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) return Claim::alone;
  // Any answer but `ServiceRegistered`, such as the name being taken already, makes this copy
  // second.
  if (reply.value() != QDBusConnectionInterface::ServiceRegistered) return Claim::second;
  // The object goes up only once the name is ours, so a hand-over never reaches a loser.
  if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) return Claim::alone;
  return Claim::first;
}

bool SingleInstance::handOver(const QString& section, int timeoutMs) {
  QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("Show"));
  call << section;
  // A timeout or error answer gives false, so the caller can go on alone.
  return BusCall::await(bus, call, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::Show(const QString& section) { emit showRequested(sectionFromRawValue(section)); }

}  // namespace tidra
