#pragma once

#include <sys/resource.h>

// This process's limit on open descriptors. A desktop session hands programs a soft limit of
// 1024, too few for a sampler to keep the stat file of every process of a busy desktop open.
namespace tidra::sys::FileLimit {

// The soft limit `raise` sets from these limits: the hard limit, but at most 8192, as child
// processes inherit it and some of them close every descriptor up to it; never lower than now.
rlim_t raised(const rlimit& limit);

// Raises this process's soft limit as `raised` says. A failure leaves the limit as it was.
void raise();

} // namespace tidra::sys::FileLimit
