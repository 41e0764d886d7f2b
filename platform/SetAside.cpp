#include "platform/SetAside.h"

#include "platform/ProcReader.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <optional>
#include <vector>

namespace tidra::sys::SetAside {
namespace {

constexpr std::string_view kPrefix = ".tidra-removing-";

// The numbers after the prefix, "-"-separated; nothing when the name is not of that form.
std::optional<std::vector<std::uint64_t>> numbersOf(std::string_view name) {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    std::vector<std::uint64_t> numbers;
    while (true) {
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (error != std::errc() || end == name.data()) return std::nullopt;
        numbers.push_back(number);
        name.remove_prefix(std::size_t(end - name.data()));
        if (name.empty()) break;
        if (name.front() != '-') return std::nullopt;
        name.remove_prefix(1);
    }
    if (numbers.size() != 2 && numbers.size() != 3) return std::nullopt;
    return numbers;
}

std::uint64_t ownStart() {
    static const std::uint64_t start = [] {
        const auto own = ProcReader().stat(::getpid());
        return own ? own->startTicks : 0;
    }();
    return start;
}

// Whether the process `pid` runs now, is this user's, and started at `start` ticks (any start
// when none is given, then only a process named "tidra") no later than `before` (ns).
bool runs(pid_t pid, std::optional<std::uint64_t> start, std::int64_t before) {
    const ProcReader proc;
    const auto text = proc.file(std::to_string(pid) + "/stat");
    const auto stat = text ? parseStat(*text) : std::nullopt;
    const auto status = proc.status(pid);
    if (!stat || !status || status->effectiveUid != ::geteuid()) return false;
    // A zombie's removal has ended; only its parent has yet to hear so.
    if (const auto close = text->rfind(')'); close + 2 < text->size() && (*text)[close + 2] == 'Z') return false;
    if (start ? stat->startTicks != *start : stat->comm != "tidra") return false;
    const auto boot = proc.bootTime();
    const long hz = ProcReader::ticksPerSecond();
    if (!boot || hz <= 0) return true;
    // Boot time is in whole seconds: a second's grace.
    const std::int64_t startedAt = *boot + std::int64_t(stat->startTicks / std::uint64_t(hz));
    return startedAt <= before / 1'000'000'000 + 1;
}

} // namespace

std::string nextName() {
    static std::atomic<std::uint64_t> next{0};
    return std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::to_string(ownStart()) + "-" +
           std::to_string(++next);
}

bool isHeld(std::string_view name, std::int64_t setAsideAt) {
    const auto numbers = numbersOf(name);
    if (!numbers) return false;
    const auto pid = pid_t((*numbers)[0]);
    if (pid <= 0 || std::uint64_t(pid) != (*numbers)[0]) return false;
    const bool ownForm = numbers->size() == 3;
    if (pid == ::getpid()) return ownForm && (*numbers)[1] == ownStart();
    return runs(pid, ownForm ? std::optional((*numbers)[1]) : std::nullopt, setAsideAt);
}

} // namespace tidra::sys::SetAside
