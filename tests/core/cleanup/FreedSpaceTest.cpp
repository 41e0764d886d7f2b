#include "cleanup/CleanupHistory.h"
#include "cleanup/FreedSpace.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tidra {
namespace {

// A record as a removal writes it now: what it erased, what it moved to the Trash, what of
// the erased were Tidra's own earlier moves, and what of those moves it erased while a program
// held them open.
CleanupRecord removal(std::int64_t erased, std::int64_t moved, std::int64_t erasedOwnMoves = 0,
                      std::int64_t heldOwnMoves = 0) {
    CleanupRecord record{{}, "Cleanup", erased + moved, {"Caches"}, 0};
    record.trashedBytes = moved;
    record.recountedBytes = erasedOwnMoves;
    record.heldBytes = heldOwnMoves;
    return record;
}

// A record written before records said what went to the Trash.
CleanupRecord older(std::int64_t freed) { return {{}, "Large Files", freed, {"clip.mkv"}, 0}; }

struct Case {
    const char* name;
    std::vector<CleanupRecord> records;  // newest first
    std::optional<std::int64_t> trash;
    std::int64_t freed;
    std::int64_t inTrash;
};

// Banner and card say one thing: freed is what left the disk, a move is in the Trash until it
// leaves it. Everything the records took is one or the other.
TEST(FreedSpaceTest, FreedIsWhatLeftTheDiskAndMovesAreInTheTrashUntilTheyLeaveIt) {
    // 4 is a move's ".trashinfo" record: it comes with the move and goes when Tidra erases it.
    const Case cases[] = {
        {"no records", {}, 500, 0, 0},
        {"deletes only", {removal(52, 0)}, 0, 52, 0},
        {"moves only", {removal(0, 111)}, 115, 0, 111},
        {"deletes and moves", {removal(52, 111)}, 115, 52, 111},
        {"the Trash not measured yet", {removal(52, 111)}, std::nullopt, 52, 111},
        {"the person's own files in the Trash too", {removal(52, 111)}, 900, 52, 111},
        {"the Trash emptied elsewhere", {removal(52, 111)}, 0, 163, 0},
        {"the Trash partly emptied elsewhere", {removal(52, 111)}, 60, 103, 60},
        {"Tidra empties its move and 9 of the person's", {removal(9 + 111 + 4, 0, 111 + 4), removal(52, 111)}, 0, 172, 0},
        {"a move after Tidra emptied the Trash", {removal(0, 30), removal(9 + 111, 0, 111), removal(52, 111)}, 34, 172, 30},
        // A program held the move open as Tidra emptied it: it left the Trash, not the disk.
        {"Tidra empties its move while a program holds it", {removal(4, 0, 4, 111), removal(52, 111)}, 0, 52, 0},
        {"Tidra empties its held move and 9 of the person's", {removal(9 + 4, 0, 4, 111), removal(52, 111)}, 0, 61, 0},
        {"Tidra empties one move held and one not", {removal(80 + 8, 0, 80 + 8, 31), removal(0, 80), removal(52, 31)},
         0, 132, 0},
        {"a held move emptied, the Trash not measured yet", {removal(4, 0, 4, 111), removal(52, 111)}, std::nullopt, 52, 0},
        {"records from before the change", {older(300), older(20)}, 0, 320, 0},
        {"older records beside newer moves", {removal(0, 111), older(300)}, std::nullopt, 300, 111},
    };
    for (const auto& c : cases) {
        const auto split = FreedSpace::split(FreedSpace::of(c.records), c.trash);
        EXPECT_EQ(split.freed, c.freed) << c.name;
        EXPECT_EQ(split.inTrash, c.inTrash) << c.name;
        EXPECT_EQ(split.freed + split.inTrash, CleanupHistory::totalOf(c.records)) << c.name;
    }
}

// A hand-edited history can hold anything: figures hold at the limits and never turn negative.
TEST(FreedSpaceTest, HandEditedFiguresHoldAtTheLimits) {
    const auto huge = FreedSpace::split(FreedSpace::of({removal(INT64_MAX, 0), removal(INT64_MAX, 0)}), 0);
    EXPECT_EQ(huge.freed, INT64_MAX);
    const auto moved = FreedSpace::split(FreedSpace::of({removal(0, INT64_MAX), removal(0, INT64_MAX)}), std::nullopt);
    EXPECT_EQ(moved.inTrash, INT64_MAX);
    const auto negative = FreedSpace::split(FreedSpace::of({removal(-50, -5, 7)}), -3);
    EXPECT_EQ(negative.freed, 0);
    EXPECT_EQ(negative.inTrash, 0);
}

} // namespace
} // namespace tidra
