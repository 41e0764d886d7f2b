/*
 * Shows one project folder's artifact rows under a section header whose toggle selects or
 * deselects all of them at once. The constructor gives a KeyedRowList a factory that makes one
 * ProjectRow per key and wires its tick and reveal request back to the model and revealer by path.
 * show then sets the keys, fills each row from the group and updates the header with the folder
 * name, last change, select-all state and freed bytes. The `ids` member is rebuilt by every show
 * and is what the header's toggle acts on, so show must run before a toggle can select anything.
 */
#include "views/RowKeys.h"
#include "views/SelectionTexts.h"
#include "views/projects/ProjectGroupSection.h"

#include "platform/FileRevealer.h"
#include "platform/PathText.h"
#include "views/Formats.h"
#include "views/design/KeyedRowList.h"
#include "views/projects/ProjectRow.h"
#include "views/projects/ProjectSelection.h"
#include "views/projects/ProjectsTexts.h"
#include "views/projects/SectionHeader.h"

#include <QVBoxLayout>

namespace tidra::projects {

ProjectGroupSection::ProjectGroupSection(ProjectsModel& model, FileRevealer& revealer, QWidget* parent)
    : QWidget(parent), model(model), revealer(revealer), header(new SectionHeader(QStringLiteral("folder"), this)) {
  // The factory gets a row key, not a path; RowKeys::path turns it back into the filesystem path
  // when the row is ticked or revealed.
  rows = new KeyedRowList(
      [this](const QString& path) {
        auto* row = new ProjectRow;
        connect(row, &ProjectRow::toggled, this, [this, path](bool on) {
          // Each tick rebuilds the whole selection set from the model's current one, with this
          // path added or removed, so the model stays the only holder of the selection.
          this->model.setSelectedArtifacts(SelectionTexts::with(this->model.selectedArtifacts(), RowKeys::path(path), on));
        });
        connect(row, &ProjectRow::revealRequested, this, [this, path] { this->revealer.reveal(RowKeys::path(path)); });
        return row;
      },
      this);
  rows->setDividers(true, 26);
  rows->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header);
  column->addWidget(rows);
  connect(header, &SectionHeader::togglePressed, this, [this] {
    // Paths in changedRows are left out, so select-all never ticks a row that a removal refused
    // since the scan.
    this->model.setSelectedArtifacts(ProjectSelection::toggledAll(ids, this->model.selectedArtifacts(), this->model.changedRows()));
  });
}

void ProjectGroupSection::show(const ProjectsModel::ProjectGroup& group, ProjectsModel::Date now) {
  // Cleared because `ids` lives across calls and the header's toggle reads whatever the last show
  // left in it.
  ids.clear();
  ProjectsModel::Paths paths;
  for (const auto& row : group.rows) {
    ids << RowKeys::of(row.path);
    paths.insert(row.path);
  }
  // Keys are set before the fill loop so that rows->row finds a row for every key; the cast below
  // holds because this list's factory only makes ProjectRows.
  rows->setKeys(ids);
  // Rows can be ticked only in the ready phase; in every other phase their checkboxes are
  // disabled.
  const bool editable = model.phase().isReady();
  for (const auto& row : group.rows)
    static_cast<ProjectRow*>(rows->row(RowKeys::of(row.path)))
        ->showArtifact(row, model.selectedArtifacts().contains(row.path), editable,
                       model.changedRows().contains(row.path));
  // freed takes artifact paths first and worktree paths second, so the worktree set is empty here;
  // without a scan the header shows 0 bytes.
  const auto bytes = model.scan() ? model.scan()->freed(paths, {}) : 0;
  // The header shows only the last component of the group's folder path, and an empty changed text
  // when the group has no last change.
  header->update(Formats::fileName(std::string(sys::PathText::lastComponent(group.path))), group.lastChange ? ProjectsTexts::changedText(*group.lastChange, now) : QString(),
                 ProjectSelection::allSelected(ids, model.selectedArtifacts(), model.changedRows()), Formats::bytes(bytes));
}

}  // namespace tidra::projects
