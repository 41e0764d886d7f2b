/*
 * Turns kernel figures into numbers for display. memory reads meminfo and the PSI memory file
 * under a given root, parses meminfo lines into byte counts by name, and sums named fields into a
 * MemorySnapshot whose pressure combines the free share with PSI averages. disk turns a volume's
 * block counts into bytes. Sums saturate and products are checked for overflow, so a huge or odd
 * reading is capped or left out instead of wrapping. A missing meminfo is parsed as empty text,
 * which leaves every byte figure at 0 and freePercent at 100.
 */
#include "system/SystemStats.h"

#include "platform/FileStore.h"
#include "platform/VolumeFigures.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <map>
#include <string_view>

namespace tidra::SystemStats {
namespace {

using Fields = std::map<std::string, std::int64_t, std::less<>>;

// addField never stores a negative value, so only upward overflow can happen, and it is capped at
// INT64_MAX.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

// "Name:   12345 kB" → bytes. Values beyond 64 bits, and lines of another shape, are left out.
void addField(Fields& fields, std::string_view line) {
    // For example, "MemTotal:       16314284 kB" gives the name MemTotal, the unit " kB" and
    // 16705826816 bytes.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view rest = line.substr(colon + 1);
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return;
    rest.remove_prefix(start);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || value < 0) return;
    const std::string_view unit = rest.substr(std::size_t(end - rest.data()));
    std::int64_t bytes = value;
    // A figure whose byte count would overflow is dropped rather than capped.
    if (unit == " kB" && __builtin_mul_overflow(value, std::int64_t(1024), &bytes)) return;
    // No unit means a plain count, as in "HugePages_Total: 0", which is stored as it is; any other
    // suffix drops the line.
    if (unit != " kB" && !unit.empty()) return;
    // emplace keeps the first value when a name appears twice.
    fields.emplace(std::string(line.substr(0, colon)), bytes);
}

// Each line of a text, as getline gives them: a final newline ends the last line.
template <class Visit>
void eachLine(std::string_view text, Visit visit) {
    // "a\nb\n" gives "a" and "b", while "a\n\nb" also gives the empty line between them.
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        visit(text.substr(0, end));
        // On the last line with no newline, end equals the size and the whole rest is removed,
        // which ends the loop.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// Read every few seconds: lines are looked at where they lie, not copied.
Fields parseMeminfo(const std::string& text) {
    Fields fields;
    eachLine(text, [&](std::string_view line) { addField(fields, line); });
    return fields;
}

// A name missing from the fields adds nothing, so absent figures read as 0.
std::int64_t sum(const Fields& fields, std::initializer_list<std::string_view> names) {
    std::int64_t total = 0;
    for (const auto name : names)
        if (const auto found = fields.find(name); found != fields.end()) total = saturatingAdd(total, found->second);
    return total;
}

// For example, MemTotal 16 GiB with MemAvailable 4 GiB gives 25. A missing field or a MemTotal of
// 0 or less gives 100.
std::int64_t freePercentOf(const Fields& fields) {
    const auto total = fields.find("MemTotal");
    const auto available = fields.find("MemAvailable");
    if (total == fields.end() || available == fields.end() || total->second <= 0) return 100;
    // Integer arithmetic is exact while available * 100 fits in 64 bits; beyond that the share is
    // worked out in double.
    const std::int64_t percent = available->second <= INT64_MAX / 100
                                     ? available->second * 100 / total->second
                                     : std::int64_t(double(available->second) / double(total->second) * 100);
    // MemAvailable above MemTotal would exceed 100, so it is clamped.
    return std::clamp<std::int64_t>(percent, 0, 100);
}

// The avg10 figure of the "some" or "full" line of a PSI text.
std::optional<double> pressureAverage(const std::string& text, std::string_view kind) {
    std::optional<double> found;
    bool seen = false;
    eachLine(text, [&](std::string_view line) {
        // Only the first line starting with the kind and a space is used, so "some" never matches
        // a word such as "something".
        if (seen || !line.starts_with(kind) || !line.substr(kind.size()).starts_with(' ')) return;
        seen = true;
        const auto at = line.find(" avg10=");
        if (at == std::string_view::npos) return;
        // 7 is the length of " avg10=", so `first` points at the number.
        const char* first = line.data() + at + 7;
        double value = 0;
        const auto [end, error] = std::from_chars(first, line.data() + line.size(), value);
        // The number must end the line or be followed by a space: "some avg10=12.50 avg60=3.00"
        // gives 12.5.
        if (error == std::errc() && (end == line.data() + line.size() || *end == ' ')) found = value;
    });
    return found;
}

MemorySnapshot::Pressure pressureOf(std::int64_t freePercent, const std::optional<std::string>& psi) {
    const auto some = psi ? pressureAverage(*psi, "some") : std::nullopt;
    const auto full = psi ? pressureAverage(*psi, "full") : std::nullopt;
    // The PSI averages are percentages of time stalled. For example, a free share of 12 with no
    // PSI file gives warning, and full avg10 = 10 gives critical whatever the free share.
    if ((full && *full >= 10) || freePercent < 5) return MemorySnapshot::Pressure::critical;
    if ((some && *some >= 10) || freePercent < 15) return MemorySnapshot::Pressure::warning;
    return MemorySnapshot::Pressure::normal;
}

// Any read failure, including a file that does not exist, gives nothing.
std::optional<std::string> readIfPresent(const std::string& path) {
    auto contents = sys::FileStore::read(path);
    if (contents.status != sys::FileStore::Contents::Status::ok) return std::nullopt;
    return std::move(contents.data);
}

} // namespace

// Counts that contradict each other, or bytes beyond int64, give nothing. For example, blocks
// 1000, free 300, available 250 and size 4096 give total 4096000, available 1024000 and reserved
// 204800, the space counted free but not available.
std::optional<DiskUsage> diskFromBlocks(std::uint64_t blocks, std::uint64_t blocksFree,
                                        std::uint64_t blocksAvailable, std::uint64_t fragmentSize) {
    std::int64_t total = 0, available = 0, reserved = 0;
    if (blocksAvailable > blocksFree || blocksFree > blocks || __builtin_mul_overflow(blocks, fragmentSize, &total) ||
        __builtin_mul_overflow(blocksAvailable, fragmentSize, &available) ||
        __builtin_mul_overflow(blocksFree - blocksAvailable, fragmentSize, &reserved))
        return std::nullopt;
    return DiskUsage{total, available, reserved};
}

std::optional<DiskUsage> disk(const std::string& folder) {
    const auto figures = sys::volumeFigures(folder);
    if (!figures) return std::nullopt;
    return diskFromBlocks(figures->blocks, figures->blocksFree, figures->blocksAvailable, figures->fragmentSize);
}

MemorySnapshot memoryFrom(const std::string& meminfo, const std::optional<std::string>& pressure) {
    const Fields fields = parseMeminfo(meminfo);
    MemorySnapshot snapshot;
    snapshot.total = sum(fields, {"MemTotal"});
    snapshot.app = sum(fields, {"AnonPages", "Shmem"});
    snapshot.wired = sum(fields, {"Unevictable", "KernelStack", "PageTables", "SUnreclaim"});
    snapshot.compressed = sum(fields, {"Zswap"});
    snapshot.cached = sum(fields, {"Active(file)", "Inactive(file)", "SReclaimable"});
    // Clamped at 0 in case SwapFree reads above SwapTotal.
    snapshot.swapUsed = std::max<std::int64_t>(0, sum(fields, {"SwapTotal"}) - sum(fields, {"SwapFree"}));
    snapshot.freePercent = freePercentOf(fields);
    // Depends on freePercent being set on the line before.
    snapshot.pressure = pressureOf(snapshot.freePercent, pressure);
    return snapshot;
}

MemorySnapshot memory(const std::string& procRoot) {
    // With no pressure file, only the free share decides the pressure.
    return memoryFrom(readIfPresent(procRoot + "/meminfo").value_or(""), readIfPresent(procRoot + "/pressure/memory"));
}

} // namespace tidra::SystemStats
