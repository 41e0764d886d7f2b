#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Tells which of a few files have identical content by reading them side by side and comparing
// them byte for byte, once, without hashing: files that differ stop being read where they
// differ.
namespace tidra::IdenticalContent {

// The most files read side by side: each needs a read buffer of up to ReadBuffer::chunk while
// the call runs.
inline constexpr std::size_t maximumFiles = 8;

// Called after each round of chunks with the bytes read in it; false stops.
using ChunkRead = std::function<bool(std::int64_t bytes)>;

// The sets of two or more of `paths` (at most maximumFiles) whose whole current contents are
// identical, each as indexes into `paths`, ascending. Each file is read once, to its end or to
// where it differs from every other. `length` is the files' listed length: it only sizes the
// reads, so a file that grew since is still read to its end. A file that cannot be opened or
// read takes part in none. Nothing when `chunkRead` stopped the reading.
std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead);

} // namespace tidra::IdenticalContent
