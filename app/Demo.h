#pragma once

#include <QStringList>

#include <optional>

namespace tidra::Demo {

// What a "--demo" value asks for: on for "yes", "true" and "1", off for "no", "false" and "0";
// nothing for any other word, which the command line refuses.
std::optional<bool> switchValue(const QString& value);

// Whether an argument vector asks for demo mode: the first "--demo", followed by a value that
// turns it on. Later occurrences are ignored.
bool requested(const QStringList& arguments);

// The process-wide switch every data source consults. The entry point decides it once, from
// its own arguments, before any model exists; tests decide it for themselves.
bool isOn();
void decide(bool on);

}  // namespace tidra::Demo
