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
// a block's sorting key. Each round compares every block of a set with the block of its first
// file while it is still in the core's cache; no file's block is kept beyond that, so a call
// holds one block for the set plus one per worker reading, whatever the number of files.
namespace tidra::IdenticalContent {

// Up to this many files are read by the calling thread alone; more are read by the worker
// threads together, so a caller that splits several sets at once should split larger ones one
// at a time.
inline constexpr std::size_t fewFiles = 8;

// The most files kept open between reads, a quarter of the usual limit of a process; while
// more still match, each read opens and closes its file.
inline constexpr std::size_t maximumOpen = 256;

// Called after each round of blocks with the bytes read in it, a block read again counted once;
// false stops.
using ChunkRead = std::function<bool(std::int64_t bytes)>;

// The sets of two or more of `paths` whose whole current contents are identical, each as
// indexes into `paths`, ascending. Each file is read once, to its end or to where it differs
// from every other, but for a block that differs from its set's first one and that others may
// share (their sorting keys agree): it is read again to be compared. `length` is the files'
// listed length: it only sizes the reads, so a file that grew since is still read to its end. A file that cannot be opened or read takes part in
// none. Nothing when `chunkRead` stopped the reading.
std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead);

} // namespace tidra::IdenticalContent
