#include "performance/KnownSockets.h"

#include <utility>

namespace tidra {
namespace {

// Rounds come every few seconds while a screen shows processes and every half minute behind it.
constexpr std::uint64_t kForgetAfterRounds = 20;

} // namespace

std::optional<KnownSockets::Known> KnownSockets::find(std::uint64_t inode) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(inode);
    if (it == entries_.end()) return std::nullopt;
    it->second.round = round_;
    return it->second.known;
}

void KnownSockets::learn(std::uint64_t inode, Known known) {
    const std::lock_guard lock(mutex_);
    entries_.insert_or_assign(inode, Entry{std::move(known), round_});
}

void KnownSockets::beginRound() {
    const std::lock_guard lock(mutex_);
    ++round_;
    std::erase_if(entries_, [this](const auto& entry) { return round_ - entry.second.round > kForgetAfterRounds; });
}

} // namespace tidra
