#pragma once

namespace tidra::test {

// Returns once the coarse clock the file system stamps changes with has passed this moment,
// so that whatever was written before is stamped earlier than a pin read after, as in a home
// written well before its scan. Within one tick a change and a pin cannot be told apart, and
// the pin takes the change for a later one.
void waitForNextTick();

} // namespace tidra::test
