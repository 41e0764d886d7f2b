#include "files/BlockKey.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace tidra {

// Products of neighbouring 32-bit words, summed in eight lanes: the compiler turns them into
// vector multiplies. The offset enters every product, so blocks whose stripes of 64 bytes are
// the same but in another order still get other keys.
std::uint64_t blockKey(const unsigned char* data, std::int64_t size) {
    constexpr std::uint32_t odd[8] = {0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u, 0x27D4EB2Fu,
                                      0x165667B1u, 0xD3A2646Du, 0xFD7046C5u, 0xB55A4F09u};
    std::uint64_t sums[8] = {};
    std::int64_t at = 0;
    for (; at + 64 <= size; at += 64) {
        std::uint32_t words[16];
        std::memcpy(words, data + at, sizeof words);
        const auto offset = std::uint32_t(at);
        for (std::size_t i = 0; i < 8; ++i)
            sums[i] += std::uint64_t(words[2 * i] + odd[i] + offset) * std::uint64_t(words[2 * i + 1] ^ odd[7 - i]);
    }
    constexpr std::uint64_t mix = 0x9E3779B97F4A7C15ull;
    std::uint64_t key = std::uint64_t(size);
    for (const auto sum : sums) key = std::rotl(key ^ sum, 27) * mix;
    for (; at < size; ++at) key = (key ^ data[at]) * mix;
    return key;
}

} // namespace tidra
