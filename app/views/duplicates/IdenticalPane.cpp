/*
 * Shows the identical-file search: a progress line until the model is ready, then SetsPane's
 * notices with either an empty state or a lazy column of set sections. The column makes each
 * section on demand through the factory given here. refresh hands the column the ids of the shown
 * sets and updates the sections it has already made.
 */
#include "views/duplicates/IdenticalPane.h"

#include "models/DuplicatesModel.h"
#include "views/design/EmptyState.h"
#include "views/design/GlassCard.h"
#include "views/duplicates/DuplicateSetSection.h"
#include "views/duplicates/DuplicatesTexts.h"
#include "views/duplicates/LazyColumn.h"


namespace tidra::duplicates {

IdenticalPane::IdenticalPane(DuplicatesModel& model, FileRevealer& revealer, QWidget* parent)
    : SetsPane(model.home(), [&model] { model.setFailures({}); }, parent), model(model), revealer(revealer) {
  setObjectName(QStringLiteral("identicalPane"));
  empty = new EmptyState(QStringLiteral("doc.on.doc"), QStringLiteral("No duplicates"),
                         QStringLiteral("No two files this large in your folders are the same."));
  empty->setObjectName(QStringLiteral("noDuplicates"));
  column = new LazyColumn(
      [this](const QString& id) -> QWidget* {
        auto* made = new DuplicateSetSection(this->model, this->revealer);
        for (const auto& group : this->model.groups())
          if (QString::fromStdString(group.id()) == id) made->display(group);
        return made;
      },
      0);
  column->setObjectName(QStringLiteral("identicalList"));
  listCard = GlassCard::around(column, {2, 6, 2, 6});
  addResultPage(empty);
  addResultPage(listCard);
}

void IdenticalPane::refresh() {
  if (model.phase() != FileSetsModel::Phase::ready) {
    showProgress(DuplicatesTexts::identicalProgress(model.stage()));
    return;
  }
  const auto shown = DuplicatesTexts::shownSets(model.groups(), model.threshold());
  // showResults switches to the empty state when no set reaches the minimum size, otherwise to the
  // list.
  showResults(model.failures(), model.hasPhotosLibrary(), shown.empty() ? static_cast<QWidget*>(empty) : listCard);
  QStringList keys;
  for (const auto* group : shown) keys << QString::fromStdString(group->id());
  column->setKeys(keys);
  // Only sections already made are updated here. Sections made later get current data from the
  // factory.
  for (const auto* group : shown)
    if (auto* made = section(group->id())) made->display(*group);
}

DuplicateSetSection* IdenticalPane::section(const std::string& id) const {
  return dynamic_cast<DuplicateSetSection*>(column->row(QString::fromStdString(id)));
}

}  // namespace tidra::duplicates
