/*
 * Turns model values into the Cleanup screen's strings and figures and keeps no state of its own.
 * The selection helpers pick ids and sum measured bytes. destinations splits a selection's bytes
 * into those bound for the Trash and those erased for good, and that split feeds the confirmation
 * title and message. The summary functions split a finished clean through FreedSpace. Admin items
 * go down the password path when AdminCleanup can build a command, and otherwise get a sudo
 * command to paste.
 */
#include "views/cleanup/CleanupTexts.h"

#include "cleanup/AdminCleanup.h"
#include "views/Formats.h"
#include "views/FreedTexts.h"
#include "models/HistoryTexts.h"
#include "views/SelectionTexts.h"

#include <QStringList>

#include <algorithm>

namespace tidra::CleanupTexts {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// Single quotes keep every byte literal; a quote inside ends the run, is escaped, and restarts it.
std::string shellQuoted(const std::string& path) {
  std::string quoted = "'";
  // For example, it's becomes 'it'\''s: the run is closed, an escaped quote is added, and the run
  // reopens.
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

Content content(Phase phase, bool hasVisibleItems, bool hasSummary) {
  // A summary keeps the list showing even with no items left; otherwise ready means the scan found
  // nothing and any other phase means it is still looking.
  if (hasVisibleItems || hasSummary) return Content::list;
  return phase == Phase::ready ? Content::nothingToClean : Content::looking;
}

QString footerStatus(Phase phase, int measured, int total, int selected, const std::optional<QString>& cleaningTitle) {
  switch (phase) {
  case Phase::idle:
  case Phase::scanning:
    // For example, measured 3 of total 12 gives "Measuring 3 of 12…"; idle shares the scanning
    // text.
    return QStringLiteral("Measuring %1 of %2…").arg(measured).arg(total);
  case Phase::cleaning:
    // With no title, the name is left empty.
    return QStringLiteral("Cleaning %1…").arg(cleaningTitle.value_or(QString()));
  case Phase::ready:
    break;
  }
  // Only the ready phase reaches this line.
  return SelectionTexts::count(selected);
}

bool footerShowsProgress(Phase phase) { return phase != Phase::ready; }

// For example, ready with 0 selected cannot clean, and cleaning with 5 selected cannot either.
bool canClean(Phase phase, int selected) { return phase == Phase::ready && selected > 0; }

std::optional<QString> waitingStatus(Phase phase, bool gateHeld) {
  // A clean of this screen holds the gate while cleaning; when ready, only the weekly one can.
  if (phase != Phase::ready || !gateHeld) return std::nullopt;
  return QStringLiteral("Waiting for the weekly automatic clean to finish…");
}

bool canRescan(Phase phase) { return phase == Phase::idle || phase == Phase::ready; }

std::optional<QString> selectionTotal(std::int64_t bytes) {
  // Zero and negative totals both give nothing.
  if (bytes <= 0) return std::nullopt;
  return Formats::bytes(bytes);
}

std::vector<std::string> selectableIds(const std::vector<CleanupItem>& items, const std::set<std::string>& changed) {
  std::vector<std::string> ids;
  for (const auto& item : items)
    if (!item.requiresAdmin && !changed.contains(item.id)) ids.push_back(item.id);
  return ids;
}

std::int64_t totalBytes(const std::vector<CleanupItem>& items, const std::map<std::string, SizeResult>& sizes) {
  std::int64_t total = 0;
  for (const auto& item : items)
    if (const auto found = sizes.find(item.id); found != sizes.end()) total += found->second.bytes;
  return total;
}

// Any action that is not permanent counts as going to the Trash.
bool isTrash(const CleanupItem& item) { return !item.action.isPermanent(); }

// True exactly when AdminCleanup can build a command for the paths; the same test picks the row's
// link text and consequence prefix.
bool cleansWithPassword(const CleanupItem& item) { return AdminCleanup::command(item.action.paths()).has_value(); }

QString consequence(const CleanupItem& item) {
  const QString sentence = text(item.consequence);
  if (!item.requiresAdmin) return sentence;
  if (cleansWithPassword(item))
    return QStringLiteral("Belongs to the system, so the system asks for your password. ") + sentence;
  return QStringLiteral("Needs an administrator: paste the command into Terminal. ") + sentence;
}

QString adminCommand(const std::vector<std::string>& paths) {
  std::string command = "sudo rm -rf ";
  // The separator comes only before later paths: /a and /b give sudo rm -rf '/a' '/b'.
  for (std::size_t i = 0; i < paths.size(); ++i) command += (i ? " " : "") + shellQuoted(paths[i]);
  return text(command);
}

Destinations destinations(const std::vector<CleanupItem>& items, const std::map<std::string, SizeResult>& sizes) {
  Destinations going;
  for (const auto& item : items) {
    // The any flags are set even when an item's bytes are 0, so an unmeasured item still decides
    // the wording.
    const auto bytes = totalBytes({item}, sizes);
    if (isTrash(item)) {
      going.toTrash += bytes;
      going.anyToTrash = true;
    } else {
      going.forGood += bytes;
      going.anyForGood = true;
    }
  }
  return going;
}

QString confirmationTitle(const Destinations& going) {
  const QString total = Formats::bytes(going.forGood + going.toTrash);
  // Only an all-Trash selection says Move; a mixed selection, an all-erase selection or an empty
  // one says Clean.
  if (!going.anyForGood && going.anyToTrash) return QStringLiteral("Move %1 to the Trash?").arg(total);
  return QStringLiteral("Clean %1?").arg(total);
}

QString confirmationMessage(const Destinations& going) {
  // Checked in order, so an empty Destinations reads as all-Trash.
  if (!going.anyForGood) return QStringLiteral("These items are moved to the Trash.");
  if (!going.anyToTrash)
    return QStringLiteral("These items are deleted for good and cannot be restored. Here is what each one costs you.");
  return QStringLiteral("%1 of it is moved to the Trash, so you can still put it back. The rest is deleted for good "
                        "and cannot be restored. Here is what each one costs you.")
      .arg(Formats::bytes(going.toTrash));
}

bool allToTrash(const std::vector<CleanupItem>& items) {
  // An empty list gives true.
  return std::all_of(items.begin(), items.end(), [](const CleanupItem& item) { return isTrash(item); });
}

FreedSpace::Split freedSpace(const CleanSummary& summary) {
  // Nothing this clean moved has left the Trash yet; what it erased of earlier moves is freed.
  return FreedSpace::split({summary.freed, summary.trashed, 0}, std::nullopt);
}

QString summaryTitle(const CleanSummary& summary) {
  const auto figures = freedSpace(summary);
  // Freed wins whenever anything was freed. Moved appears only when nothing was freed and
  // something sits in the Trash; when both are 0 it reads Freed with a zero figure.
  if (figures.freed > 0 || figures.inTrash == 0) return QStringLiteral("Freed ") + Formats::bytes(figures.freed);
  return QStringLiteral("Moved %1 to the Trash").arg(Formats::bytes(figures.inTrash));
}

std::optional<QString> summaryDetail(const CleanSummary& summary, const std::optional<std::string>& unrecorded) {
  QStringList sentences;
  const auto figures = freedSpace(summary);
  // The Trash sentence appears only beside a positive freed figure; otherwise the title already
  // names the Trash amount.
  if (figures.freed > 0)
    if (auto trash = FreedTexts::anotherInTrash(figures.inTrash)) sentences << *trash;
  if (summary.insideDocker > 0)
    sentences << QStringLiteral("%1 of it was inside Docker, which hands the space back to the system over the next "
                                "few minutes.")
                     .arg(Formats::bytes(summary.insideDocker));
  if (unrecorded) sentences << HistoryTexts::unrecorded(*unrecorded);
  // No sentences means no detail at all, rather than an empty string.
  if (sentences.isEmpty()) return std::nullopt;
  return sentences.join(QLatin1Char(' '));
}

QString failureCount(std::size_t count) { return QStringLiteral("%1 could not be removed").arg(count); }

QString dockerNotRunning() {
  return QStringLiteral("Its images, containers and volumes sit inside Docker's data folder or disk image, which only "
                        "Docker can tidy. Start it, then rescan.");
}

QString trashHiddenDetail() { return QStringLiteral("Tidra cannot read your home folder, which holds the Trash."); }

QString changedSinceScan() { return QStringLiteral("Changed since the scan; rescan to clean it"); }

QString stayedLine(const CleanReport::Stayed& stayed, const std::string& home) {
  // Only what is known: which program, if any, put them there is not.
  const auto what = stayed.entries == 1 ? QStringLiteral("1 file came since the scan and stays")
                                        : QStringLiteral("%1 files came since the scan and stay").arg(stayed.entries);
  return Formats::tildePath(stayed.path, home) + QStringLiteral(": ") + what;
}

QString failureLine(const CleanReport::Failure& failure, const std::string& home) {
  return Formats::tildePath(failure.path, home) + QStringLiteral(": ") + text(failure.reason);
}

}  // namespace tidra::CleanupTexts
