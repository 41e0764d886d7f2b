#include "files/IdenticalContent.h"

#include "files/ReadBuffer.h"
#include "files/Sha256.h"
#include "platform/FileReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace tidra::IdenticalContent {
namespace {

struct Member {
    std::size_t index;
    std::unique_ptr<sys::FileReader> file;
    ReadBuffer buffer;
    std::int64_t got = 0;
};

// Members equal so far, with the digest of what they share while digesting.
struct Candidates {
    std::vector<Member*> members;
    std::unique_ptr<Sha256> sha;
};

bool sameChunk(const Member& a, const Member& b) {
    return a.got == b.got && std::memcmp(a.buffer.data(), b.buffer.data(), std::size_t(a.got)) == 0;
}

// Splits `set` by this round's chunks; unreadable members drop out.
std::vector<std::vector<Member*>> partition(const Candidates& set) {
    std::vector<std::vector<Member*>> parts;
    for (auto* member : set.members) {
        if (member->got < 0) continue;
        auto part = parts.begin();
        while (part != parts.end() && !sameChunk(*part->front(), *member)) ++part;
        if (part == parts.end()) parts.push_back({member});
        else part->push_back(member);
    }
    std::erase_if(parts, [](const auto& part) { return part.size() < 2; });
    return parts;
}

// Reads `members` side by side from their first byte to their end, or up to `until`, splitting
// them where their chunks differ. With `digesting`, the first member of each set feeds the set's
// digest with every chunk the set shares. The sets of two or more that stayed equal as far as
// they were read; nothing when `chunkRead` stopped the reading.
std::optional<std::vector<Candidates>> readSideBySide(std::vector<Member*> members, std::int64_t readSize,
                                                      std::int64_t until, bool digesting, const ChunkRead& chunkRead) {
    std::vector<Candidates> sets;
    sets.push_back({std::move(members), digesting ? std::make_unique<Sha256>() : nullptr});
    std::vector<Candidates> ended;
    for (std::int64_t offset = 0; !sets.empty(); offset += readSize) {
        if (offset >= until) {
            for (auto& set : sets) ended.push_back(std::move(set));
            break;
        }
        std::int64_t read = 0;
        for (auto& set : sets)
            for (auto* member : set.members) {
                member->got = member->file->read(offset, member->buffer.data(), std::size_t(readSize));
                read += std::max<std::int64_t>(member->got, 0);
            }
        std::vector<Candidates> next;
        for (auto& set : sets) {
            auto parts = partition(set);
            for (std::size_t p = 0; p < parts.size(); ++p) {
                // The last part goes on with the set's digest; the others with copies of it.
                auto sha = !set.sha || p + 1 == parts.size() ? std::move(set.sha) : std::make_unique<Sha256>(*set.sha);
                const auto& first = *parts[p].front();
                if (sha) sha->feed(first.buffer.data(), first.got);
                (first.got == readSize ? next : ended).push_back({std::move(parts[p]), std::move(sha)});
            }
        }
        if (chunkRead && !chunkRead(read)) return std::nullopt;
        sets = std::move(next);
    }
    return ended;
}

std::optional<Match> matchOf(const Candidates& set) {
    const auto hash = set.sha->hex();
    if (!hash) return std::nullopt;
    Match match{*hash, {}};
    for (const auto* member : set.members) match.members.push_back(member->index);
    return match;
}

// Comparing costs a fraction of hashing, yet files of one length whose heads and tails match
// are nearly always identical, and comparing them before hashing reads them once more. Files
// of a megabyte or more are compared this far before any of them is hashed, so that those
// that differ there are never hashed; past it, and in smaller files, one file is hashed while
// the others are compared with it.
constexpr std::int64_t comparedFirst = 16 << 20;
constexpr std::int64_t comparedFirstFrom = 1 << 20;

std::int64_t readSizeFor(std::int64_t length) { return ReadBuffer::forWholeFile(length).size(); }

// How far files of `length` are compared before any of them is hashed.
std::int64_t comparedUnhashed(std::int64_t length) {
    return length < comparedFirstFrom ? 0 : std::min(comparedFirst, length);
}

} // namespace

std::int64_t mostRead(std::int64_t length) { return length + comparedUnhashed(length); }

std::optional<std::vector<Match>> split(const std::vector<std::string>& paths, std::int64_t length,
                                         const ChunkRead& chunkRead) {
    const auto readSize = readSizeFor(length);
    std::vector<Member> members;
    members.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto file = std::make_unique<sys::FileReader>();
        // Read-ahead only serves a file that takes several reads.
        if (file->open(paths[i], length >= readSize)) members.push_back({i, std::move(file), ReadBuffer(readSize)});
    }
    std::vector<Member*> all;
    for (auto& member : members) all.push_back(&member);
    std::vector<Candidates> compared;
    if (const auto until = comparedUnhashed(length); until == 0) compared.push_back({std::move(all), nullptr});
    else if (auto sets = readSideBySide(std::move(all), readSize, until, false, chunkRead)) compared = std::move(*sets);
    else return std::nullopt;
    std::vector<Match> matches;
    for (auto& set : compared) {
        // Compared again from the start while digested, so that the digest is of bytes found
        // equal: a file changed in between leaves the set rather than lend it a digest of other
        // content.
        const auto identical = readSideBySide(set.members, readSize, INT64_MAX, true, chunkRead);
        if (!identical) return std::nullopt;
        for (auto& found : *identical)
            if (auto match = matchOf(found)) matches.push_back(std::move(*match));
    }
    return matches;
}

} // namespace tidra::IdenticalContent
