#pragma once

#include "cleanup/CleanupRecord.h"

#include <cstdint>
#include <optional>
#include <vector>

// Where the bytes Tidra's removals took lie now, said the same way wherever a figure is shown
// (the banner after a clean, the overview's history card). Freed is what left the disk: a
// move to the Trash frees nothing while it lies there, and counts as freed once it has left
// the Trash, whoever emptied it, unless Tidra's own emptying found a program holding it open
// (what another program emptied cannot be known). Each byte is counted once.
namespace tidra::FreedSpace {

// What removals did.
struct Tally {
    // Erased for good, Tidra's own earlier moves to the Trash included.
    std::int64_t erased = 0;
    // Moved to the Trash.
    std::int64_t moved = 0;
    // Of `erased`, what Tidra itself had moved to the Trash before.
    std::int64_t erasedOwnMoves = 0;
    // What Tidra erased of its own earlier moves that a program still held open: gone from
    // the Trash, still on the disk.
    std::int64_t heldOwnMoves = 0;
};

struct Split {
    // "Freed 52.4 MB", "52.4 MB freed with Tidra".
    std::int64_t freed = 0;
    // "Another 111.1 MB is in the Trash."
    std::int64_t inTrash = 0;
};

// What the records did together. A record written before records said what went to the
// Trash counts as erased, as it always has. Sums saturate at the 64-bit limits.
Tally of(const std::vector<CleanupRecord>& records);

// `trashBytes`: what the Trash holds, as measured after the last removal; nothing while that
// is not known, and then Tidra's moves are taken to lie there still. What the Trash no longer
// holds of them was emptied, so it is freed, but for what was held open as it was emptied.
// Neither figure is ever below 0.
Split split(const Tally& tally, std::optional<std::int64_t> trashBytes);

} // namespace tidra::FreedSpace
