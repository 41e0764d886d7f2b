/*
 * Scrolling list of the Projects screen: an optional result banner, a note on shared sizes,
 * removable worktrees under a select-all header, worktrees with work in them under a lock header,
 * and one ProjectGroupSection per project folder. Each part is a KeyedRowList fed with keys that
 * RowKeys makes from paths and a factory that makes the widget for a key. The owner calls refresh
 * whenever the model changes; it rebuilds the banner, then refills the worktrees and groups from
 * the model. Row clicks never change widgets themselves: they write the model's selection, and the
 * following refresh shows it.
 */
#include "views/RowKeys.h"
#include "views/SelectionTexts.h"
#include "views/projects/ProjectsList.h"

#include "models/AppModel.h"
#include "models/ProjectsModel.h"
#include "platform/FileRevealer.h"
#include "runtime/Scheduler.h"
#include "views/Formats.h"
#include "views/design/Banner.h"
#include "views/design/Button.h"
#include "views/design/ClearScroll.h"
#include "views/design/KeyedRowList.h"
#include "views/design/StyledLabel.h"
#include "views/design/SymbolView.h"
#include "views/projects/ProjectGroupSection.h"
#include "views/projects/ProjectRow.h"
#include "views/projects/ProjectSelection.h"
#include "views/projects/ProjectsTexts.h"
#include "views/projects/SectionHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tidra::projects {

namespace {

// A plain header with a lock symbol and a title, without the select-all toggle and size that a
// SectionHeader carries.
QWidget* keptWorktreesHeader(QWidget* parent) {
  auto* header = new QWidget(parent);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 12, 0, 4);
  row->setSpacing(8);
  row->addWidget(new SymbolView(QStringLiteral("lock"), Theme::Role::secondaryLabel, 15, header));
  row->addWidget(new StyledLabel(QStringLiteral("Worktrees with work in them"), Theme::TextStyle::headline,
                                 Theme::Role::label, -1, header));
  row->addStretch(1);
  return header;
}

}  // namespace

ProjectsList::ProjectsList(ProjectsModel& model, const AppModel& app, Scheduler& scheduler, FileRevealer& revealer,
                           QWidget* parent)
    : QScrollArea(parent), model(model), app(app), scheduler(scheduler), revealer(revealer) {
  setObjectName(QStringLiteral("projectsList"));
  auto* content = new QWidget;
  showThrough(this, content);
  column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(6);

  sizeNote = new Banner(QStringLiteral("info.circle"), Theme::Role::secondaryLabel,
                        QStringLiteral("Sizes here are what deleting frees"),
                        QStringLiteral("Bun and pnpm share files between projects, so the same folders look several "
                                       "times bigger in the file manager."),
                        content);
  worktreeHeader = new SectionHeader(QStringLiteral("arrow.triangle.branch"), content);
  // Both worktree lists share one row factory, so a kept row and a removable row write to the same
  // selectedWorktrees set.
  worktreeRows = new KeyedRowList([this](const QString& path) { return makeWorktreeRow(path); }, content);
  keptHeader = keptWorktreesHeader(content);
  keptRows = new KeyedRowList([this](const QString& path) { return makeWorktreeRow(path); }, content);
  // Each entry of this list is a whole section, keyed by its project folder.
  groups = new KeyedRowList([this](const QString& path) { return makeGroup(path); }, content);
  // Only the worktree lists get dividers here; each group section sets dividers on its own rows.
  for (auto* list : {worktreeRows, keptRows}) list->setDividers(true, 26);
  // Sections hug their rows; the space left over stays below the last one.
  for (auto* list : {worktreeRows, keptRows, groups}) list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  for (QWidget* part : std::initializer_list<QWidget*>{sizeNote, worktreeHeader, worktreeRows, keptHeader, keptRows, groups})
    column->addWidget(part);
  // The stretch takes the leftover height, keeping sections packed at the top.
  column->addStretch(1);
  setWidget(content);

  connect(worktreeHeader, &SectionHeader::togglePressed, this, [this] {
    // The toggle covers only the removable list's keys, so kept worktrees are never swept into a
    // select-all.
    this->model.setSelectedWorktrees(ProjectSelection::toggledAll(worktreeRows->keys(), this->model.selectedWorktrees(),
                                                              this->model.changedRows()));
  });
}

QWidget* ProjectsList::makeWorktreeRow(const QString& path) {
  auto* row = new ProjectRow;
  connect(row, &ProjectRow::toggled, this, [this, path](bool on) {
    model.setSelectedWorktrees(SelectionTexts::with(model.selectedWorktrees(), RowKeys::path(path), on));
  });
  connect(row, &ProjectRow::revealRequested, this, [this, path] { revealer.reveal(RowKeys::path(path)); });
  return row;
}

// The key is unused: a section learns its group when refreshGroups calls its show.
QWidget* ProjectsList::makeGroup(const QString&) { return new ProjectGroupSection(model, revealer); }

void ProjectsList::refresh() {
  refreshBanner();
  sizeNote->setVisible(model.sizesDifferFromFinder());
  refreshWorktrees();
  refreshGroups();
}

void ProjectsList::refreshBanner() {
  // The banner is rebuilt on each refresh rather than updated; deleting the old one first keeps at
  // most one banner in the column, and deleting null does nothing.
  delete resultBanner;
  resultBanner = nullptr;
  const auto& summary = model.summary();
  // Without a summary there is no removal to report, so no banner is made.
  if (!summary) return;
  const auto& unrecorded = app.historyProblem();
  // Green only when every path was removed and nothing went wrong with the history; either problem
  // turns the banner orange.
  const bool clean = summary->failures.empty() && !unrecorded;
  auto* banner = new Banner(clean ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill"),
                            clean ? Theme::Role::green : Theme::Role::orange, ProjectsTexts::bannerTitle(*summary),
                            ProjectsTexts::bannerDetail(*summary, model.home(), unrecorded));
  banner->setObjectName(QStringLiteral("projectsResultBanner"));
  auto* dismiss = new Button(Button::Look::link, QStringLiteral("Dismiss"), banner);
  // Dismiss only clears the model's summary; the banner disappears on the refresh that follows,
  // when refreshBanner finds no summary.
  connect(dismiss, &QPushButton::clicked, this, [this] { model.dismissSummary(); });
  banner->actions()->addWidget(dismiss);
  // Index 0 puts the banner above the size note.
  column->insertWidget(0, banner);
  // A widget added to an already shown parent stays hidden until shown.
  banner->show();
  resultBanner = banner;
}

void ProjectsList::refreshWorktrees() {
  // One time point for all rows, so relative dates are measured from the same moment.
  const auto now = scheduler.now();
  const bool editable = model.phase().isReady();
  // The helper returns the keys it set so the removable section can compute its header state from
  // them.
  const auto show = [&](KeyedRowList* list, const std::vector<ProjectScan::WorktreeRow>& rows) {
    QStringList ids;
    for (const auto& row : rows) ids << RowKeys::of(row.worktree.path);
    list->setKeys(ids);
    for (const auto& row : rows)
      static_cast<ProjectRow*>(list->row(RowKeys::of(row.worktree.path)))
          ->showWorktree(row, model.selectedWorktrees().contains(row.worktree.path), editable,
                         model.changedRows().contains(row.worktree.path), now);
    return ids;
  };
  const auto removable = model.removableWorktrees();
  const auto ids = show(worktreeRows, removable);
  ProjectsModel::Paths paths;
  for (const auto& row : removable) paths.insert(row.worktree.path);
  // Worktree paths go in freed's second argument; without a scan the header shows 0 bytes.
  const auto bytes = model.scan() ? model.scan()->freed({}, paths) : 0;
  worktreeHeader->update(QStringLiteral("Git worktrees"), {}, ProjectSelection::allSelected(ids, model.selectedWorktrees(), model.changedRows()),
                         Formats::bytes(bytes));
  // Header and list hide together when nothing is removable, so a lone header with a toggle never
  // shows.
  worktreeHeader->setVisible(!removable.empty());
  worktreeRows->setVisible(!removable.empty());
  const auto kept = model.keptWorktrees();
  // Kept rows have no select-all header, so their keys are not needed.
  show(keptRows, kept);
  keptHeader->setVisible(!kept.empty());
  keptRows->setVisible(!kept.empty());
}

void ProjectsList::refreshGroups() {
  const auto projectGroups = model.projectGroups();
  QStringList ids;
  for (const auto& group : projectGroups) ids << RowKeys::of(group.path);
  groups->setKeys(ids);
  const auto now = scheduler.now();
  // The cast holds because the groups list's factory only makes ProjectGroupSections.
  for (const auto& group : projectGroups)
    static_cast<ProjectGroupSection*>(groups->row(RowKeys::of(group.path)))->show(group, now);
}

}  // namespace tidra::projects
