#include "files/IdenticalContent.h"

#include "files/BlockKey.h"
#include "platform/FileReader.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tidra::IdenticalContent {
namespace {

// The least a worker is handed to read in one go: below it, waking the workers for a round
// of reads cost more CPU than it saved time.
constexpr std::int64_t taskBytes = 16 << 20;

struct Member {
    std::size_t index = 0;
    const std::string* path = nullptr;
    std::optional<sys::FileReader> file;
    // Bytes of this round's block, or -1 when the file could not be opened or read whole.
    std::int64_t got = 0;
    // Whether this round's block equals the lead's of its set; else its key.
    bool likeLead = false;
    std::uint64_t key = 0;
};

using Candidates = std::vector<Member*>;

// The block at one offset of every file. Files stay open between rounds only while few enough
// of them are still read.
struct Round {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    bool sequential = false;
    bool keepOpen = true;
    // Whether the block ends the file.
    bool ends = false;
};

// Offsets and sizes of the rounds for files of `length` bytes: head, tail, then the rest in
// order.
std::vector<std::pair<std::int64_t, std::int64_t>> plan(std::int64_t length) {
    std::vector<std::pair<std::int64_t, std::int64_t>> rounds{{0, std::min(head, length)}};
    auto end = length;
    if (length >= tailFrom) {
        rounds.emplace_back(length - tail, tail);
        end -= tail;
    }
    for (auto at = rounds.front().second; at < end; at += ReadBuffer::chunk)
        rounds.emplace_back(at, std::min(ReadBuffer::chunk, end - at));
    return rounds;
}

// The blocks are read at offsets planned for the listed length, so a file that changed since
// could otherwise pass for a copy of a file it no longer is: the read of its last block asks
// for a byte more, and only a file that ends where planned gives exactly that block. Checked
// so, not by a call at each open, the many files that part early cost nothing for it.
void readBlock(Member& member, const Round& round, unsigned char* buffer) {
    if (!member.file) {
        member.file.emplace();
        if (!member.file->openUnmeasured(*member.path, round.sequential)) {
            member.file.reset();
            member.got = -1;
            return;
        }
    }
    member.got = member.file->read(round.offset, buffer, std::size_t(round.size + (round.ends ? 1 : 0)),
                                   std::size_t(round.size));
    if (member.got != round.size) member.got = -1;
    if (!round.keepOpen) member.file.reset();
}

// A key of a block that differs from the lead's, taken from the page where it first differs:
// two equal blocks differ from the lead first at the same place, and the bytes before it are
// the lead's in both, so they still get equal keys, at the cost of hashing only the rest.
std::uint64_t partingKey(const unsigned char* block, const unsigned char* lead, bool leadRead, std::int64_t size) {
    constexpr std::int64_t page = 4096;
    std::int64_t from = 0;
    while (leadRead && from + page < size && std::memcmp(block + from, lead + from, page) == 0) from += page;
    return blockKey(block + from, size - from);
}

// What reading one set's blocks at an offset gave.
struct Parting {
    // The lead and the members whose block equals its block; fewer than two when none.
    Candidates likeLead;
    // Members whose blocks differ from the lead's but may equal one another (equal keys).
    std::vector<Candidates> unsettled;
    std::int64_t bytesRead = 0;
};

// Reads the lead's block of `set`, then every other member's into a buffer of the worker's
// that is compared with it at once, while still in the core's cache: no member keeps its
// block. A block unlike the lead's leaves only its key behind.
Parting part(const Candidates& set, const Round& round, Buffers& buffers) {
    auto& lead = *set.front();
    const Buffers::Taken leadTaken(buffers);
    const auto* leadBlock = leadTaken.data();
    readBlock(lead, round, leadTaken.data());
    const auto readOthers = [&](const tbb::blocked_range<std::size_t>& range) {
        const Buffers::Taken taken(buffers);
        auto* block = taken.data();
        for (auto i = range.begin(); i != range.end(); ++i) {
            auto& member = *set[i];
            readBlock(member, round, block);
            member.likeLead = lead.got >= 0 && member.got >= 0 && std::memcmp(block, leadBlock, std::size_t(round.size)) == 0;
            if (!member.likeLead && member.got >= 0) member.key = partingKey(block, leadBlock, lead.got >= 0, round.size);
        }
    };
    // A few files are read on the calling thread, which then never waits for another set's work;
    // so are many small blocks, as waking the workers would cost more than the reads.
    const auto grain = std::max(fewFiles, std::size_t(taskBytes / std::max<std::int64_t>(round.size, 1)));
    const tbb::blocked_range<std::size_t> rest(1, set.size(), grain);
    if (set.size() <= grain) readOthers(rest);
    else tbb::parallel_for(rest, readOthers);
    Parting parting;
    Candidates others;
    for (auto* member : set) {
        parting.bytesRead += std::max<std::int64_t>(member->got, 0);
        if (member == &lead ? lead.got >= 0 : member->likeLead) parting.likeLead.push_back(member);
        else if (member->got >= 0) others.push_back(member);
    }
    std::stable_sort(others.begin(), others.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
    for (auto first = others.begin(); first != others.end();) {
        const auto last = std::find_if(first, others.end(), [&](const Member* m) { return m->key != (*first)->key; });
        if (last - first >= 2) parting.unsettled.emplace_back(first, last);
        first = last;
    }
    return parting;
}

// Reads `members` side by side through the rounds planned for `length`, splitting them where
// their blocks differ. The sets of two or more that stayed equal to the end; nothing when
// `chunkRead` stopped the reading.
std::optional<std::vector<Candidates>> readSideBySide(Candidates members, std::int64_t length,
                                                      const ChunkRead& chunkRead, Buffers& buffers) {
    const auto rounds = plan(length);
    const auto files = std::int64_t(members.size());
    std::vector<Candidates> sets{std::move(members)};
    std::vector<Candidates> ended;
    // Read-ahead only serves a file that takes several reads.
    Round round{0, 0, length > ReadBuffer::chunk};
    for (std::size_t r = 0; r < rounds.size() && !sets.empty(); ++r) {
        std::tie(round.offset, round.size) = rounds[r];
        round.ends = round.offset + round.size == length;
        std::size_t live = 0;
        for (const auto& set : sets) live += set.size();
        round.keepOpen = live <= maximumOpen;
        std::vector<Candidates> next;
        RoundRead read{0, r == 0 ? files : 0};
        // A set of members whose keys agree is read again at the same offset, its own lead
        // deciding: equal keys alone never make a match.
        for (std::size_t s = 0, firstReads = sets.size(); s < sets.size(); ++s) {
            auto parting = part(sets[s], round, buffers);
            if (s < firstReads) read.bytes += parting.bytesRead;
            if (parting.likeLead.size() >= 2) (r + 1 < rounds.size() ? next : ended).push_back(std::move(parting.likeLead));
            for (auto& unsettled : parting.unsettled) sets.push_back(std::move(unsettled));
        }
        if (chunkRead && !chunkRead(read)) return std::nullopt;
        sets = std::move(next);
    }
    return ended;
}

} // namespace

Buffers::Taken::Taken(Buffers& buffers) : buffers_(buffers) {
    {
        const std::lock_guard lock(buffers_.mutex_);
        if (!buffers_.free_.empty()) {
            buffer_ = std::move(buffers_.free_.back());
            buffers_.free_.pop_back();
        }
    }
    if (!buffer_) buffer_ = std::make_unique<ReadBuffer>(block);
}

Buffers::Taken::~Taken() {
    const std::lock_guard lock(buffers_.mutex_);
    buffers_.free_.push_back(std::move(buffer_));
}

std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead,
                                                           Buffers& buffers) {
    std::vector<Member> members(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        members[i].index = i;
        members[i].path = &paths[i];
    }
    Candidates all;
    for (auto& member : members) all.push_back(&member);
    auto identical = readSideBySide(std::move(all), length, chunkRead, buffers);
    if (!identical) return std::nullopt;
    std::vector<std::vector<std::size_t>> sets;
    for (auto& set : *identical) {
        std::sort(set.begin(), set.end(), [](const Member* a, const Member* b) { return a->index < b->index; });
        auto& indexes = sets.emplace_back();
        for (const auto* member : set) indexes.push_back(member->index);
    }
    return sets;
}

} // namespace tidra::IdenticalContent
