#include "files/IdenticalContent.h"

#include "files/BlockKey.h"
#include "files/ReadBuffer.h"
#include "platform/FileReader.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tidra::IdenticalContent {
namespace {

struct Member {
    std::size_t index;
    const std::string* path;
    std::unique_ptr<sys::FileReader> file;
    // Bytes of this round's block, or -1 when the file could not be opened or read.
    std::int64_t got = 0;
    // Whether this round's block equals the lead's of its set; else its key.
    bool likeLead = false;
    std::uint64_t key = 0;
};

using Candidates = std::vector<Member*>;

// The block at one offset of every file, in buffers of `size`. Files stay open between
// rounds only while few enough of them are still read.
struct Round {
    std::int64_t offset = 0;
    std::int64_t size = 0;
    bool sequential = false;
    bool keepOpen = true;
};

void readBlock(Member& member, const Round& round, unsigned char* buffer) {
    if (!member.file) {
        member.file = std::make_unique<sys::FileReader>();
        if (!member.file->open(*member.path, round.sequential)) {
            member.file.reset();
            member.got = -1;
            return;
        }
    }
    member.got = member.file->read(round.offset, buffer, std::size_t(round.size));
    if (!round.keepOpen) member.file.reset();
}

// One block for each worker thread, made at its first read of the call: the workers share one
// heap, and a block made for every read would have them queue at its lock.
using Blocks = tbb::enumerable_thread_specific<ReadBuffer>;

// What reading one set's blocks at an offset gave.
struct Parting {
    // The lead and the members whose block equals its block; fewer than two when none.
    Candidates likeLead;
    // Members whose blocks differ from the lead's but may equal one another (equal keys).
    std::vector<Candidates> unsettled;
    std::int64_t bytesRead = 0;
};

// Reads the lead's block of `set` into `leadBlock`, then every other member's into a buffer of
// the worker's that is compared with it at once, while still in the core's cache: no member
// keeps its block. A block unlike the lead's leaves only its key behind.
Parting part(const Candidates& set, const Round& round, const ReadBuffer& leadBlock, Blocks& blocks) {
    auto& lead = *set.front();
    readBlock(lead, round, leadBlock.data());
    const auto readOthers = [&](const tbb::blocked_range<std::size_t>& range) {
        const auto& block = blocks.local();
        for (auto i = range.begin(); i != range.end(); ++i) {
            auto& member = *set[i];
            readBlock(member, round, block.data());
            member.likeLead = lead.got >= 0 && member.got == lead.got &&
                              std::memcmp(block.data(), leadBlock.data(), std::size_t(lead.got)) == 0;
            if (!member.likeLead && member.got >= 0) member.key = blockKey(block.data(), member.got);
        }
    };
    // A few files are read on the calling thread, which then never waits for another set's work.
    const tbb::blocked_range<std::size_t> rest(1, set.size(), fewFiles);
    if (set.size() <= fewFiles) readOthers(rest);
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

// Reads `members` side by side from their first byte to their end, splitting them where their
// blocks differ. The sets of two or more that stayed equal to the end; nothing when
// `chunkRead` stopped the reading.
std::optional<std::vector<Candidates>> readSideBySide(Candidates members, std::int64_t readSize, bool sequential,
                                                      const ChunkRead& chunkRead) {
    const ReadBuffer leadBlock(readSize);
    Blocks blocks(readSize);
    std::vector<Candidates> sets{std::move(members)};
    std::vector<Candidates> ended;
    for (Round round{0, readSize, sequential}; !sets.empty(); round.offset += readSize) {
        std::size_t live = 0;
        for (const auto& set : sets) live += set.size();
        round.keepOpen = live <= maximumOpen;
        std::vector<Candidates> next;
        std::int64_t read = 0;
        // A set of members whose keys agree is read again at the same offset, its own lead
        // deciding: equal keys alone never make a match.
        for (std::size_t s = 0, firstReads = sets.size(); s < sets.size(); ++s) {
            auto parting = part(sets[s], round, leadBlock, blocks);
            if (s < firstReads) read += parting.bytesRead;
            if (parting.likeLead.size() >= 2)
                (parting.likeLead.front()->got == readSize ? next : ended).push_back(std::move(parting.likeLead));
            for (auto& unsettled : parting.unsettled) sets.push_back(std::move(unsettled));
        }
        if (chunkRead && !chunkRead(read)) return std::nullopt;
        sets = std::move(next);
    }
    return ended;
}

} // namespace

std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead) {
    const auto readSize = ReadBuffer::forWholeFile(length).size();
    std::vector<Member> members;
    members.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) members.push_back({i, &paths[i], nullptr});
    Candidates all;
    for (auto& member : members) all.push_back(&member);
    // Read-ahead only serves a file that takes several reads.
    auto identical = readSideBySide(std::move(all), readSize, length >= readSize, chunkRead);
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
