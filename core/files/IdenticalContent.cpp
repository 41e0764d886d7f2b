#include "files/IdenticalContent.h"

#include "files/ReadBuffer.h"
#include "platform/FileReader.h"

#include <algorithm>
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

using Candidates = std::vector<Member*>;

bool sameChunk(const Member& a, const Member& b) {
    return a.got == b.got && std::memcmp(a.buffer.data(), b.buffer.data(), std::size_t(a.got)) == 0;
}

// Splits `set` by this round's chunks; unreadable members drop out.
std::vector<Candidates> partition(const Candidates& set) {
    std::vector<Candidates> parts;
    for (auto* member : set) {
        if (member->got < 0) continue;
        auto part = parts.begin();
        while (part != parts.end() && !sameChunk(*part->front(), *member)) ++part;
        if (part == parts.end()) parts.push_back({member});
        else part->push_back(member);
    }
    std::erase_if(parts, [](const auto& part) { return part.size() < 2; });
    return parts;
}

// Reads `members` side by side from their first byte to their end, splitting them where their
// chunks differ. The sets of two or more that stayed equal to the end; nothing when
// `chunkRead` stopped the reading.
std::optional<std::vector<Candidates>> readSideBySide(Candidates members, std::int64_t readSize,
                                                      const ChunkRead& chunkRead) {
    std::vector<Candidates> sets{std::move(members)};
    std::vector<Candidates> ended;
    for (std::int64_t offset = 0; !sets.empty(); offset += readSize) {
        std::int64_t read = 0;
        for (auto& set : sets)
            for (auto* member : set) {
                member->got = member->file->read(offset, member->buffer.data(), std::size_t(readSize));
                read += std::max<std::int64_t>(member->got, 0);
            }
        std::vector<Candidates> next;
        for (const auto& set : sets)
            for (auto& part : partition(set)) (part.front()->got == readSize ? next : ended).push_back(std::move(part));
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
    for (std::size_t i = 0; i < paths.size(); ++i) {
        auto file = std::make_unique<sys::FileReader>();
        // Read-ahead only serves a file that takes several reads.
        if (file->open(paths[i], length >= readSize)) members.push_back({i, std::move(file), ReadBuffer(readSize)});
    }
    Candidates all;
    for (auto& member : members) all.push_back(&member);
    auto identical = readSideBySide(std::move(all), readSize, chunkRead);
    if (!identical) return std::nullopt;
    std::vector<std::vector<std::size_t>> sets;
    for (const auto& set : *identical) {
        auto& indexes = sets.emplace_back();
        for (const auto* member : set) indexes.push_back(member->index);
    }
    return sets;
}

} // namespace tidra::IdenticalContent
