/*
 * Computes the overview's texts and figures from model values, with no widgets and no state: each
 * function takes values and returns strings, numbers or small structs for the cards to show.
 * Shares are divided by atLeastOne, so a zero or negative total never divides by zero.
 */
#include "views/overview/OverviewTexts.h"

#include "views/Formats.h"
#include "views/design/Brand.h"

#include <algorithm>

namespace tidra::OverviewTexts {

namespace {

// An id with no size counts as 0 bytes, so unmeasured items sort last.
std::int64_t bytesOf(const std::map<std::string, SizeResult>& sizes, const std::string& id) {
  const auto found = sizes.find(id);
  return found == sizes.end() ? 0 : found->second.bytes;
}

// Values below 1 become 1.0: 0 gives 1.0, 500 gives 500.0.
double atLeastOne(std::int64_t value) { return value < 1 ? 1.0 : double(value); }

}  // namespace

Storage storage(const DiskUsage& disk, std::int64_t safeBytes) {
  Storage figures;
  figures.total = disk.total;
  figures.available = disk.available;
  figures.used = disk.used();
  // Safe 40 GB with 30 GB used gives 30 GB, so the "used" slice never goes below zero.
  figures.safe = std::min(safeBytes, figures.used);
  figures.scale = atLeastOne(disk.total);
  return figures;
}

// Both parts are fractions of the total: total 500, used 300, safe 40 give 0.52 and 0.08, and the
// remaining 0.40 is free. Each part carries a pair of colours.
std::vector<RingGauge::Part> ringParts(const Storage& storage) {
  QColor paleTeal = Brand::teal();
  paleTeal.setAlphaF(0.75f);
  return {
      {QStringLiteral("used"), double(storage.used - storage.safe) / storage.scale, {Brand::blue(), Brand::violet()}},
      {QStringLiteral("cleanable"), double(storage.safe) / storage.scale, {Brand::teal(), paleTeal}},
  };
}

QString availableOf(const Storage& storage) {
  return QStringLiteral("%1 available of %2").arg(Formats::bytes(storage.available), Formats::bytes(storage.total));
}

QString unavailable() { return QStringLiteral("Disk usage is unavailable."); }

std::optional<QString> scanProgress(Phase phase, int measured, int total) {
  // Only idle and scanning give a line; every other phase returns nothing.
  if (phase != Phase::idle && phase != Phase::scanning) return std::nullopt;
  // With no items yet the line says it is looking rather than counting "0 of 0".
  if (total == 0) return QStringLiteral("Looking for things to clean…");
  return QStringLiteral("Measuring %1 of %2…").arg(measured).arg(total);
}

std::vector<CleanupItem> candidates(const std::vector<CleanupItem>& visible, const std::map<std::string, SizeResult>& sizes) {
  std::vector<CleanupItem> safe;
  std::copy_if(visible.begin(), visible.end(), std::back_inserter(safe),
               [](const CleanupItem& item) { return item.safety == Safety::safe && !item.requiresAdmin; });
  // Sizes are looked up on each comparison; ids missing from `sizes` count as 0.
  std::stable_sort(safe.begin(), safe.end(), [&](const CleanupItem& a, const CleanupItem& b) {
    return bytesOf(sizes, a.id) > bytesOf(sizes, b.id);
  });
  // Keeps at most the three largest.
  if (safe.size() > 3) safe.erase(safe.begin() + 3, safe.end());
  return safe;
}

double candidateFraction(std::int64_t bytes, std::int64_t safeBytes) { return double(bytes) / atLeastOne(safeBytes); }

QString reviewTitle(std::int64_t safeBytes) {
  // Zero or negative bytes give the title without a size.
  if (safeBytes <= 0) return QStringLiteral("Review and Clean");
  return QStringLiteral("Review and Clean %1").arg(Formats::bytes(safeBytes));
}

bool canReview(Phase phase, bool hasVisibleItems) { return phase == Phase::ready && hasVisibleItems; }

ProjectsCard projects(const std::optional<ProjectScan>& scan, bool scanning, std::int64_t selectedBytes,
                      std::size_t selectedPlaces) {
  // The label depends only on whether a scan result exists.
  const QString button = scan ? QStringLiteral("Review Projects") : QStringLiteral("Scan Projects");
  // With a result, a running scan only disables the button; the result stays shown.
  if (scan)
    return {ProjectsCard::Status::result, Formats::bytes(selectedBytes),
            QStringLiteral("in %1 finished worktrees and build folders of projects you have left alone.")
                .arg(selectedPlaces),
            button, !scanning};
  // While scanning there is no number and the button is disabled.
  if (scanning) return {ProjectsCard::Status::scanning, {}, QStringLiteral("Scanning your projects…"), button, false};
  return {ProjectsCard::Status::teaser, {},
          QStringLiteral("Finished git worktrees and old build folders often hold tens of gigabytes."), button, true};
}

FreedSpace::Split freed(const std::vector<CleanupRecord>& records, std::optional<std::int64_t> trashBytes) {
  return FreedSpace::split(FreedSpace::of(records), trashBytes);
}

std::vector<CleanupRecord> recent(const std::vector<CleanupRecord>& records) {
  // Takes the first three in the vector's order, so `records` must already be newest first.
  return {records.begin(), records.begin() + std::ptrdiff_t(std::min<std::size_t>(records.size(), 3))};
}

QString damagedHistory() {
  return QStringLiteral("Tidra could not read all of its history file. The next removal keeps that file "
                        "beside the new history, as history.json.corrupt-<date>.");
}

QString memoryInUse(const MemorySnapshot& memory) {
  return QStringLiteral("%1 of %2 in use").arg(Formats::memory(memory.used()), Formats::memory(memory.total));
}

std::vector<ProcessGroup> topApps(const std::vector<ProcessGroup>& groups) {
  std::vector<ProcessGroup> apps;
  for (const auto& group : groups) {
    // Stops at three apps, skipping system services and keeping the input order.
    if (apps.size() == 3) break;
    if (!group.isSystemService) apps.push_back(group);
  }
  return apps;
}

double memoryFraction(std::int64_t bytes, std::int64_t total) { return double(bytes) / atLeastOne(total); }

std::optional<QString> developerToolsLink(const std::vector<DeveloperTool>& tools) {
  std::int64_t held = 0;
  for (const auto& tool : tools) held += tool.memoryBytes;
  // The threshold is decimal: 1,000,000,000 bytes.
  if (held < 1'000'000'000) return std::nullopt;
  return QStringLiteral("Developer tools are holding %1").arg(Formats::memory(held));
}

}  // namespace tidra::OverviewTexts
