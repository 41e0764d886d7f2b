/*
 * Fills the similar-photos page of a sets pane. refresh picks one of four views: progress, a page
 * for a decoders failure, the "No similar photos" state, or a lazy column with one card per group
 * keyed by the group's row key. LazyColumn asks the factory for cards by key. The factory looks
 * the key up in the model's current groups each time, so a key with no group gets a card that
 * shows nothing. After setting the keys, refresh shows each already-made card its group again.
 */
#include "views/RowKeys.h"
#include "views/duplicates/SimilarPane.h"

#include "models/DuplicatesModel.h"
#include "models/SimilarPhotosModel.h"
#include "views/design/Button.h"
#include "views/design/EmptyState.h"
#include "views/design/FlowLayout.h"
#include "views/design/StyledLabel.h"
#include "views/duplicates/DuplicateSetSection.h"
#include "views/duplicates/DuplicatesTexts.h"
#include "views/duplicates/LazyColumn.h"
#include "views/duplicates/SimilarSetCard.h"

#include <QVBoxLayout>

namespace tidra::duplicates {

SimilarPane::SimilarPane(SimilarPhotosModel& photos, DuplicatesModel& duplicates, FileRevealer& revealer,
                         PhotoCell::Open open, QWidget* parent)
    : SetsPane(photos.home(), [&photos] { photos.setFailures({}); }, parent),
      photos(photos),
      duplicates(duplicates),
      revealer(revealer),
      open(std::move(open)) {
  setObjectName(QStringLiteral("similarPane"));
  addLine(makeExplanation());
  empty = makeNoPhotosState();
  // The third lambda gives a row's size in photos, 1 for a key with no set, and is passed together
  // with the cellsPerTurn budget.
  column = new LazyColumn(
      [this](const QString& id) -> QWidget* {
        // this-> names the members: the parameter open was moved into the member, and the factory
        // runs long after the constructor returns.
        auto* made = new SimilarSetCard(this->photos, this->revealer, this->open);
        // Its columns are chosen for the width it is shown at, before it is shown.
        made->resize(column->rowWidth(), made->height());
        if (const auto* group = groupOf(id)) made->display(*group);
        return made;
      },
      14, nullptr,
      [this](const QString& id) {
        const auto* group = groupOf(id);
        return group ? static_cast<int>(group->photos.size()) : 1;
      },
      cellsPerTurn);
  column->setObjectName(QStringLiteral("similarList"));
  // Room on the right, so the cards' corners and shadows end clear of the scroll bar.
  column->widget()->setContentsMargins(0, 0, cardGutter, 8);
  // Both result pages are registered here; the decoders page is added later, when a failure first
  // appears.
  addResultPage(empty);
  addResultPage(column);
}

QWidget* SimilarPane::makeExplanation() {
  auto* line = new QWidget;
  // The link moves under the sentence when the pane is too narrow for both.
  auto* row = new FlowLayout(4, 2, line);
  row->addWidget(new StyledLabel(QStringLiteral("Compares photos taken with a camera or phone. Exact copies of any "
                                                "picture, screenshots too, are in"),
                                 Theme::TextStyle::callout, Theme::Role::secondaryLabel));
  auto* link = new Button(Button::Look::link, QStringLiteral("Identical Files"), line);
  link->setObjectName(QStringLiteral("identicalLink"));
  link->setFont(Theme::font(Theme::TextStyle::callout));
  // Clicking the link switches the duplicates model to identical files; the shared model decides
  // which pane is shown.
  connect(link, &QPushButton::clicked, this, [this] { duplicates.setMode(DuplicatesModel::Mode::identical); });
  row->addWidget(link);
  return line;
}

EmptyState* SimilarPane::makeNoPhotosState() {
  auto* state = new EmptyState(QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("No similar photos"),
                               QStringLiteral("No two photos from a camera or phone in your folders show the same scene."));
  state->setObjectName(QStringLiteral("noSimilarPhotos"));
  auto* back = new Button(Button::Look::secondary, QStringLiteral("Show Identical Files"), state);
  back->setObjectName(QStringLiteral("showIdentical"));
  connect(back, &QPushButton::clicked, this, [this] { duplicates.setMode(DuplicatesModel::Mode::identical); });
  state->actions()->addWidget(back);
  return state;
}

void SimilarPane::refresh() {
  // Until the search is ready, only the progress text from the current stage is shown, and the
  // column keeps its old keys.
  if (photos.phase() != FileSetsModel::Phase::ready) {
    showProgress(DuplicatesTexts::similarProgress(photos.stage()));
    return;
  }
  // A decoders failure takes the result page's place, and the groups are not keyed at all.
  if (!photos.decodersFailure().empty()) {
    showDecodersFailure(photos.decodersFailure());
    showResults(photos.failures(), duplicates.hasPhotosLibrary(), noDecoders);
    return;
  }
  showResults(photos.failures(), duplicates.hasPhotosLibrary(),
              photos.groups().empty() ? static_cast<QWidget*>(empty) : column);
  QStringList keys;
  // Keys follow the model's group order, so the column lists the sets in that order.
  for (const auto& group : photos.groups()) keys << RowKeys::of(group.id());
  column->setKeys(keys);
  for (const auto& group : photos.groups())
    if (auto* made = card(group.id())) made->display(group);
}

void SimilarPane::showDecodersFailure(const std::string& failure) {
  // The same reason with the page already built keeps it. Example: "A" then "A" returns early,
  // while "A" then "B" deletes the old page and builds a new one. On the first call delete is
  // given null and does nothing.
  if (noDecoders != nullptr && failure == shownDecodersFailure) return;
  delete noDecoders;
  noDecoders = new EmptyState(QStringLiteral("exclamationmark.triangle"), DuplicatesTexts::noDecodersTitle(),
                              DuplicatesTexts::noDecodersDetail(failure));
  noDecoders->setObjectName(QStringLiteral("noPhotoDecoders"));
  shownDecodersFailure = failure;
  addResultPage(noDecoders);
}

const SimilarPhotoGroup* SimilarPane::groupOf(const QString& key) const {
  // A linear scan comparing row keys. The factory calls it once per card, and the size lambda once
  // per row.
  for (const auto& group : photos.groups())
    if (RowKeys::of(group.id()) == key) return &group;
  return nullptr;
}

SimilarSetCard* SimilarPane::card(const std::string& id) const {
  // The cast gives null both for a row not yet made and for a row that is not a SimilarSetCard.
  return dynamic_cast<SimilarSetCard*>(column->row(RowKeys::of(id)));
}

}  // namespace tidra::duplicates
