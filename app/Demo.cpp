/*
 * Reads the --demo switch and holds the process-wide demo flag. switchValue maps a word to on, off
 * or nothing, and requested applies it to the first --demo in an argument list. decide and isOn
 * write and read one atomic flag.
 */
#include "Demo.h"

#include <atomic>

namespace tidra::Demo {

namespace {
std::atomic<bool> demoOn{false};
}

std::optional<bool> switchValue(const QString& value) {
  static const QStringList on{QStringLiteral("yes"), QStringLiteral("true"), QStringLiteral("1")};
  static const QStringList off{QStringLiteral("no"), QStringLiteral("false"), QStringLiteral("0")};
  if (on.contains(value)) return true;
  if (off.contains(value)) return false;
  return std::nullopt;
}

bool requested(const QStringList& arguments) {
  const auto at = arguments.indexOf(QStringLiteral("--demo"));
  // A trailing --demo with no value reads as off, and so does an unknown value, through value_or.
  if (at < 0 || at + 1 >= arguments.size()) return false;
  return switchValue(arguments.at(at + 1)).value_or(false);
}

bool isOn() { return demoOn.load(std::memory_order_relaxed); }

void decide(bool on) { demoOn.store(on, std::memory_order_relaxed); }

}  // namespace tidra::Demo
