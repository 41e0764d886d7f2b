/*
 * Computes a higher soft limit on open descriptors and applies it with setrlimit.
 */
#include "platform/FileLimit.h"

#include <algorithm>

namespace tidra::sys::FileLimit {
namespace {

constexpr rlim_t kMost = 8192;

} // namespace

rlim_t raised(const rlimit& limit) {
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kMost) return limit.rlim_cur;
    // Example: soft 1024 and hard 524288 give 8192; soft 1024 and hard 4096 give 4096.
    return std::max(limit.rlim_cur, std::min(limit.rlim_max, kMost));
}

void raise() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = raised(limit);
    if (wanted == limit.rlim_cur) return;
    limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace tidra::sys::FileLimit
