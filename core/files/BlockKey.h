#pragma once

#include <cstdint>

namespace tidra {

// A 64-bit key of a block of bytes that sets different blocks apart at a fraction of the cost
// of comparing them. Not a digest: blocks with equal keys must still be compared.
std::uint64_t blockKey(const unsigned char* data, std::int64_t size);

} // namespace tidra
