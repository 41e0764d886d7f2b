/*
 * Tests IdenticalContent::split, which sorts paths listed with one length into sets of files whose
 * bytes are identical throughout. It reports each round's reads through a callback that may stop
 * it. Helpers build patterned contents, write them into a temporary home, run split and sort the
 * resulting sets. The tests cover the grouping itself, the exact number of bytes read, and that
 * equal blockKey values alone never make a match. They also cover files that changed length or
 * kind since listing, and the reuse of read buffers.
 */
#include "files/IdenticalContent.h"

#include "files/BlockKey.h"

#include "files/ReadBuffer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

namespace tidra {
namespace {

// `length` bytes of a fixed pattern, with the byte at `at` (if any) replaced by `mark`.
std::string patterned(std::size_t length, std::size_t at = std::string::npos, char mark = '!') {
    std::string data(length, ' ');
    // Because of operator precedence this is 'a' + (i * 7 % 26), so byte 1 is 'h'; as 7 and 26
    // share no factor, the pattern runs through all 26 letters before repeating.
    for (std::size_t i = 0; i < length; ++i) data[i] = char('a' + i * 7 % 26);
    // The default npos leaves the pattern unmarked.
    if (at < length) data[at] = mark;
    return data;
}

using Sets = std::vector<std::vector<std::size_t>>;

// `files` contents of `length` bytes, file i with `mark(i)` in its middle.
std::vector<std::string> marked(std::size_t files, std::size_t length, char (*mark)(std::size_t)) {
    std::vector<std::string> contents;
    // Files given the same mark character share every byte, so mark decides which files must
    // group.
    for (std::size_t i = 0; i < files; ++i) contents.push_back(patterned(length, length / 2, mark(i)));
    return contents;
}

std::vector<std::string> withMissing(std::vector<std::string> contents, std::size_t missing) {
    // "<missing>" is a marker that splitFiles turns into a path that is never written.
    contents[missing] = "<missing>";
    return contents;
}

std::vector<std::size_t> everyOther(std::size_t files, std::size_t first) {
    std::vector<std::size_t> indexes;
    for (auto i = first; i < files; i += 2) indexes.push_back(i);
    return indexes;
}

struct Found {
    Sets matches;
    std::int64_t bytesRead = 0;
};

Found splitFiles(const test::TempHome& home, const std::vector<std::string>& contents, std::int64_t length) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < contents.size(); ++i)
        paths.push_back(contents[i] == "<missing>" ? home.path("missing") : home.path("f" + std::to_string(i)));
    Found found;
    IdenticalContent::Buffers buffers;
    const auto matches = IdenticalContent::split(
        paths, length,
        [&](const IdenticalContent::RoundRead& read) {
            // Bytes are summed across every round, and returning true lets split go on.
            found.bytesRead += read.bytes;
            return true;
        },
        buffers);
    // value() is taken directly because this callback never asks to stop.
    found.matches = matches.value();
    // Sorting the sets makes the result independent of the order split produces them in.
    std::sort(found.matches.begin(), found.matches.end());
    return found;
}

TEST(IdenticalContent, SplitsByWholeContent) {
    const std::size_t chunk = ReadBuffer::chunk;
    const std::size_t longer = 2 * chunk + 1000;
    // This is three chunks past 16 MiB, so a difference near the end falls beyond the 16 MiB mark.
    const std::size_t past = (16u << 20) + 3 * chunk;
    struct Case {
        const char* why;
        std::vector<std::string> contents;
        Sets expected;
    };
    const std::vector<Case> cases{
        {"one read: an identical pair", {patterned(1000), patterned(1000)}, {{0, 1}}},
        {"one read: a pair differing in its last byte", {patterned(1000), patterned(1000, 999)}, {}},
        {"several reads: an identical pair", {patterned(longer), patterned(longer)}, {{0, 1}}},
        {"several reads: a pair differing in the middle", {patterned(longer), patterned(longer, longer / 2)}, {}},
        {"several reads: a pair differing in the last byte", {patterned(longer), patterned(longer, longer - 1)}, {}},
        {"an odd one out in the last read", {patterned(longer), patterned(longer, longer - 1), patterned(longer)}, {{0, 2}}},
        {"two pairs that part in the second read",
         {patterned(longer, chunk + 5, 'x'), patterned(longer, chunk + 5, 'y'), patterned(longer, chunk + 5, 'x'),
          patterned(longer, chunk + 5, 'y')},
         {{0, 2}, {1, 3}}},
        {"two pairs that part from the first file at other places of one read",
         {patterned(longer), patterned(longer, chunk + 5000, 'z'), patterned(longer, chunk + 10, 'y'),
          patterned(longer, chunk + 5000, 'z'), patterned(longer, chunk + 10, 'y')},
         {{1, 3}, {2, 4}}},
        {"a pair differing past 16 MiB", {patterned(past), patterned(past, past - 2)}, {}},
        {"a file that cannot be opened takes part in none", {patterned(longer), "<missing>", patterned(longer)}, {{0, 2}}},
        {"many files: pairs that part in the middle", marked(12, longer, [](std::size_t i) { return char('a' + i % 6); }),
         {{0, 6}, {1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 11}}},
        {"many files: one missing, one odd, the rest identical",
         withMissing(marked(10, longer, [](std::size_t i) { return i == 4 ? 'o' : 's'; }), 7),
         {{0, 1, 2, 3, 5, 6, 8, 9}}},
        {"more files than stay open, in two kinds",
         marked(2 * IdenticalContent::maximumOpen + 3, chunk + 1000, [](std::size_t i) { return char('a' + i % 2); }),
         {everyOther(2 * IdenticalContent::maximumOpen + 3, 0), everyOther(2 * IdenticalContent::maximumOpen + 3, 1)}},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        for (std::size_t i = 0; i < c.contents.size(); ++i)
            if (c.contents[i] != "<missing>") home.text("f" + std::to_string(i), c.contents[i]);
        // The length comes from contents[0], which is never the missing marker in these cases.
        const auto length = std::int64_t(c.contents[0].size());
        const auto found = splitFiles(home, c.contents, length);
        EXPECT_EQ(found.matches, c.expected) << c.why;
        // No file may be read further than its own length.
        EXPECT_LE(found.bytesRead, length * std::int64_t(c.contents.size())) << c.why;
    }
}

// Every file is read once at most: files that differ up to the read that tells them apart
// (first block, tail, then the rest in order), identical ones, large or small, to their end and
// never again.
TEST(IdenticalContent, ReadsEachFileOnce) {
    const std::int64_t chunk = ReadBuffer::chunk;
    // The order is head, then tail, then whole chunks in order, and each file stops at the read
    // that tells it apart.
    const std::int64_t head = IdenticalContent::head, tail = IdenticalContent::tail;
    // 2 << 20 is 2 MiB.
    const std::size_t large = 2 << 20;
    const std::size_t small = 4 * chunk;
    struct Case {
        const char* why;
        std::vector<std::string> contents;
        std::int64_t bytesRead;
    };
    const std::vector<Case> cases{
        {"large, differing in the first block", {patterned(large), patterned(large, 10)}, 2 * head},
        {"large, differing in the last byte", {patterned(large), patterned(large, large - 1)}, 2 * (head + tail)},
        {"large, differing just past the first block",
         {patterned(large), patterned(large, std::size_t(head))}, 2 * (head + tail + chunk)},
        {"large, differing in the second read after the tail",
         {patterned(large), patterned(large, std::size_t(head + chunk))}, 2 * (head + tail + 2 * chunk)},
        {"large, identical", {patterned(large), patterned(large)}, 2 * std::int64_t(large)},
        {"large, three identical", {patterned(large), patterned(large), patterned(large)}, 3 * std::int64_t(large)},
        {"small, identical", {patterned(small), patterned(small)}, 2 * std::int64_t(small)},
        {"identical in one read", {patterned(1000), patterned(1000)}, 2 * 1000},
        // Each stops at the read holding its middle.
        {"many, all differing in the middle", marked(20, large, [](std::size_t i) { return char('A' + i); }),
         20 * (head + tail + ((std::int64_t(large) / 2 - head) / chunk + 1) * chunk)},
        {"many, identical", marked(20, large, [](std::size_t) { return 's'; }), 20 * std::int64_t(large)},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        for (std::size_t i = 0; i < c.contents.size(); ++i) home.text("f" + std::to_string(i), c.contents[i]);
        // The count must be exact, so a file read twice or further than needed shows up here.
        EXPECT_EQ(splitFiles(home, c.contents, std::int64_t(c.contents[0].size())).bytesRead, c.bytesRead) << c.why;
    }
}

// `data` with its first two 32-bit words changed so that its key stays the same: their
// product is what the key takes of them, and it is swapped round.
std::string sameKey(std::string data) {
    // These constants are taken as given from the key's definition.
    constexpr std::uint32_t first = 0x9E3779B9u, second = 0xB55A4F09u;
    std::uint32_t words[2];
    // The words are read in native byte order, so data must hold at least eight bytes.
    std::memcpy(words, data.data(), sizeof words);
    // Both new words are computed from the old ones before either is written back.
    const std::uint32_t swapped[2] = {(words[1] ^ second) - first, (words[0] + first) ^ second};
    std::memcpy(data.data(), swapped, sizeof swapped);
    return data;
}

// Keys only sort: two blocks with equal keys and different bytes never match.
TEST(IdenticalContent, EqualKeysAreNoMatch) {
    const auto kept = patterned(1000, 500, 'k');
    const auto alike = sameKey(kept);
    const auto key = [](const std::string& data) {
        return blockKey(reinterpret_cast<const unsigned char*>(data.data()), std::int64_t(data.size()));
    };
    // Without these two checks the test would prove nothing: the bytes must differ while the keys
    // agree.
    ASSERT_NE(alike, kept);
    ASSERT_EQ(key(alike), key(kept));
    // Seven plain copies come first, then kept, alike and kept at indexes 7, 8 and 9; file 8
    // shares only a key, so it ends up alone and is not reported.
    std::vector<std::string> contents(7, patterned(1000));
    for (const auto& content : {kept, alike, kept}) contents.push_back(content);
    test::TempHome home;
    for (std::size_t i = 0; i < contents.size(); ++i) home.text("f" + std::to_string(i), contents[i]);
    EXPECT_EQ(splitFiles(home, contents, 1000).matches, (Sets{{0, 1, 2, 3, 4, 5, 6}, {7, 9}}));
}

// The blocks are read where the listed length puts them: a file whose length changed since,
// or that is no longer a file, would be compared in part only, or read from a pipe.
TEST(IdenticalContent, AFileOfAnotherLengthOrKindTakesPartInNoneAndReadingStopsWhenAsked) {
    const auto several = patterned(3 * ReadBuffer::chunk);
    const auto one = patterned(1000);
    struct Case {
        const char* why;
        std::string content;
        // What stands at the third file's path.
        std::function<void(const std::string& path)> third;
        Sets expected;
        // The length listed, when not the content's.
        std::int64_t listed = 0;
    };
    // This builds a writer that puts data at the given path.
    const auto written = [](std::string data) {
        return [data](const std::string& path) { std::ofstream(path) << data; };
    };
    const std::vector<Case> cases{
        {"several reads: the third grown", several, written(several + "grown"), {{0, 1}}},
        {"several reads: the third shrunk by a byte", several, written(several.substr(1)), {{0, 1}}},
        {"one read: the third grown by a byte", one, written(one + "a"), {{0, 1}}},
        {"one read: the third shrunk by a byte", one, written(one.substr(1)), {{0, 1}}},
        {"one read: all three longer than listed", several, written(several), {}, 1000},
        {"a pipe in the third's place", one, [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }, {{0, 1}}},
        {"a folder in the third's place", several, [](const std::string& path) { ::mkdir(path.c_str(), 0700); }, {{0, 1}}},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        home.text("f0", c.content);
        home.text("f1", c.content);
        c.third(home.path("f2"));
        // A listed length of 0 stands for "use the content's own size".
        const auto length = c.listed > 0 ? c.listed : std::int64_t(c.content.size());
        EXPECT_EQ(splitFiles(home, {c.content, c.content, c.content}, length).matches, c.expected) << c.why;
    }
    // After the cases, a callback that returns false at once must make split report nothing.
    test::TempHome home;
    home.text("f0", several);
    home.text("f1", several);
    IdenticalContent::Buffers buffers;
    EXPECT_FALSE(IdenticalContent::split({home.path("f0"), home.path("f1")}, std::int64_t(several.size()),
                                         [](const IdenticalContent::RoundRead&) { return false; }, buffers));
}

// Many small sets cost no allocation each: a buffer given back serves the next read, and a
// second is made only while the first is taken.
TEST(IdenticalContent, BuffersAreTakenAgainOnceGivenBack) {
    IdenticalContent::Buffers buffers;
    const unsigned char* first = nullptr;
    {
        // The buffer is given back when taken leaves this block.
        const IdenticalContent::Buffers::Taken taken(buffers);
        first = taken.data();
    }
    const IdenticalContent::Buffers::Taken again(buffers);
    // The buffer given back is the one handed out again.
    EXPECT_EQ(again.data(), first);
    const IdenticalContent::Buffers::Taken meanwhile(buffers);
    // A second buffer appears only while the first is still taken.
    EXPECT_NE(meanwhile.data(), again.data());
}

} // namespace
} // namespace tidra
