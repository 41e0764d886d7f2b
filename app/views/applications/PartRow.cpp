/*
 * A checkbox row for one part of an app in the uninstall sheet. Its tick is derived from the
 * model's kept parts and written back to them when the person toggles it. refresh reads the model
 * with the box's signals blocked, so reading never writes. The box's text is the part's full text,
 * elided again at every resize.
 */
#include "views/applications/PartRow.h"

#include "views/Formats.h"
#include "views/SelectionTexts.h"
#include "views/applications/ApplicationsTexts.h"
#include "views/design/StyledLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace tidra::applications {

PartRow::PartRow(ApplicationsModel& model, AppPart part, bool isApp, bool staying, QWidget* parent)
    : QWidget(parent), model(model), part(std::move(part)), isApp(isApp), staying(staying),
      fullText(ApplicationsTexts::partText(this->part.path, isApp, model.home())), box(new QCheckBox(this)) {
  setObjectName(QStringLiteral("partRow"));
  box->setObjectName(QStringLiteral("partTick"));
  box->setToolTip(ApplicationsTexts::partHelp(this->part.path, isApp, model.home()));
  // The bundle itself and every part of an app that stays cannot be toggled.
  box->setEnabled(!isApp && !staying);
  // The Ignored horizontal policy lets the box get narrower than its text; elide then fits the
  // text to the width it gets.
  box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(8);
  row->addWidget(box, 1);
  row->addWidget(new StyledLabel(Formats::bytes(this->part.bytes), Theme::TextStyle::body, Theme::Role::secondaryLabel));
  connect(box, &QCheckBox::toggled, this, &PartRow::setTicked);
  refresh();
}

void PartRow::refresh() {
  const QSignalBlocker quiet(box);
  // A staying app is never ticked, its bundle always is, and any other part is ticked unless it is
  // kept.
  box->setChecked(!staying && (isApp || !model.keptParts().contains(part.path)));
}

void PartRow::setTicked(bool ticked) {
  // A ticked part goes with the app; the model keeps the unticked ones.
  model.setKeptParts(SelectionTexts::with(model.keptParts(), part.path, !ticked));
}

void PartRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elide();
}

void PartRow::elide() {
  // Room for the tick mark and its gap before the text.
  const int room = box->width() - 28;
  // A box 200 wide leaves 172 for the text. A box 50 wide would leave 22, so the floor of 40 is
  // used and a few characters still show.
  box->setText(box->fontMetrics().elidedText(fullText, Qt::ElideMiddle, std::max(room, 40)));
}

}  // namespace tidra::applications
