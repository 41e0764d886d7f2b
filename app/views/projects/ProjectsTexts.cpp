/*
 * Builds the Projects screen's strings from model values: scan progress, the root folder lines,
 * the removal banner, row details, the file-manager size note and the removal confirmation. Paths
 * pass through Formats::tildePath or Formats::fileName before display, and std::string values
 * through `text`. bannerDetail chains optional pieces: the failures, then each stayed row appended
 * after them, then the result handed to HistoryTexts::withUnrecorded with the reason the history
 * could not take the removal.
 */
#include "views/projects/ProjectsTexts.h"

#include "views/Formats.h"
#include "models/HistoryTexts.h"
#include "views/cleanup/CleanupTexts.h"

namespace tidra::ProjectsTexts {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A visitor with one overload per stage alternative; std::visit in describe will not compile if a
// stage type has no overload here.
struct StageText {
  QString operator()(const ProjectScanner::Stage::FindingProjects&) const { return QStringLiteral("Finding projects…"); }
  QString operator()(const ProjectScanner::Stage::CheckingWorktrees& stage) const {
    // One repository gets its own singular sentence instead of "1 repositories".
    if (stage.repositories == 1) return QStringLiteral("Checking worktrees in 1 repository…");
    return QStringLiteral("Checking worktrees in %1 repositories…").arg(stage.repositories);
  }
  QString operator()(const ProjectScanner::Stage::Measuring& stage) const {
    // Formats::count picks the singular or plural noun from the number.
    return QStringLiteral("Measuring %1…").arg(Formats::count(stage.files, "file or folder", "files and folders"));
  }
};

std::optional<QString> failureDetail(const CleanSummary& summary, const std::string& home) {
  if (summary.failures.empty()) return std::nullopt;
  QStringList shown;
  // Only the first two failures are named while the count covers all: five failures give "5 could
  // not be removed. " followed by two "path: reason" entries joined by spaces.
  for (std::size_t i = 0; i < summary.failures.size() && i < 2; ++i)
    shown << Formats::tildePath(summary.failures[i].path, home) + QStringLiteral(": ") +
                 text(summary.failures[i].reason);
  // The sentence ends with a space so the named failures follow it directly.
  return QStringLiteral("%1 could not be removed. ").arg(summary.failures.size()) + shown.join(QLatin1Char(' '));
}

// Each row's note of what came since the scan and stayed, after the failures.
std::optional<QString> withStayed(std::optional<QString> detail, const CleanSummary& summary, const std::string& home) {
  for (const auto& stayed : summary.stayed) {
    const auto line = CleanupTexts::stayedLine(stayed, home) + QLatin1Char('.');
    // Each stayed line is appended after a space; with no failures the first line starts the text,
    // so the result stays empty only when there are neither failures nor stayed rows.
    detail = detail ? *detail + QLatin1Char(' ') + line : line;
  }
  return detail;
}

}  // namespace

QString describe(const ProjectScanner::Stage& stage) { return std::visit(StageText{}, stage.value); }

QString rootsText(const std::vector<std::string>& roots, const std::string& home) {
  QStringList shown;
  for (const auto& root : roots) shown << Formats::tildePath(root, home);
  return shown.join(QStringLiteral(", "));
}

QString rootsHelp(const std::vector<std::string>& roots) {
  QStringList full;
  for (const auto& root : roots) full << Formats::fileName(root);
  return full.join(QLatin1Char('\n'));
}

QString rootsNote(const std::vector<std::string>& roots, const std::vector<ProjectRoot::Resolved>& reach,
                  const std::string& home) {
  QStringList sentences;
  // The loop stops at the shorter list, so a root with no reach entry adds nothing, and reachable
  // roots add no sentence either.
  for (std::size_t i = 0; i < roots.size() && i < reach.size(); ++i) {
    const auto root = Formats::tildePath(roots[i], home);
    if (reach[i].reach == ProjectRoot::Reach::outsideHome)
      sentences << QStringLiteral("%1 leads to %2, outside your home folder, so it is not looked in.")
                       .arg(root, Formats::tildePath(reach[i].path, home));
    else if (reach[i].reach == ProjectRoot::Reach::nowhere)
      sentences << QStringLiteral("%1 is a link to no folder, so it is not looked in.").arg(root);
  }
  return sentences.join(QLatin1Char(' '));
}

QString removingLabel(const QString& label) { return QStringLiteral("Removing %1…").arg(Formats::fileName(label)); }

QString bannerTitle(const CleanSummary& summary) { return QStringLiteral("Freed ") + Formats::bytes(summary.freed); }

std::optional<QString> bannerDetail(const CleanSummary& summary, const std::string& home,
                                    const std::optional<std::string>& unrecorded) {
  return HistoryTexts::withUnrecorded(withStayed(failureDetail(summary, home), summary, home), unrecorded);
}

QString changedText(Date date, Date now) { return QStringLiteral("changed ") + Formats::relativeDate(date, now); }

QString worktreeDetails(const ProjectScan::WorktreeRow& row, Date now) {
  QStringList parts;
  if (row.worktree.branch) parts << Formats::fileName(*row.worktree.branch);
  parts << text(row.worktree.summary());
  if (row.lastChange) parts << changedText(*row.lastChange, now);
  // The note on commits appears only for worktrees that can be removed.
  if (row.worktree.canRemove()) parts << QStringLiteral("its commits stay on the branch");
  return parts.join(QStringLiteral(" · "));
}

QString ignoredFilesLine(const std::vector<std::string>& ignoredFiles) {
  if (ignoredFiles.empty()) return {};
  QStringList first;
  // At most four names are listed: six ignored files give four names and " and 2 more".
  for (std::size_t i = 0; i < ignoredFiles.size() && i < 4; ++i) first << Formats::fileName(ignoredFiles[i]);
  QString line = QStringLiteral("Also deletes ignored files: ") + first.join(QStringLiteral(", "));
  if (ignoredFiles.size() > 4) line += QStringLiteral(" and %1 more").arg(ignoredFiles.size() - 4);
  return line;
}

bool showsYourCall(const ProjectScan::WorktreeRow& row) {
  // "Your call" marks worktrees that can be removed but are not finished.
  return row.worktree.canRemove() && !row.worktree.isFinished();
}

QString artifactExplanation(const ProjectScan::ArtifactRow& row) {
  return text(row.kind.label) + QStringLiteral(". ") + text(row.kind.restore);
}

bool showsFileManagerNote(std::int64_t real, std::int64_t apparent) {
  // Both tests must hold. With real at 100,000,000, the first needs apparent above 120,000,000 and
  // the second needs apparent of at least 150,000,001, so 130 MB fails and 160 MB passes; real / 5
  // uses integer division.
  return apparent > real + real / 5 && apparent - real >= 50'000'001;
}

QString fileManagerNote(std::int64_t apparent) { return QStringLiteral("File manager: ") + Formats::bytes(apparent); }

QString confirmationTitle(std::int64_t bytes) { return QStringLiteral("Remove %1?").arg(Formats::bytes(bytes)); }

QString confirmationExplanation() {
  return QStringLiteral(
      "Deleted for good. Worktrees are removed with git, which refuses if they hold uncommitted work, and their "
      "branches and commits stay. Generated folders come back when you next build or install.");
}

QString confirmationWorktreeName(const ProjectScan::WorktreeRow& row) {
  return QStringLiteral("Worktree ") + Formats::fileName(row.worktree.name());
}

QString confirmationWorktreeLine(const ProjectScan::WorktreeRow& row) {
  const QString summary = text(row.worktree.summary());
  if (row.worktree.ignoredFiles.empty()) return summary;
  QStringList files;
  // Unlike ignoredFilesLine, the confirmation lists every ignored file, with no cap at four.
  for (const auto& file : row.worktree.ignoredFiles) files << Formats::fileName(file);
  return summary + QStringLiteral(". Also deletes ") + files.join(QStringLiteral(", ")) + QStringLiteral(".");
}

QString confirmationArtifactName(const ProjectScan::ArtifactRow& row) {
  // Project name and relative path are joined with "/" before formatting, so the confirmation
  // shows which project the folder belongs to.
  return Formats::fileName(row.projectName() + "/" + row.relativePath());
}

}  // namespace tidra::ProjectsTexts
