/*
 * Keeps described process rows from one reading to the next, keyed by pid and start time. `asked_`
 * holds the entries used in the current reading and `kept_` those of the previous one. `described`
 * moves a still-matching kept entry into `asked_`, and `endReading` turns `asked_` into the next
 * `kept_`, so an entry survives only while it is asked for in every reading. An entry is reused
 * only while its path, name, folder and arguments are unchanged, and a change of home drops every
 * entry.
 */
#include "performance/ProcessDescriptions.h"

#include "performance/ProcessGroups.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace tidra {
namespace {

// Each argument becomes an 8-byte length in host byte order followed by its bytes, so {"a b"} and
// {"a", "b"} differ. {"ls", "-l"} packs to 20 bytes.
std::string packed(const std::vector<std::string>& arguments) {
    std::size_t size = 0;
    for (const auto& argument : arguments) size += sizeof(std::uint64_t) + argument.size();
    std::string text;
    text.reserve(size);
    for (const auto& argument : arguments) {
        const std::uint64_t length = argument.size();
        text.append(reinterpret_cast<const char*>(&length), sizeof length).append(argument);
    }
    return text;
}

bool isPacked(std::string_view text, const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        std::uint64_t length = 0;
        if (text.size() < sizeof length) return false;
        std::memcpy(&length, text.data(), sizeof length);
        text.remove_prefix(sizeof length);
        // A length that disagrees, or text that runs short, fails here. Leftover bytes at the end
        // mean extra arguments and fail the final test.
        if (length != argument.size() || text.substr(0, argument.size()) != argument) return false;
        text.remove_prefix(argument.size());
    }
    return text.empty();
}

} // namespace

bool ProcessDescriptions::Entry::isOf(const ProcessSnapshot& p) const {
    return path == p.path && name == p.name && folder == p.folder && isPacked(arguments, p.arguments);
}

ProcessGroup::Process ProcessDescriptions::of(const ProcessSnapshot& p, const std::string& home) {
    // Without a start time no key can be formed, so the row is described afresh each time.
    if (!p.started) return ProcessGroups::describe(p, home);
    use(home);
    return described(p, home).row;
}

std::string ProcessDescriptions::programName(const ProcessSnapshot& root, const std::string& home) {
    if (!root.started) return ProcessGroups::programName(root, home);
    use(home);
    Entry& entry = described(root, home);
    // Computed only on first request. A rebuilt entry starts without it.
    if (!entry.programName) entry.programName = ProcessGroups::programName(root, home);
    return *entry.programName;
}

void ProcessDescriptions::use(const std::string& home) {
    // Descriptions depend on the home folder, so rows made for another home are dropped.
    if (home == home_) return;
    kept_.clear();
    asked_.clear();
    home_ = home;
}

// A row kept from the previous reading moves on without a copy.
ProcessDescriptions::Entry& ProcessDescriptions::described(const ProcessSnapshot& p, const std::string& home) {
    const Key key{p.pid, *p.started};
    if (const auto asked = asked_.find(key); asked != asked_.end()) {
        // Same pid and start time with different content, for example after an exec, means the
        // stale entry is erased and rebuilt.
        if (asked->second.isOf(p)) return asked->second;
        asked_.erase(asked);
    }
    if (const auto kept = kept_.find(key); kept != kept_.end() && kept->second.isOf(p))
        return asked_.insert(kept_.extract(kept)).position->second;
    Entry entry{p.path, p.name, packed(p.arguments), p.folder, ProcessGroups::describe(p, home), std::nullopt};
    return asked_.emplace(key, std::move(entry)).first->second;
}

void ProcessDescriptions::endReading() {
    // Entries not asked for in this reading are dropped here.
    kept_ = std::move(asked_);
    asked_.clear();
}

} // namespace tidra
