#include "files/IdenticalContent.h"

#include "files/ReadBuffer.h"
#include "platform/FileReader.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace tidra::IdenticalContent {
namespace {

struct Member {
    std::size_t index;
    const std::string* path;
    std::unique_ptr<sys::FileReader> file;
    ReadBuffer buffer;
    std::int64_t got = 0;
    std::uint64_t key = 0;
};

using Candidates = std::vector<Member*>;

// Sets different blocks apart at a fraction of the cost of comparing them: four independent
// multiply chains keep the core busy. Only sorts: blocks with equal keys are still compared.
std::uint64_t blockKey(const unsigned char* data, std::int64_t size) {
    constexpr std::uint64_t odd1 = 0x9E3779B97F4A7C15ull, odd2 = 0xD6E8FEB86659FD93ull;
    std::uint64_t lanes[4] = {1, 2, 3, 4};
    std::int64_t at = 0;
    for (; at + 32 <= size; at += 32)
        for (std::size_t i = 0; i < 4; ++i) {
            std::uint64_t word;
            std::memcpy(&word, data + at + 8 * std::int64_t(i), sizeof word);
            lanes[i] = std::rotl(lanes[i] + word * odd2, 31) * odd1;
        }
    std::uint64_t key = std::uint64_t(size);
    for (const auto lane : lanes) key = std::rotl(key ^ lane, 27) * odd1;
    for (; at < size; ++at) key = (key ^ data[at]) * odd2;
    return key;
}

bool sameBlock(const Member& a, const Member& b) {
    return a.got == b.got && std::memcmp(a.buffer.data(), b.buffer.data(), std::size_t(a.got)) == 0;
}

// Adds to `parts` the parts of two or more that `set`'s blocks make, each block compared with
// the first of every part so far; unreadable members drop out.
void compareBlocks(const Candidates& set, std::vector<Candidates>& parts) {
    std::vector<Candidates> found;
    for (auto* member : set) {
        if (member->got < 0) continue;
        auto part = found.begin();
        while (part != found.end() && !sameBlock(*part->front(), *member)) ++part;
        if (part == found.end()) found.push_back({member});
        else part->push_back(member);
    }
    for (auto& part : found)
        if (part.size() >= 2) parts.push_back(std::move(part));
}

// Splits `set` by this round's blocks. Many members are sorted by key first, so that only
// blocks with equal keys are compared.
std::vector<Candidates> partition(Candidates set) {
    std::vector<Candidates> parts;
    if (set.size() <= fewFiles) {
        compareBlocks(set, parts);
        return parts;
    }
    std::sort(set.begin(), set.end(), [](const Member* a, const Member* b) { return a->key < b->key; });
    for (auto first = set.begin(); first != set.end();) {
        const auto last = std::find_if(first, set.end(), [&](const Member* m) { return m->key != (*first)->key; });
        if (last - first >= 2) compareBlocks(Candidates(first, last), parts);
        first = last;
    }
    return parts;
}

// Reads the block at `offset` of every member of `live`, several at a time when they are
// many. Files stay open between rounds only while few enough of them are still read.
void readBlocks(const Candidates& live, std::int64_t offset, std::int64_t readSize, bool sequential) {
    const bool keyed = live.size() > fewFiles;
    const bool keepOpen = live.size() <= maximumOpen;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, live.size(), fewFiles), [&](const auto& range) {
        for (auto i = range.begin(); i != range.end(); ++i) {
            auto& member = *live[i];
            if (!member.file) {
                member.file = std::make_unique<sys::FileReader>();
                if (!member.file->open(*member.path, sequential)) {
                    member.got = -1;
                    continue;
                }
            }
            member.got = member.file->read(offset, member.buffer.data(), std::size_t(readSize));
            if (keyed && member.got >= 0) member.key = blockKey(member.buffer.data(), member.got);
            if (!keepOpen) member.file.reset();
        }
    });
}

// Reads `members` side by side from their first byte to their end, splitting them where their
// blocks differ. The sets of two or more that stayed equal to the end; nothing when
// `chunkRead` stopped the reading.
std::optional<std::vector<Candidates>> readSideBySide(Candidates members, std::int64_t readSize, bool sequential,
                                                      const ChunkRead& chunkRead) {
    std::vector<Candidates> sets{std::move(members)};
    std::vector<Candidates> ended;
    for (std::int64_t offset = 0; !sets.empty(); offset += readSize) {
        Candidates live;
        for (const auto& set : sets) live.insert(live.end(), set.begin(), set.end());
        readBlocks(live, offset, readSize, sequential);
        std::int64_t read = 0;
        for (const auto* member : live) read += std::max<std::int64_t>(member->got, 0);
        std::vector<Candidates> next;
        for (auto& set : sets)
            for (auto& part : partition(std::move(set))) (part.front()->got == readSize ? next : ended).push_back(std::move(part));
        if (chunkRead && !chunkRead(read)) return std::nullopt;
        sets = std::move(next);
    }
    return ended;
}

// One block per file, as large as the budget allows for `files` of them.
std::int64_t blockSize(std::int64_t length, std::size_t files) {
    const auto share = bufferBudget / std::int64_t(std::max<std::size_t>(files, 1)) / minimumBlock * minimumBlock;
    return std::min(ReadBuffer::forWholeFile(length).size(), std::clamp(share, minimumBlock, ReadBuffer::chunk));
}

} // namespace

std::optional<std::vector<std::vector<std::size_t>>> split(const std::vector<std::string>& paths,
                                                           std::int64_t length, const ChunkRead& chunkRead) {
    const auto readSize = blockSize(length, paths.size());
    std::vector<Member> members;
    members.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) members.push_back({i, &paths[i], nullptr, ReadBuffer(readSize)});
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
