/*
 * Lays out the footer bar of a sets list. On the left are an elided summary and a secondary button
 * for the default selection, then a stretch, then the selection text and the large primary "Move
 * to Trash…" button. setFigures updates the three changing parts together.
 */
#include "views/duplicates/SetsFooter.h"

#include "views/design/Button.h"
#include "views/design/ElidedLabel.h"
#include "views/design/StyledLabel.h"

#include <QHBoxLayout>

namespace tidra::duplicates {

SetsFooter::SetsFooter(const QString& selectTitle, const QString& summaryHelp, const QString& selectHelp,
                       QWidget* parent)
    : ActionBar(parent) {
  // At the smallest window, with a selection beside it, the summary is what gives way.
  auto* shortened = new ElidedLabel({}, Theme::TextStyle::body, Theme::Role::secondaryLabel);
  // The help is set through the ElidedLabel pointer before it is stored in the more general
  // summary member.
  shortened->setHelp(summaryHelp);
  summary = shortened;
  summary->setObjectName(QStringLiteral("footerSummary"));
  select = new Button(Button::Look::secondary, selectTitle, this);
  select->setObjectName(QStringLiteral("selectDefault"));
  select->setToolTip(selectHelp);
  selected = new StyledLabel({}, Theme::TextStyle::body);
  selected->setObjectName(QStringLiteral("footerSelection"));
  move = new Button(Button::Look::primary, QStringLiteral("Move to Trash…"), this);
  move->setObjectName(QStringLiteral("moveToTrash"));
  move->setControlSize(Button::Size::large);
  row()->addWidget(summary);
  row()->addWidget(select);
  // The stretch takes all spare width, pinning the selection text and the move button to the right
  // edge.
  row()->addStretch(1);
  row()->addWidget(selected);
  row()->addWidget(move);
}

void SetsFooter::setFigures(const QString& summaryText, const QString& selection, bool canMove) {
  summary->setText(summaryText);
  selected->setText(selection);
  // An empty selection text hides its label, so no gap is left before the button.
  selected->setVisible(!selection.isEmpty());
  move->setEnabled(canMove);
}

}  // namespace tidra::duplicates
