#include "cleanup/FreedSpace.h"

#include <algorithm>

namespace tidra::FreedSpace {
namespace {

// A hand-edited history could hold anything: sums hold at the limits instead of wrapping.
std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

std::int64_t subtract(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? INT64_MAX : INT64_MIN;
    return difference;
}

} // namespace

Tally of(const std::vector<CleanupRecord>& records) {
    Tally tally;
    for (const auto& record : records) {
        tally.erased = add(tally.erased, subtract(record.freedBytes, record.trashedBytes));
        tally.moved = add(tally.moved, record.trashedBytes);
        tally.erasedOwnMoves = add(tally.erasedOwnMoves, record.recountedBytes);
        tally.heldOwnMoves = add(tally.heldOwnMoves, record.heldBytes);
    }
    return tally;
}

Split split(const Tally& tally, std::optional<std::int64_t> trashBytes) {
    // What Tidra emptied of its moves while a program held it never left the disk: neither
    // freed nor in the Trash.
    const auto notEmptied = subtract(subtract(tally.moved, tally.erasedOwnMoves), tally.heldOwnMoves);
    const auto mayLieThere = std::max<std::int64_t>(notEmptied, 0);
    const auto inTrash = trashBytes ? std::clamp<std::int64_t>(*trashBytes, 0, mayLieThere) : mayLieThere;
    // Erasing an own move also takes the Trash's record of it, which the move itself made:
    // erasedOwnMoves may exceed what was moved by those records' size, and they were never
    // freed space. So what left is erased plus the moves' net, less what still lies there.
    const auto freed = subtract(add(tally.erased, notEmptied), inTrash);
    return {std::max<std::int64_t>(freed, 0), inTrash};
}

} // namespace tidra::FreedSpace
