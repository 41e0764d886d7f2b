#pragma once

#include "files/ReadBuffer.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Tells which files of one length have identical content by reading them side by side, block
// by block, and splitting them where their blocks differ. Each file is opened once and read no
// further once no other file still matches it; every match is a byte-for-byte comparison:
// nothing is hashed but a block's sorting key. The first block is small (most files of one
// length differ there), large files are compared by their last page next (files that share a
// header often part at the end), then by the rest. Each round compares every block of a set
// with the block of its first file while it is still in the core's cache; no file's block is
// kept beyond that, so a call holds one block for the set plus one per worker reading,
// whatever the number of files.
namespace tidra::IdenticalContent {

// Up to this many files are read by the calling thread alone; more are read by the worker
// threads together, so a caller that splits several sets at once should split larger ones one
// at a time.
inline constexpr std::size_t fewFiles = 8;

// The most files kept open between reads, a quarter of the usual limit of a process; while
// more still match, each read opens and closes its file.
inline constexpr std::size_t maximumOpen = 256;

// The first read of every file, and the tail read of a file of at least `tailFrom` bytes, whose
// rest takes several reads. Both are a page: most files of one length part in their first, and
// most that share a header but part at the end do so in their last bytes (a trailer, an index,
// lines appended). A larger tail was read in vain by every file that parts in its middle.
inline constexpr std::int64_t head = 4096;
inline constexpr std::int64_t tail = 4096;
inline constexpr std::int64_t tailFrom = 2 * ReadBuffer::chunk + 1;

// The read buffers of the threads that split sets for one caller. A read takes one and gives
// it back once its block is compared; one is made only when every one made so far is taken,
// so that many small sets cost no allocation each and a call holds at most two a thread (the
// block of a set's first file, and the one compared with it). Kept by hand rather than per
// thread through TBB, whose thread-local storage loads TBB's allocator library on first use:
// a few milliseconds that a search which never wakes a worker would pay for nothing.
class Buffers {
public:
    // The largest read: a block and the byte that shows where the file ends.
    static constexpr std::int64_t block = std::max(ReadBuffer::chunk, tail) + 1;

    // A buffer taken from `buffers`, given back when this goes.
    class Taken {
    public:
        explicit Taken(Buffers& buffers);
        ~Taken();
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;
        unsigned char* data() const { return buffer_->data(); }

    private:
        Buffers& buffers_;
        std::unique_ptr<ReadBuffer> buffer_;
    };

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ReadBuffer>> free_;
};

// What one round of reads gave: the bytes read (a block read again counted once), and the
// files whose first block was read in it (every file once, in the first round).
struct RoundRead {
    std::int64_t bytes = 0;
    std::int64_t firstReads = 0;
};
// Called after each round; false stops.
using ChunkRead = std::function<bool(const RoundRead&)>;

// The sets of two or more of `paths` whose whole contents are identical, each as indexes into
// `paths`, ascending. Each file is read once, up to where it differs from every other, but for
// a block that differs from its set's first one and that others may share (their sorting keys
// agree): it is read again to be compared. A file whose length is not `length` when its last
// block is read (it changed since the listing), or that cannot be opened or read (a pipe or a
// folder put in its place), takes part in none.
// Nothing when `chunkRead` stopped the reading.
std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead,
                                                           Buffers& buffers);

} // namespace tidra::IdenticalContent
