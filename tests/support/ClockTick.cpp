#include "support/ClockTick.h"

#include "cleanup/PinnedFolder.h"

#include <time.h>

#include <cstdint>
#include <thread>

namespace tidra::test {

void waitForNextTick() {
    // The file system may stamp a change finer than the coarse clock reads (a status read
    // since asks it to), so the coarse clock has to pass the fine one, not only move on.
    timespec fine{};
    ::clock_gettime(CLOCK_REALTIME, &fine);
    const std::int64_t written = std::int64_t(fine.tv_sec) * 1'000'000'000 + fine.tv_nsec;
    while (PinnedFolder::now() <= written) std::this_thread::yield();
}

} // namespace tidra::test
