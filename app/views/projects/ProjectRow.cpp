/*
 * Fills one checkable row of the projects list from either a worktree or an artifact scan row, and
 * offers a context menu to reveal it. The constructor adds three badges, two text lines and a size
 * column to the CheckRow base and forwards the checkbox's toggled signal as the row's own.
 * showWorktree and showArtifact both route through setControl, which sets the checkbox or lock
 * without emitting toggled, so refilling a row never writes its shown state back into the model's
 * selection.
 */
#include "views/Formats.h"
#include "views/projects/ProjectRow.h"

#include "views/design/Badge.h"
#include "views/design/CheckRow.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"
#include "views/projects/ProjectsTexts.h"
#include "views/cleanup/CleanupTexts.h"
#include "views/projects/SizeColumn.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalBlocker>

namespace tidra::projects {

ProjectRow::ProjectRow(QWidget* parent)
    : CheckRow(parent),
      inUse(new Badge(QStringLiteral("In use"), Theme::Role::secondaryLabel, this)),
      yourCall(new Badge(QStringLiteral("Your call"), Theme::Role::orange, this)),
      changed(new Badge(CleanupTexts::changedSinceScan(), Theme::Role::orange, this)),
      detail(new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::secondaryLabel, -1, this)),
      warning(new StyledLabel({}, Theme::TextStyle::callout, Theme::Role::orange, -1, this)),
      size(new SizeColumn(this)) {
  addBadge(inUse);
  addBadge(yourCall);
  addBadge(changed);
  changed->setObjectName(QStringLiteral("projectRowChanged"));
  addLine(detail);
  addLine(warning);
  addTrailing(size);
  // Only user clicks reach listeners: setControl blocks the checkbox's signals while it sets the
  // state itself.
  connect(check, &QCheckBox::toggled, this, &ProjectRow::toggled);
}

void ProjectRow::setControl(bool selectable, bool selected, bool editable, const QString& accessibleName) {
  // A row that cannot be selected shows the lock in place of the checkbox, never both.
  check->setVisible(selectable);
  lock->setVisible(!selectable);
  // Without the blocker, setChecked would emit toggled and the list would treat the shown state as
  // a new user selection.
  const QSignalBlocker quiet(check);
  check->setChecked(selected);
  check->setEnabled(editable);
  check->setAccessibleName(accessibleName);
}

void ProjectRow::showWorktree(const ProjectScan::WorktreeRow& row, bool selected, bool editable, bool changedSinceScan,
                              Date now) {
  const QString worktreeName = Formats::fileName(row.worktree.name());
  // A worktree can be ticked only when it can be removed, and a row changed since the scan stays
  // shown but disabled.
  setControl(row.worktree.canRemove(), selected, editable && !changedSinceScan, worktreeName);
  changed->setVisible(changedSinceScan);
  title->setText(worktreeName);
  inUse->setVisible(row.isInUse);
  yourCall->setVisible(ProjectsTexts::showsYourCall(row));
  detail->setText(ProjectsTexts::worktreeDetails(row, now));
  warning->setText(ProjectsTexts::ignoredFilesLine(row.worktree.ignoredFiles));
  warning->setVisible(!row.worktree.ignoredFiles.empty());
  size->setBytes(row.realBytes, row.apparentBytes);
}

void ProjectRow::showArtifact(const ProjectScan::ArtifactRow& row, bool selected, bool editable, bool changedSinceScan) {
  const QString relative = Formats::fileName(row.relativePath());
  setControl(true, selected, editable && !changedSinceScan, relative);
  changed->setVisible(changedSinceScan);
  // Long relative paths are cut in the middle to 420 pixels so both ends stay readable; the
  // accessible name set above keeps the full text.
  title->setText(fontMetrics().elidedText(relative, Qt::ElideMiddle, 420));
  inUse->setVisible(row.isInUse);
  // Artifacts show "Your call" when their kind's safety is review; worktrees decide it with
  // ProjectsTexts::showsYourCall instead.
  yourCall->setVisible(row.kind.safety == Safety::review);
  detail->setText(ProjectsTexts::artifactExplanation(row));
  // Artifact rows never carry the ignored-files warning, so it is hidden outright.
  warning->hide();
  size->setBytes(row.realBytes, row.apparentBytes);
}

void ProjectRow::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  // popup returns at once and nothing keeps the pointer, so the menu deletes itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(QStringLiteral("Show in Folder"), this, &ProjectRow::revealRequested);
  menu->popup(event->globalPos());
}

}  // namespace tidra::projects
