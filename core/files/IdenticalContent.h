#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Tells which files of one length have identical content by reading them side by side, block
// by block, and splitting them where their blocks differ. A file stops being read once no other
// file still matches it, and every match is a byte-for-byte comparison: nothing is hashed but
// a block's sorting key.
namespace tidra::IdenticalContent {

// Up to this many files are read by the calling thread alone, each block compared with the
// others directly. More are read by the worker threads together and sorted by a key of each
// block first, so that a block is compared with one other only; a caller that splits several
// sets at once should split such larger sets one at a time, which bounds the memory and open
// files of all.
inline constexpr std::size_t fewFiles = 8;

// What the read buffers of one call take at most, unless its files are so many that each gets
// the smallest block (minimumBlock): a block per file, never above ReadBuffer::chunk nor
// one byte more than the length.
inline constexpr std::int64_t bufferBudget = 8 << 20;
inline constexpr std::int64_t minimumBlock = 4096;

// The most files kept open between reads; while more still match, each read opens and closes
// its file.
inline constexpr std::size_t maximumOpen = 64;

// Called after each round of blocks with the bytes read in it; false stops.
using ChunkRead = std::function<bool(std::int64_t bytes)>;

// The sets of two or more of `paths` whose whole current contents are identical, each as
// indexes into `paths`, ascending. Each file is read once, to its end or to where it differs
// from every other. `length` is the files' listed length: it only sizes the reads, so a file
// that grew since is still read to its end. A file that cannot be opened or read takes part in
// none. Nothing when `chunkRead` stopped the reading.
std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead);

} // namespace tidra::IdenticalContent
