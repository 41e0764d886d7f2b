#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The names a removal gives the entries it is about to unlink, so that it unlinks only the
// entry it looked at: ".tidra-removing-<pid>-<start>-<n>", the removing process's id and start
// time (clock ticks since boot) and a count. A removal that is stopped before the unlink leaves
// such a name behind; whether the name is still held tells those of a running removal, which
// others leave alone, from those of a stopped one, which are ordinary entries.
namespace tidra::sys::SetAside {

// A name no other entry has, for this process to set an entry aside under.
std::string nextName();

// Whether the entry `name`, set aside at `setAsideAt` (its status change, nanoseconds since the
// epoch), is held by a removal still running: a process of this user with the name's pid, the
// name's start time, and started before the entry was set aside. An older name, which holds no
// start time, is held only by a running process of this user named "tidra" that started before
// the entry was set aside. False for any other name: a reused pid, a process that has ended (or
// only awaits its parent), another user's.
bool isHeld(std::string_view name, std::int64_t setAsideAt);

} // namespace tidra::sys::SetAside
