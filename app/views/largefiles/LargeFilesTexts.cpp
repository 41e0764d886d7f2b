/*
 * Turns the large-files model's values into the screen's list and texts. listed filters by minimum
 * size, and selectedFiles keeps the listed files whose paths are in the selection. The summaries
 * and trash confirmation are built from those lists with totalBytes. The empty-state text weighs
 * the found files against the minimum and the unreadable folders. Nothing here keeps state except
 * the static thresholds array.
 */
#include "views/largefiles/LargeFilesTexts.h"

#include "files/FileExtension.h"
#include "views/Formats.h"

#include <QStringList>

#include <algorithm>

namespace tidra::LargeFilesTexts {

const std::array<Threshold, 3>& thresholds() {
  // Sizes are decimal, so 1 GB is 1,000,000,000 bytes and not a power of two.
  static const std::array<Threshold, 3> all{{{QStringLiteral("100 MB"), 100'000'000},
                                             {QStringLiteral("500 MB"), 500'000'000},
                                             {QStringLiteral("1 GB"), 1'000'000'000}}};
  return all;
}

std::vector<LargeFile> listed(const std::vector<LargeFile>& files, std::int64_t minimum) {
  std::vector<LargeFile> shown;
  // The comparison is inclusive: a file of exactly 100,000,000 bytes is listed at the 100 MB
  // minimum.
  for (const auto& file : files)
    if (file.bytes >= minimum) shown.push_back(file);
  return shown;
}

std::vector<LargeFile> selectedFiles(const std::vector<LargeFile>& listed, const std::set<std::string>& selection) {
  std::vector<LargeFile> chosen;
  // The result follows the listed order, not the set's sorted order.
  for (const auto& file : listed)
    if (selection.contains(file.path)) chosen.push_back(file);
  return chosen;
}

std::int64_t totalBytes(const std::vector<LargeFile>& files) {
  std::int64_t total = 0;
  // Summed in 64 bits, so thousands of multi-gigabyte files still fit.
  for (const auto& file : files) total += file.bytes;
  return total;
}

std::optional<QString> linksNote(const LargeFile& file) { return Formats::otherLinks(file.otherLinks); }

QString progress(int filesExamined) {
  // Zero files examined gets the text without a count, so the "so far" part appears only once
  // something has been counted.
  if (filesExamined == 0) return QStringLiteral("Searching your home folder…");
  return QStringLiteral("Searching your home folder… %1 so far").arg(Formats::count(filesExamined, "file", "files"));
}

QString listSummary(const std::vector<LargeFile>& listed) {
  return QStringLiteral("%1, %2 in total")
      .arg(Formats::count(std::int64_t(listed.size()), "file", "files"), Formats::bytes(totalBytes(listed)));
}

std::optional<QString> selectionSummary(const std::vector<LargeFile>& selected) {
  if (selected.empty()) return std::nullopt;
  // Two separate arg calls fill the count and the size. With 3 selected files, the text is "3
  // selected, " followed by Formats::bytes of their total.
  return QStringLiteral("%1 selected, %2").arg(selected.size()).arg(Formats::bytes(totalBytes(selected)));
}

QString trashQuestion(const std::vector<LargeFile>& selected) {
  const auto size = Formats::bytes(totalBytes(selected));
  // Exactly one file is named; any other count, zero included, takes the plural form with the
  // number.
  if (selected.size() == 1)
    return QStringLiteral("Move \"%1\" (%2) to the Trash?").arg(Formats::fileName(selected.front().name()), size);
  return QStringLiteral("Move %1 files (%2) to the Trash?").arg(QString::number(selected.size()), size);
}

QString trashMessage(const std::vector<LargeFile>& selected) {
  // Counts the files whose otherLinks is non-zero, meaning their data outlives emptying the Trash.
  const auto kept = std::count_if(selected.begin(), selected.end(), [](const LargeFile& file) { return file.otherLinks; });
  const bool one = selected.size() == 1;
  const QString back = one ? QStringLiteral("You can put it back from the Trash.")
                           : QStringLiteral("You can put them back from the Trash.");
  // There are three outcomes: no file is kept, every file is kept, or some are kept. Only the
  // first promises the space back without qualification.
  if (kept == 0) return back + QStringLiteral(" The space is freed when you empty it.");
  if (std::size_t(kept) == selected.size())
    return back + (one ? QStringLiteral(" Its data stays on the disk because another link keeps it.")
                       : QStringLiteral(" Their data stays on the disk because other links keep it."));
  // For example, with 5 selected and 2 kept, the message ends "except for 2 files whose data other
  // links keep."
  return back + (kept == 1 ? QStringLiteral(" The space is freed when you empty it, except for 1 file whose data "
                                            "another link keeps.")
                           : QStringLiteral(" The space is freed when you empty it, except for %1 files whose data "
                                            "other links keep.")
                                 .arg(kept));
}

// What keeps Tidra out on this desktop is a folder it cannot read, not a privacy setting.
QString accessNote() { return QStringLiteral("Other apps' private data is not searched: Tidra cannot read your home folder."); }

QString failureTitle(const std::vector<CleanReport::Failure>& failures) {
  // Only the count leads the title. With two failures it reads "2 could not be moved to the
  // Trash".
  return QString::number(failures.size()) + QStringLiteral(" could not be moved to the Trash");
}

QString failureDetail(const std::vector<CleanReport::Failure>& failures, const std::string& home) {
  // With no failures the detail is empty. Otherwise only the first failure's path, with the home
  // shown as "~", and its reason are given.
  if (failures.empty()) return {};
  const auto& first = failures.front();
  return Formats::tildePath(first.path, home) + QStringLiteral(": ") + QString::fromStdString(first.reason);
}

QString typeKey(const std::string& path) {
  // The extension is lower-cased, so "A.MOV" and "b.mov" share one icon key.
  return QStringLiteral("type:") + QString::fromStdString(FileExtension::lowered(path));
}

// The trailing slash means only paths inside Library match, not a sibling folder whose name merely
// starts with "Library".
bool inLibrary(const std::string& path, const std::string& home) { return path.starts_with(home + "/Library/"); }

std::optional<QString> unreadableNote(const std::vector<std::string>& folders) {
  return Formats::unreadableFolders(static_cast<std::int64_t>(folders.size()));
}

namespace {

// The first `shown` folders with the home as "~".
QStringList firstFolders(const std::vector<std::string>& folders, const std::string& home, std::size_t shown) {
  QStringList named;
  // min stops at the list's end when there are fewer folders than shown.
  for (std::size_t i = 0; i < std::min(shown, folders.size()); ++i) named << Formats::tildePath(folders[i], home);
  return named;
}

QString more(const std::vector<std::string>& folders, std::size_t shown) {
  // The subtraction is unsigned, and both callers reach it only when the list is longer than
  // shown.
  return QStringLiteral("%1 more").arg(folders.size() - shown);
}

}  // namespace

QString unreadableList(const std::vector<std::string>& folders, const std::string& home) {
  constexpr std::size_t shown = 20;
  auto lines = firstFolders(folders, home, shown);
  // With 23 folders, the text has 20 lines and then "and 3 more".
  if (folders.size() > shown) lines << QStringLiteral("and ") + more(folders, shown);
  return lines.join(QLatin1Char('\n'));
}

QString emptyDescription(const std::vector<LargeFile>& found, std::int64_t minimum,
                         const std::vector<std::string>& unreadable, const std::string& home) {
  const bool smallerWouldList =
      std::any_of(found.begin(), found.end(), [&](const LargeFile& file) { return file.bytes < minimum; });
  // A smaller minimum is suggested when some file found is below the current one, or when every
  // folder was read.
  if (smallerWouldList || unreadable.empty()) return QStringLiteral("Try a smaller minimum size.");
  constexpr std::size_t shown = 3;
  auto named = firstFolders(unreadable, home, shown);
  // With 5 unreadable folders, the list is "a, b, c and 2 more". Two folders give "a and b", and
  // one gives just its name.
  if (unreadable.size() > shown) named << more(unreadable, shown);
  const QString last = named.takeLast();
  const QString list = named.isEmpty() ? last : named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
  const bool one = unreadable.size() == 1;
  // Reached only with at least one unreadable folder. The count note is followed by the singular
  // or plural clause and the joined list.
  return *unreadableNote(unreadable) +
         (one ? QStringLiteral(", so what it holds was not searched: ") : QStringLiteral(", so what they hold was not searched: ")) +
         list + QLatin1Char('.');
}

}  // namespace tidra::LargeFilesTexts
