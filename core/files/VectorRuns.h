#pragma once

#include <cstddef>

namespace tidra {

// Values taken at a time. GCC at -O2 steps through a loop in vector registers only where it
// needs no check of the loop's length at run time: a run of a count known in advance is one.
inline constexpr std::size_t vectorRun = 32;

// Calls `body(i)` for every i below `length`, in order: in runs of `vectorRun`, then the rest
// one at a time. Always inlined, so also into the copies of a function made for wider registers.
template <class Body>
__attribute__((always_inline)) inline void inRuns(std::size_t length, Body&& body) {
    std::size_t i = 0;
    for (; i + vectorRun <= length; i += vectorRun)
        for (std::size_t k = i; k < i + vectorRun; ++k) body(k);
    for (; i < length; ++i) body(i);
}

} // namespace tidra
